// The barcode page driven as a user drives it: the time-out box and its up-down, the read
// redundancy, the symbology tree and the member list, the page in front and the focus.
#include <fstream>

#include "designer/pages/barcode/tests/barcode_fixture.h"
#include "tests/support/TempDir.h"

namespace designer::barcode_tests {
namespace {

// Checks the page as it stands after its first binding, for each terminal type: default values,
// the root node selected and the group list in front, with the project still unmodified.
TEST_F(BarcodePage, NewProjectShowsTheGroupList) {
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        Open(type);
        EXPECT_EQ(page->txtTime.Text(), "3");
        EXPECT_EQ(page->udTime.Value(), 3);
        EXPECT_TRUE(page->opRead(0).Value());
        EXPECT_EQ(page->tvBarcode.SelectedItem(), &page->tvBarcode.Nodes(1));
        EXPECT_EQ(Front(), &page->lv1);
        EXPECT_EQ(page->Barcode.Caption(), "Code Types");
        ASSERT_EQ(page->lv1.Count(), 10);
        // The root's direct children in tree order. The three 2-of-5 variants are missing because
        // they are children of I25.
        const char* keys[] = {"I25", "Coda", "Code", "EAN", "MSI", "Pharma", "PTele", "RSS", "UPCE", "UPCA"};
        for (int p = 1; p <= 10; ++p) {
            EXPECT_EQ(page->lv1.ListItems(p).Key(), keys[p - 1]);
            EXPECT_EQ(page->lv1.ListItems(p).Icon(), 6);
            EXPECT_EQ(page->lv1.ListItems(p).ForeColor(), forms::RGB(0, 0, 0));
        }
        EXPECT_EQ(page->lv1.ListItems(2).Text(), "Codabar / Negative");
        EXPECT_EQ(page->lv1.LabelEdit(), forms::ListView::Manual);
        EXPECT_EQ(page->lv1.Icons(), nullptr) << "a page without a host shows no pictures";
        EXPECT_TRUE(page->lv1.TabStop());
        // The control in front takes the tab position right after the tree, so Tab leads from the
        // tree into it.
        EXPECT_EQ(page->lv1.TabIndex(), page->tvBarcode.TabIndex() + 1);
        EXPECT_EQ(s.PjtModified, 0);
        EXPECT_EQ(Opt(87), 3);
        EXPECT_EQ(Opt(68), 0);
    }
}

TEST_F(BarcodePage, TypedTimeOuts) {
    // Each text is typed key by key over the selected "3", and each key runs the change handler.
    // "300" passes through 3, which equals the stored value, and 30, which is stored, before 300
    // is capped to 255. "\b" is the backspace key: it empties the box while the byte and the
    // up-down keep 3.
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
        bool modified;
    } cases[] = {
        {"300", "255", 255, true}, {"0", "1", 1, true},   {"12", "12", 12, true},
        {"3", "3", 3, false},      {"a7", "7", 7, true}, // the letter is dropped
        // An emptied box waits for the next digit.
        {"\b", "", 3, false},      {"\b7", "7", 7, true}, {"\b12", "12", 12, true},
    };
    for (const char* type : {kTypeS, kTypeSWlan}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(type) + " typed " + c.typed);
            Open(type);
            // Taken after Open, so the defaults of a new project do not count as changes.
            const Bytes before = Snapshot();
            ft::focus(page->txtTime);
            // The text is the single character "3". Because it is selected on entry, the first key
            // replaces it instead of being added to it.
            EXPECT_EQ(page->txtTime.SelLength(), 1) << "the whole text is selected";
            ft::type(Win(), c.typed);
            EXPECT_EQ(page->txtTime.Text(), c.shown);
            EXPECT_EQ(page->udTime.Value(), c.stored);
            EXPECT_EQ(s.PjtModified, c.modified ? 1 : 0);
            std::vector<std::string> expected;
            // A stored 3 equals the default, so the list stays empty both for a typed "3" and for
            // the box left empty.
            if (c.stored != 3) expected.push_back(Change(BlockName(), 87, 3, c.stored));
            EXPECT_EQ(Changes(before, Snapshot()), expected);
            if (std::string(c.shown) == "255") {
                EXPECT_EQ(page->txtTime.SelStart(), 3) << "caret at the end";
            }
        }
    }
}

