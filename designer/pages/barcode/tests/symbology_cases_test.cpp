// What each symbology page does beyond the shared rules: the 2-of-5 variants and the length rules
// of the 2-of-5 and MSI pages, Codabar's fifth choice, the EAN pages' own blocks, the UPC-A
// record bytes and Code 39's chain.
#include "designer/pages/barcode/tests/barcode_fixture.h"

namespace designer::barcode_tests {
namespace {

// Tests the behaviour that belongs to single symbology pages. Most tests open a project, write
// bytes of the options block directly, bind the page by choosing a node or calling Rebind, act as
// the user, and then compare the controls with the bytes and with PjtModified. The order matters:
// bytes written after the binding are not shown until the next one. Two rules recur: showing a
// project does not mark it modified, and a correction made while showing lengths stays on the
// screen, while one made to a choice is also stored.
class SymbologyCases : public BarcodePage {
protected:
    uc12of5& I25() { return page->I2of5Page; }
    ucMSI& MSI() { return page->MSIPage; }
    ucCode& Code() { return page->CodePage; }
    // Selects the whole text of a box, as a double click on it would.
    static void SelectAll(forms::TextBox& box) { box.userSetSelection(0, int(box.Text().size())); }
};

// The tree node of one 2-of-5 variant and the offsets of its seven bytes in the options block. The
// same page controls serve all three variants, so these offsets are what tells them apart.
struct Variant {
    const char* node;
    int enable, sel, transmit, verify, max, qual, min;
};
// Maximum, qualification and minimum lie together, 73 to 75, 76 to 78 and 79 to 81, but the enable
// bytes run the other way, 4, 3, 2, so an offset cannot be worked out from the row number.
const Variant kVariants[] = {{"Ind25", 4, 42, 46, 47, 73, 74, 75},
                             {"Int25", 3, 43, 34, 35, 76, 77, 78},
                             {"Mat25", 2, 51, 44, 45, 79, 80, 81}};
// One batch and one wireless type, which is enough to run a test on both options blocks.
const char* const kFamilies[] = {kTypeS, kTypeRWlan};

// ---- 2 of 5 ------------------------------------------------------------------------------------

TEST_F(SymbologyCases, NewProjectVariants) {
    // Expected values in the order of kVariants. Interleave differs with a maximum of 126, and
    // Matrix is the one that starts switched off.
    struct Shown {
        int enabled;
        const char *max, *min;
        int sel;
    } shown[] = {{1, "127", "1", 0}, {1, "126", "1", 1}, {0, "127", "1", 2}};
    for (const char* type : kFamilies) {
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(std::string(type) + " " + kVariants[v].node);
            Open(type);
            ChooseNode(kVariants[v].node);
            EXPECT_EQ(I25().check("chk2of5").Value(), shown[v].enabled);
            EXPECT_EQ(I25().text("txtMax").Text(), shown[v].max);
            EXPECT_EQ(I25().text("txtMin").Text(), shown[v].min);
            EXPECT_TRUE(I25().option("optQual", 1).Value());
            EXPECT_TRUE(I25().option("optSel", shown[v].sel).Value());
            EXPECT_EQ(I25().check("chkTransmit").Value(), 1);
            EXPECT_EQ(I25().check("chkVerify").Value(), 0);
            EXPECT_FALSE(I25().check("chkTransmit").Enabled()) << "verification is off";
            // The length boxes follow the variant's enable box, so they are greyed for Matrix.
            EXPECT_EQ(I25().text("txtMax").Enabled(), shown[v].enabled == 1);
            EXPECT_EQ(I25().label("lblMax").Caption(), "Max Length :");
            EXPECT_EQ(s.PjtModified, 0);
        }
    }
}

// Changing the variant moves the shared boxes, and each move can run a handler that stores. Here
// chkVerify goes from clear to checked and back; if showing it counted as an edit, a byte of one
// variant would end up with the state of the other.
TEST_F(SymbologyCases, ShowingAVariantNeverStoresWhatTheVariantBeforeShowed) {
    for (const char* type : kFamilies) {
        SCOPED_TRACE(type);
        Open(type);
        Opt(47) = 1; // Industrial verification on; Matrix disabled with verification clear
        ChooseNode("Mat25");
        // Taken once the test's own write is done and Matrix is on show, so any later difference
        // comes from the switching alone.
        const Bytes before = Snapshot();
        ChooseNode("Ind25");
        EXPECT_EQ(I25().check("chkVerify").Value(), 1);
        EXPECT_TRUE(I25().check("chkTransmit").Enabled());
        EXPECT_TRUE(Changes(before, Snapshot()).empty());
        EXPECT_EQ(s.PjtModified, 0);
        ChooseNode("Mat25");
        EXPECT_TRUE(Changes(before, Snapshot()).empty()) << "and back";
    }
}

// A maximum outside 1 to 127 is pulled to the nearer end as it is typed: 200 becomes 127 and 0
// becomes 1. Letters and an emptied box also give 1. The corrected value is stored as well, unlike
// a correction made while showing.
TEST_F(SymbologyCases, TypedMaximum) {
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    } cases[] = {{"200", "127", 127}, {"0", "1", 1}, {"abc", "1", 1}, {"\b", "1", 1}, {"45", "45", 45}};
    for (const Variant& v : kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.node) + " typed " + c.typed);
            Open(kTypeSWlan);
            // Matrix starts disabled, so its boxes would not take the typing. The byte is set
            // before the node is chosen because the binding reads it then.
            Opt(v.enable) = 1;
            ChooseNode(v.node);
            ft::focus(I25().text("txtMax"));
            ft::type(Win(), c.typed);
            EXPECT_EQ(I25().text("txtMax").Text(), c.shown);
            EXPECT_EQ(Opt(v.max), c.stored);
            EXPECT_EQ(s.PjtModified, 1);
        }
    }
}

