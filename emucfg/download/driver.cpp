/*
 * Carries out one download command of the configurator, from the choice of file and link to the
 * closing message. DownloadToTerminal settles what to send and over what, then hands over to a TCP
 * or a serial loop; each runs RunDownloadAttempt for a try and asks the user before another.
 * Listening, cradle setup and the transfer run as worker jobs while the calling thread pumps the
 * UI, and the worker's events reach the UI through handlers. A positive result is success, and 0
 * means that the command ended without one.
 */
#include "emucfg/download/driver.h"

#include "tools/download/core/srecord.h"

#include "emucfg/core/state.h"
#include "emucfg/download/serial_exchange.h"
#include "emucfg/download/settings_download.h"
#include "emucfg/download/tcp_link.h"
#include "tools/download/core/handover.h"
#include "tools/download/core/ir_cradle.h"
#include "tools/download/core/program_download.h"
#include "platform/core/codepage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace emucfg::download {

namespace {

using ::download::Message;

constexpr auto kTransferPause = std::chrono::seconds(2);

const Message kCantOpenFile{"Can't open the file!", "Download"};
const Message kCantOpenPort{"Can't open the COM port!", "Download"};
const Message kCantSetCradle{"Failed to set IR device!", "Download"};
const Message kCantSetState{"Error on setting communication state.", "Download"};
const Message kDownloaded{"Downloaded completely!", "Download"};

EditionKind editionOf(const DriverSetup& setup) {
    return setup.edition ? *setup.edition : State().edition.kind;
}

std::string recordOf(const DriverSetup& setup) {
    if (setup.record) return setup.record();
    const auto& r = State().Record;
    return std::string(r.begin(), r.end());
}

// Runs `job` on a worker while the UI thread applies its events and pumps.
int onWorker(DownloadUi& ui, const std::function<int(const ::download::Events&)>& job,
             const ::download::UiHandlers& handlers = {}) {
    return ::download::runOnWorker(job, handlers, [&ui] { ui.pump(); });
}

// The program file of one command: read when chosen and again before each retry, so that a retry
// sends it from its first byte.
class ProgramFile {
public:
    // With `used` false, as for a settings download, choose() and reopen() succeed at once and the
    // content stays empty.
    ProgramFile(DownloadUi& ui, bool used) : ui_(ui), used_(used) {}
    // Asks for the file and reads it; false when the command ends here.
    bool choose() {
        if (!used_) return true;
        const auto chosen = ui_.chooseProgramFile();
        if (!chosen) return false;
        path_ = *chosen;
        return reopen();
    }
    bool reopen() {
        if (!used_) return true;
        auto bytes = ::download::readProgramFile(platform::codepage::pathFromText(path_));
        if (!bytes) {
            ui_.showMessage(kCantOpenFile);
            return false;
        }
        content_ = std::move(*bytes);
        return true;
    }
    const std::string& content() const { return content_; }

private:
    DownloadUi& ui_;
    bool used_;
    std::string path_;
    std::string content_;
};

int overTcp(int command, ProgramFile& file, DownloadUi& ui, const DriverSetup& setup) {
    const EditionKind edition = editionOf(setup);
    const std::uint16_t port = setup.tcpPort ? setup.tcpPort : downloadPort();
    for (;;) {
        TcpTerminalLink::Listened listened;
        onWorker(ui, [&](const ::download::Events&) {
            // Filled in by the worker through the reference; onWorker gives back the job's result,
            // so the job is over when `listened` is read.
            listened = TcpTerminalLink::listen(port, setup.listenWait);
            return listened.result;
        });
        int result = listened.result;
        // A negative result is a listening failure with a message of its own; 0 passes without one
        // to the retry question.
        if (result < 0) ui.showMessage(listenFailureMessage(result, edition));
        if (result == TcpTerminalLink::kConnected)
            result = RunDownloadAttempt(command, {*listened.link, listened.link->peer()}, file.content(), ui, setup);
        listened.link.reset();   // the terminal's socket goes with each attempt
        // Anything but 0 ends the command, negative values included, so the retry question follows
        // a 0 alone.
        if (result != 0) return result;
        if (!ui.askRetry(retryQuestion(edition, true))) return 0;
        if (!file.reopen()) return 0;
    }
}

int overSerial(int command, const LinkSelection& link, ProgramFile& file, DownloadUi& ui, const DriverSetup& setup) {
    // The stored choice counts from 0 and the ports from 1: 0 opens port 1, and 12 is held to 8
    // and opens port 9.
    auto opened = setup.openPort(std::clamp(link.comPort, 0, 8) + 1);
    if (!opened.port) {
        ui.showMessage(kCantOpenPort);
        return 0;
    }
    platform::serial::Port& port = *opened.port;
    const unsigned baud = baudOf(link.baud);
    platform::serial::LineState line{.baud = baud, .dtr = true, .rts = true};
    if (link.link == kCradleIr) {
        const int woken = onWorker(ui, [&](const ::download::Events&) {
            return ::download::setUpCradleForConfigurator(port, line, baud) ? 1 : 0;
        });
        if (!woken) {
            ui.showMessage(kCantSetCradle);
            return 0;
        }
    }
    // Applied after the cradle setup, which works on the same port, so that the transfer starts
    // with `line` whatever state that step left.
    if (!port.apply(line)) {
        ui.showMessage(kCantSetState);
        return 0;
    }
    const EditionKind edition = editionOf(setup);
    // One exchange serves all tries here, whereas over TCP each try has a link of its own.
    SerialTerminalExchange exchange(port, edition);
    int result = 0;
    for (;;) {
        result = RunDownloadAttempt(command, {exchange, {}}, file.content(), ui, setup);
        // Zero and negative results both lead to the retry question, unlike in overTcp.
        if (result > 0) break;
        if (!ui.askRetry(retryQuestion(edition, false))) break;
        if (!file.reopen()) break;
    }
    port.purge();
    // The caller sees 0 for a download given up, even if the last try ended with a negative value.
    return result > 0 ? result : 0;
}

} // namespace

