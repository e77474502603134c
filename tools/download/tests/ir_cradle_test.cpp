// The IR cradle set-up against a recording port whose cradle echoes the probe only at one rate.
#include "tools/download/core/ir_cradle.h"
#include "tools/download/core/quenby_link.h"

#include "platform/serial/recording_port.h"

#include <gtest/gtest.h>

using namespace download;
using platform::serial::LineState;
using platform::serial::RecordingPort;
using platform::serial::VirtualClock;

namespace {

// A cradle that listens at `rate` with RTS off, echoes 0x0F and switches on digit + 'Q'.
struct Cradle {
    // The rate the cradle listens at now. It changes when a switch completes, so tests read it
    // afterwards to see whether the cradle really moved. For that they pass the cradle by
    // std::ref, not by copy.
    unsigned rate;
    bool commandOpen = false;
    char digit = 0;
    // Gets one written byte with the line state at that moment and returns what the cradle sends
    // back.
    std::string operator()(std::uint8_t b, const LineState& line) {
        // With RTS on or at another rate the byte is lost: no echo and no change of state. A
        // set-up that writes before dropping RTS therefore fails the test.
        if (line.rts || line.baud != rate) return {};
        if (b == 0x0F) return "\x0F";
        if (b == 0x07) {
            commandOpen = true;
            return {};
        }
        // Digits count only after 0x07 has opened the command, so a stray digit changes nothing.
        if (commandOpen && b >= '2' && b <= '6') digit = static_cast<char>(b);
        if (commandOpen && b == 'Q' && digit) {
            static const unsigned rates[] = {9600, 19200, 38400, 57600, 115200};
            // '2' to '6' pick the rates in order: '5' (0x35) is index 3, 57600. From here on the
            // cradle hears nothing at the old rate, so the port has to follow.
            rate = rates[digit - '2'];
            commandOpen = false;
        }
        return {};
    }
};

// Drops the times and the line changes from the timeline, so "1400 write 0F" becomes "write 0F".
// Tests that care about which bytes went out, not when, use this.
std::vector<std::string> writes(const std::vector<std::string>& timeline) {
    std::vector<std::string> out;
    for (const auto& e : timeline)
        if (e.find(" write ") != std::string::npos) out.push_back(e.substr(e.find("write")));
    return out;
}

} // namespace

TEST(ConfiguratorCradle, AnswersOnlyAt19200) {
    VirtualClock clock;
    Cradle cradle{19200};
    RecordingPort port(clock, std::ref(cradle));
    // The line starts at the first rate to be probed, which is why no "rate 115200" entry follows
    // the opening ones.
    LineState line{.baud = 115200};
    ASSERT_TRUE(setUpCradleForConfigurator(port, line, 57600));
    // The echo at 1500 comes from the fourth probe. Then 07 opens the command, 35 is the digit '5'
    // for 57600 and 51 is 'Q'. The port changes its own rate after that, since the cradle must
    // still hear the 'Q' at 19200.
    const std::vector<std::string> expected = {
        "0 rate 115200", "0 DTR on", "0 RTS on", "0 CTS flow off", "0 XON/XOFF off",
        // 115200, 38400 and 57600 first: 300 ms of waits and 100 ms of reading each.
        "100 RTS off", "200 write 0F", "400 RTS on",
        "500 rate 38400", "500 RTS off", "600 write 0F", "800 RTS on",
        "900 rate 57600", "900 RTS off", "1000 write 0F", "1200 RTS on",
        "1300 rate 19200", "1300 RTS off", "1400 write 0F", "1500 read 0F", "1500 RTS on",
        "1600 RTS off", "1700 write 07", "1800 write 35", "1900 write 51",
        "2000 rate 57600", "2000 RTS on"};
    EXPECT_EQ(port.timeline(), expected);
    // The last entry is at 2000, so another 100 ms pass after RTS goes back on before the call
    // returns.
    EXPECT_EQ(clock.elapsedMs(), 2100);
    EXPECT_EQ(cradle.rate, 57600u);
    // The caller's line state must match the port at the end: the new rate, with DTR and RTS on
    // for the download.
    EXPECT_EQ(line, (LineState{.baud = 57600, .dtr = true, .rts = true}));
}

TEST(ConfiguratorCradle, NoAnswerAtAnyRate) {
    VirtualClock clock;
    RecordingPort port(clock);
    LineState line;
    EXPECT_FALSE(setUpCradleForConfigurator(port, line, 115200));
    // One probe for each of the five rates and nothing more; without an echo, no 0x07 is sent.
    EXPECT_EQ(writes(port.timeline()), std::vector<std::string>(5, "write 0F"));
}

