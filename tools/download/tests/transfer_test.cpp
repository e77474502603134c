// Whole transfers over a pseudo-terminal and over loopback UDP against the simulated terminal.
#include "tools/download/core/basic_download.h"
#include "tools/download/core/links.h"
#include "tools/download/core/program_download.h"
#include "tools/download/core/quenby_link.h"

#include "tests/peers/download_terminal.h"

#include "Pty.h"
#include "TempDir.h"
#include "srec_build.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

using namespace download;
using namespace std::chrono_literals;
using download::test::ramp;
using download::test::srec;
using peers::DownloadTerminal;

namespace {

using corvane::test::Pty;

struct Fixture {
    std::string file;
    std::map<std::uint32_t, std::uint8_t> data;
};

// Thirty records of 32 bytes follow one another from 0x100000 and are packed three to a packet;
// with the S2 and S1 blocks that makes 12 packets. The blocks lie apart, so a transfer covers
// joins, gaps and the three address widths.
Fixture program() {
    Fixture p;
    p.file = srec('0', 0, "prog");
    auto add = [&](char type, std::uint32_t a, const std::string& d) {
        p.file += srec(type, a, d);
        for (std::size_t i = 0; i < d.size(); ++i) p.data[a + std::uint32_t(i)] = std::uint8_t(d[i]);
    };
    for (int i = 0; i < 30; ++i) add('3', 0x00100000 + 32 * i, ramp(32, i));
    add('2', 0x020000, ramp(100, 5));
    add('1', 0x0400, ramp(16, 9));
    p.file += srec('7', 0x00100000);
    return p;
}

// Builds a file of 8 lead bytes, then two sections that each open with a count byte and a zero.
// The first section holds a blocks of 64 bytes plus half as many again, rounded up; the second
// holds b blocks. tbo(3, 2) gives 8 + 2 + 320 + 2 + 128 = 460 bytes.
std::string tbo(unsigned a, unsigned b) {
    std::string f = ramp(8, 0x40);
    f += static_cast<char>(a);
    f += '\0';
    f += ramp(64 * (a + (a + 1) / 2), 1);
    f += static_cast<char>(b);
    f += '\0';
    f += ramp(64 * b, 7);
    return f;
}

const std::string kIni = "[header]\r\nvalue=1\r\n";

QuenbyLinkSettings settings(QuenbyCommType type, int comPort, int rateIndex = 0, std::string ip = {}, int port = 3000) {
    QuenbyLinkSettings s;
    s.commType = type;
    s.comPort = comPort;
    s.rateIndex = rateIndex;
    s.targetIp = std::move(ip);
    s.port = port;
    return s;
}

// Port, link and exchange each build on the one before, so the declaration order matters: members
// are destroyed in reverse, the exchange first and the port last.
struct SerialSide {
    std::unique_ptr<platform::serial::Port> port;
    std::unique_ptr<SerialLink> link;
    std::unique_ptr<LinkExchange> exchange;
    SerialSide(const std::string& path, unsigned baud, ReplyRule rule) {
        auto opened = platform::serial::openDevice(path);
        // A constructor cannot use the ASSERT macros, so a failed open is thrown and GoogleTest
        // reports it as a test failure.
        if (!opened.port) throw std::runtime_error(opened.error);
        port = std::move(opened.port);
        port->apply({.baud = baud});
        link = std::make_unique<SerialLink>(*port);
        exchange = std::make_unique<LinkExchange>(*link, rule);
    }
};

// Connecting a UDP socket sends nothing, so this also works for a port where nobody listens, which
// the vanished-terminal test relies on.
struct UdpSide {
    std::unique_ptr<UdpLink> link;
    std::unique_ptr<LinkExchange> exchange;
    explicit UdpSide(std::uint16_t port) {
        link = UdpLink::connect({127, 0, 0, 1}, port).link;
        exchange = std::make_unique<LinkExchange>(*link, quenbyReply);
    }
};

} // namespace

