/*
 * Supplies the data behind the symbology pages: which controls each page has, where they lie,
 * which byte each one edits and how they depend on one another. A table function builds its
 * PageTable once, on the first call, and the page's constructor hands it to SymbologyPage, which
 * builds and runs the controls from it. Rows refer to each other by name string, so a name in a
 * bind order, enable row, hand-back list or length row has to match a control row exactly; the
 * compiler can't check this. Containers are listed before the rows that name them as parent, and
 * new rows should keep to that.
 */
#include "designer/pages/barcode/symbology_pages.h"

#include "designer/pages/kit.h"
#include "platform/forms/controls.h"

namespace designer {

namespace {

// Left, top, width and height, the order used by every rectangle in the tables. All pages share
// this size.
constexpr forms::Rect kPageRect{0, 0, 6015, 4250};
// Both the option groups and InFrame step by this value, so their rows line up across frames. The
// third row starts at 300 + 2 * 360 = 1020 and, being 300 high, ends at 1320, which fits the
// frames 1455 high.
constexpr int kRow = 360; // one check box or option button below the one before

// Table rows, in the order of the row's fields that matter for each kind.
ControlRow Frame(const char* name, forms::Rect r, Keyed c = {}, const char* parent = nullptr) {
    // Fields left out keep their defaults, so a frame has byte offset -1 and counts as having no
    // byte. Without a caption argument the row still carries one Keyed whose key and text are both
    // null, not an empty list.
    return {.name = name, .kind = Ctl::Frame, .rect = r, .captions = {c}, .parent = parent};
}
// Makes one element of a frame array. The index is what a child's parent string selects:
// "Frame1(1)" means the row named "Frame1" with index 1. These frames have an empty caption list
// and, with no parent, lie directly on the page.
ControlRow FrameOf(const char* name, int index, forms::Rect r) {
    return {.name = name, .kind = Ctl::Frame, .rect = r, .index = index};
}
// A label carries no byte; its parent has no default here, so the caller has to name the frame it
// lies in.
ControlRow Label(const char* name, forms::Rect r, Keyed c, const char* parent) {
    return {.name = name, .kind = Ctl::Label, .rect = r, .captions = {c}, .parent = parent};
}
// The offsets come as a set of three, one per variant; At(n) repeats n for pages without variants.
// Unless the caller passes another ByteIn, the byte follows the family of the current project.
ControlRow Check(const char* name, forms::Rect r, Keyed c, Offsets b, const char* parent = nullptr,
                 ByteIn in = ByteIn::Current) {
    return {.name = name, .kind = Ctl::Check, .rect = r, .captions = {c}, .byte = b, .in = in, .parent = parent};
}
// The rectangle is that of button 0 and the others follow downwards by kRow. The position of a
// caption is the value stored for its button, so reordering captions changes the meaning of saved
// bytes. Their number also sets the upper limit at binding: with three buttons, a stored 7 is
// lowered to 2.
ControlRow Options(const char* name, forms::Rect r, std::vector<Keyed> buttons, Offsets b, const char* parent) {
    return {.name = name, .kind = Ctl::Options, .rect = r, .captions = std::move(buttons), .byte = b, .parent = parent,
            .stepTop = kRow};
}
// Like the option groups, text boxes here use ByteIn::Current. The row has no caption; the text
// comes from the byte when the page is bound.
ControlRow Text(const char* name, forms::Rect r, Offsets b, const char* parent) {
    return {.name = name, .kind = Ctl::Text, .rect = r, .byte = b, .parent = parent};
}

// A check box in a frame, on row `n` (0 first).
forms::Rect InFrame(int n, int width = 2500) { return {240, 300 + n * kRow, width, 300}; }
// A check box lying on the top edge of a frame at (left, top).
forms::Rect OnEdge(int left, int top, int width = 2500) { return {left + 120, top - 120, width, 300}; }

} // namespace

// ---- 2 of 5 --------------------------------------------------------------------------------------

const PageTable& Table12of5() {
    // One page serves three variants, and each Variants(a, b, c) lists their bytes in order:
    // variant 2 uses byte 3 to enable, 43 for the selection and 76, 77 and 78 for maximum,
    // qualification and minimum. Checking chk2of5 enables all its dependents, chkTransmit
    // included, so the chain to chkVerify must follow to disable chkTransmit again when chkVerify
    // is cleared. chkVerify is kept out of the run at binding (false): with chk2of5 cleared and
    // chkVerify checked, it would enable chkTransmit on a page that is switched off.
    static const PageTable t{
        .name = "uc12of5",
        .rect = kPageRect,
        .controls =
            {
                Check("chk2of5", {240, 120, 3600, 300}, {}, Variants(4, 3, 2)),
                Frame("fraSel", {120, 600, 2820, 1455}, {"Frame I25 Selection", "Start/Stop Selection"}),
                Options("optSel", {240, 300, 2400, 300},
                        {{"Option Industrial 25", "Industrial 25"},
                         {"Option Interleave 25", "Interleave 25"},
                         {"Option Matrix 25", "Matrix 25"}},
                        Variants(42, 43, 51), "fraSel"),
                Frame("fraQual", {3060, 600, 2820, 1455}, {"Frame I25 Qualification", "Length Qualification"}),
                Options("optQual", {240, 300, 2400, 300},
                        {{"Option I25 Qualification Item1", "Fixed Length"},
                         {"Option I25 Qualification Item2", "Max / Min Length"}},
                        Variants(74, 77, 80), "fraQual"),
                Frame("fraChecksum", {120, 2160, 2820, 1095}, {"Frame I25 Checksum", "Checksum"}),
                Check("chkVerify", InFrame(0), {"Check I25 Verify", "Verify Checksum"}, Variants(47, 35, 45),
                      "fraChecksum"),
                Check("chkTransmit", InFrame(1), {"Check I25 Transmit", "Transmit Checksum"}, Variants(46, 34, 44),
                      "fraChecksum"),
                Frame("fraLength", {3060, 2160, 2820, 1095}, {"Frame I25 Length", "Length"}),
                Label("lblMax", {240, 360, 1440, 255}, {"Label I25 MaxLength", "Max Length :"}, "fraLength"),
                Text("txtMax", {1800, 300, 735, 315}, Variants(73, 76, 79), "fraLength"),
                Label("lblMin", {240, 720, 1440, 255}, {"Label I25 MinLength", "Min Length :"}, "fraLength"),
                Text("txtMin", {1800, 660, 735, 315}, Variants(75, 78, 81), "fraLength"),
            },
        .bindOrder = {"chk2of5", "optSel", "optQual", "chkVerify", "chkTransmit", "txtMax", "txtMin"},
        .enables =
            {
                {"chk2of5",
                 {"fraSel", "optSel", "fraQual", "optQual", "fraChecksum", "chkVerify", "chkTransmit", "fraLength",
                  "lblMax", "txtMax", "lblMin", "txtMin"},
                 "chkVerify"},
                {"chkVerify", {"chkTransmit"}, nullptr, false},
            },
        .handBack = {"txtMin"},
        .handBackWhileCleared = {"chk2of5"},
        .lengths = LengthRow{"txtMax", "txtMin", "optQual", "lblMax", "lblMin",
                             {"Label I25 MaxLength", "Max Length :"}, {"Label I25 MinLength", "Min Length :"},
                             {"Label I25 Fixed Length1", "Fixed Length 1:"}, {"Label I25 Fixed Length2", "Fixed Length 2:"},
                             true},
    };
    // SymbologyPage stores a reference to this table, not a copy. Being a function static, it
    // outlives the call, and pages made later share the same object.
    return t;
}

// No variant is chosen here, since the table holds the offsets of all three. I2of5_Index must be
// set to 1, 2 or 3 before BindValue, because BeforeShow reads it for the caption.
uc12of5::uc12of5() : SymbologyPage(Table12of5()) {}

// The table gives chk2of5 an empty caption because its text depends on the variant; this sets it.
// The name must stay equal to the one in Table12of5, as check() throws std::out_of_range for a
// name the page lacks.
void uc12of5::LabelName(const std::string& nLabelName) { check("chk2of5").setCaption(nLabelName); }

// Puts the caption of the current variant on the enable box at the start of each BindValue, so a
// page bound again with another I2of5_Index shows the right name. With index 2, entry 1 is taken
// and the built-in text is "Enable Interleave 25".
void uc12of5::BeforeShow() {
    // Ordered by I2of5_Index counted from 1; a change of order here would label one variant with
    // another's name.
    static const Keyed kCaptions[] = {{"Check Enable Industrial25", "Enable Industrial 25"},
                                        {"Check Enable Interleave25", "Enable Interleave 25"},
                                        {"Check Enable Matrix25", "Enable Matrix 25"}};
    // Any other index leaves the caption as it was and keeps the subscript below inside the three
    // entries.
    if (I2of5_Index < 1 || I2of5_Index > 3) return;
    const Keyed& c = kCaptions[I2of5_Index - 1];
    LabelName(LangText("Bar Code", c.key, c.text));
}

// ---- MSI and Codabar -----------------------------------------------------------------------------

const PageTable& TableMSI() {
    // The four captioned frames lie inside Frame2, while chkEblMSI lies on the page itself, over
    // Frame2's top edge at (240, 0). Frame2 is not among the dependents, so clearing the box
    // leaves its enabled state alone. The binding order puts optLength before optTransmission,
    // unlike the keyboard order of the control rows. labelsAtBind is false here: BindValue does
    // not set the two length labels from the stored qualification, as it does for 2 of 5. Caption
    // keys are looked up as spelled, so respelling one loses its translation unless the language
    // data changes with it.
    static const PageTable t{
        .name = "ucMSI",
        .rect = kPageRect,
        .controls =
            {
                Frame("Frame2", {120, 120, 5775, 3495}),
                Check("chkEblMSI", OnEdge(120, 120, 1800), {"Check Enable MSI", "Enable MSI"}, At(21)),
                Frame("fraVerfication", {120, 360, 2700, 1455}, {"Frame MSI Checksum Verfication", "Checksum Verfication"},
                      "Frame2"),
                Options("OptVerfication", {120, 300, 2460, 300},
                        {{"Option MSI Verfication Single Modulo 10", "Single Modulo 10"},
                         {"Option MSI Verfication Double Module 10", "Double Module 10"},
                         {"Option MSI Verfication Modulo 11 && 10", "Modulo 11 && 10"}},
                        At(58), "fraVerfication"),
                Frame("fraTransmission", {2940, 360, 2700, 1455},
                      {"Frame MSI Checksum Transmission", "Checksum Transmission"}, "Frame2"),
                Options("optTransmission", {120, 300, 2460, 300},
                        {{"Option MSI Transmission Last digit not transmistted", "Last digit not transmistted"},
                         {"Option MSI Transmission Transmitted", "Transmitted"},
                         {"Option MSI Transmission Last 2 digit not transmistted", "Last 2 digit not transmistted"}},
                        At(57), "fraTransmission"),
                Frame("fraLenQual", {120, 1920, 2700, 1095}, {"Frame MSI Length Qualification", "Length Qualification"},
                      "Frame2"),
                Options("optLength", {120, 300, 2460, 300},
                        {{"Option MSI Length Fixed Length", "Fixed Length"},
                         {"Option MSI Length Max / Min Length", "Max / Min Length"}},
                        At(83), "fraLenQual"),
                Frame("fraLength", {2940, 1920, 2700, 1095}, {"Frame MSI Length", "Length"}, "Frame2"),
                Label("lblMaxLen", {120, 360, 1440, 255}, {"Label MSI Max Length", "Max Length :"}, "fraLength"),
                Text("txtMaxLen", {1680, 300, 735, 315}, At(82), "fraLength"),
                Label("lblMinLen", {120, 720, 1440, 255}, {"Label MSI Min Length", "Mix Length :"}, "fraLength"),
                Text("txtMinLen", {1680, 660, 735, 315}, At(84), "fraLength"),
            },
        .bindOrder = {"chkEblMSI", "OptVerfication", "optLength", "optTransmission", "txtMaxLen", "txtMinLen"},
        .enables = {{"chkEblMSI",
                     {"fraVerfication", "fraTransmission", "fraLenQual", "fraLength", "OptVerfication",
                      "optTransmission", "optLength", "lblMaxLen", "lblMinLen", "txtMaxLen", "txtMinLen"}}},
        .handBack = {"txtMinLen"},
        .handBackWhileCleared = {"chkEblMSI"},
        .lengths = LengthRow{"txtMaxLen", "txtMinLen", "optLength", "lblMaxLen", "lblMinLen",
                             {"Label MSI Max Length", "Max Length :"}, {"Label MSI Min Length", "Mix Length :"},
                             {"Label MSI Fixed Length1", "Fixed Length 1:"}, {"Label MSI Fixed Length2", "Fixed Length 2:"},
                             false},
    };
    return t;
}

const PageTable& TableCodabar() {
    // chkNegative is not a dependent of chkCodabar and stays usable while Codabar is off. It is
    // therefore the last tab stop in either state, and no box needs to hand back the focus while
    // cleared. The five buttons store 0 to 4; the last starts at 300 + 4 * 360 = 1740 and still
    // ends inside the frame. With no length row, the length rules don't run on this page.
    static const PageTable t{
        .name = "ucCodabar",
        .rect = kPageRect,
        .controls =
            {
                Check("chkCodabar", {240, 120, 3000, 300}, {"Check Enable Codabar", "Enable Codabar"}, At(1)),
                Frame("fraChar", {120, 540, 3600, 2175}, {"Frame Codabar Character", "Start / Stop Character"}),
                Options("optCodabar", {240, 300, 3000, 300},
                        {{"Option Codabar Item1", "None"},
                         {"Option Codabar Item2", "abcd/abcd"},
                         {"Option Codabar Item3", "abcd/tn*e"},
                         {"Option Codabar Item4", "ABCD/ABCD"},
                         {"Option Codabar Item5", "ABCD/TN*E"}},
                        At(50), "fraChar"),
                Check("chkNegative", {240, 2880, 3600, 300}, {"Check Enable Negative", "Enable Negative Barcode"}, At(69)),
            },
        .bindOrder = {"chkCodabar", "optCodabar", "chkNegative"},
        .enables = {{"chkCodabar", {"fraChar", "optCodabar"}}},
        .handBack = {"chkNegative"},
        .handBackWhileCleared = {},
    };
    return t;
}

ucMSI::ucMSI() : SymbologyPage(TableMSI()) {}
ucCodabar::ucCodabar() : SymbologyPage(TableCodabar()) {}

// ---- Pharmacode, Plessey and Telepen, RSS --------------------------------------------------------

const PageTable& TablePharmacode() {
    // Two independent groups, each an enable box over one dependent. Clearing chkEblFrench
    // disables chkFrenchTran, the usual last tab stop, so the enable box itself then has to pass
    // the focus to the project tree. chkEblItalian needs no such entry, because chkEblFrench
    // always follows it. The transmit boxes use InFrame(1), top 660, and leave row 0 of their
    // frames empty.
    static const PageTable t{
        .name = "ucPharmacode",
        .rect = kPageRect,
        .controls =
            {
                FrameOf("Frame1", 0, {120, 240, 5775, 1095}),
                FrameOf("Frame1", 1, {120, 1680, 5775, 1095}),
                Check("chkEblItalian", OnEdge(120, 240, 3000), {"Check Enable Italian Pharmacode", "Enable Italian Pharmacode"},
                      At(6)),
                Check("chkItalianTran", InFrame(1), {"Check Italian Transmit Checksum", "Transmit Checksum"}, At(37),
                      "Frame1(0)"),
                Check("chkEblFrench", OnEdge(120, 1680, 3000), {"Check Enable French Pharmacode", "Enable French Pharmacode"},
                      At(5)),
                Check("chkFrenchTran", InFrame(1), {"Check French Transmit Checksum", "Transmit Checksum"}, At(36),
                      "Frame1(1)"),
            },
        .bindOrder = {"chkEblItalian", "chkItalianTran", "chkEblFrench", "chkFrenchTran"},
        .enables = {{"chkEblItalian", {"chkItalianTran"}}, {"chkEblFrench", {"chkFrenchTran"}}},
        .handBack = {"chkFrenchTran"},
        .handBackWhileCleared = {"chkEblFrench"},
    };
    return t;
}

const PageTable& TablePlesseyTelepen() {
    // Plessey and Telepen are switched separately: clearing one leaves the other's controls alone,
    // and the bytes of the disabled controls keep their values. The hand-back names the option
    // group as a whole, not a single button. While chkEblTelepen is cleared the group can't take
    // the focus, so the enable box hands it on instead.
    static const PageTable t{
        .name = "ucPlesseyTelepen",
        .rect = kPageRect,
        .controls =
            {
                Frame("Frame1", {120, 240, 5775, 1335}),
                Check("chkEblPlessey", OnEdge(120, 240, 2000), {"Check Enable Plessey", "Enable Plessey"}, At(20)),
                Check("chkPlesseyConv", InFrame(0, 3600), {"Check Plessey Convert to UK Plessey", "Convert to UK Plessey"},
                      At(55), "Frame1"),
                Check("chkPlesseyTran", InFrame(1, 3600), {"Check Plessey Transmit Checksum", "Transmit Checksum"}, At(56),
                      "Frame1"),
                Frame("Frame2", {120, 1920, 5775, 1335}),
                Check("chkEblTelepen", OnEdge(120, 1920, 2000), {"Check Enable Telepen", "Enable Telepen"}, At(18)),
                Options("optTelepen", {240, 300, 3600, 300},
                        {{"Check Telepen AIM Telepen (Full ASCII)", "AIM Telepen (Full ASCII)"},
                         {"Check Telepen Original Telepen (Numeric)", "Original Telepen (Numeric)"}},
                        At(17), "Frame2"),
            },
        .bindOrder = {"chkEblPlessey", "chkPlesseyConv", "chkPlesseyTran", "chkEblTelepen", "optTelepen"},
        .enables = {{"chkEblPlessey", {"chkPlesseyConv", "chkPlesseyTran"}}, {"chkEblTelepen", {"optTelepen"}}},
        .handBack = {"optTelepen"},
        .handBackWhileCleared = {"chkEblTelepen"},
    };
    return t;
}

const PageTable& TableRSS() {
    // Frame3 element 0 holds RSS14, element 1 Limited in the right column and element 2 Expanded
    // below RSS14. The keyboard order runs RSS14, Expanded, Limited, not by frame index, so the
    // last tab stop is chkRSSLimChk, or chkEblRSSLim while that is cleared. Offsets don't follow
    // from the enable byte: Limited is enabled by byte 16 but its dependents use 26, 25 and 24, so
    // look each one up before adding a control.
    static const PageTable t{
        .name = "ucRSS",
        .rect = kPageRect,
        .controls =
            {
                FrameOf("Frame3", 0, {120, 240, 2820, 1455}),
                FrameOf("Frame3", 1, {3060, 240, 2820, 1455}),
                FrameOf("Frame3", 2, {120, 2040, 2820, 735}),
                Check("chkEblRSS14", OnEdge(120, 240, 2000), {"Check Enable RSS14", "Enable RSS14"}, At(30)),
                Check("chkRSSCodeID", InFrame(0), {"Check RSS14 Transmit Code ID", "Transmit Code ID"}, At(29), "Frame3(0)"),
                Check("chkRSSAppID", InFrame(1), {"Check RSS14 Transmit Application ID", "Transmit Application ID"}, At(28),
                      "Frame3(0)"),
                Check("chkRSSChk", InFrame(2), {"Check RSS14 Transmit Check Digit", "Transmit Check Digit"}, At(27),
                      "Frame3(0)"),
                Check("chkEblRSSExp", OnEdge(120, 2040, 2400), {"Check Enable RSS14 Expanded", "Enable RSS14 Expanded"},
                      At(31)),
                Check("chkRSSExpCodeID", InFrame(0), {"Check RSS14 Expanded Transmit Code ID", "Transmit Code ID"}, At(33),
                      "Frame3(2)"),
                Check("chkEblRSSLim", OnEdge(3060, 240, 2400), {"Check Enable RSS14 Limited", "Enable RSS14 Limited"},
                      At(16)),
                Check("chkRSSLimCodeID", InFrame(0), {"Check RSS14 Limited Transmit Code ID", "Transmit Code ID"}, At(26),
                      "Frame3(1)"),
                Check("chkRSSLimAppID", InFrame(1),
                      {"Check RSS14 Limited Transmit Application ID", "Transmit Application ID"}, At(25), "Frame3(1)"),
                Check("chkRSSLimChk", InFrame(2), {"Check RSS14 Limited Transmit Check Digit", "Transmit Check Digit"},
                      At(24), "Frame3(1)"),
            },
        .bindOrder = {"chkEblRSS14", "chkRSSCodeID", "chkRSSAppID", "chkRSSChk", "chkEblRSSExp", "chkRSSExpCodeID",
                      "chkEblRSSLim", "chkRSSLimCodeID", "chkRSSLimAppID", "chkRSSLimChk"},
        .enables = {{"chkEblRSS14", {"chkRSSCodeID", "chkRSSAppID", "chkRSSChk"}},
                    {"chkEblRSSExp", {"chkRSSExpCodeID"}},
                    {"chkEblRSSLim", {"chkRSSLimCodeID", "chkRSSLimAppID", "chkRSSLimChk"}}},
        .handBack = {"chkRSSLimChk"},
        .handBackWhileCleared = {"chkEblRSSLim"},
    };
    return t;
}

ucPharmacode::ucPharmacode() : SymbologyPage(TablePharmacode()) {}
ucPlesseyTelepen::ucPlesseyTelepen() : SymbologyPage(TablePlesseyTelepen()) {}
ucRSS::ucRSS() : SymbologyPage(TableRSS()) {}

// ---- EAN -----------------------------------------------------------------------------------------

namespace {

// The EAN-8 group (left) and the EAN-13 group (right column), shared by both EAN pages; the batch
// page adds the EAN-128 group below the EAN-8 add-ons.
std::vector<ControlRow> EanRows(ByteIn in, bool ean128) {
    // The EAN-13 add-ons go where there is room. The EAN-13 frame ends at 240 + 1815 = 2055, so
    // with EAN-128 on the page they follow at 2160 in the right column. Without it they take the
    // place of the EAN-128 frame at 2520 in the left column, below the EAN-8 add-ons, which end at
    // 2440.
    const int aon13Top = ean128 ? 2160 : 2520;
    std::vector<ControlRow> rows;
    // Element 0 exists just on the page with EAN-128. The other two keep indexes 1 and 2 on both
    // pages, so the parent strings below hold for either.
    if (ean128) rows.push_back(FrameOf("Frame1", 0, {120, 2520, 2820, 735}));
    rows.push_back(FrameOf("Frame1", 1, {120, 240, 2820, 1095}));
    rows.push_back(FrameOf("Frame1", 2, {3060, 240, 2820, 1815}));
    rows.push_back(Frame("fraEAN8Aon", {120, 1440, 2820, 1000}, {"Frame EAN8 Addon", "EAN8 Addon"}));
    rows.push_back(Frame("fraEAN13Aon", ean128 ? forms::Rect{3060, aon13Top, 2820, 1000} : forms::Rect{120, aon13Top, 2820, 1000},
                         {"Frame EAN13 Addon", "EAN13 Addon"}));
    // Check defaults to ByteIn::Current, so every check box goes through this lambda to get the
    // page's own block. One pushed straight into rows would follow the project's family instead.
    // Frames have no byte and skip it.
    auto add = [&](ControlRow r) {
        r.in = in;
        rows.push_back(std::move(r));
    };
    add(Check("chkEnableEAN8", OnEdge(120, 240, 1800), {"Check Enable EAN8", "Enable EAN8"}, At(11)));
    add(Check("chkEAN8Conv", InFrame(0), {"Check Convert to EAN13", "Convert to EAN13"}, At(72), "Frame1(1)"));
    add(Check("chkEAN8Tran", InFrame(1), {"Check EAN8 Transmit checksum", "Transmit checksum"}, At(62), "Frame1(1)"));
    add(Check("chkEblEAN8aon2", InFrame(0), {"Check Enable EAN8 Addon2", "Enable EAN8 Addon 2"}, At(10), "fraEAN8Aon"));
    // The name ends in 8, but the caption and key are those of add-on 5. EanBindOrder uses the
    // same string, so a rename has to be made in both places.
    add(Check("chkEblEAN8Aon8", InFrame(1), {"Check Enable EAN8 Addon5", "Enable EAN8 Addon 5"}, At(9), "fraEAN8Aon"));
    // Placed between the EAN-8 add-ons and EAN-13 because the row order is the keyboard order;
    // EanBindOrder inserts the pair at the same point.
    if (ean128) {
        add(Check("chkEblEAN128", OnEdge(120, 2520, 1800), {"Check Enable EAN128", "Enable EAN128"}, At(90)));
        add(Check("chkEAN128Tran", InFrame(0), {"Check Transmit Code ID", "Transmit Code ID"}, At(89), "Frame1(0)"));
    }
    add(Check("chkEblEAN13", OnEdge(3060, 240, 1800), {"Check Enable EAN13", "Enable EAN13"}, At(8)));
    add(Check("chkEAN13ISBN", InFrame(0), {"Check ISBN Conversion", "ISBN Conversion"}, At(66), "Frame1(2)"));
    add(Check("chkEAN13ISNN", InFrame(1), {"Check ISNN Conversion", "ISNN Conversion"}, At(65), "Frame1(2)"));
    // The two pages read this caption under different keys, with the same built-in text, so their
    // translations can differ.
    add(Check("chkEAN13TranChk", InFrame(2),
              {ean128 ? "Check Transmit Checksum" : "Check EAN13 Transmit Checksum", "Transmit Checksum"}, At(61),
              "Frame1(2)"));
    add(Check("chkGTIN", InFrame(3), {"Check Enable GTIN", "Enable GTIN"}, At(70), "Frame1(2)"));
    add(Check("chkEblEAN13Aon2", InFrame(0), {"Check Enable EAN13 Addon2", "Enable EAN13 Addon 2"}, At(23), "fraEAN13Aon"));
    add(Check("chkEblEAN13Aon5", InFrame(1), {"Check Enable EAN13 Addon5", "Enable EAN13 Addon 5"}, At(22), "fraEAN13Aon"));
    return rows;
}

// The flag must be the one passed to EanRows and EanEnables for the same page. With true here and
// false there, the list would name chkEblEAN128, which the page doesn't have.
std::vector<const char*> EanBindOrder(bool ean128) {
    std::vector<const char*> order{"chkEnableEAN8", "chkEAN8Conv", "chkEAN8Tran", "chkEblEAN8aon2", "chkEblEAN8Aon8"};
    if (ean128) order.insert(order.end(), {"chkEblEAN128", "chkEAN128Tran"});
    order.insert(order.end(), {"chkEblEAN13", "chkEAN13ISBN", "chkEAN13ISNN", "chkEAN13TranChk", "chkGTIN",
                               "chkEblEAN13Aon2", "chkEblEAN13Aon5"});
    return order;
}

// The add-on boxes are left out on purpose of the rule: they stay enabled while EAN-8 or EAN-13 is
// cleared. That makes chkEblEAN13Aon5 the last tab stop in every state, which is why both EAN
// tables leave handBackWhileCleared empty. Each row keeps atBind true, so a page comes up with its
// dependents already matching the stored enable bytes.
std::vector<EnableRow> EanEnables(bool ean128) {
    std::vector<EnableRow> e{{"chkEnableEAN8", {"chkEAN8Conv", "chkEAN8Tran"}}};
    if (ean128) e.push_back({"chkEblEAN128", {"chkEAN128Tran"}});
    e.push_back({"chkEblEAN13", {"chkEAN13ISBN", "chkEAN13ISNN", "chkEAN13TranChk", "chkGTIN"}});
    return e;
}

} // namespace

const PageTable& TableEAN() {
    // Edits the batch block even when the open project is of the wireless family; TableWEAN is the
    // counterpart for the wireless block.
    static const PageTable t{
        .name = "ucEAN",
        .rect = kPageRect,
        .controls = EanRows(ByteIn::Batch, true),
        .bindOrder = EanBindOrder(true),
        .enables = EanEnables(true),
        .handBack = {"chkEblEAN13Aon5"},
        .handBackWhileCleared = {},
    };
    return t;
}

const PageTable& TableWEAN() {
    // Same offsets as TableEAN for the controls they share, but in the wireless block and without
    // the EAN-128 group.
    static const PageTable t{
        .name = "ucWEAN",
        .rect = kPageRect,
        .controls = EanRows(ByteIn::Wireless, false),
        .bindOrder = EanBindOrder(false),
        .enables = EanEnables(false),
        .handBack = {"chkEblEAN13Aon5"},
        .handBackWhileCleared = {},
    };
    return t;
}

ucEAN::ucEAN() : SymbologyPage(TableEAN()) {}
ucWEAN::ucWEAN() : SymbologyPage(TableWEAN()) {}

// ---- UPC -----------------------------------------------------------------------------------------

const PageTable& TableUPCE() {
    // The three boxes in Frame1(0) depend on chkEblUPCE; the two add-on boxes below do not and
    // keep their own state. So chkEblUPCEAon5 can always take the focus and is the single
    // hand-back control.
    static const PageTable t{
        .name = "ucUPCE",
        .rect = kPageRect,
        .controls =
            {
                FrameOf("Frame1", 0, {120, 240, 3600, 1455}),
                Frame("fraUPCEAon", {120, 1920, 3600, 1000}, {"Frame UPCE Addon", "UPCE Addon"}),
                Check("chkEblUPCE", OnEdge(120, 240, 1800), {"Check Enable UPCE", "Enable UPCE"}, At(14)),
                Check("chkUPCEConv", InFrame(0, 3000), {"Check UPCE Convert to UPCA", "Convert to UPCA"}, At(54),
                      "Frame1(0)"),
                Check("chkUPCETranNum", InFrame(1, 3000), {"Check UPCE Transmit System Number", "Transmit System Number"},
                      At(60), "Frame1(0)"),
                Check("chkUPCETranChk", InFrame(2, 3000), {"Check UPCE Transmit checksum", "Transmit checksum"}, At(64),
                      "Frame1(0)"),
                Check("chkEblUPCEAon2", InFrame(0, 3000), {"Check Enable UPCE Addon 2", "Enable UPCE Addon 2"}, At(13),
                      "fraUPCEAon"),
                Check("chkEblUPCEAon5", InFrame(1, 3000), {"Check Enable UPCE Addon 5", "Enable UPCE Addon 5"}, At(12),
                      "fraUPCEAon"),
            },
        .bindOrder = {"chkEblUPCE", "chkUPCEConv", "chkUPCETranNum", "chkUPCETranChk", "chkEblUPCEAon2", "chkEblUPCEAon5"},
        .enables = {{"chkEblUPCE", {"chkUPCEConv", "chkUPCETranNum", "chkUPCETranChk"}}},
        .handBack = {"chkEblUPCEAon5"},
        .handBackWhileCleared = {},
    };
    return t;
}

const PageTable& TableUPCA() {
    // This page edits two places. The enable box and both add-ons use bytes 0, 1 and 2 of the
    // UPC-A record, while the other three use bytes 53, 63 and 59 of the current block; At(0) here
    // is thus not the byte 0 that TableCode uses for Code 93. Captions with a null key show the
    // same text in every language. The dependents are listed from the bottom row up, which is
    // their keyboard order, but bound from the top down. chkEblUPCA is shown after them without
    // harm, since enable handling waits until all values are shown.
    static const PageTable t{
        .name = "ucUPCA",
        .rect = kPageRect,
        .controls =
            {
                FrameOf("Frame1", 0, {120, 240, 3600, 1455}),
                Frame("UPCAAddon", {120, 1920, 3600, 1000}, {nullptr, "UPCA Addon"}),
                Check("chkEblUPCA", OnEdge(120, 240, 1800), {nullptr, "Enable UPCA"}, At(0), nullptr, ByteIn::UpcaRecord),
                Check("chkEAN13Conv", InFrame(2, 3000), {"Check Convert UPCA to EAN 13", "Convert UPCA to EAN 13"}, At(53),
                      "Frame1(0)"),
                Check("chkTranUPCAChk", InFrame(1, 3000), {"Check Transmit UPCA Checksum", "Transmit UPCA Checksum"},
                      At(63), "Frame1(0)"),
                Check("chkTranUPCANum", InFrame(0, 3000),
                      {"Check Transmit UPCA System Number", "Transmit UPCA System Number"}, At(59), "Frame1(0)"),
                Check("chkEblUPCAAddon2", InFrame(0, 3000), {nullptr, "Enable UPCA Addon 2"}, At(1), "UPCAAddon",
                      ByteIn::UpcaRecord),
                Check("chkEblUPCAAddon5", InFrame(1, 3000), {nullptr, "Enable UPCA Addon 5"}, At(2), "UPCAAddon",
                      ByteIn::UpcaRecord),
            },
        .bindOrder = {"chkTranUPCANum", "chkTranUPCAChk", "chkEAN13Conv", "chkEblUPCA", "chkEblUPCAAddon2",
                      "chkEblUPCAAddon5"},
        .enables = {{"chkEblUPCA", {"chkTranUPCANum", "chkTranUPCAChk", "chkEAN13Conv"}}},
        .handBack = {}, // Tab runs on in the host's order
        .handBackWhileCleared = {},
    };
    return t;
}

ucUPCE::ucUPCE() : SymbologyPage(TableUPCE()) {}
ucUPCA::ucUPCA() : SymbologyPage(TableUPCA()) {}

// ---- Code 39, 93 and 128 -------------------------------------------------------------------------

const PageTable& TableCode() {
    // Uses the same two-step rule as 2 of 5. With byte 7 set and byte 40 zero, chkCode39 first
    // enables all four boxes, then its chain runs chkVerify, which disables chkTransmit again.
    // Without the chain, chkTransmit would stay enabled although nothing is verified. chkVerify
    // has atBind false because the chain already reaches it whenever Code 39 is on. Code 93 and
    // Code 128 are single boxes outside the rule, so chkCode128 is the last tab stop whatever the
    // others show.
    static const PageTable t{
        .name = "ucCode",
        .rect = kPageRect,
        .controls =
            {
                Frame("fraCode39", {120, 240, 3600, 1815}),
                Check("chkCode39", OnEdge(120, 240, 1800), {"Check Enable Code39", "Enable Code 39"}, At(7)),
                Check("chkStartstop", InFrame(0, 3000), {"Check Code39 Transmit Start/Stop", "Transmit Start/Stop"}, At(41),
                      "fraCode39"),
                Check("chkVerify", InFrame(1, 3000), {"Check Code39 Verify Checksum", "Verify Checksum"}, At(40),
                      "fraCode39"),
                Check("chkTransmit", InFrame(2, 3000), {"Check Code39 Transmit Checksum", "Transmit Checksum"}, At(39),
                      "fraCode39"),
                Check("chkASCII", InFrame(3, 3000), {"Check Code39 Full ASCII", "Code 39 Full ASCII"}, At(38), "fraCode39"),
                Check("chkCode93", {240, 2280, 3000, 300}, {"Check Enable Code93", "Enable Code 93"}, At(0)),
                Check("chkCode128", {240, 2700, 3000, 300}, {"Check Enable Code128", "Enable Code 128"}, At(15)),
            },
        .bindOrder = {"chkCode39", "chkStartstop", "chkVerify", "chkTransmit", "chkASCII", "chkCode93", "chkCode128"},
        .enables = {{"chkCode39", {"chkStartstop", "chkVerify", "chkTransmit", "chkASCII"}, "chkVerify"},
                    {"chkVerify", {"chkTransmit"}, nullptr, false}},
        .handBack = {"chkCode128"},
        .handBackWhileCleared = {},
    };
    return t;
}

ucCode::ucCode() : SymbologyPage(TableCode()) {}

} // namespace designer
