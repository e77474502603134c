// The program download's waits, retries and results for both programs, against a scripted
// exchange on a virtual clock.
#include "tools/download/core/program_download.h"

#include "scripted_exchange.h"
#include "srec_build.h"

#include <gtest/gtest.h>

using namespace download;
using download::test::ramp;
using download::test::ScriptedExchange;
using download::test::srec;

namespace {

// One packet: 16 bytes at 0x1000.
const std::string kFile = srec('1', 0x1000, ramp(16)) + srec('9', 0);

// result is 1 on success. Failures give 0 under the configurator policy and a named code under the
// Quenby ones.
struct Outcome {
    int result;
    std::vector<std::string> log;   // sends, reads and events in order
};

// The replies are used one per read, in order; when they run out the fallback answers, by default
// "-", which is silence. An empty list therefore plays a terminal that never speaks.
Outcome run(const Policy& policy, std::vector<std::string> replies, const std::string& file = kFile,
            std::string fallback = "-") {
    ScriptedExchange ex(std::move(replies), std::move(fallback));
    Events events;
    // The events go into the same log as the sends and reads, so a notice raised too early or too
    // late makes a case fail even if the traffic is right.
    events.eraseStarted = [&] { ex.log.push_back("erase notice"); };
    events.eraseEnded = [&] { ex.log.push_back("erase notice down"); };
    events.transferStarting = [&] { ex.log.push_back("progress shown"); };
    events.failed = [&](const Message& m) { ex.log.push_back("message " + m.text + " | " + m.caption); };
    const int result = programDownload(ex, file, policy, events);
    return {result, ex.log};
}

using Log = std::vector<std::string>;

// What follows a good erase under the configurator policy: one data packet, then the S7 end
// packet, each with a single 2500 ms read.
const Log kPacketAndEnd = {"progress shown", "send S3 00001000 16", "read 2500", "send S7", "read 2500"};

Log concat(std::initializer_list<Log> parts) {
    Log out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// replies is the terminal's side of the talk and log the full expected order of events, so a
// missing or additional read fails the case as well as a wrong send.
struct Case {
    const char* name;
    std::vector<std::string> replies;
    int result;
    Log log;
};

// Uses kFile and the silent fallback, so a case has to list each reply it needs, including those
// for the data and end packets.
void check(const Policy& policy, const Case& c) {
    SCOPED_TRACE(c.name);
    const Outcome o = run(policy, c.replies);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.log, c.log);
}

} // namespace

// FN or FF means ready and leads straight to the erase. Otherwise DRAVELT is tried, and ACK1 to it
// calls for DOWNLOAD. Three rounds without success end with result 0 and a message.
TEST(ConfiguratorProgramDownload, Handshake) {
    const Log erase = {"send :ERASE", "read 2500"};
    const Log round = {"send CR", "read 2500", "send DRAVELT", "read 2500"};
    // The last three replies of a successful case answer :ERASE, the packet and the end packet;
    // those before them belong to the handshake. In the third-round case four silent reads use up
    // two rounds, and FN answers the third CR.
    const Case cases[] = {
        {"FN to CR", {"FN", "FA", "FA", "FA"}, 1, concat({{"send CR", "read 2500"}, erase, kPacketAndEnd})},
        {"FF to CR", {"FF", "FA", "FA", "FA"}, 1, concat({{"send CR", "read 2500"}, erase, kPacketAndEnd})},
        {"FN to DRAVELT", {"-", "FN", "FA", "FA", "FA"}, 1, concat({round, erase, kPacketAndEnd})},
        {"ACK1 then ACK2", {"XX", "ACK1", "ACK2", "FA", "FA", "FA"}, 1,
         concat({round, {"send DOWNLOAD", "read 2500"}, erase, kPacketAndEnd})},
        {"ACK1 then FN", {"XX", "ACK1", "FN", "FA", "FA", "FA"}, 1,
         concat({round, {"send DOWNLOAD", "read 2500"}, erase, kPacketAndEnd})},
        {"ready in the third round", {"-", "-", "-", "-", "FN", "FA", "FA", "FA"}, 1,
         concat({round, round, {"send CR", "read 2500"}, erase, kPacketAndEnd})},
        {"silent", {}, 0, concat({round, round, round, {"message Terminal is not ready! | Download"}})},
        {"ACK1 and then no ACK2", {"-", "ACK1", "NAK", "-", "ACK1", "NAK", "-", "ACK1", "NAK"}, 0,
         concat({round, {"send DOWNLOAD", "read 2500"}, round, {"send DOWNLOAD", "read 2500"}, round,
                 {"send DOWNLOAD", "read 2500"}, {"message Terminal is not ready! | Download"}})},
        {"ACK without CR is still compared whole", {"FN~", "FA~", "FA~", "FA~"}, 1,
         concat({{"send CR", "read 2500"}, erase, kPacketAndEnd})},
    };
    for (const Case& c : cases) check(Policy::configurator(), c);
}

