// Option negotiation of both editions' telnet layers against a host that acknowledges every
// command: the first answer to each request is the option table's, and the exchange comes to an
// end, with at most one command per option and side from the terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emucfg/tn5250/telnet.h"
#include "emucfg/vt/engine.h"
#include "emucfg/vt/telnet.h"
#include "tests/peers/acknowledging_host.h"
#include "tests/support/Hex.h"
#include "tests/support/Split.h"

namespace emucfg {
namespace {

using Bytes = std::vector<std::uint8_t>;

using corvane::test::hex;

// One edition's telnet layer on a fresh connection; what it sends is collected.
struct Terminal {
    virtual ~Terminal() = default;
    virtual void feed(const Bytes& b) = 0;
    virtual bool echo() const = 0;   // remote echo agreed
    Bytes sent;
};

struct Tn5250Terminal : Terminal {
    tn5250::TelnetLayer layer;
    Tn5250Terminal() {
        layer.reset();
        layer.send = [this](std::span<const std::uint8_t> b) { sent.insert(sent.end(), b.begin(), b.end()); };
        layer.localName = [] { return std::string("DSP01"); };
    }
    void feed(const Bytes& b) override { layer.feed(b); }
    bool echo() const override { return layer.echo(); }
};

struct VtTerminal : Terminal {
    vt::VtEngine engine;
    vt::VtTelnet layer{engine};
    VtTerminal() {
        layer.reset();
        layer.send = [this](std::span<const std::uint8_t> b) { sent.insert(sent.end(), b.begin(), b.end()); };
    }
    void feed(const Bytes& b) override { layer.feed(b); }
    bool echo() const override { return engine.screen().remoteEcho; }
};

std::unique_ptr<Terminal> terminal(bool vtEdition) {
    if (vtEdition) return std::make_unique<VtTerminal>();
    return std::make_unique<Tn5250Terminal>();
}

constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251;

// The host opens with `opening`; then the host and the terminal answer each other until the
// terminal is silent or 20 rounds have passed. Returns the terminal's first answer.
Bytes exchange(Terminal& t, peers::AcknowledgingHost& host, const Bytes& opening, int& rounds) {
    t.feed(opening);
    const Bytes first = t.sent;
    rounds = 0;
    while (!t.sent.empty() && rounds < 20) {
        const Bytes out = std::move(t.sent);
        t.sent.clear();
        t.feed(host.answer(out));
        ++rounds;
    }
    return first;
}

void expectEnded(const Terminal& t, const peers::AcknowledgingHost& host, int rounds) {
    EXPECT_TRUE(t.sent.empty()) << "still negotiating after " << rounds << " rounds: " << hex(t.sent);
    for (int o = 0; o < 256; ++o) {
        EXPECT_LE(host.received()[static_cast<std::size_t>(o)].hostSide, 1) << "option " << o;
        EXPECT_LE(host.received()[static_cast<std::size_t>(o)].terminalSide, 1) << "option " << o;
    }
}

TEST(Negotiation, FirstAnswerIsTheTablesAndEachRequestEndsAgainstAnAcknowledgingHost) {
    const struct {
        std::uint8_t verb, option;
        const char* tn;   // the first answer, TN5250 edition
        const char* vt;   // ... VT edition, where it differs (NEW-ENVIRON is refused there)
    } cases[] = {
        {WILL, 0, "FF FD 00 "}, {WONT, 0, ""}, {DO, 0, "FF FB 00 "}, {DONT, 0, ""},
        {WILL, 1, "FF FD 01 "}, {WONT, 1, ""}, {DO, 1, "FF FC 01 "}, {DONT, 1, "FF FC 01 "},
        {WILL, 3, "FF FD 03 FF FB 03 FF FD 01 "}, {WONT, 3, "FF FE 03 FF FC 03 "}, {DO, 3, ""}, {DONT, 3, "FF FE 03 "},
        {WILL, 24, "FF FE 18 "}, {WONT, 24, ""}, {DO, 24, "FF FB 18 "}, {DONT, 24, ""},
        {WILL, 25, "FF FD 19 "}, {WONT, 25, "FF FE 19 "}, {DO, 25, "FF FB 19 "}, {DONT, 25, "FF FC 19 "},
        {WILL, 31, "FF FE 1F "}, {WONT, 31, ""}, {DO, 31, "FF FB 1F FF FA 1F 00 50 00 18 FF F0 "}, {DONT, 31, ""},
        {WILL, 39, "FF FE 27 "}, {WONT, 39, ""}, {DO, 39, "FF FB 27 ", "FF FC 27 "}, {DONT, 39, ""},
        {WILL, 5, "FF FE 05 "}, {WONT, 5, ""}, {DO, 5, "FF FC 05 "}, {DONT, 5, ""},
    };
    for (bool vtEdition : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(vtEdition ? "VT " : "TN5250 ") + hex({c.verb, c.option}));
            auto t = terminal(vtEdition);
            peers::AcknowledgingHost host;
            int rounds = 0;
            const Bytes first = exchange(*t, host, {IAC, c.verb, c.option}, rounds);
            EXPECT_EQ(hex(first), vtEdition && c.vt ? c.vt : c.tn);
            expectEnded(*t, host, rounds);
        }
    }
}

