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

namespace emucfg {
namespace {

using Bytes = std::vector<std::uint8_t>;

using corvane::test::hex;

// One edition's telnet layer on a fresh connection; what it sends is collected.
struct Terminal {
    virtual ~Terminal() = default;
    virtual void feed(const Bytes& b) = 0;
    Bytes sent;
};

struct Tn5250Terminal : Terminal {
    tn5250::TelnetLayer layer;
    Tn5250Terminal() {
        layer.reset();
        layer.send = [this](std::span<const std::uint8_t> b) { sent.insert(sent.end(), b.begin(), b.end()); };
    }
    void feed(const Bytes& b) override { layer.feed(b); }
};

struct VtTerminal : Terminal {
    vt::VtEngine engine;
    vt::VtTelnet layer{engine};
    VtTerminal() {
        layer.reset();
        layer.send = [this](std::span<const std::uint8_t> b) { sent.insert(sent.end(), b.begin(), b.end()); };
    }
    void feed(const Bytes& b) override { layer.feed(b); }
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

} // namespace
} // namespace emucfg