// FB means the erase is under way: the notice goes up, one more read waits for FA, and the notice
// comes down whatever that read brings. Without an answer, :ERASE is sent a second time at most.
TEST(ConfiguratorProgramDownload, Erase) {
    const Log ready = {"send CR", "read 2500"};
    // In the renewal case the reads after the first :ERASE end at 2500, 4500, 7000 and 9500 ms.
    // The last one meets the moved deadline, and the second :ERASE follows. That second command
    // gets a single read, not another 5,000 ms.
    const Case cases[] = {
        {"FB then FA", {"FN", "FB", "FA", "FA", "FA"}, 1,
         concat({ready, {"send :ERASE", "read 2500", "erase notice", "read 2500", "erase notice down"}, kPacketAndEnd})},
        {"FB then a reply beginning with FA", {"FN", "FB", "FAX", "FA", "FA"}, 1,
         concat({ready, {"send :ERASE", "read 2500", "erase notice", "read 2500", "erase notice down"}, kPacketAndEnd})},
        {"FB then nothing", {"FN", "FB", "-"}, 0,
         concat({ready, {"send :ERASE", "read 2500", "erase notice", "read 2500", "erase notice down",
                         "message Failed to erase flash memory! | Download"}})},
        {"no answer within 5,000 ms: one more :ERASE", {"FN", "-", "-", "FA", "FA", "FA"}, 1,
         concat({ready, {"send :ERASE", "read 2500", "read 2500", "send :ERASE", "read 2500"}, kPacketAndEnd})},
        {"the second :ERASE gets FB", {"FN", "-", "-", "FB", "FA", "FA", "FA"}, 1,
         concat({ready, {"send :ERASE", "read 2500", "read 2500", "send :ERASE", "read 2500", "erase notice",
                         "read 2500", "erase notice down"},
                 kPacketAndEnd})},
        {"nothing after two :ERASE", {"FN", "-", "-", "-"}, 0,
         concat({ready, {"send :ERASE", "read 2500", "read 2500", "send :ERASE", "read 2500",
                         "message Can't erase flash memory! | Download"}})},
        // The deadline is 5,000 ms after the command; FN at 4,500 ms moves it to 9,500, so one more
        // read comes before the second :ERASE.
        {"FN renews the deadline", {"FN", "-", "FN@2000", "-", "-", "FA", "FA", "FA"}, 1,
         concat({ready, {"send :ERASE", "read 2500", "read 2500", "read 2500", "read 2500", "send :ERASE",
                         "read 2500"},
                 kPacketAndEnd})},
    };
    for (const Case& c : cases) check(Policy::configurator(), c);
}

// A packet is sent at most three times. FN asks for it again, FF ends the download at once, and
// another reply costs one more read before the next send.
TEST(ConfiguratorProgramDownload, Packets) {
    // Each case opens with this, so its first two replies, FN and FA, are already spent on the
    // handshake and the erase.
    const Log start = {"send CR", "read 2500", "send :ERASE", "read 2500", "progress shown"};
    const Log packet = {"send S3 00001000 16", "read 2500"};
    const Log end = {"send S7", "read 2500"};
    // In the time-out case the replies pair up as XX YY, silence twice, ZZ QQ: one judged and one
    // merely read per send. The message's caption is the text of the last reply, QQ there and FN
    // in the next case.
    const Case cases[] = {
        {"FA", {"FN", "FA", "FA", "-"}, 1, concat({start, packet, end})},
        {"FN then FA", {"FN", "FA", "FN", "FA", "FA"}, 1, concat({start, packet, packet, end})},
        {"FF", {"FN", "FA", "FF"}, 0, concat({start, packet, {"message Error on downloading! | Download"}})},
        {"other replies read one more, then send again", {"FN", "FA", "XX", "YY", "-", "-", "ZZ", "QQ"}, 0,
         concat({start, packet, {"read 2500"}, packet, {"read 2500"}, packet, {"read 2500"},
                 {"message Error : Time out !! | QQ"}})},
        {"three FN", {"FN", "FA", "FN", "FN", "FN"}, 0,
         concat({start, packet, packet, packet, {"message Error : Time out !! | FN"}})},
        {"the end packet's reply is not checked", {"FN", "FA", "FA", "NAK"}, 1, concat({start, packet, end})},
    };
    for (const Case& c : cases) check(Policy::configurator(), c);
}

