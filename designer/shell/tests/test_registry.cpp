// The page registry: a registered page takes its slot in the window without a change there; a
// factory that fails leaves the stand-in in place.
#include <stdexcept>

#include "shell_fixture.h"

namespace designer::testing {
namespace {

class RealSecurityPage : public Page {
public:
    RealSecurityPage() { setGeometry({0, 0, 6000, 4000}); }
    void BindValue() override {
        ++binds;
        RaiseUsedChange(false);
    }
    void BindLanguage() override { ++languageBinds; }
    int binds = 0, languageBinds = 0;
};

TEST_F(ShellTest, RegisteredPageTakesItsSlot) {
    ScopedPageFactory real(PageId::ucSecurity, [] { return std::make_unique<RealSecurityPage>(); });
    frmQuornwork& win = start();
    auto* page = dynamic_cast<RealSecurityPage*>(&win.page(PageId::ucSecurity));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(AsStandin(*page), nullptr);
    EXPECT_EQ(page->Name(), "ucSecurity");
    EXPECT_EQ(page->Parent(), &win.Selframe);
    EXPECT_EQ(page->Host(), &win);
    EXPECT_EQ(page->languageBinds, 1);
    EXPECT_EQ(page->binds, 1);
    // Its events reach the window's handler.
    page->RaiseUsedChange(true);
    EXPECT_TRUE(usedLook(win.TreeView1.Nodes("Sec")));
    forms::test::clickNode(win.TreeView1, "Sec");
    EXPECT_TRUE(isFront(*page));
}

TEST_F(ShellTest, FailingFactoryLeavesStandIn) {
    const PageFactory failing[] = {
        [] { return std::unique_ptr<Page>(); },
        []() -> std::unique_ptr<Page> { throw std::runtime_error("no page"); },
    };
    for (const PageFactory& f : failing) {
        ScopedPageFactory bad(PageId::ucBarcode, f);
        std::unique_ptr<Page> page = CreatePage(PageId::ucBarcode);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(AsStandin(*page), nullptr);
        EXPECT_EQ(AsStandin(*page)->id(), PageId::ucBarcode);
    }
    EXPECT_EQ(CreatePage(PageId(kPageCount)), nullptr);
    EXPECT_FALSE(HasRegisteredPage(PageId(-1)));
}

// The start-up pages offer their extra members to the other pages through the window.
TEST_F(ShellTest, StartupPagesReachableThroughHost) {
    frmQuornwork& win = start();
    PageHost& host = *win.page(PageId::ucLookup).Host();
    ASSERT_NE(host.Startup(), nullptr);
    ASSERT_NE(host.WStartup(), nullptr);
    mark();
    host.Startup()->SetLookupPromt();
    host.WStartup()->Bind_WStartup();
    EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{"ucStartup.SetLookupPromt", "ucWStartup.Bind_WStartup"}));
    host.TreeView1_NodeClick(nullptr); // nothing to show, no failure
    EXPECT_TRUE(isFront(win.lv1));
}

// With the pages that are registered (real ones where they exist), every node of every tree can
// be chosen without an error escaping.
TEST_F(ShellTest, EveryNodeWithRegisteredPages) {
    for (auto& standin : standins_) standin.reset();
    for (const char* type : {kTypeS, kTypeR, kTypeSWlan, kTypeRWlan}) {
        SCOPED_TRACE(type);
        window_.reset();
        settingsType(type);
        frmQuornwork& win = start();
        for (int pos = 1; pos <= win.TreeView1.NodeCount(); ++pos) {
            forms::Node* node = win.NodeAt(pos);
            ASSERT_NE(node, nullptr);
            win.TreeView1.userSelectNode(*node);
            EXPECT_EQ(win.ShownPage, win.Selframe.children().back()) << node->Key();
        }
        EXPECT_TRUE(services_.errors.empty()) << services_.errors.front();
    }
}

} // namespace
} // namespace designer::testing