unsigned baudOf(int baudChoice) {
    static constexpr unsigned rates[] = {115200, 57600, 38400, 9600};
    // A choice outside 0 to 3 falls back to the first rate: 3 gives 9600, 4 gives 115200.
    return baudChoice >= 0 && baudChoice < 4 ? rates[baudChoice] : rates[0];
}

Message retryQuestion(EditionKind edition, bool tcp) {
    return {"Failed to download, would you like to retry?",
            tcp && edition == EditionKind::TN5250 ? "Error" : "Download"};
}

int RunDownloadAttempt(int command, const AttemptLink& link, const std::string& program, DownloadUi& ui,
                       const DriverSetup& setup) {
    const bool settings = command == kDownloadSettings;
    const EditionKind edition = editionOf(setup);
    // The UI takes no input during the attempt, so the record cannot change before its block phase.
    const std::string record = settings ? recordOf(setup) : std::string();
    ui.attemptStarting(settings ? static_cast<int>(settingsBlockCount(record.size())) : 100, link.peer);

    ::download::UiHandlers handlers;
    handlers.transferStarting = [&ui] { ui.transferStarting(); };
    handlers.progress = [&ui](int value) { ui.progress(value); };
    handlers.eraseStarted = [&ui] { ui.eraseStarted(); };
    handlers.eraseEnded = [&ui] { ui.eraseEnded(); };
    handlers.failed = [&ui](const Message& m) { ui.showMessage(m); };
    const int result = onWorker(
        ui,
        [&](const ::download::Events& posting) {
            ::download::Events events = posting;
            // The progress shows, then the terminal gets two seconds before the first block.
            events.transferStarting = [&] {
                // This one event is wrapped; the others go out as posted. The posted function may
                // be empty, and calling an empty std::function throws, hence the test.
                if (posting.transferStarting) posting.transferStarting();
                // Slept on the exchange's own clock and on the worker, so the UI goes on pumping
                // meanwhile.
                link.exchange.clock().sleepFor(kTransferPause);
            };
            if (settings)
                return settingsDownload(link.exchange, [&record] { return record; }, edition, events);
            return ::download::programDownload(link.exchange, program, ::download::Policy::configurator(), events);
        },
        handlers);
    ui.attemptEnded();
    if (result > 0) ui.showMessage(kDownloaded);
    return result;
}

int DownloadToTerminal(int command, DownloadUi& ui, const DriverSetup& setup) {
    // An unknown command ends before the user is asked anything.
    if (command != kDownloadSettings && command != kDownloadProgram) return 0;
    ProgramFile file(ui, command == kDownloadProgram);
    if (!file.choose()) return 0;
    const auto link = ui.chooseLink();
    if (!link) return 0;
    // kRf goes over TCP; any other link uses a COM port, with the cradle step added for kCradleIr.
    if (link->link == kRf) return overTcp(command, file, ui, setup);
    return overSerial(command, *link, file, ui, setup);
}

} // namespace emucfg::download