TEST(Negotiation, WholeOpeningsEndAgainstAnAcknowledgingHost) {
    const std::uint8_t options[] = {0, 1, 3, 24, 25, 31, 39, 5};
    Bytes on, off, telnetd;
    for (std::uint8_t o : options) {
        on.insert(on.end(), {IAC, WILL, o, IAC, DO, o});
        off.insert(off.end(), {IAC, WONT, o, IAC, DONT, o});
    }
    // What a Linux telnet daemon asks first.
    telnetd = {IAC, DO, 24, IAC, DO, 32, IAC, DO, 35, IAC, DO, 39, IAC, DO, 36, IAC, WILL, 5, IAC, DO, 31,
               IAC, WILL, 1, IAC, WILL, 3, IAC, DO, 0, IAC, WILL, 0, IAC, DO, 3};
    const struct {
        const char* name;
        const Bytes& opening;
    } cases[] = {{"every option asked on", on}, {"every option asked off", off}, {"a telnet daemon", telnetd}};
    for (bool vtEdition : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(vtEdition ? "VT " : "TN5250 ") + c.name);
            auto t = terminal(vtEdition);
            peers::AcknowledgingHost host;
            int rounds = 0;
            exchange(*t, host, c.opening, rounds);
            expectEnded(*t, host, rounds);
        }
    }
}

TEST(Negotiation, StateFollowsTheHostAfterAnEnd) {
    // The echo agreed, taken back, asked again: each change is answered once, a repeat not at all.
    for (bool vtEdition : {false, true}) {
        SCOPED_TRACE(vtEdition ? "VT" : "TN5250");
        auto t = terminal(vtEdition);
        t->feed({IAC, WILL, 1, IAC, WILL, 1, IAC, WONT, 1, IAC, WONT, 1, IAC, WILL, 1});
        EXPECT_EQ(hex(t->sent), "FF FD 01 FF FE 01 FF FD 01 ");
        t->sent.clear();
        // Binary asked twice each way: agreed once.
        t->feed({IAC, DO, 0, IAC, DO, 0, IAC, WILL, 0, IAC, WILL, 0});
        EXPECT_EQ(hex(t->sent), "FF FB 00 FF FD 00 ");
    }
}