// The maximum is stored with each key, but the minimum is compared with it only when the box is
// left. If it were compared at each key, typing 50 would pass through 5 and pull a minimum of 8
// down for good.
TEST_F(SymbologyCases, LoweredMaximumPullsTheMinimumWhenLeft) {
    for (const Variant& v : kVariants) {
        for (bool byEnter : {false, true}) {
            SCOPED_TRACE(std::string(v.node) + (byEnter ? " Enter" : " Tab"));
            Open(kTypeR);
            Opt(v.enable) = 1;
            Opt(v.min) = 8;
            ChooseNode(v.node);
            ft::focus(I25().text("txtMax"));
            ft::type(Win(), "5");
            EXPECT_EQ(Opt(v.max), 5) << "stored at once";
            EXPECT_EQ(Opt(v.min), 8) << "until the box is left";
            if (byEnter) ft::pressKey(Win(), forms::key::Return);
            else ft::tab(Win());
            // Both Enter and Tab lead to the minimum box, and leaving the maximum box is what runs
            // the rule.
            EXPECT_EQ(Focused(), &I25().text("txtMin"));
            EXPECT_EQ(I25().text("txtMin").Text(), "5");
            EXPECT_EQ(Opt(v.min), 5);
        }
    }
}

// A stored minimum of 20 over a maximum of 10 is shown as 10, but the block keeps 20 and the
// project stays unmodified. Looking at a page must not change the file.
TEST_F(SymbologyCases, MinimumAboveTheMaximumIsCorrectedWhenShown) {
    for (const char* type : kFamilies) {
        for (const Variant& v : kVariants) {
            SCOPED_TRACE(std::string(type) + " " + v.node);
            Open(type);
            Opt(v.max) = 10;
            Opt(v.min) = 20;
            ChooseNode(v.node);
            EXPECT_EQ(I25().text("txtMin").Text(), "10");
            EXPECT_EQ(Opt(v.min), 20) << "shown corrected, not stored";
            EXPECT_EQ(s.PjtModified, 0);
        }
    }
}

