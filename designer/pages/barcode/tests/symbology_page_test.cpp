// The shared rules of the symbology pages, on a small page declared here: an enable box with a
// chained second enable box, an option group, a box of the other block and a UPC-A record box.
#include <gtest/gtest.h>

#include <memory>

#include "designer/pages/barcode/symbology_page.h"
#include "designer/pages/barcode/tests/barcode_fixture.h"
#include "designer/project/construction.h"
#include "platform/forms/test.h"

namespace designer::barcode_tests {
namespace {

// Built on the first call and kept until the program ends, so each SmallPage is made from the same
// table. The six value controls sit on six different offsets (2 and 5 to 9), so a store to the
// wrong byte shows up by its offset alone.
const PageTable& SmallTable() {
    // chkOn governs the frame and the three controls in it, then names chkVerify as the next rule
    // to run. chkVerify governs chkSend, so chkSend is enabled only while both boxes are checked.
    // chkOther and chkRecord stand outside both rules.
    static const PageTable t{
        .name = "ucSmall",
        .rect = {0, 0, 4000, 3000},
        .controls =
            {
                {.name = "chkOn", .kind = Ctl::Check, .rect = {0, 0, 1500, 300}, .captions = {{"Check On", "On"}}, .byte = At(5)},
                {.name = "fra", .kind = Ctl::Frame, .rect = {0, 400, 3000, 1500}, .captions = {{"Frame Small", "Small"}}},
                {.name = "chkVerify", .kind = Ctl::Check, .rect = {120, 300, 1500, 300}, .captions = {{nullptr, "Verify"}},
                 .byte = At(6), .parent = "fra"},
                {.name = "chkSend", .kind = Ctl::Check, .rect = {120, 660, 1500, 300}, .byte = At(7), .parent = "fra"},
                {.name = "opt", .kind = Ctl::Options, .rect = {120, 1020, 900, 300},
                 .captions = {{"Option A", "A"}, {"Option B", "B"}}, .byte = At(8), .parent = "fra", .stepLeft = 1000},
                {.name = "chkOther", .kind = Ctl::Check, .rect = {0, 2000, 1500, 300}, .byte = At(9), .in = ByteIn::Wireless},
                {.name = "chkRecord", .kind = Ctl::Check, .rect = {0, 2400, 1500, 300}, .byte = At(2), .in = ByteIn::UpcaRecord},
            },
        .bindOrder = {"chkOn", "chkVerify", "chkSend", "opt", "chkOther", "chkRecord"},
        .enables = {{"chkOn", {"fra", "chkVerify", "chkSend", "opt"}, "chkVerify"},
                    {"chkVerify", {"chkSend"}, nullptr, false}},
        .handBack = {"chkRecord"},
        .handBackWhileCleared = {"chkOn"},
    };
    return t;
}

struct SmallPage : SymbologyPage {
    SmallPage() : SymbologyPage(SmallTable()) {}
};

struct Host : forms::Form {
    forms::TreeView& TreeView1 = add<forms::TreeView>("TreeView1", {0, 0, 2000, 3000});
    SmallPage& page = place(std::make_unique<SmallPage>(), "ucSmall", {2100, 0, 4000, 3000});
};

// Holds one scoped project state and a form with the small page beside a tree. The reference s
// points into scoped, so scoped has to be declared before it.
class SharedRules : public ::testing::Test {
protected:
    ft::ScriptedServices services;
    ScopedState scoped;
    DesignerState& s = scoped.get();
    std::unique_ptr<Host> host;