TEST(Negotiation, RefusedSuppressGoAheadLeavesTheEchoAsTheHostLastSaid) {
    // The host offers to suppress go-ahead but refuses to let us do the same, and agrees to echo.
    // Its WONT 3 ends the suppression; the echo it agreed stays until it says WONT 1.
    const struct {
        Bytes host;
        const char* answer;
        bool echo, suppressGoAhead;
    } steps[] = {
        {{IAC, WILL, 3}, "FF FD 03 FF FB 03 FF FD 01 ", true, true},
        {{IAC, DONT, 3, IAC, WILL, 1}, "FF FE 03 ", true, true},
        {{IAC, WONT, 3}, "", true, false},
        {{IAC, WONT, 1}, "FF FE 01 ", false, false},
        {{IAC, WILL, 1}, "FF FD 01 ", true, false},
    };
    for (bool vtEdition : {false, true}) {
        SCOPED_TRACE(vtEdition ? "VT" : "TN5250");
        Tn5250Terminal tn;
        VtTerminal vt;
        Terminal& t = vtEdition ? static_cast<Terminal&>(vt) : tn;
        for (const auto& step : steps) {
            SCOPED_TRACE(hex(step.host));
            t.sent.clear();
            t.feed(step.host);
            EXPECT_EQ(hex(t.sent), step.answer);
            EXPECT_EQ(t.echo(), step.echo);
            EXPECT_EQ(vtEdition ? vt.layer.suppressGoAhead() : tn.layer.suppressGoAhead(), step.suppressGoAhead);
        }
    }
}

// One edition's telnet layer, fresh, fed the pieces: each reply's hex with "|" after it, "#", then
// the data the engine got (TN5250: the data bytes; VT: the text of the screen's first row).
std::string readPieces(bool vtEdition, const std::vector<std::string_view>& pieces) {
    std::string replies, data;
    const auto collect = [&](std::span<const std::uint8_t> b) { replies += hex(Bytes(b.begin(), b.end())) + "|"; };
    const auto bytes = [](std::string_view p) { return std::span(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()); };
    if (vtEdition) {
        vt::VtEngine engine;
        vt::VtTelnet layer{engine};
        layer.reset();
        layer.send = collect;
        for (auto p : pieces) layer.feed(bytes(p));
        for (int c = 0; c < vt::kColumns && engine.screen().charAt(0, c); ++c)
            data += static_cast<char>(engine.screen().charAt(0, c));
    } else {
        tn5250::TelnetLayer layer;
        layer.reset();
        layer.send = collect;
        layer.data = [&](std::uint8_t b) { data += static_cast<char>(b); };
        for (auto p : pieces) layer.feed(bytes(p));
    }
    return replies + "#" + data;
}

// Both editions read a subnegotiation alike: IAC IAC inside is one byte 255 of it, IAC SE ends it,
// any other command ends it and is then acted on; each subnegotiation gets at most one answer.
TEST(Negotiation, SubnegotiationsAreReadAlikeWholeAndAtEverySplit) {
    const std::string tn = "FF FA 18 00 49 42 4D 2D 33 31 37 39 2D 32 FF F0 |";   // IS "IBM-3179-2"
    const std::string vt = "FF FA 18 00 76 74 31 30 30 FF F0 |";                   // IS "vt100"
    const struct {
        const char* name;
        std::string host;
        bool typeAnswered;   // one answer with the edition's terminal type comes first
        std::string after;   // the replies after it
        std::string data;
    } cases[] = {
        {"a negotiation inside ends it, and the data after it is data",
         std::string("\xff\xfa\x18\x01\xff\xfb\x01Hello", 12), true, "FF FD 01 |", "Hello"},
        {"SEND twice in one subnegotiation: one answer", std::string("\xff\xfa\x18\x01\x01\xff\xf0", 7), true, "", ""},
        {"IAC SE ends it", std::string("a\xff\xfa\x18\x01\xff\xf0" "b", 8), true, "", "ab"},
        {"IAC IAC inside is a byte of it", std::string("\xff\xfa\x18\x01\xff\xff\xff\xf0" "ab", 10), true, "", "ab"},
        {"IAC IAC as the subcommand is no SEND", std::string("\xff\xfa\x18\xff\xff\x01\xff\xf0" "ab", 10), false, "", "ab"},
        {"cut by a DO, which is answered after it", std::string("\xff\xfa\x18\x01\xff\xfd\x18x", 8), true,
         "FF FB 18 |", "x"},
        {"cut by another command, which is dropped", std::string("\xff\xfa\x18\x01\xff\xf1x", 7), true, "", "x"},
        {"a subnegotiation of an option without one is read past",
         std::string("\xff\xfa\x1f\x01\xff\xff\x01\xff\xf0ok", 11), false, "", "ok"},
        {"SE outside a subnegotiation is dropped", std::string("a\xff\xf0" "b", 4), false, "", "ab"},
        {"an empty subnegotiation", std::string("a\xff\xfa\xff\xf0" "b", 6), false, "", "ab"},
    };
    for (bool vtEdition : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(vtEdition ? "VT " : "TN5250 ") + c.name);
            const std::string expected = (c.typeAnswered ? vtEdition ? vt : tn : "") + c.after + "#" + c.data;
            EXPECT_EQ(readPieces(vtEdition, {c.host}), expected);
            corvane::test::feedAtEverySplit(c.host, [&](const auto& pieces) { return readPieces(vtEdition, pieces); });
        }
    }
}