// Binding runs both length rules whatever the boxes showed before: here the minimum box already
// shows "15" from the variant before, so showing the new bytes leaves its text as it was.
TEST_F(SymbologyCases, LengthRulesRunOnceAfterShowingEvenWithoutAChangedText) {
    for (const char* type : kFamilies) {
        SCOPED_TRACE(type);
        Open(type);
        Opt(73) = 20, Opt(75) = 15; // Industrial
        Opt(76) = 10, Opt(78) = 15; // Interleave: minimum above the maximum
        ChooseNode("Ind25");
        ASSERT_EQ(s.PjtModified, 0);
        // Both variants store a minimum of 15, so the box gets the text it already has and no
        // change is reported. The rule must still lower it to 10, the maximum of Interleave.
        ChooseNode("Int25");
        EXPECT_EQ(I25().text("txtMin").Text(), "10");
        EXPECT_EQ(Opt(78), 15) << "shown corrected, not stored";
        EXPECT_EQ(s.PjtModified, 0);

        // The same on the MSI page between two bindings.
        Opt(82) = 20, Opt(84) = 15;
        Rebind();
        // Just the maximum changes between the two bindings, so the minimum box again keeps its 15
        // and cannot trigger the rule by itself.
        Opt(82) = 10;
        // Cleared so that the check below speaks for the second binding alone.
        s.PjtModified = 0;
        Rebind();
        EXPECT_EQ(MSI().text("txtMinLen").Text(), "10");
        EXPECT_EQ(Opt(84), 15) << "shown corrected, not stored";
        EXPECT_EQ(s.PjtModified, 0);
    }
}

// Start/stop has buttons 0 to 2 and qualification 0 and 1, so a stored 3 becomes 2 and a stored 9
// becomes 1. Unlike the lengths, the lowered choice is written back to the block, still without
// marking the project as modified.
TEST_F(SymbologyCases, StoredChoicesAboveTheirButtonsAreLoweredWithoutTheFlag) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.node);
        Open(kTypeS);
        Opt(v.sel) = 3;
        Opt(v.qual) = 9;
        ChooseNode(v.node);
        EXPECT_TRUE(I25().option("optSel", 2).Value());
        EXPECT_TRUE(I25().option("optQual", 1).Value());
        EXPECT_EQ(Opt(v.sel), 2);
        EXPECT_EQ(Opt(v.qual), 1);
        EXPECT_EQ(s.PjtModified, 0);
    }
}

// Choice 0 turns the two boxes from a range into two fixed lengths, and the labels change with it.
// Each variant has its own choice: Industrial still holds 1 and shows "Max Length :", and
// returning to Interleave brings the fixed wording back.
TEST_F(SymbologyCases, QualificationLabels) {
    Open(kTypeS);
    ChooseNode("Int25");
    ft::click(I25().option("optQual", 0));
    EXPECT_EQ(I25().label("lblMax").Caption(), "Fixed Length 1:");
    EXPECT_EQ(I25().label("lblMin").Caption(), "Fixed Length 2:");
    EXPECT_EQ(Opt(77), 0);
    ChooseNode("Ind25");
    EXPECT_EQ(I25().label("lblMax").Caption(), "Max Length :") << "the 2-of-5 page labels by the stored choice";
    ChooseNode("Int25");
    EXPECT_EQ(I25().label("lblMin").Caption(), "Fixed Length 2:");
}

// The boxes form a chain: the variant enables verification, and verification enables transmission.
// Switching the variant back on must therefore go through the verify handling; enabling both boxes
// outright would leave transmission usable with verification clear.
TEST_F(SymbologyCases, CheckingTheVariantRunsTheVerifyHandling) {
    Open(kTypeR);
    ChooseNode("Int25");
    ft::click(I25().check("chk2of5"));
    EXPECT_FALSE(I25().check("chkTransmit").Enabled());
    EXPECT_FALSE(I25().check("chkVerify").Enabled());
    ft::click(I25().check("chk2of5"));
    EXPECT_TRUE(I25().check("chkVerify").Enabled());
    EXPECT_FALSE(I25().check("chkTransmit").Enabled()) << "verification is still clear";
    EXPECT_EQ(I25().check("chk2of5").Caption(), "Enable Interleave 25");
}

