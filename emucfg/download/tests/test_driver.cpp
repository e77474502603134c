// The download driver of both commands on its three links, with the user interface scripted: the
// failures before an attempt, the retry question and what a retry sends again, whole downloads over
// a pseudo-terminal and over loopback TCP.
#include "emucfg/download/driver.h"

#include "emucfg/core/state.h"
#include "emucfg/download/settings_download.h"
#include "emucfg/download/tcp_link.h"
#include "emucfg/download/tests/program_files.h"
#include "platform/serial/recording_port.h"
#include "tests/peers/download_terminal.h"
#include "tools/download/tests/srec_build.h"

#include "FreePort.h"
#include "Pty.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>

namespace emucfg::download {
namespace {

using ::download::Message;
using ::download::test::ramp;
using ::download::test::srec;
using corvane::test::Pty;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;
using platform::serial::LineState;
using platform::serial::RecordingPort;
using platform::serial::VirtualClock;
using namespace std::chrono_literals;

// The user: answers given in advance, everything the driver shows logged in order.
struct ScriptedUi final : DownloadUi {
    // An empty optional here or in `link` plays Cancel in that dialog. The same answer is given
    // each time the dialog is opened, so a repeated dialog would show up as an extra log entry
    // rather than as a different answer.
    std::optional<std::string> file;
    std::optional<LinkSelection> link;
    std::deque<bool> retries;          // answers to the retry question; then No
    std::function<void()> onRetry;     // runs when the question comes
    std::vector<std::string> log;
    std::vector<int> progressSeen;
    // Counted but kept out of `log`: how many pumps run depends on timing, so the log comparisons
    // stay exact.
    int pumps = 0;