// An empty box is tolerated only while it has the focus. Leaving it puts "1" there, and that runs
// the normal change path, so the byte and the up-down follow.
TEST_F(BarcodePage, AnEmptiedTimeOutLeftShowsOne) {
    Open(kTypeS);
    ft::focus(page->txtTime);
    ft::type(Win(), "\b");
    EXPECT_EQ(page->txtTime.Text(), "");
    ft::tab(Win());
    EXPECT_EQ(page->txtTime.Text(), "1");
    EXPECT_EQ(Opt(87), 1);
    EXPECT_EQ(page->udTime.Value(), 1);
}

TEST_F(BarcodePage, PastedTimeOuts) {
    // Pasting does not pass the digit filter of the key handler, so other characters can arrive.
    // The text stays as pasted while its number is within 1 to 255; only the byte is rounded. A
    // half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    struct Case {
        const char* pasted;
        const char* shown;
        int stored;
    } cases[] = {{"12x", "12x", 12}, {"2.5", "2.5", 2}, {"3.5", "3.5", 4}, {"999", "255", 255}, {"-4", "1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        Open(kTypeR);
        ft::focus(page->txtTime);
        ft::paste(Win(), c.pasted);
        EXPECT_EQ(page->txtTime.Text(), c.shown);
        EXPECT_EQ(Opt(87), c.stored);
        EXPECT_EQ(page->udTime.Value(), c.stored);
    }
}

TEST_F(BarcodePage, UpDownStepsFromTheStoredTimeOut) {
    struct Case {
        // At 255 and at 1 the up-down stops instead of wrapping round. The value then does not
        // change, so nothing is stored and the project stays unmodified.
        int stored;
        bool up;
        int after;
        bool modified;
    } cases[] = {{255, true, 255, false}, {1, false, 1, false}, {10, true, 11, true}, {10, false, 9, true}};
    for (const char* type : kTypes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(type) + " from " + std::to_string(c.stored));
            Open(type);
            Opt(87) = std::uint8_t(c.stored);
            // The byte was written behind the page's back. Without this binding the up-down would
            // still step from the 3 it got in Open.
            Rebind();
            s.PjtModified = 0;
            if (c.up) ft::clickUp(page->udTime);
            else ft::clickDown(page->udTime);
            EXPECT_EQ(Opt(87), c.after);
            EXPECT_EQ(page->txtTime.Text(), std::to_string(c.after));
            EXPECT_EQ(s.PjtModified, c.modified ? 1 : 0);
        }
    }
}

TEST_F(BarcodePage, BindingLowersRedundancyAndShowsTimeOutInRange) {
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        Open(type);
        // The group has buttons 0 to 3 only, so 5 has no button to select and is lowered to 3.
        Opt(68) = 5;
        Rebind();
        EXPECT_TRUE(page->opRead(3).Value());
        EXPECT_EQ(Opt(68), 3);
        EXPECT_EQ(s.PjtModified, 0) << "the redundancy is lowered without the flag";

        // The two bytes are treated differently: the redundancy is corrected in the block, while
        // the time-out is corrected on the screen only.
        Opt(87) = 0;
        Rebind();
        EXPECT_EQ(page->txtTime.Text(), "1");
        EXPECT_EQ(Opt(87), 0) << "a time-out of 0 is shown as 1, not stored";
        EXPECT_EQ(page->udTime.Value(), 1);
        EXPECT_EQ(s.PjtModified, 0);
    }
}

TEST_F(BarcodePage, ReadRedundancyStoresOnlyAChange) {
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        Open(type);
        const Bytes before = Snapshot();
        // Button 0 is already the stored choice, so this click must leave the flag alone.
        ft::click(page->opRead(0));
        EXPECT_EQ(s.PjtModified, 0);
        ft::click(page->opRead(2));
        EXPECT_EQ(Changes(before, Snapshot()), std::vector<std::string>{Change(BlockName(), 68, 0, 2)});
        EXPECT_EQ(s.PjtModified, 1);
    }
}