// ---- MSI -----------------------------------------------------------------------------------------

TEST_F(SymbologyCases, MsiLengthBoxes) {
    // Each row gives the text left in the box and the two bytes stored. Values outside the range
    // are replaced in the box, while 2.5 and 3.5 stay as pasted and are rounded for the byte, a
    // half going to the even number: 2 and 4. In the "min" row 3 is accepted, then 30 is above the
    // maximum of 20 and becomes 20 at once, without waiting for the box to be left.
    struct Case {
        const char* box; // max or min
        const char* input;
        bool paste;
        const char* shown;
        int max, min; // bytes after
        bool selected; // the whole text selected after a replacement
    } cases[] = {
        {"max", "\b", false, "1", 1, 1, true},   {"max", "0", false, "1", 1, 1, true},
        {"max", "-3", true, "1", 1, 1, true},   {"max", "abc", false, "1", 1, 1, true},
        {"max", "200", false, "127", 127, 1, true}, {"max", "2.5", true, "2.5", 2, 1, false},
        {"max", "3.5", true, "3.5", 4, 1, false}, {"min", "30", false, "20", 20, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.input);
        Open(kTypeSWlan);
        Opt(21) = 1;
        // Gives the "min" row an upper limit below its input; the other rows keep the new
        // project's maximum.
        if (std::string(c.box) == "min") Opt(82) = 20;
        Rebind();
        forms::TextBox& box = MSI().text(std::string(c.box) == "max" ? "txtMaxLen" : "txtMinLen");
        ft::focus(box);
        if (c.paste) ft::paste(Win(), c.input);
        else ft::type(Win(), c.input);
        EXPECT_EQ(box.Text(), c.shown);
        EXPECT_EQ(Opt(82), c.max);
        EXPECT_EQ(Opt(84), c.min);
        // A replaced text is left fully selected so that the next key starts a new number; a text
        // that was accepted as typed is not.
        if (c.selected) {
            EXPECT_EQ(box.SelLength(), int(box.Text().size()));
        }
        EXPECT_EQ(s.PjtModified, 1);
    }
    // A further digit replaces the selection.
    Open(kTypeS);
    Opt(21) = 1;
    Rebind();
    ft::focus(MSI().text("txtMaxLen"));
    // The 0 is replaced by a selected 1, and the 7 then overwrites it. Without the selection the
    // box would read 17.
    ft::type(Win(), "07");
    EXPECT_EQ(MSI().text("txtMaxLen").Text(), "7");
    EXPECT_EQ(Opt(82), 7);
}

// The same rule as on the 2-of-5 page: while 40 is typed the minimum stays at 50, in the box and
// in the block, and Enter moves on and lowers both to 40.
TEST_F(SymbologyCases, MsiMinimumFollowsALoweredMaximumWhenItIsLeft) {
    Open(kTypeR);
    Opt(21) = 1;
    Opt(82) = 60;
    Opt(84) = 50;
    Rebind();
    ChooseNode("MSI");
    ft::focus(MSI().text("txtMaxLen"));
    ft::type(Win(), "40");
    EXPECT_EQ(MSI().text("txtMinLen").Text(), "50");
    EXPECT_EQ(Opt(84), 50);
    ft::pressKey(Win(), forms::key::Return);
    EXPECT_EQ(Focused(), &MSI().text("txtMinLen"));
    EXPECT_EQ(MSI().text("txtMinLen").Text(), "40");
    EXPECT_EQ(Opt(84), 40);
}

