/*
 * Feeds raw host bytes to the Telnet layer and checks what it hands out through callbacks: the
 * replies meant for the host and the data bytes left once commands are stripped. Each table case
 * runs as one block and then in pieces, because a network read can end in the middle of a command.
 * The helper run() joins both outputs into one string, replies, then #, then data, so a single
 * comparison covers them. The separate tests cover an overlong subnegotiation, the state after a
 * reset and the option flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "emucfg/tn5250/telnet.h"
#include "emucfg/tn5250/tests/script.h"
#include "tests/support/Split.h"

namespace emucfg::tn5250 {
namespace {

using test::Bytes;
using test::hexOf;

struct TelnetCase {
    const char* name;
    Bytes in;
    // In the cases, 4 selects terminal type IBM-5555-B01 where 0 and 5 give IBM-3179-2, and 1 to 4
    // add CODEPAGE and CHARSET to the environment answer.
    int language;
    // Sent as the DEVNAME value, cut at ten characters or at the first zero byte. It is a
    // std::string so that a case can hold such a zero.
    std::string localName;
    std::string replies;   // each reply's hex, "|" after each
    std::string data;      // data bytes' hex
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const TelnetCase& c, std::ostream* os) { *os << c.name; }

// Replies and data of a run over the pieces, on a fresh layer.
std::string run(const TelnetCase& c, const std::vector<std::string_view>& pieces, TelnetLayer* keep = nullptr) {
    TelnetLayer local;
    // A kept layer carries its protocol state from one run to the next. The callbacks below
    // capture this call's locals by reference, so feed a kept layer again through run(), which
    // replaces them before the first byte.
    TelnetLayer& t = keep ? *keep : local;
    std::string replies, data;
    t.hostLanguage = [&] { return c.language; };
    t.localName = [&] { return c.localName; };
    // Each send call ends in its own bar, so the expected text also fixes how replies are grouped:
    // SgaWill wants three commands in one send, NawsDo wants two sends.
    t.send = [&](std::span<const std::uint8_t> b) { replies += hexOf(Bytes(b.begin(), b.end())) + "|"; };
    t.data = [&](std::uint8_t b) { data += hexOf({b}); };
    for (auto p : pieces) t.feed({reinterpret_cast<const std::uint8_t*>(p.data()), p.size()});
    return replies + "#" + data;
}

class Telnet : public testing::TestWithParam<TelnetCase> {};

TEST_P(Telnet, RepliesWholeAndAtEverySplit) {
    const TelnetCase& c = GetParam();
    // The explicit size matters because the input may contain zero bytes, which would end a plain
    // C string early.
    const std::string_view bytes(reinterpret_cast<const char*>(c.in.data()), c.in.size());
    EXPECT_EQ(run(c, {bytes}), c.replies + "#" + c.data);
    // The lambda passes no layer to keep, so each call starts on a fresh one and no split inherits
    // state from another.
    corvane::test::feedAtEverySplit(bytes, [&](const auto& pieces) { return run(c, pieces); });
}

std::string hexText(std::string_view s) { return hexOf(Bytes(s.begin(), s.end())); }

// A host's NEW-ENVIRON SEND asking for its seed variable with `seed` as the value (255 doubled on
// the wire), then every variable; `after` follows the subnegotiation.
Bytes environSend(const Bytes& seed, const Bytes& after) {
    // IAC SB, option 39, SEND, then 3 for USERVAR, the kind of the name that follows.
    Bytes b = {0xFF, 0xFA, 39, 1, 3};
    const std::string_view name = "IBMRSEED";
    b.insert(b.end(), name.begin(), name.end());
    // Here 1 means VALUE; directly after the option number it meant SEND.
    b.push_back(1);
    // Seed bytes 01 FF 03 go out as 01 FF FF 03. Without the doubling, FF and the byte after it
    // would be read as a command.
    for (const std::uint8_t x : seed) {
        b.push_back(x);
        if (x == 0xFF) b.push_back(x);
    }
    // A bare 0 (VAR) and a bare 3 (USERVAR), with no name after them, ask for all variables of
    // both kinds; IAC SE closes the request.
    b.insert(b.end(), {0, 3, 0xFF, 0xF0});
    b.insert(b.end(), after.begin(), after.end());
    return b;
}

// The verbs are FB WILL, FC WONT, FD DO and FE DONT. Options are decimal in the input and hex in
// the replies, so 24, 25, 31 and 39 come back as 18, 19, 1F and 27. A reply is due when a request
// changes something: in EchoWillThenWontTwice, WILL 1 gets DO 1, the first WONT 1 gets DONT 1, and
// the second gets nothing. In NawsDo, 00 50 00 18 is a window of 80 columns by 24 rows.
const TelnetCase kCases[] = {
    {"DataAndDoubledIac", {0x01, 0xFF, 0xFF, 0x02}, 0, "", "", "01 FF 02 "},
    {"EorAndOtherCommandsDropped", {0x41, 0xFF, 0xEF, 0x42, 0xFF, 0xF1, 0xFF, 0xF9, 0xFF, 0x10, 0x43}, 0, "", "",
     "41 42 43 "},
    {"BinaryWillDo", {0xFF, 0xFB, 0, 0xFF, 0xFD, 0, 0xFF, 0xFC, 0, 0xFF, 0xFE, 0}, 0, "", "FF FD 00 |FF FB 00 |", ""},
    {"EchoWillThenWontTwice", {0xFF, 0xFB, 1, 0xFF, 0xFC, 1, 0xFF, 0xFC, 1}, 0, "", "FF FD 01 |FF FE 01 |", ""},
    // The DONT that follows our refusal asks for what is in force already: not answered again.
    {"EchoDoRefusedDontAfterwardsUnanswered", {0xFF, 0xFD, 1, 0xFF, 0xFE, 1}, 0, "", "FF FC 01 |", ""},
    {"EchoDontAgreed", {0xFF, 0xFE, 1}, 0, "", "FF FC 01 |", ""},
    {"SgaWill", {0xFF, 0xFB, 3}, 0, "", "FF FD 03 FF FB 03 FF FD 01 |", ""},
    {"SgaDoWhileOnSaysNothing", {0xFF, 0xFD, 3}, 0, "", "", ""},
    // The host acknowledges our WONT 3 with DONT 3 before it asks DO 3.
    {"SgaWontThenDoThenDont",
     {0xFF, 0xFC, 3, 0xFF, 0xFC, 3, 0xFF, 0xFE, 3, 0xFF, 0xFD, 3, 0xFF, 0xFE, 3}, 0, "", "FF FE 03 FF FC 03 |FF FD 03 |",
     ""},
    // A DO 3 that answers our WONT 3 contradicts it: the option stays off and the DO goes unanswered.
    {"SgaDoCrossingOurWontLeavesItOff", {0xFF, 0xFC, 3, 0xFF, 0xFD, 3, 0xFF, 0xFE, 3}, 0, "", "FF FE 03 FF FC 03 |", ""},
    {"SgaDontWhileOn", {0xFF, 0xFE, 3}, 0, "", "FF FE 03 |", ""},
    {"EndOfRecordAllVerbs", {0xFF, 0xFB, 25, 0xFF, 0xFC, 25, 0xFF, 0xFD, 25, 0xFF, 0xFE, 25}, 0, "",
     "FF FD 19 |FF FE 19 |FF FB 19 |FF FC 19 |", ""},
    {"TerminalTypeWillRefusedDoAgreed", {0xFF, 0xFB, 24, 0xFF, 0xFD, 24, 0xFF, 0xFC, 24, 0xFF, 0xFE, 24}, 0, "",
     "FF FE 18 |FF FB 18 |", ""},
    {"TerminalTypeSendLanguage0", {0xFF, 0xFD, 24, 0xFF, 0xFA, 24, 1, 0xFF, 0xF0}, 0, "",
     "FF FB 18 |FF FA 18 00 " + hexText("IBM-3179-2") + "FF F0 |", ""},
    {"TerminalTypeSendLanguage4", {0xFF, 0xFA, 24, 1, 0xFF, 0xF0}, 4, "",
     "FF FA 18 00 " + hexText("IBM-5555-B01") + "FF F0 |", ""},
    {"TerminalTypeSendLanguage5", {0xFF, 0xFA, 24, 1, 0xFF, 0xF0}, 5, "", "FF FA 18 00 " + hexText("IBM-3179-2") + "FF F0 |",
     ""},
    {"TerminalTypeOtherSubcommandIgnored", {0xFF, 0xFA, 24, 0, 0x41, 0xFF, 0xF0, 0x42}, 0, "", "", "42 "},
    {"NawsDo", {0xFF, 0xFD, 31}, 0, "", "FF FB 1F |FF FA 1F 00 50 00 18 FF F0 |", ""},
    {"NawsWillRefused", {0xFF, 0xFB, 31, 0xFF, 0xFE, 31}, 0, "", "FF FE 1F |", ""},
    {"NewEnvironWillDo", {0xFF, 0xFB, 39, 0xFF, 0xFD, 39}, 0, "", "FF FE 27 |FF FB 27 |", ""},
    {"EnvironLanguage4EmptyName", {0xFF, 0xFA, 39, 1, 0xFF, 0xF0}, 4, "",
     "FF FA 27 00 03 " + hexText("IBMRSEED") + "00 03 " + hexText("DEVNAME") + "01 03 " + hexText("KBDTYPE") + "01 " +
         hexText("JKB") + "03 " + hexText("CODEPAGE") + "01 " + hexText("930") + "03 " + hexText("CHARSET") + "01 " +
         hexText("1172") + "FF F0 |",
     ""},
    {"EnvironLanguage1NameCutAtTen", {0xFF, 0xFA, 39, 1, 0xFF, 0xF0}, 1, "TERMINAL0123",
     "FF FA 27 00 03 " + hexText("IBMRSEED") + "00 03 " + hexText("DEVNAME") + "01 " + hexText("TERMINAL01") + "03 " +
         hexText("CODEPAGE") + "01 " + hexText("937") + "03 " + hexText("CHARSET") + "01 " + hexText("1175") + "FF F0 |",
     ""},
    {"EnvironLanguage2", {0xFF, 0xFA, 39, 1, 0xFF, 0xF0}, 2, "T1",
     "FF FA 27 00 03 " + hexText("IBMRSEED") + "00 03 " + hexText("DEVNAME") + "01 " + hexText("T1") + "03 " +
         hexText("CODEPAGE") + "01 " + hexText("935") + "03 " + hexText("CHARSET") + "01 " + hexText("1174") + "FF F0 |",
     ""},
    {"EnvironLanguage3", {0xFF, 0xFA, 39, 1, 0xFF, 0xF0}, 3, "",
     "FF FA 27 00 03 " + hexText("IBMRSEED") + "00 03 " + hexText("DEVNAME") + "01 03 " + hexText("CODEPAGE") + "01 " +
         hexText("933") + "03 " + hexText("CHARSET") + "01 " + hexText("1173") + "FF F0 |",
     ""},
    {"EnvironLanguage0NameStopsAtZero", {0xFF, 0xFA, 39, 1, 0xFF, 0xF0}, 0, std::string("AB\0CD", 5),
     "FF FA 27 00 03 " + hexText("IBMRSEED") + "00 03 " + hexText("DEVNAME") + "01 " + hexText("AB") + "FF F0 |", ""},
    {"EnvironOtherSubcommand", {0xFF, 0xFA, 39, 2, 0xFF, 0xF0}, 0, "", "FF F0 |", ""},
    {"UnknownOption", {0xFF, 0xFB, 5, 0xFF, 0xFD, 5, 0xFF, 0xFC, 5, 0xFF, 0xFE, 5}, 0, "", "FF FE 05 |FF FC 05 |", ""},
    {"SubnegotiationOfOtherOptionIgnored", {0xFF, 0xFA, 31, 1, 2, 0xFF, 0xF0, 0x41}, 0, "", "", "41 "},
    // Inside a subnegotiation a host doubles the byte 255: IAC IAC is one byte of it, IAC SE ends it.
    {"EnvironSeedHoldingIac", environSend({0x01, 0xFF, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, {0x41, 0xFF, 0xFF, 0x42}),
     0, "DSP01", "FF FA 27 00 03 " + hexText("IBMRSEED") + "00 03 " + hexText("DEVNAME") + "01 " + hexText("DSP01") +
         "FF F0 |",
     "41 FF 42 "},
    {"EnvironSeedAllIac", environSend(Bytes(8, 0xFF), {0x41}), 3, "",
     "FF FA 27 00 03 " + hexText("IBMRSEED") + "00 03 " + hexText("DEVNAME") + "01 03 " + hexText("CODEPAGE") + "01 " +
         hexText("933") + "03 " + hexText("CHARSET") + "01 " + hexText("1173") + "FF F0 |",
     "41 "},
    {"DoubledIacRightBeforeTheEnd", {0xFF, 0xFA, 24, 1, 0xFF, 0xFF, 0xFF, 0xF0, 0x42}, 0, "",
     "FF FA 18 00 " + hexText("IBM-3179-2") + "FF F0 |", "42 "},
    {"DoubledIacAsTheSubcommandIsNoSend", {0xFF, 0xFA, 24, 0xFF, 0xFF, 0xFF, 0xF0, 0x42}, 0, "", "", "42 "},
    // Any other command inside ends the subnegotiation and is then read as the command it is.
    {"NegotiationInsideEndsTheSubnegotiation", {0xFF, 0xFA, 24, 1, 0xFF, 0xFD, 24, 0x42}, 0, "",
     "FF FA 18 00 " + hexText("IBM-3179-2") + "FF F0 |FF FB 18 |", "42 "},
    {"OtherCommandInsideEndsTheSubnegotiation", {0xFF, 0xFA, 24, 1, 0xFF, 0xF1, 0x42}, 0, "",
     "FF FA 18 00 " + hexText("IBM-3179-2") + "FF F0 |", "42 "},
    // Our own answers double the 255s they carry.
    {"EnvironNameHoldingIacDoubled", {0xFF, 0xFA, 39, 1, 0xFF, 0xF0}, 0, "A\xFF" "B",
     "FF FA 27 00 03 " + hexText("IBMRSEED") + "00 03 " + hexText("DEVNAME") + "01 41 FF FF 42 FF F0 |", ""},
};

// The case name becomes part of the test name, so it must be unique, not empty, and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, Telnet, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The SEND byte comes before the 300 filler bytes, so the request is still answered once. None of
// the filler may appear as data; only the 42 after IAC SE does.
TEST(TelnetLayer, OverlongSubnegotiationIsCutAndTheStreamGoesOn) {
    Bytes in = {0xFF, 0xFA, 24, 1};
    in.insert(in.end(), 300, 0x41);
    in.insert(in.end(), {0xFF, 0xF0, 0x42});
    // run() reads only the language and local name from the case, so the expected fields stay
    // empty.
    TelnetCase c{"", in, 0, "", "", ""};
    EXPECT_EQ(run(c, {std::string_view(reinterpret_cast<const char*>(in.data()), in.size())}),
              "FF FA 18 00 " + hexText("IBM-3179-2") + "FF F0 |#42 ");
}

TEST(TelnetLayer, ResetLeavesNoSubnegotiationBehind) {
    TelnetLayer t;
    TelnetCase c{"", {}, 0, "", "", ""};
    const Bytes cut = {0xFF, 0xFA, 24, 1, 0x41};   // the previous session ended inside a subnegotiation
    run(c, {std::string_view(reinterpret_cast<const char*>(cut.data()), cut.size())}, &t);
    t.reset();
    // Suppress-go-ahead starts as on, which is why a first DO 3 in the table gets no answer.
    EXPECT_TRUE(t.suppressGoAhead());
    EXPECT_FALSE(t.echo());
    const Bytes next = {0xFF, 0xFD, 24, 0x42};
    // Had the old subnegotiation survived, this DO would have ended it and a terminal type answer
    // would come before FF FB 18, as in NegotiationInsideEndsTheSubnegotiation.
    EXPECT_EQ(run(c, {std::string_view(reinterpret_cast<const char*>(next.data()), next.size())}, &t), "FF FB 18 |#42 ");
}

TEST(TelnetLayer, FlagsFollowTheNegotiation) {
    TelnetLayer t;
    t.reset();
    // WILL 25 concerns records the host sends and DO 25 those this side sends, so the two
    // directions are agreed separately and have separate flags.
    const Bytes in = {0xFF, 0xFB, 25, 0xFF, 0xFD, 25, 0xFF, 0xFB, 1};
    t.feed(in);
    EXPECT_TRUE(t.remoteEor());
    EXPECT_TRUE(t.localEor());
    EXPECT_TRUE(t.echo());
    // A host that goes ahead may still echo: WONT SUPPRESS-GO-AHEAD leaves the echo as agreed.
    const Bytes off = {0xFF, 0xFC, 3};
    // WILL 3 makes the layer request echo too, the DO 1 in SgaWill, but the link does not work in
    // reverse.
    t.feed(off);
    EXPECT_TRUE(t.echo());
    EXPECT_FALSE(t.suppressGoAhead());
}

} // namespace
} // namespace emucfg::tn5250