TEST(QuenbyCradle, FirstDownloadSweepsThenTheRememberedRateIsUsed) {
    VirtualClock clock;
    Cradle cradle{19200};
    RecordingPort port(clock, std::ref(cradle));
    // 0 stands for no remembered rate, so the sweep starts without an extra probe first.
    unsigned remembered = 0;
    LineState line;
    ASSERT_TRUE(setUpCradleForQuenby(port, line, 115200, remembered));
    // Found on the fifth probe (9600, 115200, 38400, 57600, 19200), then switched.
    const std::vector<std::string> first = {
        "0 rate 38400", "0 DTR on", "0 RTS on", "0 CTS flow off", "0 XON/XOFF off",
        "0 rate 9600", "0 RTS off", "0 write 0F", "270 RTS on",
        "440 rate 115200", "440 RTS off", "440 write 0F", "580 RTS on",
        "620 rate 38400", "620 RTS off", "620 write 0F", "790 RTS on",
        "860 rate 57600", "860 RTS off", "860 write 0F", "1010 RTS on",
        "1060 rate 19200", "1060 RTS off", "1060 write 0F", "1150 read 0F", "1150 RTS on",
        "1240 RTS off", "1240 write 07", "1330 write 36", "1420 write 51",
        "1510 rate 115200", "1510 RTS on"};
    EXPECT_EQ(port.timeline(), first);
    EXPECT_EQ(remembered, 115200u);
    EXPECT_EQ(cradle.rate, 115200u);

    // Next download, same chosen rate: found at once, 0x07 but no digit and no 'Q'.
    port.clearTimeline();
    ASSERT_TRUE(setUpCradleForQuenby(port, line, 115200, remembered));
    EXPECT_EQ(writes(port.timeline()), (std::vector<std::string>{"write 0F", "write 07"}));
    EXPECT_EQ(remembered, 115200u);
    EXPECT_EQ(line.baud, 115200u);

    // Another chosen rate: found at once, switched.
    port.clearTimeline();
    // The byte 32 is the digit '2', for 9600. The cradle is still at 115200 when it is written, so
    // the probe has to use the remembered rate and not the chosen one.
    ASSERT_TRUE(setUpCradleForQuenby(port, line, 9600, remembered));
    EXPECT_EQ(writes(port.timeline()), (std::vector<std::string>{"write 0F", "write 07", "write 32", "write 51"}));
    EXPECT_EQ(remembered, 9600u);
    EXPECT_EQ(cradle.rate, 9600u);
}

TEST(QuenbyCradle, ACradleThatMovedIsFoundByTheSweepAndSwitchedAgain) {
    VirtualClock clock;
    Cradle cradle{57600};   // set to another rate meanwhile
    RecordingPort port(clock, std::ref(cradle));
    unsigned remembered = 38400;
    LineState line;
    // The probe at 38400 fails, then the sweep tries 9600, 115200, 38400 and 57600. That makes
    // five 0F writes before the echo, and 34 is the digit '4' for 38400.
    ASSERT_TRUE(setUpCradleForQuenby(port, line, 38400, remembered));
    EXPECT_EQ(port.timeline().front(), "0 rate 38400");
    // Remembered rate first, then the sweep; the chosen rate equals the remembered one and is still
    // written, since the cradle did not answer on the first probe.
    EXPECT_EQ(writes(port.timeline()),
              (std::vector<std::string>{"write 0F", "write 0F", "write 0F", "write 0F", "write 0F", "write 07",
                                        "write 34", "write 51"}));
    EXPECT_EQ(cradle.rate, 38400u);
    EXPECT_EQ(remembered, 38400u);
}

TEST(QuenbyCradle, NoAnswerKeepsTheRememberedRate) {
    VirtualClock clock;
    RecordingPort port(clock);
    unsigned remembered = 57600;
    LineState line;
    EXPECT_FALSE(setUpCradleForQuenby(port, line, 9600, remembered));
    // One probe at the remembered rate and five from the sweep.
    EXPECT_EQ(writes(port.timeline()).size(), 6u);
    // Overwriting it with the chosen 9600 would make the next download start at a rate the cradle
    // never confirmed.
    EXPECT_EQ(remembered, 57600u);
}

TEST(QuenbyLinkOpen, SerialIrThroughARecordingPort) {
    // The clock and the cradle are declared ahead of the link and so outlive it, because the port
    // it is given refers to both.
    VirtualClock clock;
    Cradle cradle{19200};
    QuenbyLink link;
    unsigned remembered = 0;
    auto opener = [&](int n) {
        EXPECT_EQ(n, 4);
        return platform::serial::OpenResult{std::make_unique<RecordingPort>(clock, std::ref(cradle)), {}};
    };
    QuenbyLinkSettings s;
    s.commType = QuenbyCommType::SerialIr;
    s.comPort = 4;
    s.rateIndex = 3;
    EXPECT_EQ(link.open(s, remembered, opener), 0);
    // Rate index 3 means 19200 here, and a successful open stores it for the next download.
    EXPECT_EQ(remembered, 19200u);
    EXPECT_TRUE(link.isOpen());

    // A rate that is never probed, so this cradle stays silent throughout.
    Cradle deaf{1};
    auto deafOpener = [&](int) {
        return platform::serial::OpenResult{std::make_unique<RecordingPort>(clock, std::ref(deaf)), {}};
    };
    EXPECT_EQ(link.open(s, remembered, deafOpener), kCantConfigureIr);
    // The link was open from the first call. After a failed set-up it must not still report itself
    // open.
    EXPECT_FALSE(link.isOpen());
    auto none = [](int) { return platform::serial::OpenResult{nullptr, "busy"}; };
    // A missing port has its own code, distinct from a port that opens but finds no cradle.
    EXPECT_EQ(link.open(s, remembered, none), kCantOpenComPort);
}
