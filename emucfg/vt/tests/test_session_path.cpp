// The benchmark's corpora through a session's byte path (the telnet layer handing each run of data
// to the engine at once): whole, in the connection's blocks and cut at every position, each run
// giving the screen, the answers and the notices that the same bytes give fed one at a time. Each
// corpus also goes through with telnet commands laced into it, which leave its screen as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emucfg/vt/telnet.h"
#include "emucfg/vt/tests/script.h"

namespace emucfg::vt {
namespace {

std::string readCorpus(const std::string& name) {
    std::ifstream in(std::string(EMUCFG_VT_BENCH_CORPUS) + "/" + name + ".txt", std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A fresh session's engine and telnet layer.
struct Session {
    test::Recorder notices;
    VtEngine engine{&notices};
    VtTelnet telnet{engine};
    std::string sent;

    explicit Session(const char* codePage) {
        engine.setCodePage(codePage);
        telnet.send = [this](std::span<const std::uint8_t> b) { sent.append(b.begin(), b.end()); };
        engine.reply = telnet.send;
        telnet.reset();
    }
    std::string result() const {
        return test::describe(engine, test::printable(sent)) + "notices " + std::to_string(notices.cells) + " " +
               std::to_string(notices.cursor) + " " + std::to_string(notices.screens) + " " +
               std::to_string(notices.bells) + " sga " + std::to_string(telnet.suppressGoAhead()) + " binary " +
               std::to_string(telnet.sendsBinary());
    }
};

// The corpus with a telnet command after every 97 bytes, in turn: a doubled IAC (a data byte 255,
// which the engine drops), a NOP, a window-size request, a terminal-type SEND, a subnegotiation of
// another option holding a doubled IAC, a SEND cut short by a DO BINARY.
std::string laced(const std::string& corpus) {
    static const std::string commands[] = {
        std::string("\xff\xff", 2),
        std::string("\xff\xf1", 2),
        std::string("\xff\xfd\x1f", 3),
        std::string("\xff\xfa\x18\x01\xff\xf0", 6),
        std::string("\xff\xfa\x1f\x00\xff\xff\x00\x18\xff\xf0", 10),
        std::string("\xff\xfa\x18\x01\xff\xfd\x00", 7),
    };
    std::string out;
    std::size_t next = 0;
    for (std::size_t at = 0; at < corpus.size(); at += 97) {
        out.append(corpus, at, 97);
        out += commands[next++ % std::size(commands)];
    }
    return out;
}

TEST(VtSessionPath, CorporaGiveTheSameScreensRepliesAndNoticesHoweverTheyArrive) {
    // The Japanese corpus in a cp932 session, where a pair may be cut between any two reads.
    for (const char* name : {"scrolling", "redraw", "mixed", "colour", "japanese"}) {
        const char* codePage = std::string_view(name) == "japanese" ? "cp932" : "cp1252";
        const std::string plain = readCorpus(name);
        ASSERT_FALSE(plain.empty()) << name;
        const std::string withCommands = laced(plain);
        for (const std::string* input : {&plain, &withCommands}) {
            SCOPED_TRACE(std::string(name) + (input == &plain ? "" : " with telnet commands"));
            const std::span<const std::uint8_t> bytes = bytesOf(*input);
            Session oneByOne(codePage);
            for (const std::uint8_t b : bytes) oneByOne.telnet.VtByteIn(b);
            const std::string expected = oneByOne.result();

            Session whole(codePage);
            whole.telnet.feed(bytes);
            EXPECT_EQ(whole.result(), expected) << "whole";

            Session blocks(codePage);   // as the connection reads them
            for (std::size_t at = 0; at < bytes.size(); at += 1024)
                blocks.telnet.feed(bytes.subspan(at, std::min<std::size_t>(1024, bytes.size() - at)));
            EXPECT_EQ(blocks.result(), expected) << "in blocks of 1024";

            // Pieces of each length, one run per phase: every position is a cut in each length's runs.
            for (const std::size_t length : {2, 7, 61}) {
                for (std::size_t phase = 0; phase < length; ++phase) {
                    Session cut(codePage);
                    cut.telnet.feed(bytes.first(std::min(phase, bytes.size())));
                    for (std::size_t at = phase; at < bytes.size(); at += length)
                        cut.telnet.feed(bytes.subspan(at, std::min(length, bytes.size() - at)));
                    const std::string got = cut.result();
                    EXPECT_EQ(got, expected) << "pieces of " << length << " from " << phase;
                    if (got != expected) break;
                }
            }
        }
        // The commands take nothing from the screen.
        Session a(codePage), b(codePage);
        a.telnet.feed(bytesOf(plain));
        b.telnet.feed(bytesOf(withCommands));
        EXPECT_EQ(test::describe(b.engine), test::describe(a.engine)) << name;
        EXPECT_FALSE(b.sent.empty()) << name;
    }
}

} // namespace
} // namespace emucfg::vt
