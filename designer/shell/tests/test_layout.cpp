// The layout check over the designer: every page of the project tree for each terminal type, in
// the main window, and every dialog.
#include "layout_check.h"
#include "platform/forms/qt/bridge.h"
#include "shell_fixture.h"

#include "designer/pages/forms/code_picker.h"
#include "designer/pages/forms/lookup_properties.h"
#include "designer/pages/forms/other_properties.h"
#include "designer/pages/forms/show_date_time.h"
#include "designer/pages/forms/time_stamp.h"
#include "designer/pages/system/dlgwedgeset.h"
#include "designer/pages/wireless/dlgwformpty.h"
#include "designer/shell/about.h"
#include "designer/shell/dlgTessadoConvert.h"

namespace designer::testing {
namespace {

class ShellLayoutTest : public ShellTest {
protected:
    ShellLayoutTest() {
        for (auto& standin : standins_) standin.reset(); // the real pages
    }
    ~ShellLayoutTest() override {
        window_.reset();
        forms::qt::closeWindows();
    }
};

void visit(forms::Node* n, std::vector<forms::Node*>& out) {
    for (; n; n = n->Next()) {
        out.push_back(n);
        visit(n->Child(), out);
    }
}

// The wireless lookup page before its first binding, walked as a hidden page of the stack: its
// language texts give the length column the long "Maximum Length" header, which the binding's
// field-layout switch replaces with "Max Length" before the page is ever shown.
const std::vector<layoutcheck::Allowed> kUnboundPages = {
    {"*", "ucWLookup.MSHFgd.cell(0,3)", "text", "the long header of the unbound page", "Selframe page ucWLookup"},
};

TEST_F(ShellLayoutTest, EveryPageOfEachTerminalType) {
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    for (const char* type : {"Corvane S", "Corvane R", "Corvane S WLAN", "Corvane R WLAN"}) {
        SCOPED_TRACE(type);
        window_.reset();
        forms::qt::closeWindows();
        settingsType(type);
        frmQuornwork& win = start();
        forms::qt::windowFor(win);
        EXPECT_LAYOUT_FITS(win, kUnboundPages);
        std::vector<forms::Node*> nodes;
        for (int i = 1; i <= win.TreeView1.NodeCount(); ++i)
            if (!win.TreeView1.Nodes(i).Parent()) visit(&win.TreeView1.Nodes(i), nodes);
        for (forms::Node* n : nodes) {
            SCOPED_TRACE(n->Key() + " " + n->Text());
            if (n->Parent()) n->Parent()->setExpanded(true);
            forms::test::clickNode(win.TreeView1, n->Key());
            EXPECT_LAYOUT_FITS(win, kUnboundPages);
        }
        // The symbology page shows one symbology's settings at a time: each of them.
        forms::test::clickNode(win.TreeView1, "B");
        auto& barcode = dynamic_cast<forms::UserControl&>(win.page(PageId::ucBarcode));
        auto& symbologies = barcode.get<forms::TreeView>("tvBarcode");
        std::vector<forms::Node*> kinds;
        for (int i = 1; i <= symbologies.NodeCount(); ++i)
            if (!symbologies.Nodes(i).Parent()) visit(&symbologies.Nodes(i), kinds);
        ASSERT_FALSE(kinds.empty());
        for (forms::Node* n : kinds) {
            SCOPED_TRACE("symbology " + n->Text());
            ASSERT_FALSE(n->Key().empty());
            if (n->Parent()) n->Parent()->setExpanded(true);
            forms::test::clickNode(symbologies, n->Key());
            EXPECT_LAYOUT_FITS(win, kUnboundPages);
        }
    }
}

template <class T>
void checkDialog() {
    T& dlg = forms::instance<T>();
    forms::Load(dlg);
    forms::qt::windowFor(dlg);
    EXPECT_LAYOUT_FITS(dlg);
    forms::Unload(dlg);
}

TEST_F(ShellLayoutTest, EveryDialog) {
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    start();
    checkDialog<dlgASCIITEXT>();
    checkDialog<dlgLookupProperties>();
    checkDialog<dlgOtherProperties>();
    checkDialog<dlgShowDateTime>();
    checkDialog<dlgTimeStamp>();
    checkDialog<dlgWedgeSet>();
    checkDialog<dlgWFormPty>();
    checkDialog<frmAbout>();
    checkDialog<dlgTessadoConvert>();
}

} // namespace
} // namespace designer::testing