TEST_F(BarcodePage, EanNodeByTheExactTypeString) {
    // The last two types differ from a wireless type only by letter case or by a trailing space,
    // and both count as batch.
    struct Case {
        const char* type;
        bool wireless;
    } cases[] = {{kTypeS, false},
                 {kTypeR, false},
                 {kTypeSWlan, true},
                 {kTypeRWlan, true},
                 {"corvane s wlan", false},
                 {"Corvane R WLAN ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(kTypeS);
        // The type is changed after the page was bound. The EAN page is therefore chosen by the
        // type at the moment the node is clicked, not by the one at binding.
        s.TerminalType = c.type;
        ChooseNode("EAN");
        EXPECT_EQ(Front(), c.wireless ? static_cast<forms::Control*>(&page->WEANPage) : &page->EANPage);
        EXPECT_EQ(page->Barcode.Caption(), "EAN");
        EXPECT_EQ(Front()->TabIndex(), page->tvBarcode.TabIndex() + 1);
    }
}

// The three variants share one page object, which reads other bytes depending on I2of5_Index. Here
// variant 3 takes its maximum from byte 79 and variant 2 from byte 76.
TEST_F(BarcodePage, VariantNodesRebindTheTwoOfFivePage) {
    Open(kTypeS);
    s.SXBarcode[79] = 40; // Matrix maximum
    s.SXBarcode[76] = 90; // Interleave maximum
    ChooseNode("Mat25");
    EXPECT_EQ(page->I2of5Page.I2of5_Index, 3);
    EXPECT_EQ(page->I2of5Page.text("txtMax").Text(), "40");
    // The node is already selected and its page already in front. Choosing it again must still
    // read the byte anew.
    s.SXBarcode[79] = 41;
    ChooseNode("Mat25");
    EXPECT_EQ(page->I2of5Page.text("txtMax").Text(), "41") << "bound again on every showing";
    ChooseNode("Int25");
    EXPECT_EQ(page->I2of5Page.I2of5_Index, 2);
    EXPECT_EQ(Front(), &page->I2of5Page);
    EXPECT_EQ(page->I2of5Page.text("txtMax").Text(), "90");
    EXPECT_EQ(page->I2of5Page.check("chk2of5").Caption(), "Enable Interleave 25");
    EXPECT_EQ(page->Barcode.Caption(), "Interleave 25");
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(BarcodePage, OtherPagesAreNotRebound) {
    Open(kTypeS);
    // Choosing the node merely raises the page. MSI is filled by BindValue, which ran while the
    // byte was 0, so the box stays cleared.
    Opt(21) = 1; // MSI on behind the page's back
    ChooseNode("MSI");
    EXPECT_EQ(page->MSIPage.check("chkEblMSI").Value(), 0);
}

// Every member of both lists, opened by double click and by Enter.
TEST_F(BarcodePage, OpeningMembers) {
    struct Case {
        const char* list;   // the node whose list is shown
        const char* member; // list item key
        const char* node;   // tree node opened
        const char* front;  // control in front after
    } cases[] = {
        {"R", "I25", "I25", "lv1"},          {"R", "Coda", "Coda", "ucCodabar"},
        {"R", "Code", "Code", "ucCode"},     {"R", "EAN", "EAN", "ucEAN"},
        {"R", "MSI", "MSI", "ucMSI"},        {"R", "Pharma", "Pharma", "ucPharmacode"},
        {"R", "PTele", "PTele", "ucPlesseyTelepen"}, {"R", "RSS", "RSS", "ucRSS"},
        {"R", "UPCE", "UPCE", "ucUPCE"},     {"R", "UPCA", "UPCA", "ucUPCA"},
        {"I25", "Ind25", "Ind25", "uc12of5"}, {"I25", "Int25", "Int25", "uc12of5"},
        {"I25", "Mat25", "Mat25", "uc12of5"},
    };
    for (bool byEnter : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.member) + (byEnter ? " by Enter" : " by double click"));
            Open(kTypeR);
            // Selects the node whose members are listed. The same list control serves both lists,
            // and its positions mean different nodes depending on the selected one.
            ChooseNode(c.list);
            forms::ListItem* item = page->lv1.find(c.member);
            ASSERT_NE(item, nullptr);
            if (byEnter) {
                // The click selects the item and gives the list the focus, which the Return key
                // needs to reach the list's handler.
                page->lv1.userClickItem(*item);
                ASSERT_TRUE(page->lv1.hasFocus());
                ft::pressKey(Win(), forms::key::Return);
            } else {
                page->lv1.userDblClickItem(*item);
            }
            EXPECT_EQ(page->tvBarcode.SelectedItem()->Key(), c.node);
            EXPECT_EQ(Front()->Name(), c.front);
            EXPECT_EQ(page->Barcode.Caption(), page->tvBarcode.SelectedItem()->Text());
            // Opening I25 leaves the list in front, so the front control's name proves nothing
            // here. The three items, the other picture and the editable labels show that the list
            // was filled again.
            if (std::string(c.node) == "I25") {
                EXPECT_EQ(page->lv1.Count(), 3);
                EXPECT_EQ(page->lv1.ListItems(1).Icon(), 7);
                EXPECT_EQ(page->lv1.LabelEdit(), forms::ListView::Automatic);
            }
        }
    }
}