// Unlike the configurator, this policy reports failures by code with no message in the log. It may
// send :ERASE three times, and a failed read stops it at once where silence would lead to another
// try.
TEST(QuenbyProgramDownload, HandshakeAndErase) {
    const Log erase = {"send :ERASE", "read 2000"};
    const Log packetAndEnd = {"progress shown", "send S3 00001000 16", "read 2000", "send S7", "read 2000"};
    const Log round = {"send CR", "read 2000", "send DRAVELT", "read 2000"};
    // After FB there is one read of 35 units and no second :ERASE. FA at 34000 ms is just inside
    // it, while silence or even FN fails the erase. Without FB, FN counts as any other reply and
    // uses up one of the three tries.
    const Case cases[] = {
        {"FN to CR", {"FN", "FA", "FA", "FA"}, 1, concat({{"send CR", "read 2000"}, erase, packetAndEnd})},
        {"ACK1 then ACK2", {"-", "ACK1", "ACK2", "FA", "FA", "FA"}, 1,
         concat({round, {"send DOWNLOAD", "read 2000"}, erase, packetAndEnd})},
        {"silent", {}, kTerminalNotReady, concat({round, round, round})},
        {"a failed read ends the handshake at once", {"-", "!"}, kTerminalNotReady, round},
        {"FB then FA within 35 units", {"FN", "FB", "FA@34000", "FA", "FA"}, 1,
         concat({{"send CR", "read 2000", "send :ERASE", "read 2000", "erase notice", "read 35000",
                  "erase notice down"},
                 packetAndEnd})},
        {"FB then nothing", {"FN", "FB", "-"}, kEraseFailed,
         {"send CR", "read 2000", "send :ERASE", "read 2000", "erase notice", "read 35000", "erase notice down"}},
        {"FB then FN", {"FN", "FB", "FN"}, kEraseFailed,
         {"send CR", "read 2000", "send :ERASE", "read 2000", "erase notice", "read 35000", "erase notice down"}},
        {"other replies send :ERASE again", {"FN", "XX", "-", "FA", "FA", "FA"}, 1,
         concat({{"send CR", "read 2000"}, erase, erase, erase, packetAndEnd})},
        {"three other replies", {"FN", "XX", "FN", "-"}, kEraseFailed, concat({{"send CR", "read 2000"}, erase, erase, erase})},
        {"a failed read fails the erase", {"FN", "!"}, kEraseFailed, concat({{"send CR", "read 2000"}, erase})},
    };
    for (const Case& c : cases) check(Policy::quenbySerial(), c);
}

// Other replies do not cause a resend straight away: further reads follow, and FA among the first
// three replies still accepts the packet. Only FN, or three other replies, lead to another send.
TEST(QuenbyProgramDownload, Packets) {
    const Log start = {"send CR", "read 2000", "send :ERASE", "read 2000", "progress shown"};
    const Log packet = {"send S3 00001000 16", "read 2000"};
    const Log end = {"send S7", "read 2000"};
    // In the case of three other replies, XX, YY and ZZ are judged and the fourth read swallows an
    // FA without effect. The packet goes out again and the next FA accepts it. The end packet
    // differs from the configurator's: silence or a failed read there fails the download, though
    // the reply's text does not matter.
    const Case cases[] = {
        {"FA", {"FN", "FA", "FA", "FA"}, 1, concat({start, packet, end})},
        {"FN then FA", {"FN", "FA", "FN", "FA", "XX"}, 1, concat({start, packet, packet, end})},
        {"FF", {"FN", "FA", "FF"}, kProgramTransferFailed, concat({start, packet})},
        {"other replies are judged up to three", {"FN", "FA", "XX", "-", "FA", "FA"}, 1,
         concat({start, packet, {"read 2000", "read 2000"}, end})},
        {"the reply after the third other one is not judged", {"FN", "FA", "XX", "YY", "ZZ", "FA", "FA", "FA"}, 1,
         concat({start, packet, {"read 2000", "read 2000", "read 2000"}, packet, end})},
        {"a failed read gives -106", {"FN", "FA", "XX", "!"}, kProgramTransferFailed,
         concat({start, packet, {"read 2000"}})},
        {"three sends without FA", {"FN", "FA", "FN", "FN", "FN"}, kProgramTransferFailed,
         concat({start, packet, packet, packet})},
        {"the end packet needs a reply", {"FN", "FA", "FA", "-"}, kProgramTransferFailed, concat({start, packet, end})},
        {"a failed end read", {"FN", "FA", "FA", "!"}, kProgramTransferFailed, concat({start, packet, end})},
        {"the end reply's text is not looked at", {"FN", "FA", "FA", "NAK"}, 1, concat({start, packet, end})},
    };
    for (const Case& c : cases) check(Policy::quenbySerial(), c);
}