// Two kinds of correction on one page: a maximum of 0 is shown as 1 but stays 0 in the block,
// while a verification choice of 3, one above the last button, is lowered to 2 in the block too.
// Neither marks the project as modified.
TEST_F(SymbologyCases, MsiBindingCorrections) {
    Open(kTypeS);
    Opt(82) = 0;
    Rebind();
    EXPECT_EQ(MSI().text("txtMaxLen").Text(), "1");
    EXPECT_EQ(Opt(82), 0) << "shown as 1, not stored";
    EXPECT_EQ(s.PjtModified, 0);

    Open(kTypeS);
    Opt(58) = 3;
    Rebind();
    EXPECT_TRUE(MSI().option("OptVerfication", 2).Value());
    // The doubled ampersand is how a caption writes a literal one; a single one would mark the
    // next character as the shortcut key.
    EXPECT_EQ(MSI().option("OptVerfication", 2).Caption(), "Modulo 11 && 10");
    EXPECT_EQ(Opt(58), 2);
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(SymbologyCases, MsiLabelsAfterALanguageRebind) {
    Open(kTypeR);
    Opt(21) = 1;
    Rebind();
    ft::click(MSI().option("optLength", 0));
    EXPECT_EQ(MSI().label("lblMaxLen").Caption(), "Fixed Length 1:");
    EXPECT_EQ(MSI().label("lblMinLen").Caption(), "Fixed Length 2:");
    // Bind_Language gives the labels their keyed captions again, in place of the wording set by
    // the click. The selected button and its byte 83 stay at 0.
    page->Bind_Language();
    EXPECT_EQ(MSI().label("lblMaxLen").Caption(), "Max Length :");
    EXPECT_EQ(MSI().label("lblMinLen").Caption(), "Mix Length :");
    EXPECT_TRUE(MSI().option("optLength", 0).Value());
    EXPECT_EQ(Opt(83), 0);
}

// A save reads the record while the maximum box still has the focus: the page's minimum rule
// runs first.
TEST_F(SymbologyCases, CommitOfAnOpenEditRunsTheMinimumRule) {
    struct Case {
        const char* node;
        const char* maxBox;
        int minByte;
    } cases[] = {{"MSI", "txtMaxLen", 84}, {"Mat25", "txtMax", 81}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Open(kTypeS);
        // Switches on both MSI and Matrix, so the same setup serves either row.
        Opt(21) = Opt(2) = 1;
        Opt(c.minByte) = 50;
        Rebind();
        ChooseNode(c.node);
        SymbologyPage& p = *dynamic_cast<SymbologyPage*>(Front());
        ft::focus(p.text(c.maxBox));
        ft::type(Win(), "30");
        EXPECT_EQ(Opt(c.minByte), 50);
        // No key leaves the box here; the commit alone has to apply the rule that Tab or Enter
        // would have triggered. The byte is still 50 just before it and 30 after.
        EXPECT_TRUE(page->CommitOpenEdit());
        EXPECT_EQ(Opt(c.minByte), 30);
    }
}

// ---- Codabar, Telepen, RSS -----------------------------------------------------------------------

TEST_F(SymbologyCases, CodabarFifthChoiceAndNegativeStaysUsable) {
    for (const char* type : kFamilies) {
        SCOPED_TRACE(type);
        Open(type);
        ChooseNode("Coda");
        ucCodabar& p = page->CodabarPage;
        ft::click(p.option("optCodabar", 4));
        EXPECT_EQ(p.option("optCodabar", 4).Caption(), "ABCD/TN*E");
        EXPECT_EQ(Opt(50), 4);
        EXPECT_EQ(s.PjtModified, 1);
        // Switches Codabar off. The frame with its choices is greyed, but chkNegative does not
        // depend on it and still stores its own byte, 69.
        ft::click(p.check("chkCodabar"));
        EXPECT_FALSE(p.get<forms::Frame>("fraChar").Enabled());
        EXPECT_TRUE(p.check("chkNegative").Enabled());
        ft::click(p.check("chkNegative"));
        EXPECT_EQ(Opt(69), 1);
    }
}

// Being greyed and being cleared are separate things: a disabled control goes on showing its
// stored byte, so a group that is switched off and on again loses no settings.
TEST_F(SymbologyCases, DisabledOptionsKeepTheirStoredValues) {
    Open(kTypeS);
    Opt(27) = 0; // RSS-14 check digit clear, the group off
    Opt(24) = 1;
    Rebind();
    ucRSS& p = page->RSSPage;
    for (const char* box : {"chkRSSCodeID", "chkRSSAppID", "chkRSSChk", "chkRSSExpCodeID", "chkRSSLimCodeID",
                            "chkRSSLimAppID", "chkRSSLimChk"})
        EXPECT_FALSE(p.check(box).Enabled()) << box;
    // Both boxes are greyed, yet one shows its stored 0 and the other its 1.
    EXPECT_EQ(p.check("chkRSSChk").Value(), 0);
    EXPECT_EQ(p.check("chkRSSLimChk").Value(), 1);
    EXPECT_EQ(s.PjtModified, 0);

    Opt(18) = 0;
    Opt(17) = 1;
    Rebind();
    // Here the button itself is greyed while the frame around it stays enabled, and the stored
    // choice 1 is still selected.
    EXPECT_FALSE(page->PlesseyTelepenPage.option("optTelepen", 1).Enabled());
    EXPECT_TRUE(page->PlesseyTelepenPage.option("optTelepen", 1).Value());
    EXPECT_TRUE(page->PlesseyTelepenPage.get<forms::Frame>("Frame2").Enabled());
}

// ---- EAN -----------------------------------------------------------------------------------------

TEST_F(SymbologyCases, EachEanPageEditsItsOwnBlockWhateverTheFamily) {
    // Two rows pair a page with the project's own family and two do not include the family's name
    // in the choice of page at all: the second row has ucWEAN write the wireless block of a batch
    // project, and the third has ucEAN write the batch block of a wireless one.
    struct Case {
        const char* type;
        bool wirelessPage;
        const char* where;
    } cases[] = {{kTypeS, false, "batch"}, {kTypeS, true, "wireless"}, {kTypeSWlan, false, "batch"},
                 {kTypeRWlan, true, "wireless"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.wirelessPage ? " ucWEAN" : " ucEAN"));
        Open(c.type);
        // The two pages are different classes, so one branch is cast to the common base to give
        // the conditional expression a single type.
        SymbologyPage& p = c.wirelessPage ? static_cast<SymbologyPage&>(page->WEANPage) : page->EANPage;
        const Bytes before = Snapshot();
        // Add-on boxes are never disabled, so they can be clicked whatever the block holds.
        ft::click(p.check("chkEblEAN8aon2"));
        ft::click(p.check("chkEblEAN13Aon5"));
        // Comparing the whole list also proves that no other byte moved in either block. Changes
        // walks the blocks by offset, so 10 comes before 22 whatever the order of the clicks.
        EXPECT_EQ(Changes(before, Snapshot()),
                  (std::vector<std::string>{Change(c.where, 10, 0, 1), Change(c.where, 22, 0, 1)}));
    }
}