TEST(PtyTransfer, ProgramWithBothPoliciesAtEachRate) {
    const Fixture p = program();
    const struct {
        Policy policy;
        unsigned baud;
    } cases[] = {{Policy::configurator(), 115200}, {Policy::quenbySerial(), 115200},
                 {Policy::quenbySerial(), 57600}, {Policy::configurator(), 38400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        Pty pty;
        auto terminal = DownloadTerminal::onPty(pty.master);
        // The erase answer comes in two parts, FB and then FA 300 ms later. The download has to
        // wait for the second, and eraseStarted must fire once.
        terminal->script(DownloadTerminal::Step::Erase, {{"FB\r", 300ms, "FA\r"}});
        terminal->start();
        SerialSide pc(pty.path, c.baud, c.policy.replyRule());
        int erasing = 0;
        Events events;
        events.eraseStarted = [&] { ++erasing; };
        EXPECT_EQ(programDownload(*pc.exchange, p.file, c.policy, events), 1);
        terminal->stop();
        EXPECT_EQ(erasing, 1);
        EXPECT_EQ(terminal->flash(), p.data);
        EXPECT_TRUE(terminal->endPacketSeen());
        EXPECT_TRUE(terminal->faults().empty());
        EXPECT_EQ(terminal->lineRate(), c.baud);
    }
}

TEST(PtyTransfer, BasicPlainAndChecked) {
    const std::string file = tbo(3, 2);
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        Pty pty;
        auto terminal = DownloadTerminal::onPty(pty.master);
        terminal->setCheckedMode(checked);
        terminal->start();
        SerialSide pc(pty.path, 115200, quenbyReply);
        EXPECT_EQ(basicDownload(*pc.exchange, file, kIni, Policy::quenbySerial()), 1);
        terminal->stop();
        EXPECT_EQ(terminal->basicFile(), file);
        // The header arrives at a fixed 100 bytes: the 19 of kIni and then 81 zeros.
        EXPECT_EQ(terminal->basicHeader(), kIni + std::string(100 - kIni.size(), '\0'));
        EXPECT_TRUE(terminal->faults().empty());
        EXPECT_EQ(terminal->received().back(), "END");
    }
}

TEST(PtyTransfer, RetriedPacketsStillRebuildTheImage) {
    const Fixture p = program();
    Pty pty;
    auto terminal = DownloadTerminal::onPty(pty.master);
    terminal->script(DownloadTerminal::Step::Packet,
                     {DownloadTerminal::reply("FN"), DownloadTerminal::reply("FA"), {"\x01\xFEjunk\r", 20ms, "FA\r"},
                      DownloadTerminal::reply("FF"), DownloadTerminal::reply("FA")});
    terminal->start();
    SerialSide pc(pty.path, 115200, quenbyReply);
    // The scripted answers make the first transfer fail. The second runs on the same port,
    // exchange and terminal, so nothing left over from the first may spoil it, and the flash must
    // still end up complete.
    EXPECT_EQ(programDownload(*pc.exchange, p.file, Policy::quenbySerial()), kProgramTransferFailed);
    EXPECT_EQ(programDownload(*pc.exchange, p.file, Policy::quenbySerial()), 1);
    terminal->stop();
    EXPECT_EQ(terminal->flash(), p.data);
    EXPECT_TRUE(terminal->faults().empty());
}

