// Settings downloads to the simulated terminal, over a pseudo-terminal (paced at 115,200 bit/s)
// and over loopback TCP, in both editions: the record the terminal rebuilds, the retries, the
// reply cases and a terminal that hangs up.
#include "emucfg/download/settings_download.h"
#include "emucfg/download/tests/terminal_connection.h"
#include "tools/download/core/srecord.h"

#include "Split.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using emucfg::EditionKind;
using namespace emucfg::download;
using namespace std::chrono_literals;
using ::download::Message;
using peers::DownloadTerminal;

using emucfg::download::test::recordSizeOf;
using emucfg::download::test::Via;
using Connection = emucfg::download::test::TerminalConnection;

// Bytes that differ from block to block, so that a block taken from the wrong place shows.
std::string patternRecord(std::size_t size) {
    std::string r(size, '\0');
    for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<char>((i * 7 + i / 100 + 1) & 0xFF);
    return r;
}

struct Outcome {
    int result = 0;
    std::vector<Message> failures;
    int lastProgress = -1;
    int transferStarts = 0;
};

Outcome download(Connection& c, const std::string& record) {
    Outcome o;
    ::download::Events events;
    events.failed = [&](const Message& m) { o.failures.push_back(m); };
    events.progress = [&](int p) { o.lastProgress = p; };
    events.transferStarting = [&] { ++o.transferStarts; };
    o.result = settingsDownload(*c.exchange, [&] { return record; }, c.edition, events);
    return o;
}

