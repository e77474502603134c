#include "tools/wlanread/app/app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/core/codepage.h"

namespace ostrel {

std::string viewerProgram() {
    const char* v = std::getenv("CORVANE_VIEWER");
    return v && *v ? std::string(v) : std::string("xdg-open");
}

App::App(AppConfig config) : config_(std::move(config)) {
    if (!config_.clock) config_.clock = rfline::systemClock();

    main_.QueryUnload = [this](bool&, int) { closeMainWindow(); };

    progress_.cmdCancel.Click = [this] { endRun(); };
    // Closing the dialog by its frame is Cancel.
    progress_.QueryUnload = [this](bool& cancel, int) {
        cancel = true;
        endRun();
    };
    progress_.tmrRepaint.Tick = [this] {
        if (!countDue_) {
            progress_.tmrRepaint.setEnabled(false);
            return;
        }
        countDue_ = false;
        showCount(latestCount_);
    };
    // Minimised, the dialog goes into the tray, where there is one to bring it back from.
    progress_.Resize = [this] {
        if (progress_.windowState() == forms::WindowState::Minimized && config_.tray && config_.tray->shown())
            progress_.Hide();
    };

    if (config_.tray) {
        config_.tray->DblClick = [this] { showServerDialog(); };
        config_.tray->MenuCommand = [this](int id) {
            if (id == kTrayOpen) showServerDialog();
            else if (id == kTrayClose) endRun();
        };
    }
}

App::~App() {
    if (run_) run_->server().onRecordAccepted = nullptr;
    if (config_.tray) {
        config_.tray->DblClick = nullptr;
        config_.tray->MenuCommand = nullptr;
        config_.tray->remove();
    }
}

bool App::start() {
    forms::setAppTitle(kCaption);
    forms::Load(main_);
    const Startup st = startup(config_.userDir, config_.args);
    settings_ = st.settings;

    if (!st.showPropertiesDialog) {
        if (!openOutput(settings_)) {
            failed_ = true;
            finished_ = true;
            if (onFinished) onFinished();
            return false;
        }
    } else {
        properties_.settings = settings_;
        properties_.resetValues = defaults(config_.userDir.string());
        properties_.onStart = [this](const Settings& chosen) {
            if (!openOutput(chosen)) return false;
            settings_ = chosen;
            std::string error;
            if (!saveIni(config_.userDir / kIniName, settings_, &error))
                std::fprintf(stderr, "ostrel: %s\n", error.c_str());
            return true;
        };
        properties_.Show(forms::Modal);
        if (!properties_.started || !run_) {
            // Cancel: the program ends without a server.
            run_.reset();
            finished_ = true;
            if (onFinished) onFinished();
            return false;
        }
    }
    return startServerDialog();
}

bool App::openOutput(const Settings& s) {
    run_ = std::make_unique<ReadingRun>(s, &presenter_, config_.clock);
    const std::string path = outputPath(s);
    if (auto failure = run_->output().open(platform::codepage::pathFromText(path), s.fileMode)) {
        run_.reset();
        std::fprintf(stderr, "ostrel: cannot open the output file %s: %s\n", path.c_str(), messageText(*failure));
        if (s.showMessages) presenter_.showMessage(*failure, messageText(*failure));
        return false;
    }
    return true;
}

bool App::startServerDialog() {
    serverDialogUp_ = true;
    progress_.lblStatus.setCaption("Wait for connecting...");
    run_->server().onRecordAccepted = [this](unsigned count) { recordAccepted(count); };
    if (!run_->start()) {
        failed_ = true;
        endRun();
        return false;
    }
    if (config_.tray && config_.tray->available())
        config_.tray->add("Ostrel", kCaption, {{kTrayOpen, "&Open..."}, {kTrayClose, "&Close"}});
    forms::centerOnScreen(progress_);
    progress_.Show();
    if (!settings_.showMessages) progress_.setWindowState(forms::WindowState::Minimized);
    return true;
}

void App::showServerDialog() {
    if (!serverDialogUp_ || ending_) return;
    progress_.setWindowState(forms::WindowState::Normal);
    progress_.Show();
    progress_.BringToFront();
}

void App::closeMainWindow() { close(true); }

void App::endWithoutAsking() { close(false); }

void App::close(bool ask) {
    if (finished_ || ending_) return;
    if (properties_.Visible()) {
        // Before the run: as Cancel in the properties dialog.
        properties_.cmdCancel.press();
        return;
    }
    endRun(ask);
}

// The first count of a burst is shown at once; later ones wait for the repaint timer, which
// shows the latest.
void App::recordAccepted(unsigned count) {
    latestCount_ = count;
    if (progress_.tmrRepaint.Enabled()) {
        countDue_ = true;
        return;
    }
    showCount(count);
    progress_.tmrRepaint.setEnabled(true);
}

void App::showCount(unsigned count) {
    if (count > 0) progress_.lblStatus.setCaption(receivedText(count));
    if (!progress_.Visible()) notice_.showCount(count);
}

void App::endRun(bool ask) {
    if (ending_ || finished_) return;
    ending_ = true;
    // No box may wait for an answer from here on, one already waiting included.
    if (!ask && run_) run_->messages().silence();
    serverDialogUp_ = false;
    std::string path;
    if (run_) {
        run_->server().onRecordAccepted = nullptr;
        run_->server().StopServer();
        path = run_->output().path();
    }
    if (config_.tray) config_.tray->remove();
    progress_.tmrRepaint.setEnabled(false);
    countDue_ = false;
    notice_.tmrClose.setEnabled(false);
    notice_.Hide();
    progress_.Hide();
    // The windows are gone before the end of the run speaks.
    EndOfRun e;
    if (run_) e = run_->finish();
    if (ask && e.askToView && forms::MsgBox(e.question, forms::mb::YesNo | forms::mb::Question, kCaption) == forms::mb::Yes)
        startViewer(path);
    finished_ = true;
    if (onFinished) onFinished();
}

void App::startViewer(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path file = platform::codepage::pathFromText(path);
    std::filesystem::path abs = std::filesystem::absolute(file, ec);
    if (ec) abs = file;
    const std::string program = viewerProgram();
    // One argument, never through a shell: the path may hold blanks or shell characters.
    bool failed = !viewer_.start({program, abs.string()});
    if (!failed) {
        // An opener that finds nothing to show the file with ends at once with an error; one
        // still running after a while shows the file (or hands it on).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (viewer_.running() && std::chrono::steady_clock::now() < until) {
            if (const auto& pump = forms::WaitPump()) pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        failed = !viewer_.running() && viewer_.wait() != 0;
    }
    if (failed) {
        std::fprintf(stderr, "ostrel: %s could not open %s\n", program.c_str(), abs.string().c_str());
        forms::MsgBox("Failed to open the received data !!\n\n" + abs.string(), forms::mb::OKOnly | forms::mb::Exclamation,
                      kCaption);
    }
}

} // namespace ostrel