    // Both families' blocks are cleared, not just the one in use, so that a store to the other
    // family's block can be seen. The modified flag is cleared before binding; a flag raised by
    // the binding itself would therefore still be set when the test looks.
    void Open(const char* type) {
        s.TerminalType = type;
        s.SXBarcode.fill(0);
        s.WBarcode.fill(0);
        s.SX.Startup.UPCA_AddOn5 = s.W.Options.UPCA_AddOn5 = 0;
        s.PjtModified = 0;
        host = std::make_unique<Host>();
        // The form's own tree plays the project tree, the place where the hand-back tests expect
        // the focus to arrive.
        s.PjtTree = &host->TreeView1;
        host->page.BindLanguage();
        host->page.BindValue();
    }
    SmallPage& P() { return host->page; }
    // Picks the block by the terminal type at the moment of the call, so a test must have called
    // Open with its type first.
    std::uint8_t& Opt(int o) { return s.IsWireless() ? s.WBarcode[std::size_t(o)] : s.SXBarcode[std::size_t(o)]; }
    void TearDown() override { host.reset(); }
};

TEST_F(SharedRules, BindingAMarkerFilledBlockStoresNothing) {
    for (const char* type : {kTypeS, kTypeSWlan}) {
        SCOPED_TRACE(type);
        Open(type);
        // 0xA1 is neither 0 nor 1. A binding that wrote a check box's shown value back would turn
        // 0xA1 into 1 and appear in Changes.
        for (auto& b : s.SXBarcode) b = 0xA1;
        for (auto& b : s.WBarcode) b = 0xA1;
        s.SX.Startup.UPCA_AddOn5 = s.W.Options.UPCA_AddOn5 = 0xA1;
        Opt(8) = 1; // the one option: within its group
        // Taken after the option byte is set, so that this preparation does not count as a change.
        const Bytes before = Bytes::Of(s);
        P().BindValue();
        EXPECT_TRUE(Changes(before, Bytes::Of(s)).empty());
        EXPECT_EQ(s.PjtModified, 0);
        EXPECT_EQ(P().check("chkOn").Value(), 1) << "a byte other than 0 shows checked";
        // Bytes 5 and 6 both hold the marker, so chkOn and chkVerify show checked and the whole
        // chain down to chkSend is open.
        EXPECT_TRUE(P().check("chkSend").Enabled());
    }
}

TEST_F(SharedRules, EachControlEditsOnlyItsByte) {
    struct Case {
        const char* control;
        int index; // option button, -1 for a check box
        const char* where;
        int offset, from, to;
    } cases[] = {
        {"chkOn", -1, nullptr, 5, 0, 1},       {"opt", 1, nullptr, 8, 0, 1},
        {"chkOther", -1, "wireless", 9, 0, 1}, {"chkRecord", -1, "upca", 2, 0, 1},
    };
    for (const char* type : {kTypeR, kTypeRWlan}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(type) + " " + c.control);
            Open(type);
            // With byte 5 at 0 the options are disabled and the click could not reach them. The
            // byte is set directly and bound again before the snapshot, so the expected list still
            // holds just the option's own change.
            if (c.index >= 0) { // the group follows the enable box
                Opt(5) = 1;
                P().BindValue();
            }
            const Bytes before = Bytes::Of(s);
            if (c.index < 0) ft::click(P().check(c.control));
            else ft::click(P().option(c.control, c.index));
            std::string where = c.where ? c.where : (s.IsWireless() ? "wireless" : "batch");
            if (where == "upca") where = s.IsWireless() ? "wireless upca" : "batch upca";
            EXPECT_EQ(Changes(before, Bytes::Of(s)), std::vector<std::string>{Change(where.c_str(), c.offset, c.from, c.to)});
            EXPECT_EQ(s.PjtModified, 1);
        }
    }
}

TEST_F(SharedRules, EnableCascadeAndChain) {
    Open(kTypeS);
    EXPECT_FALSE(P().check("chkVerify").Enabled());
    EXPECT_FALSE(P().get<forms::Frame>("fra").Enabled());
    // Checking chkOn enables its four targets, chkSend among them. The chained rule then runs and
    // disables chkSend again, because chkVerify is still cleared.
    ft::click(P().check("chkOn"));
    EXPECT_TRUE(P().check("chkVerify").Enabled());
    EXPECT_FALSE(P().check("chkSend").Enabled()) << "the chain runs the verify box's rule";
    ft::click(P().check("chkVerify"));
    EXPECT_TRUE(P().check("chkSend").Enabled());
    ft::click(P().check("chkSend"));
    EXPECT_EQ(Opt(7), 1);
    // The second click clears chkOn. The rule changes what is enabled and leaves the values alone,
    // so bytes 6 and 7 keep their 1.
    ft::click(P().check("chkOn"));
    EXPECT_FALSE(P().check("chkSend").Enabled());
    EXPECT_EQ(P().check("chkSend").Value(), 1) << "a disabled box keeps its value";
    EXPECT_EQ(Opt(7), 1);
    EXPECT_EQ(Opt(6), 1);
    EXPECT_TRUE(P().check("chkOther").Enabled());
}

TEST_F(SharedRules, HandBackByTheTabKeyOnly) {
    Open(kTypeS);
    // chkOn hands the focus back only while it is cleared, which it is here because Open zeroed
    // byte 5.
    ft::focus(P().check("chkOn")); // cleared
    ft::tab(*host);
    EXPECT_EQ(host->ActiveControl(), &host->TreeView1);

    ft::focus(P().check("chkRecord"));
    ft::tab(*host, true); // Shift+Tab counts as Tab
    EXPECT_EQ(host->ActiveControl(), &host->TreeView1);

    // The same box as before, but the focus now leaves without the Tab key, so it must stay on the
    // control that was chosen.
    ft::focus(P().check("chkRecord"));
    ft::focus(P().check("chkOther")); // by mouse
    EXPECT_EQ(host->ActiveControl(), &P().check("chkOther"));
}

TEST_F(SharedRules, CaptionsFromTheLanguageAndFixedOnes) {
    Open(kTypeS);
    EXPECT_EQ(P().check("chkOn").Caption(), "On");
    EXPECT_EQ(P().check("chkVerify").Caption(), "Verify");
    EXPECT_EQ(P().option("opt", 1).Caption(), "B");
    // The second button stands one stepLeft to the right of the first: 120 + 1000 = 1120.
    EXPECT_EQ(P().option("opt", 1).Left(), 120 + 1000);
}

} // namespace
} // namespace designer::barcode_tests