// The EAN page that matches the project's family is checked, so the defaults of both blocks are
// covered over the four types. The UPC pages are the same object for every type.
TEST_F(SymbologyCases, NewProjectEanAndUpc) {
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        Open(type);
        SymbologyPage& ean = Wireless(type) ? static_cast<SymbologyPage&>(page->WEANPage) : page->EANPage;
        for (const char* on : {"chkEnableEAN8", "chkEblEAN13", "chkEAN8Tran", "chkEAN13TranChk"})
            EXPECT_EQ(ean.check(on).Value(), 1) << on;
        for (const char* off : {"chkEAN8Conv", "chkEblEAN8aon2", "chkEblEAN8Aon8", "chkEAN13ISBN", "chkEAN13ISNN",
                                "chkGTIN", "chkEblEAN13Aon2", "chkEblEAN13Aon5"})
            EXPECT_EQ(ean.check(off).Value(), 0) << off;
        ucUPCE& e = page->UPCEPage;
        EXPECT_EQ(e.check("chkEblUPCE").Value(), 1);
        EXPECT_EQ(e.check("chkUPCETranChk").Value(), 1);
        for (const char* off : {"chkUPCEConv", "chkUPCETranNum", "chkEblUPCEAon2", "chkEblUPCEAon5"})
            EXPECT_EQ(e.check(off).Value(), 0) << off;
        ucUPCA& a = page->UPCAPage;
        for (const char* on : {"chkEblUPCA", "chkTranUPCANum", "chkTranUPCAChk"}) EXPECT_EQ(a.check(on).Value(), 1) << on;
        for (const char* off : {"chkEAN13Conv", "chkEblUPCAAddon2", "chkEblUPCAAddon5"})
            EXPECT_EQ(a.check(off).Value(), 0) << off;
        EXPECT_EQ(s.PjtModified, 0);
    }
}