// What the Linux telnet daemon (inetutils, under tcpserver) sent up to its login prompt, and what
// each edition answered, recorded from live sessions: a host that keeps the rules gets these
// answers byte for byte.
TEST(Negotiation, AnswersToARecordedTelnetDaemonAreAsRecorded) {
    const struct {
        bool vtEdition;
        const char* host;
        const char* answers;
    } cases[] = {
        {false,
         "FF FB 25 FF FB 26 FF FD 18 FF FD 20 FF FD 23 FF FD 27 FF FD 24 FF FA 27 01 FF F0 FF FA 18 01 FF F0 "
         "FF FA 18 01 FF F0 FF FB 03 FF FD 01 FF FD 22 FF FD 1F FF FB 05 FF FD 21 FF FD 03 FF FB 01 FF FD 06 "
         "FF FD 00 43 6F 72 76 61 6E 65 20 74 65 73 74 20 68 6F 73 74 0D 00 0D 0A 0D 00 0D 0A 6C 6F 67 69 6E 3A 20 ",
         "FF FE 25 FF FE 26 FF FB 18 FF FC 20 FF FC 23 FF FB 27 FF FC 24 FF FA 27 00 03 49 42 4D 52 53 45 45 44 "
         "00 03 44 45 56 4E 41 4D 45 01 44 53 50 30 31 FF F0 FF FA 18 00 49 42 4D 2D 33 31 37 39 2D 32 FF F0 "
         "FF FA 18 00 49 42 4D 2D 33 31 37 39 2D 32 FF F0 FF FD 03 FF FB 03 FF FD 01 FF FC 01 FF FC 22 FF FB 1F "
         "FF FA 1F 00 50 00 18 FF F0 FF FE 05 FF FC 21 FF FC 06 FF FB 00 "},
        {true,
         "FF FB 25 FF FB 26 FF FD 18 FF FD 20 FF FD 23 FF FD 27 FF FD 24 FF FA 18 01 FF F0 FF FB 03 FF FD 01 "
         "FF FD 22 FF FD 1F FF FB 05 FF FD 21 FF FD 03 FF FB 01 FF FD 06 FF FD 00 43 6F 72 76 61 6E 65 20 74 "
         "65 73 74 20 68 6F 73 74 0D 00 0D 0A 0D 00 0D 0A 6C 6F 67 69 6E 3A 20 ",
         "FF FE 25 FF FE 26 FF FB 18 FF FC 20 FF FC 23 FF FC 27 FF FC 24 FF FA 18 00 76 74 31 30 30 FF F0 "
         "FF FD 03 FF FB 03 FF FD 01 FF FC 01 FF FC 22 FF FB 1F FF FA 1F 00 50 00 18 FF F0 FF FE 05 FF FC 21 "
         "FF FC 06 FF FB 00 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vtEdition ? "VT" : "TN5250");
        Bytes host;
        for (const char* p = c.host; *p; p += 3) host.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        auto t = terminal(c.vtEdition);
        t->feed(host);
        EXPECT_EQ(hex(t->sent), c.answers);
        EXPECT_TRUE(t->echo());
    }
}

} // namespace
} // namespace emucfg