TEST(PtyTransfer, SilentTerminals) {
    const Fixture p = program();
    {
        // Quenby: no reply to the end packet fails the transfer after 2 s.
        Pty pty;
        auto terminal = DownloadTerminal::onPty(pty.master);
        terminal->always(DownloadTerminal::Step::EndPacket, DownloadTerminal::silence());
        terminal->start();
        SerialSide pc(pty.path, 115200, quenbyReply);
        EXPECT_EQ(programDownload(*pc.exchange, p.file, Policy::quenbySerial()), kProgramTransferFailed);
    }
    {
        // Configurator: a terminal that goes quiet after the handshake cannot erase.
        Pty pty;
        auto terminal = DownloadTerminal::onPty(pty.master);
        terminal->always(DownloadTerminal::Step::Erase, DownloadTerminal::silence());
        terminal->start();
        SerialSide pc(pty.path, 115200, configuratorReply);
        std::vector<Message> messages;
        Events events;
        events.failed = [&](const Message& m) { messages.push_back(m); };
        // The configurator policy reports this through events.failed and returns 0, where a
        // success returns 1.
        EXPECT_EQ(programDownload(*pc.exchange, p.file, Policy::configurator(), events), 0);
        EXPECT_EQ(messages, (std::vector<Message>{{"Can't erase flash memory!", "Download"}}));
        terminal->stop();
        // The erase command is sent twice before giving up, and no packet follows.
        EXPECT_EQ(terminal->received(), (std::vector<std::string>{"CR", ":ERASE", ":ERASE"}));
    }
}

TEST(UdpTransfer, ProgramAndBasic) {
    const Fixture p = program();
    auto terminal = DownloadTerminal::onUdp();
    terminal->script(DownloadTerminal::Step::Erase, {{"FB\r", 200ms, "FA\r"}});
    terminal->start();
    // One terminal and one socket serve the program and both basic downloads, so a reply left over
    // from one transfer would show up in the next.
    UdpSide pc(terminal->udpPort());
    EXPECT_EQ(programDownload(*pc.exchange, p.file, Policy::quenbyNetwork()), 1);
    EXPECT_EQ(terminal->flash(), p.data);
    EXPECT_TRUE(terminal->endPacketSeen());

    const std::string file = tbo(2, 1);
    for (bool checked : {false, true}) {
        terminal->setCheckedMode(checked);
        EXPECT_EQ(basicDownload(*pc.exchange, file, kIni, Policy::quenbyNetwork()), 1);
        EXPECT_EQ(terminal->basicFile(), file);
    }
    EXPECT_TRUE(terminal->faults().empty());
}

