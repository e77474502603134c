// The real program with 100 slots when a whole floor of terminals comes back at once (their access
// point restarted): each terminal, bound to its own loopback address, has been answered and keeps
// its old socket open, as a terminal that lost its link does; each connects again from its address
// and asks. Every one is answered on its new connection, none turned away while old connections
// wait to close.
//
// A first run of the controller in this process saves the settings of a user who imported a
// 1,000-row lookup and connected the terminals with 100 slots; then the real program starts on
// those settings (offscreen) and serves by itself.
#include "ControllerFixture.h"
#include "RunningProgram.h"

#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/load_generator.h"
#include "tests/peers/wireless_terminal.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dbm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using peers::WirelessTerminal;

constexpr int kSlots = 100;

class ProgramReconnect : public test::ControllerTest {
protected:
    int port = 0;

    void saveSettingsOfALinkedRun() {
        dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), kSlots}; };
        load();
        openTemplate(writeTemplate("app.crw", {1}, false));
        std::string lines;
        for (int i = 0; i < 1000; ++i) lines += "X" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
        importLookup("Stock", lines, [&] { c->mnuFileConvertDB_Click(1); });
        ASSERT_EQ(M().Lookup[1].TableName, "Stock");
        c->mnuRFLinkConnect_Click();
        exitForTheProgram();
    }
};

TEST_F(ProgramReconnect, TerminalsThatComeBackWhileTheirOldConnectionsStayOpenAreAllAnswered) {
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfALinkedRun();
    if (HasFatalFailure()) return;

    test::RunningProgram program;
    ASSERT_TRUE(program.start());
    const auto linkPort = static_cast<std::uint16_t>(port);
    const std::optional<std::string> answer("D11X1,1\r");

    // The first terminal's first connection waits until the program has reloaded the table.
    std::vector<std::unique_ptr<WirelessTerminal>> before, after;
    for (int t = 0; t < kSlots; ++t) {
        before.push_back(std::make_unique<WirelessTerminal>(60s));   // a loaded machine answers slowly
        before.back()->setSourceAddress(peers::loopbackSource(t));
    }
    bool serving = false;
    for (const auto deadline = Clock::now() + 90s; !serving && Clock::now() < deadline && program.running();) {
        if (before[0]->connected() || before[0]->connect(linkPort)) serving = before[0]->request("Q11X1") == answer;
        if (!serving) {
            before[0]->close();
            std::this_thread::sleep_for(100ms);
        }
    }
    ASSERT_TRUE(serving) << "the program did not reload and serve the table:\n" << errorLog();
    for (int t = 1; t < kSlots; ++t) {
        ASSERT_TRUE(before[static_cast<std::size_t>(t)]->connect(linkPort)) << "terminal " << t;
        ASSERT_EQ(before[static_cast<std::size_t>(t)]->request("Q11X1"), answer) << "terminal " << t;
    }

    // Every terminal comes back at once, its old socket still open, and asks.
    for (int t = 0; t < kSlots; ++t) {
        after.push_back(std::make_unique<WirelessTerminal>(60s));
        after.back()->setSourceAddress(peers::loopbackSource(t));
        EXPECT_TRUE(after.back()->connect(linkPort) && after.back()->send("Q11X1\r")) << "terminal " << t;
    }
    std::vector<int> answered;
    for (int t = 0; t < kSlots; ++t) {
        const std::optional<std::string> got = after[static_cast<std::size_t>(t)]->readAnswer();
        EXPECT_EQ(got, answer) << "terminal " << t << " on its new connection";
        if (got == answer) answered.push_back(t);
    }
    EXPECT_EQ(answered.size(), static_cast<std::size_t>(kSlots));
    // The old connection of each terminal answered again is closed (its slot was taken again), and
    // the new ones serve on.
    for (int t : answered) EXPECT_TRUE(before[static_cast<std::size_t>(t)]->waitClosedByPeer()) << "terminal " << t;
    if (!answered.empty())
        EXPECT_EQ(after[static_cast<std::size_t>(answered.back())]->request("Q11X2"), std::optional<std::string>("D11X2,2\r"));
    ASSERT_TRUE(program.running());
}

} // namespace
} // namespace dbm