std::vector<std::string> blockLines(std::size_t from, std::size_t to) {
    std::vector<std::string> v;
    for (std::size_t i = from; i < to; ++i) v.push_back("block " + std::to_string(i));
    return v;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> times(std::size_t n, const std::string& line) { return std::vector<std::string>(n, line); }

struct Link {
    Via via;
    EditionKind edition;
};

std::string linkName(const testing::TestParamInfo<Link>& info) {
    return std::string(info.param.via == Via::Pty ? "Pty" : "Tcp") +
           (info.param.edition == EditionKind::VT ? "Vt" : "Tn5250");
}

class SettingsToTerminal : public testing::TestWithParam<Link> {
protected:
    EditionKind edition() const { return GetParam().edition; }
    std::size_t blocks() const { return settingsBlockCount(recordSizeOf(edition())); }
    std::string caption() const { return edition() == EditionKind::VT ? "Download" : "Error"; }
};

TEST_P(SettingsToTerminal, WholeDownloadRebuildsTheRecord) {
    Connection c(GetParam().via, edition());
    const std::string record = patternRecord(recordSizeOf(edition()));
    const Outcome o = download(c, record);
    EXPECT_EQ(o.result, 1);
    EXPECT_TRUE(o.failures.empty());
    EXPECT_EQ(o.transferStarts, 1);
    EXPECT_EQ(o.lastProgress, static_cast<int>(blocks()));
    EXPECT_EQ(c.terminal->settingsRecord(), record);
    EXPECT_EQ(c.terminal->faults(), std::vector<std::string>{});
    const auto sent = std::vector<std::string>{"KXSCPD"} + blockLines(0, blocks());
    EXPECT_EQ(c.terminal->received(), sent);
}

TEST_P(SettingsToTerminal, SilenceRefusalAndAckWithoutCrOnTheWay) {
    Connection c(GetParam().via, edition());
    // Block 1: no answer (sent again after the wait), "NAK", then "ACK" without CR (taken at the
    // deadline). The handshake is also answered without CR.
    c.terminal->script(DownloadTerminal::Step::Handshake, {DownloadTerminal::raw("ACK")});
    c.terminal->script(DownloadTerminal::Step::Block,
                       {DownloadTerminal::reply("ACK"), DownloadTerminal::silence(), DownloadTerminal::reply("NAK"), DownloadTerminal::raw("ACK")});
    const std::string record = patternRecord(recordSizeOf(edition()));
    const Outcome o = download(c, record);
    EXPECT_EQ(o.result, 1);
    EXPECT_TRUE(o.failures.empty());
    EXPECT_EQ(c.terminal->settingsRecord(), record);
    const auto sent = std::vector<std::string>{"KXSCPD", "block 0"} + times(3, "block 1") + blockLines(2, blocks());
    EXPECT_EQ(c.terminal->received(), sent);
}

TEST_P(SettingsToTerminal, RefusalsGiveUpAfterTheirSends) {
    const struct {
        const char* name;
        DownloadTerminal::Step step;
        std::vector<std::string> sent;
        bool blockFailure;   // "Error on downloading!" (a refused handshake has no message)
    } cases[] = {
        {"handshake refused", DownloadTerminal::Step::Handshake, times(3, "KXSCPD"), false},
        {"every block refused", DownloadTerminal::Step::Block, std::vector<std::string>{"KXSCPD"} + times(6, "block 0"), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Connection c(GetParam().via, edition());
        c.terminal->always(k.step, DownloadTerminal::reply("NAK"));
        const Outcome o = download(c, patternRecord(recordSizeOf(edition())));
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(c.terminal->received(), k.sent);
        EXPECT_EQ(o.transferStarts, k.blockFailure ? 1 : 0);
        if (k.blockFailure) {
            EXPECT_EQ(o.failures, (std::vector<Message>{{"Error on downloading!", caption()}}));
        } else {
            EXPECT_TRUE(o.failures.empty());
        }
        EXPECT_TRUE(c.terminal->settingsRecord().empty());
    }
}

TEST_P(SettingsToTerminal, ARetryStartsAgainAtTheHandshake) {
    Connection c(GetParam().via, edition());
    std::vector<DownloadTerminal::Answer> answers(3, DownloadTerminal::reply("ACK"));
    answers.insert(answers.end(), 6, DownloadTerminal::reply("NAK"));
    c.terminal->script(DownloadTerminal::Step::Block, answers);
    const std::string record = patternRecord(recordSizeOf(edition()));
    EXPECT_EQ(download(c, record).result, 0);
    c.connect();   // the same port again, or a new listener the terminal connects to
    EXPECT_EQ(download(c, record).result, 1);
    EXPECT_EQ(c.terminal->settingsRecord(), record);
    const auto sent = std::vector<std::string>{"KXSCPD"} + blockLines(0, 3) + times(6, "block 3") +
                      std::vector<std::string>{"KXSCPD"} + blockLines(0, blocks());
    EXPECT_EQ(c.terminal->received(), sent);
}

// Replies as the configurator's reader takes them, at the exchange: "ACK" without CR, and a burst
// of 300 bytes of which the reply keeps 10. The bytes left of the burst wait on a serial port: the
// TN5250 edition reads them as the next reply, the VT edition drops them before its next send.
TEST_P(SettingsToTerminal, ReplyCases) {
    Connection c(GetParam().via, edition());
    const std::string burst = "0123456789" + std::string(290, 'Z');
    c.terminal->script(DownloadTerminal::Step::Handshake, {DownloadTerminal::raw("ACK"), DownloadTerminal::raw(burst), DownloadTerminal::reply("ACK")});
    auto r = ::download::sendAndRead(*c.exchange, kSettingsHandshake, 2500ms);
    EXPECT_EQ(r.status, ::download::ReplyStatus::TimedOut);
    EXPECT_EQ(r.text, "ACK");
    r = ::download::sendAndRead(*c.exchange, kSettingsHandshake, 2500ms);
    EXPECT_EQ(r.status, ::download::ReplyStatus::Complete);
    EXPECT_EQ(r.text, "0123456789");
    r = ::download::sendAndRead(*c.exchange, kSettingsHandshake, 2500ms);
    const bool stale = GetParam().via == Via::Tcp || edition() == EditionKind::TN5250;
    EXPECT_EQ(r.text, stale ? std::string(10, 'Z') : "ACK");
}

INSTANTIATE_TEST_SUITE_P(Links, SettingsToTerminal,
                         testing::Values(Link{Via::Pty, EditionKind::TN5250}, Link{Via::Pty, EditionKind::VT},
                                         Link{Via::Tcp, EditionKind::TN5250}, Link{Via::Tcp, EditionKind::VT}),
                         linkName);

// The terminal closes the connection in the middle of the blocks: the block fails at once with
// the edition's text, and nothing more is sent on the closed connection.
TEST(SettingsToTerminalOverTcp, HangUpMidTransfer) {
    for (auto edition : {EditionKind::TN5250, EditionKind::VT}) {
        SCOPED_TRACE(edition == EditionKind::VT ? "VT" : "TN5250");
        Connection c(Via::Tcp, edition);
        c.terminal->script(DownloadTerminal::Step::Block,
                           {DownloadTerminal::reply("ACK"), DownloadTerminal::reply("ACK"), DownloadTerminal::hangUp()});
        const Outcome o = download(c, patternRecord(recordSizeOf(edition)));
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.failures, (std::vector<Message>{{"Error on downloading!", edition == EditionKind::VT ? "Download" : "Error"}}));
        // Closing our side ends the terminal's connection; once it has connected to a new listener
        // it has read everything that was sent to the old one.
        c.connect();
        // Our accept can return before the terminal's thread has counted its connect.
        for (int i = 0; i < 500 && c.terminal->connections() < 2; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(c.terminal->connections(), 2);
        const auto sent = std::vector<std::string>{"KXSCPD"} + blockLines(0, 3);
        EXPECT_EQ(c.terminal->received(), sent);
        EXPECT_TRUE(c.terminal->settingsRecord().empty());
    }
}

// The terminal's own checks: a block with a wrong sum or index is refused and logged.
TEST(SettingsToTerminalChecks, WrongSumOrIndexIsRefused) {
    Connection c(Via::Tcp, EditionKind::VT);
    const std::string image = settingsImage(patternRecord(recordSizeOf(EditionKind::VT)));
    ASSERT_EQ(::download::sendAndRead(*c.exchange, kSettingsHandshake, 2500ms).text, "ACK");
    std::string badSum = settingsBlock(image, 0);
    badSum[101] = static_cast<char>(badSum[101] + 1);
    std::string badIndex = settingsBlock(image, 0);
    badIndex[102] = 1;
    EXPECT_EQ(::download::sendAndRead(*c.exchange, badSum, 2500ms).text, "NAK");
    EXPECT_EQ(::download::sendAndRead(*c.exchange, badIndex, 2500ms).text, "NAK");
    EXPECT_EQ(::download::sendAndRead(*c.exchange, settingsBlock(image, 0), 2500ms).text, "ACK");
    EXPECT_EQ(::download::sendAndRead(*c.exchange, settingsBlock(image, 0), 2500ms).text, "NAK");   // block 1 expected
    EXPECT_EQ(c.terminal->faults(), (std::vector<std::string>{"block 0: sum", "block 0: index 1", "block 1: index 0"}));
}

// Padding after the record that is not zero is reported; the record still arrives.
TEST(SettingsToTerminalChecks, PaddingMustBeZero) {
    const std::string record = patternRecord(250);
    std::string image = settingsImage(record);
    image[260] = 1;
    auto t = DownloadTerminal::detached();
    t->expectSettings(250);
    std::string answers = t->feed(kSettingsHandshake);
    for (std::size_t i = 0; i < 3; ++i) answers += t->feed(settingsBlock(image, i));
    EXPECT_EQ(answers, "ACK\rACK\rACK\rACK\r");
    EXPECT_EQ(t->faults(), std::vector<std::string>{"settings padding"});
    EXPECT_EQ(t->settingsRecord(), record);
}

// The terminal's framing gives the same log, answers, record and flash however the bytes of a
// conversation arrive (each message complete before the answer, as the PC sends them).
TEST(SimulatedTerminalFraming, SameResultAtEverySplit) {
    const std::string record = patternRecord(250);   // 3 blocks, the last one padded
    const std::string image = settingsImage(record);
    std::string wrongIndex = settingsBlock(image, 1);
    wrongIndex[102] = 7;
    const std::string settings = std::string(kSettingsHandshake) + settingsBlock(image, 0) + wrongIndex +
                                 settingsBlock(image, 1) + settingsBlock(image, 2);
    const std::string program = "\r:ERASE\r" + ::download::makeS3Packet(0x1000, "abcdef") +
                                ::download::makeS3Packet(0x2000, std::string(90, 'x')) + ::download::endPacket();
    const struct {
        const char* name;
        std::string bytes;
        std::string whole;   // what the run over the whole bytes gives
    } cases[] = {
        {"settings", settings,
         "ACK\rACK\rNAK\rACK\rACK\r|KXSCPD,block 0,block 1,block 1,block 2,|block 1: index 7,|" + record + "|0"},
        {"program", program, "FN\rFA\rFA\rFA\rFA\r|CR,:ERASE,S3 00001000 6,S3 00002000 90,S7,||" + std::string() + "|96"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [](const std::vector<std::string_view>& pieces) {
            auto t = DownloadTerminal::detached();
            t->expectSettings(250);
            std::string out;
            for (auto p : pieces) out += t->feed(p);
            out += "|";
            for (const auto& line : t->received()) out += line + ",";
            out += "|";
            for (const auto& f : t->faults()) out += f + ",";
            return out + "|" + t->settingsRecord() + "|" + std::to_string(t->flash().size());
        };
        EXPECT_EQ(run({c.bytes}), c.whole);
        corvane::test::feedAtEverySplit(c.bytes, run);
    }
}

} // namespace