    std::optional<std::string> chooseProgramFile() override {
        log.push_back("file dialog");
        return file;
    }
    std::optional<LinkSelection> chooseLink() override {
        log.push_back("link dialog");
        return link;
    }
    void showMessage(const Message& m) override { log.push_back("message " + m.text + " / " + m.caption); }
    // The hook runs before the answer is taken, so a test can change the program file or clear the
    // terminal's log between two attempts. One queued answer is used per question; an empty queue
    // means No, which bounds the number of attempts a test can make.
    bool askRetry(const Message& q) override {
        EXPECT_EQ(q.text, "Failed to download, would you like to retry?");
        log.push_back("retry? / " + q.caption);
        if (onRetry) onRetry();
        // The empty test must come first, since front() on an empty deque is undefined. The value
        // is copied before pop_front() removes it.
        const bool yes = !retries.empty() && retries.front();
        if (!retries.empty()) retries.pop_front();
        return yes;
    }
    void attemptStarting(int range, const std::string& peer) override {
        log.push_back("attempt " + std::to_string(range) + (peer.empty() ? "" : " " + peer));
    }
    void transferStarting() override { log.push_back("progress shown"); }
    void progress(int value) override { progressSeen.push_back(value); }
    void eraseStarted() override { log.push_back("erase notice"); }
    void eraseEnded() override { log.push_back("erase notice gone"); }
    void attemptEnded() override { log.push_back("progress gone"); }
    void pump() override { ++pumps; }
};

// Byte i is i * 31 + seed + i / 251, cut to eight bits: with seed 7 the record starts 7, 38, 69.
// Without the i / 251 term it would repeat every 256 bytes, and blocks 0 and 64 (offsets 0 and
// 6400, 100 bytes each) would be equal, so a mix-up of the two would go unseen. With it, byte 256
// is 8 and not 7.
std::string patternRecord(std::size_t size, unsigned seed = 7) {
    std::string r(size, '\0');
    for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<char>((i * 31 + seed + i / 251) & 0xFF);
    return r;
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the
// driver can open the finished file at once. Opening also truncates, which lets a test replace a
// program with another between attempts. Binary mode keeps the record line ends as given.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A program of a few S3 and S2 records with a gap, and the flash bytes it gives.
struct Program {
    std::string file;
    // Expected contents by absolute address. Addresses in the gap have no entry, so a comparison
    // that walks the map says nothing about them.
    std::map<std::uint32_t, std::uint8_t> flash;
};
// `first` changes the data and leaves the layout alone: eight S3 records of 32 bytes fill
// 0x00100000 to 0x001000FF, then one S2 record puts 40 bytes at 0x020000, below them. Two programs
// with different `first` therefore cover the same 296 addresses, and one loaded after the other
// must overwrite it.
Program program(unsigned first) {
    Program p;
    p.file = srec('0', 0, "prog");
    // Each record goes into the file text and the expected flash from the same arguments, so the
    // two can't drift apart.
    auto add = [&](char type, std::uint32_t a, const std::string& d) {
        p.file += srec(type, a, d);
        for (std::size_t i = 0; i < d.size(); ++i) p.flash[a + std::uint32_t(i)] = std::uint8_t(d[i]);
    };
    for (int i = 0; i < 8; ++i) add('3', 0x00100000 + 32 * i, ramp(32, first + i));
    add('2', 0x020000, ramp(40, first + 50));
    // S7 is the end record that belongs to S3 data, with a 32-bit start address. It carries no
    // data and so adds nothing to `flash`.
    p.file += srec('7', 0x00100000);
    return p;
}

// A recording port that leaves its timeline and last line state behind when the driver closes it.
class ClosedPortRecord final : public RecordingPort {
public:
    // Owned by the test and must outlive the port. The driver gets the port as a unique_ptr, so by
    // the time the test looks, the port itself is gone.
    struct Left {
        std::vector<std::string> timeline;
        LineState line;
    };
    ClosedPortRecord(VirtualClock& clock, Responder responder, Left& left)
        : RecordingPort(clock, std::move(responder)), left_(left) {}
    // The base class is still whole while this body runs, so its timeline and line state can be
    // copied here. If several ports share one Left, the one destroyed last overwrites the others.
    ~ClosedPortRecord() override { left_ = {timeline(), line()}; }

private:
    Left& left_;
};

// A port that refuses every line state.
class StubbornPort final : public RecordingPort {
public:
    using RecordingPort::RecordingPort;
    bool apply(const LineState&) override { return false; }
};

// Each case stops the driver at one step and compares the whole log, so a dialog or message too
// many fails as well as a missing one. No expected log has an "attempt" or "retry?" entry: these
// failures end the command with 0 and without a question.
TEST(DownloadDriver, FailuresBeforeAnyAttempt) {
    TempDir dir;
    writeFile(dir / "good.TMX", program(1).file);
    std::filesystem::create_directory(dir / "folder.TMX");
    Pty busy;
    ASSERT_FALSE(busy.path.empty());
    // `held` has to live to the end of the test. It is what makes COM2 busy when the "COM port
    // already open" case tries to open the same device.
    auto held = platform::serial::openDevice(busy.path);   // the port someone else has open
    ASSERT_TRUE(held.port);
    // The port in a LinkSelection counts from 0 and the COM number from 1: the case with port 1
    // lands on COM2 and the case with port 2 on COM3.
    ScopedEnv com2("CORVANE_SERIAL_COM2", busy.path);
    ScopedEnv com3("CORVANE_SERIAL_COM3", (dir / "no-such-tty").string());
    VirtualClock clock;
    std::vector<std::string> cradleWrites;

    const std::string kFileDialog = "file dialog", kLinkDialog = "link dialog";
    struct Case {
        const char* name;
        int command;
        std::optional<std::string> file;
        // The cases that fail on the file still carry a link selection, but their expected log
        // ends before the link dialog, so it must not be asked for.
        std::optional<LinkSelection> link;
        std::function<platform::serial::OpenResult(int)> opener;   // empty: the real COM ports
        std::vector<std::string> log;
    } cases[] = {
        {"program file chosen: Cancel", kDownloadProgram, std::nullopt, LinkSelection{}, {}, {kFileDialog}},
        {"program file missing", kDownloadProgram, (dir / "none.TMX").string(), LinkSelection{}, {},
         {kFileDialog, "message Can't open the file! / Download"}},
        {"program file is a folder", kDownloadProgram, (dir / "folder.TMX").string(), LinkSelection{}, {},
         {kFileDialog, "message Can't open the file! / Download"}},
        {"link dialog: Cancel", kDownloadProgram, (dir / "good.TMX").string(), std::nullopt, {},
         {kFileDialog, kLinkDialog}},
        {"settings, link dialog: Cancel", kDownloadSettings, std::nullopt, std::nullopt, {}, {kLinkDialog}},
        {"COM port without a device", kDownloadSettings, std::nullopt, LinkSelection{kRs232, 2, 0}, {},
         {kLinkDialog, "message Can't open the COM port! / Download"}},
        {"COM port already open", kDownloadProgram, (dir / "good.TMX").string(), LinkSelection{kIrda, 1, 3}, {},
         {kFileDialog, kLinkDialog, "message Can't open the COM port! / Download"}},
        {"cradle that never answers", kDownloadSettings, std::nullopt, LinkSelection{kCradleIr, 0, 0},
         [&](int) {
             // Called for each byte written. It notes the line rate in force and the byte, and the
             // empty string it returns means no answer, so every probe runs into its timeout. The
             // clock is virtual, so those timeouts cost no real time.
             auto port = std::make_unique<RecordingPort>(clock, [&](std::uint8_t b, const LineState& line) {
                 cradleWrites.push_back(std::to_string(line.baud) + " " + std::to_string(b));
                 return std::string();
             });
             return platform::serial::OpenResult{std::move(port), {}};
         },
         {kLinkDialog, "message Failed to set IR device! / Download"}},
        {"line state refused", kDownloadSettings, std::nullopt, LinkSelection{kRs232, 0, 1},
         [&](int) { return platform::serial::OpenResult{std::make_unique<StubbornPort>(clock), {}}; },
         {kLinkDialog, "message Error on setting communication state. / Download"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case so that configurator state from one case doesn't reach the
        // next.
        ScopedState state;
        ScriptedUi ui;
        ui.file = c.file;
        ui.link = c.link;
        DriverSetup setup;
        // With no opener in the case, openPort keeps the DriverSetup default, which finds the
        // devices through the CORVANE_SERIAL_COM variables set above.
        if (c.opener) setup.openPort = c.opener;
        EXPECT_EQ(DownloadToTerminal(c.command, ui, setup), 0);
        EXPECT_EQ(ui.log, c.log);
    }
    // The cradle was probed at every rate, 0x0F each time.
    EXPECT_EQ(cradleWrites, (std::vector<std::string>{"115200 15", "38400 15", "57600 15", "19200 15", "9600 15"}));
}

// A terminal behind a recording port: "ACK" to the handshake, the answers in `blockAnswers` to the
// blocks in turn (then "ACK"), the blocks it acknowledged kept.
struct RecordedTerminal {
    // One entry per handshake received; an empty string is silence, which differs from a used-up
    // queue: that answers "ACK".
    std::deque<std::string> handshakeAnswers;
    std::deque<std::string> blockAnswers;
    // Bytes of the message now arriving. It is cleared once a handshake or a full block has been
    // recognised, so the next message starts at offset 0.
    std::string pending;
    std::vector<std::string> received;   // "KXSCPD" or "block <index>"
    // The 100 data bytes of each acknowledged block, joined in order of arrival. A handshake
    // empties it, so after a retry it holds the last attempt alone.
    std::string image;
    // The port calls this once per byte, and all but the last byte of a message get an empty
    // answer. A handshake is known by its full text, a block only by its length, so the handshake
    // test comes first.
    std::string operator()(std::uint8_t b, const LineState&) {
        pending.push_back(static_cast<char>(b));
        auto next = [](std::deque<std::string>& q) {
            if (q.empty()) return std::string("ACK\r");
            std::string a = q.front();
            q.pop_front();
            return a;
        };
        if (pending == "KXSCPD\r") {
            pending.clear();
            received.push_back("KXSCPD");
            image.clear();
            return next(handshakeAnswers);
        }
        if (pending.size() < kSettingsBlockSize) return {};
        // Offset 102 holds the block index as one byte. The cast to unsigned char keeps indexes
        // from 128 up from printing as negative numbers where char is signed.
        received.push_back("block " + std::to_string(static_cast<unsigned char>(pending[102])));
        const std::string answer = next(blockAnswers);
        // A refused block adds nothing, so when it is sent again its data is not in the image
        // twice.
        if (answer == "ACK\r") image += pending.substr(0, 100);
        pending.clear();
        return answer;
    }
};

// Three attempts on one scripted terminal. The first uses three handshake answers and fails before
// any progress is shown; the second gets the fourth answer, "ACK", and spends the six block
// refusals on block 0; by the third both queues are empty and everything is acknowledged.
TEST(DownloadDriver, SerialRetriesStartAgainAtTheHandshake) {
    for (const Edition* edition : {&Tn5250Edition(), &VtEdition()}) {
        ScopedState state(*edition);
        const bool vt = edition->kind == EditionKind::VT;
        const std::string record = patternRecord(State().Record.size());
        State().Record.assign(record.begin(), record.end());
        // A block carries 100 bytes of the record, so the range shown to the user is the block
        // count: 59,700 bytes in all for VT and 59,800 for TN5250.
        const int blocks = vt ? 597 : 598;
        const std::string range = std::to_string(blocks);
        const std::string blockCaption = vt ? "Download" : "Error";

        VirtualClock clock;
        RecordedTerminal terminal;
        // First attempt: the handshake goes unanswered three times. Second: block 0 refused six
        // times. Third: everything acknowledged.
        terminal.handshakeAnswers = {"", "NAK\r", "", "ACK\r"};
        terminal.blockAnswers = {"NAK\r", "NAK\r", "NAK\r", "NAK\r", "NAK\r", "NAK\r"};
        ClosedPortRecord::Left port;
        DriverSetup setup;
        setup.openPort = [&](int n) {
            // Port 3 of the link selection below, counted from 0, reaches the opener as COM number
            // 4.
            EXPECT_EQ(n, 4);
            // std::ref makes the port call the test's own terminal. A copy would keep its log and
            // image inside the port, and the checks below would see an untouched terminal.
            return platform::serial::OpenResult{std::make_unique<ClosedPortRecord>(clock, std::ref(terminal), port), {}};
        };
        ScriptedUi ui;
        ui.link = LinkSelection{kRs232, 3, 3};
        ui.retries = {true, true};
        EXPECT_EQ(DownloadToTerminal(kDownloadSettings, ui, setup), 1);
        EXPECT_EQ(ui.log, (std::vector<std::string>{
                              "link dialog",
                              "attempt " + range, "progress gone", "retry? / Download",
                              "attempt " + range, "progress shown", "message Error on downloading! / " + blockCaption,
                              "progress gone", "retry? / Download",
                              "attempt " + range, "progress shown", "progress gone",
                              "message Downloaded completely! / Download"}));
        // The order is the proof that a retry doesn't resume: three handshakes, one more, block 0
        // six times, another handshake, then the full run from block 0. For TN5250 that is 3 + 1 +
        // 6 + 1 + 598 = 609 entries.
        std::vector<std::string> expected(3, "KXSCPD");
        expected.push_back("KXSCPD");
        for (int i = 0; i < 6; ++i) expected.push_back("block 0");
        expected.push_back("KXSCPD");
        // The index on the line is one byte and wraps: block 256 is logged as "block 0" again, and
        // block 597 as "block 85".
        for (int i = 0; i < blocks; ++i) expected.push_back("block " + std::to_string(i % 256));
        EXPECT_EQ(terminal.received, expected);
        // The blocks may hold more than the record, so only the record's own length is compared
        // here; the next check covers the total size.
        EXPECT_EQ(terminal.image.substr(0, record.size()), record);
        EXPECT_EQ(terminal.image.size(), std::size_t(blocks) * 100);
        ASSERT_FALSE(ui.progressSeen.empty());
        EXPECT_EQ(ui.progressSeen.back(), blocks);
        // The last rate choice, 3, gives 9600 bit/s, while choice 0 gives the 115,200 that the
        // pseudo-terminal test expects.
        EXPECT_EQ(port.line, (LineState{.baud = 9600, .dtr = true, .rts = true}));
        // The port is purged before it closes.
        ASSERT_FALSE(port.timeline.empty());
        // A timeline entry is the time, a space and the event; the time is cut off so that only
        // the event is compared.
        EXPECT_EQ(port.timeline.back().substr(port.timeline.back().find(' ') + 1), "purge");
    }
}

// `retries` is left empty, so the one question gets No. The three handshakes received show that
// the driver tried no more after it.
TEST(DownloadDriver, NoRetryWhenTheUserSaysNo) {
    ScopedState state;
    VirtualClock clock;
    RecordedTerminal terminal;
    terminal.handshakeAnswers = {"", "", ""};
    DriverSetup setup;
    setup.openPort = [&](int) {
        return platform::serial::OpenResult{std::make_unique<RecordingPort>(clock, std::ref(terminal)), {}};
    };
    ScriptedUi ui;
    ui.link = LinkSelection{kRs232, 0, 0};
    EXPECT_EQ(DownloadToTerminal(kDownloadSettings, ui, setup), 0);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"link dialog", "attempt 598", "progress gone", "retry? / Download"}));
    EXPECT_EQ(terminal.received.size(), 3u);
}

TEST(DownloadDriver, BlocksStartTwoSecondsAfterTheHandshake) {
    ScopedState state;
    VirtualClock clock;
    RecordedTerminal terminal;
    // Six refusals of block 0 end the attempt early. The test needs only the first block write,
    // not a whole download.
    terminal.blockAnswers.assign(6, "NAK\r");
    ClosedPortRecord::Left port;
    DriverSetup setup;
    setup.openPort = [&](int) {
        return platform::serial::OpenResult{std::make_unique<ClosedPortRecord>(clock, std::ref(terminal), port), {}};
    };
    ScriptedUi ui;
    ui.link = LinkSelection{kRs232, 0, 0};
    EXPECT_EQ(DownloadToTerminal(kDownloadSettings, ui, setup), 0);
    // The CR that ends the handshake's "ACK", then the first byte of block 0.
    auto at = [](const std::string& line) { return std::stoll(line.substr(0, line.find(' '))); };
    // The terminal sends nothing before its handshake answer, so the first 0D read is the CR of
    // that "ACK".
    const auto reply = std::find_if(port.timeline.begin(), port.timeline.end(),
                                    [](const std::string& l) { return l.ends_with("read 0D"); });
    ASSERT_NE(reply, port.timeline.end());
    // The search starts at the reply and not at the beginning, because the handshake's own bytes
    // are writes too and come earlier.
    const auto block = std::find_if(reply, port.timeline.end(), [](const std::string& l) {
        return l.find(" write ") != std::string::npos;
    });
    ASSERT_NE(block, port.timeline.end());
    // Times are in milliseconds of the virtual clock, so the pause can be checked for exact
    // equality without slack for a busy machine.
    EXPECT_EQ(at(*block) - at(*reply), 2000);
}

TEST(DownloadDriver, TcpListenFailuresAndNoTerminal) {
    for (const Edition* edition : {&Tn5250Edition(), &VtEdition()}) {
        const bool vt = edition->kind == EditionKind::VT;
        ScopedState state(*edition);
        // Nobody connects within the wait: the retry question; Yes listens again.
        {
            ScriptedUi ui;
            ui.link = LinkSelection{kRf, 0, 0};
            ui.retries = {true};
            DriverSetup setup;
            setup.tcpPort = corvane::test::freeListenPort();
            // This wait passes in real time, once for each of the two listens, so it is kept
            // short.
            setup.listenWait = 50ms;
            EXPECT_EQ(DownloadToTerminal(kDownloadSettings, ui, setup), 0);
            const std::string retry = vt ? "retry? / Download" : "retry? / Error";
            // The first question takes the queued Yes, the second finds the queue empty and gets
            // No. No attempt is logged, since an attempt starts only once a terminal has
            // connected.
            EXPECT_EQ(ui.log, (std::vector<std::string>{"link dialog", retry, retry}));
            // The driver must keep the user interface running while it waits for a connection.
            EXPECT_GT(ui.pumps, 0);
        }
        // The port is taken: the bind text, and no question.
        {
            // A second socket takes the port first and keeps it while the driver runs. The zeroed
            // address means all local interfaces, so the driver's bind to the same port collides
            // with it.
            const std::uint16_t port = corvane::test::freeListenPort();
            const int other = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            ASSERT_EQ(::listen(other, 1), 0);
            ScriptedUi ui;
            ui.link = LinkSelection{kRf, 0, 0};
            DriverSetup setup;
            setup.tcpPort = port;
            // The listener's own result code comes back here, unlike the 0 of a wait in which
            // nobody connected.
            EXPECT_EQ(DownloadToTerminal(kDownloadSettings, ui, setup), TcpTerminalLink::kNoBind);
            EXPECT_EQ(ui.log, (std::vector<std::string>{"link dialog",
                                                        vt ? "message Error in Binding on socket! / Download"
                                                           : "message Error in Binding on socket !! / Error"}));
            ::close(other);
        }
    }
}

// The simulated terminal on the far end of COM1 (a pseudo-terminal) or connecting to the driver's
// listener over loopback TCP.
enum class Via { Pty, Tcp };
struct Far {
    Via via;
    Pty pty;
    // Optional because only the pseudo-terminal link needs COM1 redirected; the variable stays set
    // as long as this object lives.
    std::optional<ScopedEnv> com1;
    std::unique_ptr<peers::DownloadTerminal> terminal;
    DriverSetup setup;
    LinkSelection link;
    // Builds the terminal but does not start it: a test first scripts its answers and then calls
    // start(), so no exchange can happen before the script is in place. `link` and `setup` are
    // filled to match, and the test has to pass both on to the driver.
    explicit Far(Via v) : via(v) {
        if (via == Via::Pty) {
            com1.emplace("CORVANE_SERIAL_COM1", pty.path);
            terminal = peers::DownloadTerminal::onPty(pty.master);
            link = {kRs232, 0, 0};
        } else {
            // The test picks the port number so that both ends know it: the driver listens on it
            // and the terminal connects to it.
            setup.tcpPort = corvane::test::freeListenPort();
            setup.listenWait = 5s;
            terminal = peers::DownloadTerminal::onTcp(setup.tcpPort);
            link = {kRf, 0, 0};
        }
    }
    // Stops the terminal before the members go, among them the pseudo-terminal it works on. A test
    // may already have called stop() itself, so a second call has to be harmless.
    ~Far() { terminal->stop(); }
    // What attemptStarting shows: the range, and over TCP the terminal's address.
    bool shows(const std::string& logged, int range) const {
        const std::string start = "attempt " + std::to_string(range);
        if (via == Via::Pty) return logged == start;
        // The terminal's own port is chosen by the system and can't be predicted, so the text must
        // match up to the colon and be followed by at least one character, all digits. The space
        // after the range keeps 59 from matching "attempt 598".
        const std::string prefix = start + " 127.0.0.1:";
        return logged.rfind(prefix, 0) == 0 && logged.size() > prefix.size() &&
               logged.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    }
};

class OverEachLink : public testing::TestWithParam<Via> {};

// A whole settings download after a failed attempt: the retry starts again at the handshake and
// block 0, and the terminal rebuilds the record.
TEST_P(OverEachLink, SettingsRetryThenWholeDownload) {
    for (const Edition* edition : {&Tn5250Edition(), &VtEdition()}) {
        const bool vt = edition->kind == EditionKind::VT;
        SCOPED_TRACE(vt ? "VT" : "TN5250");
        ScopedState state(*edition);
        const std::string record = patternRecord(State().Record.size(), 3);
        State().Record.assign(record.begin(), record.end());
        Far far(GetParam());
        far.terminal->expectSettings(record.size());
        // Six refusals use up the tries for block 0 and fail the first attempt. The script is then
        // spent, and the second attempt goes through.
        far.terminal->script(peers::DownloadTerminal::Step::Block,
                             std::vector<peers::DownloadTerminal::Answer>(6, peers::DownloadTerminal::reply("NAK")));
        far.terminal->start();
        ScriptedUi ui;
        ui.link = far.link;
        ui.retries = {true};
        // Clearing between the attempts leaves only the retry in received(), so its first two
        // entries show where the retry began.
        ui.onRetry = [&] { far.terminal->clearLog(); };
        EXPECT_EQ(DownloadToTerminal(kDownloadSettings, ui, far.setup), 1);
        const int range = vt ? 597 : 598;
        // The edition alone decides the caption of the block failure, but the retry question's
        // caption depends on the link as well: "Error" only for TN5250 over TCP.
        const std::string retryCaption = GetParam() == Via::Tcp && !vt ? "Error" : "Download";
        // One link dialog, five entries for the failed attempt including its question, and four
        // for the good one. The size is asserted because the checks below index into the log.
        ASSERT_EQ(ui.log.size(), 10u);
        EXPECT_TRUE(far.shows(ui.log[1], range)) << ui.log[1];
        EXPECT_EQ(std::vector<std::string>(ui.log.begin() + 2, ui.log.begin() + 6),
                  (std::vector<std::string>{"progress shown",
                                            std::string("message Error on downloading! / ") + (vt ? "Download" : "Error"),
                                            "progress gone", "retry? / " + retryCaption}));
        EXPECT_TRUE(far.shows(ui.log[6], range)) << ui.log[6];
        EXPECT_EQ(ui.log[9], "message Downloaded completely! / Download");
        const auto received = far.terminal->received();
        ASSERT_GE(received.size(), 2u);
        EXPECT_EQ(received[0], "KXSCPD");
        EXPECT_EQ(received[1], "block 0");
        EXPECT_EQ(far.terminal->settingsRecord(), record);
        EXPECT_TRUE(far.terminal->faults().empty());
        // Only the pseudo-terminal has a line rate to look at; a TCP connection has none.
        if (GetParam() == Via::Pty) EXPECT_EQ(far.terminal->lineRate(), 115200u);
    }
}

// A failed program download read again from the file's first byte: the file changes between the
// attempts, and the retry sends what it holds now, starting at the ready handshake.
TEST_P(OverEachLink, ProgramRetryReadsTheFileAgainFromItsStart) {
    ScopedState state;
    TempDir dir;
    // Same addresses, different data: bytes left over from the first file would show as mismatches
    // in the final comparison.
    const Program first = program(1), second = program(100);
    const auto path = dir / "APP.TMX";
    writeFile(path, first.file);
    Far far(GetParam());
    far.terminal->script(peers::DownloadTerminal::Step::Packet,
                         {peers::DownloadTerminal::reply("FA"), peers::DownloadTerminal::reply("FF")});
    far.terminal->start();
    ScriptedUi ui;
    ui.file = path.string();
    ui.link = far.link;
    ui.retries = {true};
    ui.onRetry = [&] {
        // Rewritten while the retry question is open, after the first attempt has ended, so a
        // driver that kept the old text or file position would send the wrong data.
        writeFile(path, second.file);
        far.terminal->clearLog();
    };
    EXPECT_EQ(DownloadToTerminal(kDownloadProgram, ui, far.setup), 1);
    ASSERT_EQ(ui.log.size(), 11u);
    // For a program the range is 100 whatever the file's length, where a settings download shows
    // its block count.
    EXPECT_TRUE(far.shows(ui.log[2], 100)) << ui.log[2];
    EXPECT_TRUE(far.shows(ui.log[7], 100)) << ui.log[7];
    const std::string retryCaption = GetParam() == Via::Tcp ? "Error" : "Download";
    EXPECT_EQ(std::vector<std::string>(ui.log.begin() + 3, ui.log.begin() + 7),
              (std::vector<std::string>{"progress shown", "message Error on downloading! / Download", "progress gone",
                                        "retry? / " + retryCaption}));
    EXPECT_EQ(ui.log.back(), "message Downloaded completely! / Download");
    const auto received = far.terminal->received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), "CR");
    const auto flash = far.terminal->flash();
    // at() throws for an address the terminal has no byte for, so a missing byte fails the test
    // just as a wrong one does.
    for (const auto& [address, byte] : second.flash) EXPECT_EQ(flash.at(address), byte) << address;
    EXPECT_TRUE(far.terminal->endPacketSeen());
    EXPECT_TRUE(far.terminal->faults().empty());
}

