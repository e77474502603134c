// Every control of every symbology page, one table per page: a click or a typed value changes
// exactly its own byte (in the block of the project's family, the EAN pages' own block, or the
// UPC-A byte of the project record) and marks the project modified; the same value again stores
// nothing; the enable boxes and what stays enabled; the keyboard order and the hand-back to the
// project tree; binding a marker-filled block stores only the corrections the pages name.
#include <algorithm>

#include "designer/pages/barcode/tests/barcode_fixture.h"

namespace designer::barcode_tests {
namespace {

// Names the store that holds a control's byte: the block BlockName() reports for the open project
// type, one of the two blocks fixed by page, or the separate UPC-A bytes. Where() turns the value
// into the label that Change() puts in an expected entry.
enum class In { Family, Batch, Wireless, Upca };

// The tests share one pattern: open a project type, call AllOn() for a known start state, choose
// the tree node that shows the page, take a snapshot, act on a control, then compare the
// differences as a whole list, so that a stray second byte fails as well.
class SymbologyControls : public BarcodePage {
protected:
    SymbologyPage& Sym(const std::string& name) { return page->get<SymbologyPage>(name); }
    // Every option on, every choice 1, maxima 100 and minima 50; bound, not modified.
    void AllOn() {
        // Both blocks get the same contents, so a case starts from the same values whichever block
        // the open type uses. The fill with 1 has to come first, because the length loops below
        // overwrite some of these bytes.
        for (auto& b : s.SXBarcode) b = 1;
        for (auto& b : s.WBarcode) b = 1;
        // The four maxima and, in the next line, the four minima belong to the three 2 of 5
        // variants and MSI. These starting values are repeated in the from column of kTexts, so a
        // change here must be made there too.
        for (int max : {73, 76, 79, 82}) s.SXBarcode[max] = s.WBarcode[max] = 100;
        for (int min : {75, 78, 81, 84}) s.SXBarcode[min] = s.WBarcode[min] = 50;
        // The UPC-A bytes lie outside the two arrays, so the fills above do not reach them;
        // without these two lines the ucUPCA cases could not count on a start value of 1.
        s.SX.Startup.UPCA_Enable = s.SX.Startup.UPCA_AddOn2 = s.SX.Startup.UPCA_AddOn5 = 1;
        s.W.Options.UPCA_Enable = s.W.Options.UPCA_AddOn2 = s.W.Options.UPCA_AddOn5 = 1;
        // The pages have to be bound again after the direct writes, so that their controls show
        // the new values. The modified mark is cleared last, which leaves a later 1 to come from
        // the test's own action.
        Rebind();
        s.PjtModified = 0;
    }
    // Gives the label for an expected change. Batch and Wireless are fixed names, Upca is the
    // current block's name followed by " upca", and Family leaves the switch to return the block's
    // name alone.
    std::string Where(In in) const {
        switch (in) {
        case In::Batch: return "batch";
        case In::Wireless: return "wireless";
        case In::Upca: return std::string(BlockName()) + " upca";
        case In::Family: break;
        }
        return BlockName();
    }
    // The types in which a page is shown: the EAN pages each in their own family.
    static std::vector<const char*> TypesFor(const std::string& pageName) {
        // The EAN node has two pages, and each is tested only with the two types listed for it;
        // opening ucWEAN's cases under kTypeS would fail the check that the page is in front.
        if (pageName == "ucEAN") return {kTypeS, kTypeR};
        if (pageName == "ucWEAN") return {kTypeSWlan, kTypeRWlan};
        // The order matters: EnableBoxesAndWhatStaysEnabled takes the last type of the list and
        // KeyboardOrderAndHandBack the first, so between them they cover a wireless and a
        // non-wireless type for the shared pages.
        return {kTypeS, kTypeR, kTypeSWlan, kTypeRWlan};
    }
};

// One check box and the byte it edits. The node is needed besides the page because uc12of5 serves
// three nodes: chk2of5 there edits byte 4 for Ind25, 3 for Int25 and 2 for Mat25.
struct CheckCase {
    const char* node;
    const char* page;
    const char* control;
    // Counted from the start of the store named by the next field, so 0, 1 and 2 with In::Upca are
    // other bytes than 0, 1 and 2 of the family block.
    int offset;
    // The default lets rows for the family block leave the field out; EAN rows and the three UPC-A
    // enable rows have to state theirs.
    In in = In::Family;
};
const CheckCase kChecks[] = {
    // 2 of 5, by variant
    {"Ind25", "uc12of5", "chk2of5", 4}, {"Ind25", "uc12of5", "chkTransmit", 46}, {"Ind25", "uc12of5", "chkVerify", 47},
    {"Int25", "uc12of5", "chk2of5", 3}, {"Int25", "uc12of5", "chkTransmit", 34}, {"Int25", "uc12of5", "chkVerify", 35},
    {"Mat25", "uc12of5", "chk2of5", 2}, {"Mat25", "uc12of5", "chkTransmit", 44}, {"Mat25", "uc12of5", "chkVerify", 45},
    // MSI, Codabar
    {"MSI", "ucMSI", "chkEblMSI", 21},
    {"Coda", "ucCodabar", "chkCodabar", 1}, {"Coda", "ucCodabar", "chkNegative", 69},
    // Pharmacode, Plessey and Telepen, RSS
    {"Pharma", "ucPharmacode", "chkEblItalian", 6}, {"Pharma", "ucPharmacode", "chkItalianTran", 37},
    {"Pharma", "ucPharmacode", "chkEblFrench", 5}, {"Pharma", "ucPharmacode", "chkFrenchTran", 36},
    {"PTele", "ucPlesseyTelepen", "chkEblPlessey", 20}, {"PTele", "ucPlesseyTelepen", "chkPlesseyConv", 55},
    {"PTele", "ucPlesseyTelepen", "chkPlesseyTran", 56}, {"PTele", "ucPlesseyTelepen", "chkEblTelepen", 18},
    {"RSS", "ucRSS", "chkEblRSS14", 30}, {"RSS", "ucRSS", "chkRSSCodeID", 29}, {"RSS", "ucRSS", "chkRSSAppID", 28},
    {"RSS", "ucRSS", "chkRSSChk", 27}, {"RSS", "ucRSS", "chkEblRSSExp", 31}, {"RSS", "ucRSS", "chkRSSExpCodeID", 33},
    {"RSS", "ucRSS", "chkEblRSSLim", 16}, {"RSS", "ucRSS", "chkRSSLimCodeID", 26},
    {"RSS", "ucRSS", "chkRSSLimAppID", 25}, {"RSS", "ucRSS", "chkRSSLimChk", 24},
    // EAN: each page its own block
    {"EAN", "ucEAN", "chkEnableEAN8", 11, In::Batch}, {"EAN", "ucEAN", "chkEAN8Conv", 72, In::Batch},
    {"EAN", "ucEAN", "chkEAN8Tran", 62, In::Batch}, {"EAN", "ucEAN", "chkEblEAN8aon2", 10, In::Batch},
    {"EAN", "ucEAN", "chkEblEAN8Aon8", 9, In::Batch}, {"EAN", "ucEAN", "chkEblEAN128", 90, In::Batch},
    {"EAN", "ucEAN", "chkEAN128Tran", 89, In::Batch}, {"EAN", "ucEAN", "chkEblEAN13", 8, In::Batch},
    {"EAN", "ucEAN", "chkEAN13ISBN", 66, In::Batch}, {"EAN", "ucEAN", "chkEAN13ISNN", 65, In::Batch},
    {"EAN", "ucEAN", "chkEAN13TranChk", 61, In::Batch}, {"EAN", "ucEAN", "chkGTIN", 70, In::Batch},
    {"EAN", "ucEAN", "chkEblEAN13Aon2", 23, In::Batch}, {"EAN", "ucEAN", "chkEblEAN13Aon5", 22, In::Batch},
    {"EAN", "ucWEAN", "chkEnableEAN8", 11, In::Wireless}, {"EAN", "ucWEAN", "chkEAN8Conv", 72, In::Wireless},
    {"EAN", "ucWEAN", "chkEAN8Tran", 62, In::Wireless}, {"EAN", "ucWEAN", "chkEblEAN8aon2", 10, In::Wireless},
    {"EAN", "ucWEAN", "chkEblEAN8Aon8", 9, In::Wireless}, {"EAN", "ucWEAN", "chkEblEAN13", 8, In::Wireless},
    {"EAN", "ucWEAN", "chkEAN13ISBN", 66, In::Wireless}, {"EAN", "ucWEAN", "chkEAN13ISNN", 65, In::Wireless},
    {"EAN", "ucWEAN", "chkEAN13TranChk", 61, In::Wireless}, {"EAN", "ucWEAN", "chkGTIN", 70, In::Wireless},
    {"EAN", "ucWEAN", "chkEblEAN13Aon2", 23, In::Wireless}, {"EAN", "ucWEAN", "chkEblEAN13Aon5", 22, In::Wireless},
    // UPC
    {"UPCE", "ucUPCE", "chkEblUPCE", 14}, {"UPCE", "ucUPCE", "chkUPCEConv", 54},
    {"UPCE", "ucUPCE", "chkUPCETranNum", 60}, {"UPCE", "ucUPCE", "chkUPCETranChk", 64},
    {"UPCE", "ucUPCE", "chkEblUPCEAon2", 13}, {"UPCE", "ucUPCE", "chkEblUPCEAon5", 12},
    {"UPCA", "ucUPCA", "chkTranUPCANum", 59}, {"UPCA", "ucUPCA", "chkTranUPCAChk", 63},
    {"UPCA", "ucUPCA", "chkEAN13Conv", 53}, {"UPCA", "ucUPCA", "chkEblUPCA", 0, In::Upca},
    {"UPCA", "ucUPCA", "chkEblUPCAAddon2", 1, In::Upca}, {"UPCA", "ucUPCA", "chkEblUPCAAddon5", 2, In::Upca},
    // Code 39, 93, 128
    {"Code", "ucCode", "chkCode39", 7}, {"Code", "ucCode", "chkStartstop", 41}, {"Code", "ucCode", "chkVerify", 40},
    {"Code", "ucCode", "chkTransmit", 39}, {"Code", "ucCode", "chkASCII", 38}, {"Code", "ucCode", "chkCode93", 0},
    {"Code", "ucCode", "chkCode128", 15},
};

// Runs every row under every type its page is shown in. For Ind25's chk2of5 the only difference
// allowed after the first click is byte 4 going from 1 to 0, and after the second click there must
// be none.
TEST_F(SymbologyControls, EachCheckBoxEditsItsByteOnly) {
    for (const CheckCase& c : kChecks) {
        for (const char* type : TypesFor(c.page)) {
            SCOPED_TRACE(std::string(type) + " " + c.page + "." + c.control);
            Open(type);
            AllOn();
            ChooseNode(c.node);
            SymbologyPage& p = Sym(c.page);
            // Makes sure the node really brought this page to the front; otherwise the clicks
            // would go to a page that is not shown, and the rest of the case would mean nothing.
            ASSERT_EQ(Front(), &p);
            // Taken after the node is chosen, since showing a page can itself store corrections,
            // as the marker test at the end demonstrates; those must not count as the click's
            // doing.
            const Bytes before = Snapshot();
            ft::click(p.check(c.control));
            EXPECT_EQ(p.check(c.control).Value(), 0);
            EXPECT_EQ(Changes(before, Snapshot()), std::vector<std::string>{Change(Where(c.in).c_str(), c.offset, 1, 0)});
            EXPECT_EQ(s.PjtModified, 1);
            // AllOn() set the byte to 1, so a second click has to bring back the exact starting
            // contents, including bytes that the first click might have touched in passing.
            ft::click(p.check(c.control));
            EXPECT_TRUE(Changes(before, Snapshot()).empty());
        }
    }
}

// One group of option buttons that share a name. The buttons are addressed by index from 0 to
// buttons - 1, and the index is the value stored at offset.
struct OptionCase {
    const char* node;
    const char* page;
    const char* control;
    int buttons;
    int offset;
};
const OptionCase kOptions[] = {
    {"Ind25", "uc12of5", "optSel", 3, 42}, {"Int25", "uc12of5", "optSel", 3, 43}, {"Mat25", "uc12of5", "optSel", 3, 51},
    {"Ind25", "uc12of5", "optQual", 2, 74}, {"Int25", "uc12of5", "optQual", 2, 77}, {"Mat25", "uc12of5", "optQual", 2, 80},
    {"MSI", "ucMSI", "OptVerfication", 3, 58}, {"MSI", "ucMSI", "optTransmission", 3, 57},
    {"MSI", "ucMSI", "optLength", 2, 83},      {"Coda", "ucCodabar", "optCodabar", 5, 50},
    {"PTele", "ucPlesseyTelepen", "optTelepen", 2, 17},
};

// Clicks through a whole group while comparing with one fixed snapshot. For Ind25's optSel, button
// 0 must show byte 42 going from 1 to 0, button 1 no difference, and button 2 the change from 1 to
// 2.
TEST_F(SymbologyControls, EachOptionButtonStoresItsIndex) {
    for (const OptionCase& c : kOptions) {
        for (const char* type : TypesFor(c.page)) {
            SCOPED_TRACE(std::string(type) + " " + c.page + "." + c.control);
            Open(type);
            AllOn();
            ChooseNode(c.node);
            SymbologyPage& p = Sym(c.page);
            const Bytes before = Snapshot();
            // Button 1 is already chosen because AllOn() stored 1, so this click must neither
            // change the byte nor mark the project. It has to come before the loop, whose first
            // click on button 0 sets the mark.
            ft::click(p.option(c.control, 1));
            EXPECT_EQ(s.PjtModified, 0) << "the chosen button again stores nothing";
            for (int i = 0; i < c.buttons; ++i) {
                ft::click(p.option(c.control, i));
                std::vector<std::string> expected;
                // The snapshot is not renewed between clicks, so the old value is 1 for every
                // button, and button 1 puts the byte back to where it started.
                if (i != 1) expected.push_back(Change(BlockName(), c.offset, 1, i));
                EXPECT_EQ(Changes(before, Snapshot()), expected) << "button " << i;
            }
            EXPECT_EQ(s.PjtModified, 1);
        }
    }
}

// One length box. The from value must equal what AllOn() stores at offset, and to must be the
// number spelled out in typed, since the row gives both forms separately.
struct TextCase {
    const char* node;
    const char* page;
    const char* control;
    const char* typed;
    int offset;
    int from, to;
};
// The typed values keep the minimum below the maximum in every row: 90 is still above the stored
// 50, and 40 is below the stored 100. The cases therefore do not depend on how crossed limits are
// treated.
const TextCase kTexts[] = {
    {"Ind25", "uc12of5", "txtMax", "90", 73, 100, 90}, {"Ind25", "uc12of5", "txtMin", "40", 75, 50, 40},
    {"Int25", "uc12of5", "txtMax", "90", 76, 100, 90}, {"Int25", "uc12of5", "txtMin", "40", 78, 50, 40},
    {"Mat25", "uc12of5", "txtMax", "90", 79, 100, 90}, {"Mat25", "uc12of5", "txtMin", "40", 81, 50, 40},
    {"MSI", "ucMSI", "txtMaxLen", "90", 82, 100, 90},  {"MSI", "ucMSI", "txtMinLen", "40", 84, 50, 40},
};

// Goes straight through kTypes rather than TypesFor(), because no EAN page appears in the table.
TEST_F(SymbologyControls, EachLengthBoxEditsItsByteOnly) {
    for (const TextCase& c : kTexts) {
        for (const char* type : kTypes) {
            SCOPED_TRACE(std::string(type) + " " + c.page + "." + c.control);
            Open(type);
            AllOn();
            ChooseNode(c.node);
            SymbologyPage& p = Sym(c.page);
            const Bytes before = Snapshot();
            // Focus alone must select the whole text. The paste that follows relies on it to
            // replace the old number instead of adding digits to it.
            ft::focus(p.text(c.control));
            EXPECT_EQ(p.text(c.control).SelLength(), int(p.text(c.control).Text().size())) << "text selected";
            // Pasted whole: typing passes through the values of its first digits.
            ft::paste(Win(), std::to_string(c.from));
            EXPECT_EQ(s.PjtModified, 0) << "the same value again";
            // The first paste used up the selection made on focus, so the text is selected again
            // by hand. Three characters cover the longest start value, "100".
            p.text(c.control).userSetSelection(0, 3);
            ft::paste(Win(), c.typed);
            EXPECT_EQ(Changes(before, Snapshot()), std::vector<std::string>{Change(BlockName(), c.offset, c.from, c.to)});
            EXPECT_EQ(s.PjtModified, 1);
        }
    }
}

// An enable box with the controls that must turn disabled when it is cleared and those that must
// not. The second list may hold the box itself, as for chkVerify, which has to stay usable so that
// it can be checked again.
struct EnableCase {
    const char* node;
    const char* page;
    const char* box;
    std::vector<const char*> dependents;
    std::vector<const char*> staying;
};
// Enabling is nested on some pages: on uc12of5, chk2of5 governs the whole page including
// chkTransmit, while chkVerify governs chkTransmit alone. Add-on boxes are listed as staying,
// since they do not depend on the main box of their code.
const EnableCase kEnables[] = {
    {"Int25", "uc12of5", "chk2of5",
     {"fraSel", "optSel", "fraQual", "optQual", "fraChecksum", "chkVerify", "chkTransmit", "fraLength", "lblMax", "txtMax",
      "lblMin", "txtMin"},
     {}},
    {"Int25", "uc12of5", "chkVerify", {"chkTransmit"}, {"chk2of5", "chkVerify", "txtMax", "optSel"}},
    {"MSI", "ucMSI", "chkEblMSI",
     {"fraVerfication", "fraTransmission", "fraLenQual", "fraLength", "OptVerfication", "optTransmission", "optLength",
      "lblMaxLen", "lblMinLen", "txtMaxLen", "txtMinLen"},
     {"Frame2"}},
    {"Coda", "ucCodabar", "chkCodabar", {"fraChar", "optCodabar"}, {"chkNegative"}},
    {"Pharma", "ucPharmacode", "chkEblItalian", {"chkItalianTran"}, {"Frame1", "chkEblFrench", "chkFrenchTran"}},
    {"Pharma", "ucPharmacode", "chkEblFrench", {"chkFrenchTran"}, {"Frame1", "chkEblItalian", "chkItalianTran"}},
    {"PTele", "ucPlesseyTelepen", "chkEblPlessey", {"chkPlesseyConv", "chkPlesseyTran"}, {"Frame1", "chkEblTelepen", "optTelepen"}},
    {"PTele", "ucPlesseyTelepen", "chkEblTelepen", {"optTelepen"}, {"Frame2", "chkEblPlessey", "chkPlesseyConv"}},
    {"RSS", "ucRSS", "chkEblRSS14", {"chkRSSCodeID", "chkRSSAppID", "chkRSSChk"}, {"Frame3", "chkRSSExpCodeID", "chkRSSLimChk"}},
    {"RSS", "ucRSS", "chkEblRSSExp", {"chkRSSExpCodeID"}, {"Frame3", "chkRSSChk", "chkRSSLimChk"}},
    {"RSS", "ucRSS", "chkEblRSSLim", {"chkRSSLimCodeID", "chkRSSLimAppID", "chkRSSLimChk"}, {"Frame3", "chkRSSChk"}},
    {"EAN", "ucEAN", "chkEnableEAN8", {"chkEAN8Conv", "chkEAN8Tran"}, {"chkEblEAN8aon2", "chkEblEAN8Aon8", "fraEAN8Aon"}},
    {"EAN", "ucEAN", "chkEblEAN128", {"chkEAN128Tran"}, {"Frame1", "chkEblEAN13"}},
    {"EAN", "ucEAN", "chkEblEAN13", {"chkEAN13ISBN", "chkEAN13ISNN", "chkEAN13TranChk", "chkGTIN"},
     {"chkEblEAN13Aon2", "chkEblEAN13Aon5", "fraEAN13Aon"}},
    {"EAN", "ucWEAN", "chkEnableEAN8", {"chkEAN8Conv", "chkEAN8Tran"}, {"chkEblEAN8aon2", "chkEblEAN8Aon8"}},
    {"EAN", "ucWEAN", "chkEblEAN13", {"chkEAN13ISBN", "chkEAN13ISNN", "chkEAN13TranChk", "chkGTIN"},
     {"chkEblEAN13Aon2", "chkEblEAN13Aon5"}},
    {"UPCE", "ucUPCE", "chkEblUPCE", {"chkUPCEConv", "chkUPCETranNum", "chkUPCETranChk"},
     {"chkEblUPCEAon2", "chkEblUPCEAon5", "fraUPCEAon"}},
    {"UPCA", "ucUPCA", "chkEblUPCA", {"chkTranUPCANum", "chkTranUPCAChk", "chkEAN13Conv"},
     {"chkEblUPCAAddon2", "chkEblUPCAAddon5", "UPCAAddon"}},
    {"Code", "ucCode", "chkCode39", {"chkStartstop", "chkVerify", "chkTransmit", "chkASCII"}, {"chkCode93", "chkCode128"}},
    {"Code", "ucCode", "chkVerify", {"chkTransmit"}, {"chkCode39", "chkStartstop", "chkASCII"}},
};

// Clears the box and checks it again, looking at both lists and at the stored bytes. One type per
// page is used here, the last that TypesFor() gives.
TEST_F(SymbologyControls, EnableBoxesAndWhatStaysEnabled) {
    for (const EnableCase& c : kEnables) {
        const char* type = TypesFor(c.page).back();
        SCOPED_TRACE(std::string(type) + " " + c.page + "." + c.box);
        Open(type);
        AllOn();
        ChooseNode(c.node);
        SymbologyPage& p = Sym(c.page);
        // A name can stand for several controls, such as the buttons of an option group, so the
        // state of each is collected and none can lag behind unnoticed.
        auto enabled = [&](const char* name) {
            std::vector<bool> v;
            for (forms::Control* ctl : p.named(name)) v.push_back(ctl->Enabled());
            return v;
        };
        // The dependents must be enabled beforehand, otherwise finding them disabled after the
        // click would prove nothing. The name is asserted to exist because a loop over an empty
        // list would pass without checking anything.
        for (const char* d : c.dependents) {
            ASSERT_FALSE(p.named(d).empty()) << d;
            for (bool e : enabled(d)) EXPECT_TRUE(e) << d;
        }
        const Bytes before = Snapshot();
        ft::click(p.check(c.box));
        for (const char* d : c.dependents)
            for (bool e : enabled(d)) EXPECT_FALSE(e) << d << " follows the box";
        for (const char* d : c.staying) {
            ASSERT_FALSE(p.named(d).empty()) << d;
            for (bool e : enabled(d)) EXPECT_TRUE(e) << d << " stays enabled";
        }
        // Disabling a control must not clear its value. Clearing chkEblMSI disables the length
        // boxes, yet their 100 and 50 stay in the block and are there again once the box is
        // checked.
        EXPECT_EQ(Changes(before, Snapshot()).size(), 1u) << "only the box's own byte: the others keep theirs";
        ft::click(p.check(c.box));
        for (const char* d : c.dependents)
            for (bool e : enabled(d)) EXPECT_TRUE(e) << d;
        EXPECT_TRUE(Changes(before, Snapshot()).empty());
    }
}

// The expected tab sequence of one page. A group of option buttons appears once in the order,
// because it is a single tab stop however many buttons it has.
struct KeyboardCase {
    const char* node;
    const char* page;
    std::vector<const char*> order; // from the first tab stop
    bool toTree;                   // Tab from the last stop reaches the project tree
};
// The order is the tab order and need not follow the byte offsets or the rows of kChecks. On
// ucUPCA the last Tab is expected not to reach the tree, so that row alone carries false.
const KeyboardCase kKeyboard[] = {
    {"Mat25", "uc12of5", {"chk2of5", "optSel", "optQual", "chkVerify", "chkTransmit", "txtMax", "txtMin"}, true},
    {"MSI", "ucMSI", {"chkEblMSI", "OptVerfication", "optTransmission", "optLength", "txtMaxLen", "txtMinLen"}, true},
    {"Coda", "ucCodabar", {"chkCodabar", "optCodabar", "chkNegative"}, true},
    {"Pharma", "ucPharmacode", {"chkEblItalian", "chkItalianTran", "chkEblFrench", "chkFrenchTran"}, true},
    {"PTele", "ucPlesseyTelepen", {"chkEblPlessey", "chkPlesseyConv", "chkPlesseyTran", "chkEblTelepen", "optTelepen"}, true},
    {"RSS",
     "ucRSS",
     {"chkEblRSS14", "chkRSSCodeID", "chkRSSAppID", "chkRSSChk", "chkEblRSSExp", "chkRSSExpCodeID", "chkEblRSSLim",
      "chkRSSLimCodeID", "chkRSSLimAppID", "chkRSSLimChk"},
     true},
    {"EAN",
     "ucEAN",
     {"chkEnableEAN8", "chkEAN8Conv", "chkEAN8Tran", "chkEblEAN8aon2", "chkEblEAN8Aon8", "chkEblEAN128", "chkEAN128Tran",
      "chkEblEAN13", "chkEAN13ISBN", "chkEAN13ISNN", "chkEAN13TranChk", "chkGTIN", "chkEblEAN13Aon2", "chkEblEAN13Aon5"},
     true},
    {"EAN",
     "ucWEAN",
     {"chkEnableEAN8", "chkEAN8Conv", "chkEAN8Tran", "chkEblEAN8aon2", "chkEblEAN8Aon8", "chkEblEAN13", "chkEAN13ISBN",
      "chkEAN13ISNN", "chkEAN13TranChk", "chkGTIN", "chkEblEAN13Aon2", "chkEblEAN13Aon5"},
     true},
    {"UPCE", "ucUPCE", {"chkEblUPCE", "chkUPCEConv", "chkUPCETranNum", "chkUPCETranChk", "chkEblUPCEAon2", "chkEblUPCEAon5"}, true},
    {"UPCA", "ucUPCA", {"chkEblUPCA", "chkEAN13Conv", "chkTranUPCAChk", "chkTranUPCANum", "chkEblUPCAAddon2", "chkEblUPCAAddon5"}, false},
    {"Code", "ucCode", {"chkCode39", "chkStartstop", "chkVerify", "chkTransmit", "chkASCII", "chkCode93", "chkCode128"}, true},
};

// Depends on AllOn() having checked every enable box: a disabled control takes no focus, so a
// cleared box would drop its dependents from the sequence.
TEST_F(SymbologyControls, KeyboardOrderAndHandBack) {
    for (const KeyboardCase& c : kKeyboard) {
        const char* type = TypesFor(c.page).front();
        SCOPED_TRACE(std::string(type) + " " + c.page);
        Open(type);
        AllOn();
        ChooseNode(c.node);
        SymbologyPage& p = Sym(c.page);
        ft::focus(*p.named(c.order[0]).front());
        // The first stop is recorded before any Tab, so a page with n stops needs n - 1 Tabs in
        // the loop and one more to leave it. Lost focus is noted as "none", which shows up in the
        // comparison instead of dereferencing null.
        std::vector<std::string> seen{Focused() ? Focused()->Name() : "none"};
        for (std::size_t i = 1; i < c.order.size(); ++i) {
            ft::tab(Win());
            seen.push_back(Focused() ? Focused()->Name() : "none");
        }
        EXPECT_EQ(seen, std::vector<std::string>(c.order.begin(), c.order.end()));
        ft::tab(Win());
        if (c.toTree) EXPECT_EQ(Focused(), &ProjectTree());
        else EXPECT_NE(Focused(), &ProjectTree());
        // Moving through the page visits every kind of control, and the length boxes in particular
        // must not store their text again merely because focus passed through them.
        EXPECT_EQ(s.PjtModified, 0);
    }
}

struct ClearedCase {
    const char* node;
    const char* page;
    const char* box;
};
// These are boxes after which no enabled tab stop is left on the page once they are cleared. On
// ucPharmacode that holds for chkEblFrench, the last pair, but not for chkEblItalian, which still
// has the French box behind it.
const ClearedCase kCleared[] = {{"Ind25", "uc12of5", "chk2of5"},           {"MSI", "ucMSI", "chkEblMSI"},
                                {"Pharma", "ucPharmacode", "chkEblFrench"}, {"PTele", "ucPlesseyTelepen", "chkEblTelepen"},
                                {"RSS", "ucRSS", "chkEblRSSLim"}};

// Checks that the way back to the project tree follows the enabled state: the same box passes
// focus to its dependents while checked and straight to the tree once cleared.
TEST_F(SymbologyControls, ClearedEnableBoxHandsBackOnTab) {
    for (const ClearedCase& c : kCleared) {
        SCOPED_TRACE(std::string(c.page) + "." + c.box);
        Open(kTypeR);
        AllOn();
        ChooseNode(c.node);
        forms::CheckBox& box = Sym(c.page).check(c.box);
        ft::focus(box);
        ft::tab(Win());
        EXPECT_NE(Focused(), &ProjectTree()) << "checked: Tab moves on in the page";
        ft::click(box);
        // Stops the case if the click did not clear the box, since the last Tab would then test
        // the checked state a second time.
        ASSERT_EQ(box.Value(), 0);
        ft::tab(Win());
        EXPECT_EQ(Focused(), &ProjectTree());
    }
}

// Markers above every range: only the binding's own corrections are stored.
TEST_F(SymbologyControls, BindingAMarkerFilledBlockLowersOnlyTheOptionGroups) {
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        Open(type);
        // The marker at offset 17 is 0x90 + 3 = 0x93 and at 50 it is 0x91. Neighbouring bytes
        // differ, so a correction made at the wrong place also shows a wrong old value.
        FillMarkers(0x90); // offset i holds 0x90 + i % 7
        // Cleared before the binding here, unlike in AllOn(), because the binding itself is what
        // must leave the mark at 0.
        s.PjtModified = 0;
        const Bytes before = Snapshot();
        Rebind();
        const char* b = BlockName();
        // The entries stand in ascending offset order, as the lists are compared element by
        // element. The new values are the highest index of the group where kOptions lists one: 4
        // for five Codabar buttons, 2 for three MSI buttons.
        const std::vector<std::string> expected{
            Change(b, 17, 0x93, 1),  // Telepen mode
            Change(b, 50, 0x91, 4),  // Codabar start/stop
            Change(b, 57, 0x91, 2),  // MSI transmission
            Change(b, 58, 0x92, 2),  // MSI verification
            Change(b, 68, 0x95, 3),  // read redundancy
            Change(b, 83, 0x96, 1),  // MSI qualification
        };
        // The lengths out of range (MSI maximum 149, minimum 144) are shown corrected, not stored.
        EXPECT_EQ(Changes(before, Snapshot()), expected) << "the same offsets in either block";
        EXPECT_EQ(s.PjtModified, 0) << "binding is no edit";

        // The 2-of-5 variants, each when shown.
        const struct {
            const char* node;
            int sel, qual, max, min;
        } variants[] = {{"Ind25", 42, 74, 73, 75}, {"Int25", 43, 77, 76, 78}, {"Mat25", 51, 80, 79, 81}};
        // The binding above left the 2 of 5 offsets alone; they are corrected only when their node
        // is chosen. The snapshot is renewed in each round so that the corrections of the variant
        // before do not count again.
        for (const auto& v : variants) {
            SCOPED_TRACE(v.node);
            const Bytes shown = Snapshot();
            ChooseNode(v.node);
            std::vector<std::string> want{
                Change(b, v.sel, 0x90 + v.sel % 7, 2),
                Change(b, v.qual, 0x90 + v.qual % 7, 1),
            };
            // Orders the entries by the number after the first space, the offset; std::stoi stops
            // at the first character that is not a digit. This suits only labels without a space:
            // a " upca" label would put a word where the number is expected, and std::stoi would
            // throw.
            std::sort(want.begin(), want.end(), [](const std::string& x, const std::string& y) {
                return std::stoi(x.substr(x.find(' ') + 1)) < std::stoi(y.substr(y.find(' ') + 1));
            });
            EXPECT_EQ(Changes(shown, Snapshot()), want);
        }
    }
}

} // namespace
} // namespace designer::barcode_tests
