/*
 * Feeds raw host bytes to a telnet layer over a terminal engine and checks what comes back: the
 * answers as hex text, the screen as row text or a full description. Each test builds a fresh
 * pair, resets the layer and then feeds it, so a result depends only on the bytes given. Answers
 * leave through the layer's send callback, which collects them in a string. The sign-on tests go
 * one step further and pass the resulting screen to AutoSignOn, comparing what it would type.
 */
#include <gtest/gtest.h>

#include "emucfg/vt/signon.h"
#include "emucfg/vt/telnet.h"
#include "emucfg/vt/tests/script.h"
#include "tests/support/Split.h"

namespace emucfg::vt {
namespace {

using test::printable;

// Each byte gives two digits and a space, so a non-empty expected string ends with a space too.
// The loop variable is unsigned because a negative char would be widened and FF would no longer
// print as two digits.
std::string hex(std::string_view b) {
    std::string s;
    char buf[4];
    for (unsigned char x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    return s;
}

// A fresh engine and telnet layer fed the pieces: the answers, then the screen.
std::string runPieces(const std::vector<std::string_view>& pieces) {
    VtEngine engine;
    VtTelnet telnet(engine);
    std::string sent;
    telnet.send = [&](std::span<const std::uint8_t> b) { sent.append(b.begin(), b.end()); };
    // The engine's own reports share the layer's callback, so both kinds of answer land in one
    // string in the order they are made.
    engine.reply = telnet.send;
    telnet.reset();
    for (auto p : pieces) telnet.feed(std::span(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()));
    // The hex part holds no line break, so the first one marks where the answers end; the script
    // test cuts there.
    return hex(sent) + "\n" + test::describe(engine);
}

// Only the layer's answers are collected here, since the engine's reply is not connected. A new
// pair for each call means that no option has been negotiated before the input.
std::string answers(std::string_view in) {
    VtEngine engine;
    VtTelnet telnet(engine);
    std::string sent;
    telnet.send = [&](std::span<const std::uint8_t> b) { sent.append(b.begin(), b.end()); };
    telnet.reset();
    telnet.feed(std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
    return hex(sent);
}

// The columns are the verbs the host sends: WILL (FB), WONT (FC), DO (FD) and DONT (FE). Accepting
// a WILL gives DO and refusing it gives DONT; a DO is met with WILL or WONT. For option 31, a DO
// brings WILL and at once the window size, 00 50 by 00 18, which is 80 columns by 24 rows.
TEST(VtTelnet, RepliesPerOptionAndVerb) {
    const struct {
        int option;
        const char *will, *wont, *doo, *dont;
    } cases[] = {
        {0, "FF FD 00 ", "", "FF FB 00 ", ""},
        {1, "FF FD 01 ", "", "FF FC 01 ", "FF FC 01 "},
        {3, "FF FD 03 FF FB 03 FF FD 01 ", "FF FE 03 FF FC 03 ", "", "FF FE 03 "},
        {24, "FF FE 18 ", "", "FF FB 18 ", ""},
        {25, "FF FD 19 ", "FF FE 19 ", "FF FB 19 ", "FF FC 19 "},
        {31, "FF FE 1F ", "", "FF FB 1F FF FA 1F 00 50 00 18 FF F0 ", ""},
        {39, "FF FE 27 ", "", "FF FC 27 ", ""},
        {5, "FF FE 05 ", "", "FF FC 05 ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // Appending the option as a char keeps option 0 as a real byte; it would end a C string.
        const char o = static_cast<char>(c.option);
        EXPECT_EQ(answers(std::string("\xff\xfb", 2) + o), c.will);
        EXPECT_EQ(answers(std::string("\xff\xfc", 2) + o), c.wont);
        EXPECT_EQ(answers(std::string("\xff\xfd", 2) + o), c.doo);
        EXPECT_EQ(answers(std::string("\xff\xfe", 2) + o), c.dont);
    }
}

// Both commands go to the same engine, so the WONT has a set flag to clear.
TEST(VtTelnet, EchoFlagIsTheEnginesRemoteEcho) {
    VtEngine engine;
    VtTelnet telnet(engine);
    telnet.reset();
    const std::string will = "\xff\xfb\x01";
    telnet.feed(std::span(reinterpret_cast<const std::uint8_t*>(will.data()), will.size()));
    EXPECT_TRUE(engine.screen().remoteEcho);
    const std::string wont = "\xff\xfc\x01";
    telnet.feed(std::span(reinterpret_cast<const std::uint8_t*>(wont.data()), wont.size()));
    EXPECT_FALSE(engine.screen().remoteEcho);
    // WONT ECHO with the flag already off: no answer.
    EXPECT_EQ(answers("\xff\xfc\x01"), "");
}

TEST(VtTelnet, ScriptsWholeAndAtEverySplit) {
    // Some literals are broken before the letter b because a hex escape takes in all the hex
    // digits that follow it, and b is one.
    const struct {
        const char* name;
        std::string bytes;
        std::string sent;    // hex of the answers
        std::string row0;
    } cases[] = {
        {"terminal type asked twice in one subnegotiation: one answer",
         std::string("\xff\xfd\x18\xff\xfa\x18\x01\x01\xff\xf0ok", 12),
         "FF FB 18 FF FA 18 00 76 74 31 30 30 FF F0 ", "ok"},
        {"NEW-ENVIRON refused and its subnegotiation dropped", std::string("\xff\xfd\x27\xff\xfa\x27\x01\xff\xf0x", 10),
         "FF FC 27 ", "x"},
        {"IAC IAC is a data byte 255, which the engine drops", std::string("a\xff\xff" "b", 4), "", "ab"},
        {"commands and EOR dropped", std::string("a\xff\xef\xff\xf1" "b", 6), "", "ab"},
        {"a report answered through the layer", "\x1b[6n", "1B 5B 31 3B 31 52 ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = runPieces({c.bytes});
        EXPECT_EQ(whole.substr(0, whole.find('\n')), c.sent);
        // runPieces returns the screen only as part of one text, so a second pair is fed here to
        // read row 0 by itself.
        VtEngine e;
        VtTelnet t(e);
        t.reset();
        t.feed(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
        EXPECT_EQ(test::rowText(e.screen(), 0), c.row0);
        // runPieces suits this because it starts from a new engine and layer on each call and
        // carries nothing from one split to the next.
        corvane::test::feedAtEverySplit(c.bytes, runPieces);
    }
}

TEST(VtTelnet, ResetLeavesASubnegotiationBehind) {
    VtEngine engine;
    VtTelnet telnet(engine);
    telnet.reset();
    // The subnegotiation is left open, with no IAC SE. If the layer's reset kept that state, the
    // text fed next would be swallowed as its data and row 0 would stay empty.
    const std::string open = "\xff\xfa\x27\x01";
    telnet.feed(std::span(reinterpret_cast<const std::uint8_t*>(open.data()), open.size()));
    telnet.reset();
    const std::string text = "hi";
    telnet.feed(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(test::rowText(engine.screen(), 0), "hi");
}

// Screens and answers are matched by index, and the loop runs over the screens, so there must be
// an answer for each screen. An empty screen entry means a further check with no new output.
struct SignOnCase {
    const char* name;
    std::string namePrompt, loginName, passwordPrompt, password;
    std::vector<std::string> screens;   // host output fed before each check
    std::vector<std::string> answers;   // what each check sends
};

// In the first case "login: " brings the name, the same screen checked again brings nothing, and
// the password prompt on a new row brings the password. The last case shows that text before the
// prompt on its row prevents a match.
TEST(VtSignOn, AnswersEachPromptOnce) {
    const SignOnCase cases[] = {
        {"name, then password", "login:", "ops", "Password:", "secret",
         {"login: ", "", "ops\r\nPassword: ", "\r\n$ "},
         {"ops\r\n", "", "secret\r\n", ""}},
        {"a prompt seen again is not answered again", "login:", "ops", "Password:", "pw",
         {"login: ", "\r\nlogin: "},
         {"ops\r\n", ""}},
        {"an empty login name is never sent, the password still is", "login:", "", "Password:", "pw",
         {"login: ", "\r\nPassword: "},
         {"", "pw\r\n"}},
        {"an empty prompt sends nothing", "", "ops", "", "pw",
         {"login: ", "anything"},
         {"", ""}},
        {"the prompt must start the cursor's row", "login:", "ops", "Password:", "pw",
         {"xx login: ", "\r\n"},
         {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Engine and sign-on object live through all the steps of a case, since what was already
        // answered has to be remembered between checks.
        VtEngine engine;
        AutoSignOn s;
        s.namePrompt = c.namePrompt;
        s.loginName = c.loginName;
        s.passwordPrompt = c.passwordPrompt;
        s.password = c.password;
        s.reset();
        for (std::size_t i = 0; i < c.screens.size(); ++i) {
            engine.feed(std::span(reinterpret_cast<const std::uint8_t*>(c.screens[i].data()), c.screens[i].size()));
            EXPECT_EQ(printable(s.check(engine.screen(), false)), printable(c.answers[i])) << i;
        }
    }
}

// The answers end with CR LF, the telnet end of line, unless we agreed to send binary: the host then
// hands our bytes to its terminal line as they are, and CR alone ends the answer there.
TEST(VtSignOn, LineEndFollowsWhetherWeSendBinary) {
    // The lengths are given because the option byte is 0, and a string made from the bare literal
    // would stop before it.
    const std::string willBinary("\xff\xfb\x00", 3), doBinary("\xff\xfd\x00", 3), dontBinary("\xff\xfe\x00", 3);
    const struct {
        const char* name;
        std::string negotiation;
        bool binary;
        std::string answer;
    } cases[] = {
        {"nothing negotiated", "", false, "ops\r\n"},
        {"only the host sends binary", willBinary, false, "ops\r\n"},
        {"we send binary", doBinary, true, "ops\r"},
        {"both ways", doBinary + willBinary, true, "ops\r"},
        {"agreed, then ended by the host", doBinary + dontBinary, false, "ops\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VtEngine engine;
        VtTelnet telnet(engine);
        telnet.reset();
        // Negotiation and prompt arrive in one feed; the layer takes the commands out, so the
        // prompt still starts the row as the match requires.
        const std::string in = c.negotiation + "login: ";
        telnet.feed(std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
        EXPECT_EQ(telnet.sendsBinary(), c.binary);
        AutoSignOn s;
        s.namePrompt = "login:";
        s.loginName = "ops";
        s.reset();
        // The layer's state picks the line end. After DO then DONT it no longer sends binary, so
        // the answer is back to CR LF; a WILL from the host alone changes nothing, as it concerns
        // the other direction.
        EXPECT_EQ(printable(s.check(engine.screen(), telnet.sendsBinary())), printable(c.answer));
    }
}

} // namespace
} // namespace emucfg::vt