// The name function makes the tests end in Pty or Tcp in place of a bare index, so a failure names
// its link.
INSTANTIATE_TEST_SUITE_P(Links, OverEachLink, testing::Values(Via::Pty, Via::Tcp),
                         [](const testing::TestParamInfo<Via>& i) { return i.param == Via::Pty ? "Pty" : "Tcp"; });
} // namespace
} // namespace emucfg::download

namespace emucfg::download {
namespace {

// Program files made by srec_cat and objcopy (S19, S28, S37, from binary images with gaps) chosen
// as the ".TMX" file of the command: the terminal's flash equals srec_cat's binary of the file.
class ToolMadePrograms : public testing::TestWithParam<Via> {};

TEST_P(ToolMadePrograms, GoThroughTheDriver) {
    TempDir dir;
    const auto made = test::makeProgramFiles(dir.path());
    // A skip reason ends the test as skipped, while an error while making the files fails it. The
    // check for an empty list stops the loop below from passing without having tested anything.
    if (!made.skipReason.empty()) GTEST_SKIP() << made.skipReason;
    ASSERT_EQ(made.error, "");
    ASSERT_FALSE(made.files.empty());
    for (const auto& f : made.files) {
        SCOPED_TRACE(f.name);
        ScopedState state;
        // A new terminal for each file, so its flash holds nothing from the file before and the
        // count of bytes outside the image means something.
        Far far(GetParam());
        far.terminal->start();
        ScriptedUi ui;
        ui.file = f.path.string();
        ui.link = far.link;
        EXPECT_EQ(DownloadToTerminal(kDownloadProgram, ui, far.setup), 1);
        // Stopped before its faults and flash are read, so the results can no longer change during
        // the checks.
        far.terminal->stop();
        EXPECT_EQ(ui.log.back(), "message Downloaded completely! / Download");
        EXPECT_TRUE(far.terminal->faults().empty());
        EXPECT_TRUE(far.terminal->endPacketSeen());
        std::size_t outside = 0;
        // Compared with == inside EXPECT_TRUE, so a mismatch doesn't print both images in full.
        // `outside` is filled by the same call and must be checked after it: bytes written beyond
        // the image are an error too.
        EXPECT_TRUE(test::flashImage(far.terminal->flash(), f.base, f.image.size(), &outside) == f.image);
        EXPECT_EQ(outside, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ToolMadePrograms, testing::Values(Via::Pty, Via::Tcp),
                         [](const testing::TestParamInfo<Via>& i) { return i.param == Via::Pty ? "Pty" : "Tcp"; });

} // namespace
} // namespace emucfg::download