// ---- UPC-A -------------------------------------------------------------------------------------

// A record byte other than 0 or 1 (a damaged file) shows checked and stays as it is until the
// user changes the box; the page writes only 0 and 1.
TEST_F(SymbologyCases, UpcaRecordByteAboveOneIsKeptUntilChanged) {
    for (const char* type : kFamilies) {
        SCOPED_TRACE(type);
        Open(type);
        // A reference into the project record, not a copy, so the later checks see what the page
        // writes there.
        std::uint8_t& addOn5 = Wireless(type) ? s.W.Options.UPCA_AddOn5 : s.SX.Startup.UPCA_AddOn5;
        addOn5 = 7;
        Rebind();
        forms::CheckBox& box = page->UPCAPage.check("chkEblUPCAAddon5");
        EXPECT_EQ(box.Value(), 1);
        EXPECT_EQ(addOn5, 7);
        EXPECT_EQ(s.PjtModified, 0);
        // From 7 the first click clears the box and stores 0, the second stores 1; the old 7 does
        // not come back.
        ft::click(box);
        EXPECT_EQ(addOn5, 0);
        ft::click(box);
        EXPECT_EQ(addOn5, 1);
    }
}

// ---- Code 39 -------------------------------------------------------------------------------------

TEST_F(SymbologyCases, TransmitChecksumNeedsCode39AndVerification) {
    // chkTransmit is usable only while Code 39 and verification are both on. Its own check mark
    // stays at 1 throughout, because the rule changes whether it can be used and not its value.
    Open(kTypeR);
    ChooseNode("Code");
    forms::CheckBox& transmit = Code().check("chkTransmit");
    EXPECT_FALSE(transmit.Enabled());
    EXPECT_EQ(transmit.Value(), 1);
    ft::click(Code().check("chkVerify"));
    EXPECT_TRUE(transmit.Enabled());
    ft::click(Code().check("chkVerify"));
    EXPECT_FALSE(transmit.Enabled());

    ft::click(Code().check("chkCode39")); // off: all four greyed
    for (const char* box : {"chkStartstop", "chkVerify", "chkTransmit", "chkASCII"})
        EXPECT_FALSE(Code().check(box).Enabled()) << box;
    // Switching Code 39 on again must look at verification too, which is clear here, so three of
    // the four boxes come back and transmission stays greyed.
    ft::click(Code().check("chkCode39")); // on: three usable, transmit only with verification
    for (const char* box : {"chkStartstop", "chkVerify", "chkASCII"}) EXPECT_TRUE(Code().check(box).Enabled()) << box;
    EXPECT_FALSE(transmit.Enabled());
}

// Two bindings in which Code 39 and verification change in opposite directions. While the second
// one is being shown, a handler could meet Code 39 already on beside the old check mark of
// verification and enable transmission. The final state must follow from the new bytes alone, and
// byte 40 must not pick up the old value.
TEST_F(SymbologyCases, CodeBoundAfterAProjectWithOtherStates) {
    for (const char* type : kFamilies) {
        SCOPED_TRACE(type);
        Open(type);
        Opt(7) = 0;
        Opt(40) = 1;
        Rebind(); // Code 39 off, verification on
        Opt(7) = 1;
        Opt(40) = 0;
        s.PjtModified = 0;
        Rebind(); // Code 39 on, verification off
        EXPECT_EQ(Code().check("chkCode39").Value(), 1);
        EXPECT_EQ(Code().check("chkVerify").Value(), 0);
        EXPECT_FALSE(Code().check("chkTransmit").Enabled());
        EXPECT_EQ(Opt(40), 0);
        EXPECT_EQ(s.PjtModified, 0);
    }
}

} // namespace
} // namespace designer::barcode_tests