TEST(QuenbyProgramDownload, NetworkUnitsAreThreeSeconds) {
    // The erase wait of 35 units becomes 35 x 3000 = 105000 ms, so FA at 104000 is still in time.
    // The other reads wait two units, 6000 ms.
    const Outcome o = run(Policy::quenbyNetwork(), {"FN", "FB", "FA@104000", "FA", "FA"});
    EXPECT_EQ(o.result, 1);
    const Log expected = {"send CR", "read 6000", "send :ERASE", "read 6000", "erase notice", "read 105000",
                          "erase notice down", "progress shown", "send S3 00001000 16", "read 6000", "send S7",
                          "read 6000"};
    EXPECT_EQ(o.log, expected);
}

TEST(ProgramDownload, ARefusedFileSendsNothing) {
    std::string bad = kFile;
    // A reference into the string, so the next line changes the file itself. It always writes a
    // different digit, which guarantees a wrong checksum whatever the right one was.
    char& digit = bad[bad.find("\r\n") - 1];   // the first record's checksum
    digit = digit == '0' ? '1' : '0';
    const Outcome q = run(Policy::quenbySerial(), {}, bad);
    EXPECT_EQ(q.result, kProgramTransferFailed);
    // Neither traffic nor events: the caller learns of the refusal from the code alone.
    EXPECT_TRUE(q.log.empty());
    const Outcome c = run(Policy::configurator(), {}, bad);
    EXPECT_EQ(c.result, 0);
    // The configurator policy tells the user, yet nothing is sent here either. An empty file is
    // refused in the same way, as the next check shows for the Quenby policy.
    EXPECT_EQ(c.log, Log{"message Error on downloading! | Download"});
    EXPECT_EQ(run(Policy::quenbySerial(), {}, "").log, Log{});
}

TEST(ProgramDownload, ProgressFollowsTheParsePosition) {
    std::string file;
    // The records adjoin, 32 bytes each from 0x1000, giving enough packets for many progress
    // steps.
    for (int i = 0; i < 40; ++i) file += srec('3', 0x1000 + 32 * i, ramp(32));
    file += srec('7', 0);
    for (const Policy& policy : {Policy::configurator(), Policy::quenbySerial()}) {
        // FN and FA serve the handshake and the erase; the fallback FA then accepts the packets
        // and the end packet, however many there are.
        ScriptedExchange ex({"FN", "FA"}, "FA");
        std::vector<int> shown;
        Events events;
        events.progress = [&](int p) { shown.push_back(p); };
        ASSERT_EQ(programDownload(ex, file, policy, events), 1);
        ASSERT_FALSE(shown.empty());
        // Strictly rising, so a percentage that has not changed since the last report must not be
        // shown again.
        for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
        EXPECT_LE(shown.back(), 100);
        if (policy.program == Program::Configurator) {
            // Only whole 256-byte pieces are shown.
            for (int p : shown) {
                bool atPiece = false;
                // The + 255 lets k reach the last, partly filled piece, and min() caps that one at
                // the file size. For 600 bytes the allowed positions are 256, 512 and 600, shown
                // as 42, 85 and 100.
                for (std::size_t k = 1; k * 256 <= file.size() + 255; ++k)
                    atPiece |= p == static_cast<int>(std::min(k * 256, file.size()) * 100 / file.size());
                EXPECT_TRUE(atPiece) << p;
            }
        } else {
            // Reaching 100 is required of the Quenby policy alone; for the configurator the test
            // asks just that the last value is not above 100.
            EXPECT_EQ(shown.back(), 100);
        }
    }
}