TEST_F(BarcodePage, OpeningWithNothingSelectedDoesNothing) {
    Open(kTypeS);
    ft::focus(page->lv1);
    ASSERT_EQ(page->lv1.SelectedItem(), nullptr);
    // Showing any node would overwrite this caption, so its survival proves that no node was
    // shown.
    page->Barcode.setCaption("marker");
    ft::pressKey(Win(), forms::key::Return);
    page->lv1_DblClick();
    EXPECT_EQ(Front(), &page->lv1);
    EXPECT_EQ(page->Barcode.Caption(), "marker");
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(BarcodePage, VariantCaptionRetypedInTheListIsRestored) {
    Open(kTypeS);
    ChooseNode("I25");
    // Position 2 of the variant list is Int25.
    forms::ListItem& item = page->lv1.ListItems(2);
    page->lv1.userClickItem(item); // selects
    page->lv1.userClickItem(item); // a click on the selected label edits it
    ASSERT_EQ(page->lv1.editing(), &item);
    page->lv1.userEndEdit("My Interleave");
    // The edit changes the text of the list item and not the tree node. Choosing I25 again fills
    // the list from the tree, which brings the old text back.
    EXPECT_EQ(page->lv1.ListItems(2).Text(), "My Interleave");
    EXPECT_EQ(page->tvBarcode.Nodes("Int25").Text(), "Interleave 25");
    ChooseNode("I25");
    EXPECT_EQ(page->lv1.ListItems(2).Text(), "Interleave 25");

    // The group list has manual label editing, so neither the second click on a selected item nor
    // a direct request starts an edit.
    ChooseNode("R");
    page->lv1.userClickItem(page->lv1.ListItems(1));
    page->lv1.userClickItem(page->lv1.ListItems(1));
    page->lv1.userBeginEdit(page->lv1.ListItems(1));
    EXPECT_EQ(page->lv1.editing(), nullptr) << "the group list is not edited";
}

TEST_F(BarcodePage, TabFromTheListGoesToTheProjectTree) {
    Open(kTypeSWlan);
    ft::focus(page->lv1);
    ft::tab(Win());
    EXPECT_EQ(Focused(), &ProjectTree());

    // The list's lost-focus handler runs here as well, but without the Tab key it must not pull
    // the focus away from the time-out box.
    ft::focus(page->lv1);
    ft::focus(page->txtTime); // by mouse
    EXPECT_EQ(Focused(), &page->txtTime);
}

// The time-out has tab index 0, the tree 1 and the page in front 2. The up-down beside the
// time-out is no tab stop, so one Tab leads straight to the tree.
TEST_F(BarcodePage, TabOrderLeadsFromTheTreeIntoThePageInFront) {
    Open(kTypeS);
    ChooseNode("Code");
    ft::focus(page->txtTime);
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->tvBarcode);
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->CodePage.check("chkCode39"));
}

TEST_F(BarcodePage, LanguageSwitchRenamesTheTreeAtOnceAndTheListLater) {
    corvane::test::TempDir dir;
    const auto lng = dir / "Other.lng";
    // Just two keys are given; the other texts fall back to their defaults. Item5 belongs to node
    // 6, because the root is node 1 and has a key without a number.
    std::ofstream(lng) << "[Bar Code]\nTreeView Code Types=Alle Codes\nTreeView Code Item5=Kodabar\n";
    Open(kTypeS);
    s.LangFile = lng.string();
    page->Bind_Language();
    EXPECT_EQ(page->tvBarcode.Nodes(1).Text(), "Alle Codes");
    EXPECT_EQ(page->tvBarcode.Nodes(6).Text(), "Kodabar");
    // List items hold copies of the node texts, so they keep the old language until a node is
    // shown and the list is filled again.
    EXPECT_EQ(page->lv1.ListItems(2).Text(), "Codabar / Negative");
    EXPECT_EQ(page->Barcode.Caption(), "Code Types");
    ChooseNode("R");
    EXPECT_EQ(page->lv1.ListItems(2).Text(), "Kodabar");
    EXPECT_EQ(page->Barcode.Caption(), "Alle Codes");
}

} // namespace
} // namespace designer::barcode_tests