TEST(UdpTransfer, SilentAndVanishedTerminals) {
    const Fixture p = program();
    {
        auto terminal = DownloadTerminal::onUdp();
        terminal->always(DownloadTerminal::Step::EndPacket, DownloadTerminal::silence());
        terminal->start();
        UdpSide pc(terminal->udpPort());
        EXPECT_EQ(programDownload(*pc.exchange, p.file, Policy::quenbyNetwork()), kProgramTransferFailed);
    }
    {
        // Nobody at the port: the first read fails and the handshake ends at once.
        std::uint16_t port;
        {
            // This terminal lives just long enough to yield a port number that was free a moment
            // ago; leaving the block gives it up.
            auto gone = DownloadTerminal::onUdp();
            port = gone->udpPort();
        }
        UdpSide pc(port);
        const auto start = std::chrono::steady_clock::now();
        // On loopback a datagram to a closed port comes back as an error on the connected socket,
        // so the read fails without waiting for its deadline. The 5 s limit tells that from a run
        // of timeouts.
        EXPECT_EQ(programDownload(*pc.exchange, p.file, Policy::quenbyNetwork()), kTerminalNotReady);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
}

TEST(QuenbyLinkOpen, SerialAndNetwork) {
    Pty pty;
    // Makes COM port 9 open the pty.
    corvane::test::ScopedEnv com("CORVANE_SERIAL_COM9", pty.path);
    unsigned remembered = 0;
    QuenbyLink link;
    // Rate index 2 is 38400, which the terminal's line rate confirms below.
    EXPECT_EQ(link.open(settings(QuenbyCommType::Serial, 9, 2), remembered), 0);
    auto terminal = DownloadTerminal::onPty(pty.master);
    terminal->start();
    EXPECT_EQ(programDownload(link.exchange(), program().file, link.policy()), 1);
    terminal->stop();
    EXPECT_EQ(terminal->lineRate(), 38400u);

    // The port is in use while the link holds it.
    QuenbyLink second;
    EXPECT_EQ(second.open(settings(QuenbyCommType::Serial, 9), remembered), kCantOpenComPort);
    link.close();

    corvane::test::TempDir dir;
    corvane::test::ScopedEnv missing("CORVANE_SERIAL_COM10", (dir / "no-such-device").string());
    EXPECT_EQ(second.open(settings(QuenbyCommType::Serial, 10), remembered), kCantOpenComPort);

    auto udp = DownloadTerminal::onUdp();
    udp->start();
    // The fifth part of the address is ignored, so this reaches 127.0.0.1. The link, closed after
    // serial use, is opened again as a network link.
    EXPECT_EQ(link.open(settings(QuenbyCommType::Network, 1, 0, "127.0.0.1.9", udp->udpPort()),
                        remembered),
              0);
    EXPECT_EQ(link.policy().unit, std::chrono::seconds(3));
    EXPECT_EQ(programDownload(link.exchange(), program().file, link.policy()), 1);
    EXPECT_TRUE(udp->endPacketSeen());
    // Opened again without a close in between; three address parts are too few.
    EXPECT_EQ(link.open(settings(QuenbyCommType::Network, 1, 0, "10.20.30"), remembered),
              kCantConnect);
}

TEST(QuenbyLinkOpen, TargetAddressReader) {
    using A = std::array<std::uint8_t, 4>;
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(readTargetAddress("10.0.0.1"), (A{10, 0, 0, 1}));
    EXPECT_EQ(readTargetAddress("1.2.3.4.5"), (A{1, 2, 3, 4}));
    EXPECT_EQ(readTargetAddress("192-168-1-7"), (A{192, 168, 1, 7}));
    EXPECT_EQ(readTargetAddress("001.002.003.004"), (A{1, 2, 3, 4}));
    // Refused are fewer than four parts, an empty part at the start, middle or end, a value above
    // 255 and one too large for 32 bits.
    for (const char* bad : {"", "10.20.30", "1..2.3.4", ".1.2.3.4", "256.1.1.1", "1.2.3.", "99999999999.1.1.1"})
        EXPECT_FALSE(readTargetAddress(bad)) << bad;
}

TEST(DownloadTerminalPeer, RefusesBadPacketsAndTakesGoodOnes) {
    auto terminal = DownloadTerminal::onUdp();
    terminal->start();
    UdpSide pc(terminal->udpPort());
    auto ask = [&](std::string bytes) {
        return sendAndRead(*pc.exchange, bytes, std::chrono::seconds(2)).text;
    };
    std::string good = "S3";
    good += std::string("\x09\x00\x00\x00\x00\x01\x02\x03\x04\xEC\r", 11);
    std::string badSum = good;
    // Index 11 is the checksum, after 2 type bytes, the count, 4 address and 4 data bytes. 0xEC is
    // right, so 0xED must be refused.
    badSum[11] = '\xED';
    std::string noCr = good;
    noCr.back() = '\n';
    EXPECT_EQ(ask(badSum), "FN");
    EXPECT_EQ(ask(noCr), "FN");
    EXPECT_TRUE(terminal->flash().empty());
    EXPECT_EQ(ask(good), "FA");
    EXPECT_EQ(terminal->flash(), (std::map<std::uint32_t, std::uint8_t>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
    // The checksum is right for address 1 (05 + 01 = 06, complement F9), so the packet is answered
    // with FA. It still does not count as the end packet, which has address 0, and is noted as a
    // fault.
    EXPECT_EQ(ask(std::string("S7\x05\x00\x00\x00\x01\xF9\r", 9)), "FA");
    EXPECT_FALSE(terminal->endPacketSeen());
    EXPECT_EQ(terminal->faults(), (std::vector<std::string>{"packet checksum", "packet without CR", "end packet"}));
}
