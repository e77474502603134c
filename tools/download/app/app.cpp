/*
 * Runs the program's outer cycle: show the modal dialog, read the chosen files into memory, open
 * the link, then repeat transfer attempts until one succeeds or the user declines a retry. A
 * failure before the transfer goes back to the dialog, which is filled again from the last
 * accepted settings. Each attempt gives its work to a worker and gets events back through handlers
 * that drive the progress and erase windows. The link stays open across retries and is closed
 * before the dialog is shown again.
 */
#include "tools/download/app/app.h"

#include "tools/download/core/basic_download.h"
#include "tools/download/core/handover.h"
#include "tools/download/core/program_download.h"
#include "tools/download/core/srecord.h"

#include "platform/core/codepage.h"
#include "platform/forms/desktop.h"
#include "platform/forms/services.h"

#include <fstream>

namespace quenby {

// The cut is at the first dot, not the last: "menu.v2.TBO" gives "menu.ini", not "menu.v2.ini".
std::filesystem::path companionPath(const std::filesystem::path& program) {
    const std::string name = program.filename().string();
    const std::size_t dot = name.find('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    return program.parent_path() / (base + ".ini");
}

App::App(AppOptions options) : options_(std::move(options)) {
    forms::setAppTitle(kCaption);
    settings = loadSettings(options_.settingsFile);
    dialog.settingsFile = options_.settingsFile;
    // The dialog zeroes this member through the pointer when the user changes the port or comm
    // type, so a copied App would leave its dialog pointing at the first one.
    dialog.rememberedIrRate = &rememberedIrRate;
}

int App::attempt(const std::string& program, const std::string& companion) {
    const bool basic = settings.fileType == TboFile;
    download::Exchange& exchange = link_.exchange();
    const download::Policy policy = link_.policy();
    download::UiHandlers ui;
    ui.transferStarting = [this] {
        progress.setPercent(0);
        forms::centerOnScreen(progress);
        progress.Show();
    };
    ui.progress = [this](int p) { progress.setPercent(p); };
    ui.eraseStarted = [this] {
        forms::centerOnScreen(erase);
        erase.Show();
    };
    ui.eraseEnded = [this] { erase.Hide(); };
    // The file type picks the transfer, and only the BASIC one takes the companion text. The
    // lambda holds references to locals and parameters, which stay valid because the call gives
    // back the finished result.
    const int result = download::runOnWorker(
        [&](const download::Events& events) {
            return basic ? download::basicDownload(exchange, program, companion, policy, events)
                         : download::programDownload(exchange, program, policy, events);
        },
        ui, forms::WaitPump());
    // Both windows are hidden whatever the result, so an attempt that ends during the erase does
    // not depend on eraseEnded to clear the screen.
    erase.Hide();
    progress.Hide();
    return result;
}

int App::run() {
    for (;;) {
        link_.close();
        dialog.settings = settings;
        dialog.Show(forms::Modal);
        const bool ok = dialog.ok;
        if (ok) settings = dialog.settings;
        forms::Unload(dialog);   // the next showing loads the settings again
        if (!ok) break;

        // Fills both strings or shows -151 or -152 and returns false. The companion is cleared
        // first, so it stays empty for a ".TMX".
        auto readFiles = [&](std::string& program, std::string& companion) {
            auto p = ::download::readProgramFile(platform::codepage::pathFromText(settings.programPath));
            if (!p) {
                showResult(-151);
                return false;
            }
            program = std::move(*p);
            companion.clear();
            if (settings.fileType == TboFile) {
                auto c = ::download::readProgramFile(companionPath(platform::codepage::pathFromText(settings.programPath)));
                if (!c) {
                    showResult(-152);
                    return false;
                }
                companion = std::move(*c);
            }
            return true;
        };
        std::string program, companion;
        if (!readFiles(program, companion)) continue;

        download::QuenbyLinkSettings ls;
        ls.commType = static_cast<download::QuenbyCommType>(settings.commType);
        ls.comPort = settings.comPort;
        ls.rateIndex = settings.rateIndex;
        ls.targetIp = settings.targetIp;
        ls.port = settings.port;
        if (const int r = link_.open(ls, rememberedIrRate, options_.openPort); r < 0) {
            showResult(r);
            continue;
        }
        for (;;) {
            const int result = attempt(program, companion);
            if (result > 0) {
                showResult(100);
                break;
            }
            // The attempt's own reason first, then the question.
            if (!resultText(result).empty()) showResult(result);
            // Yes reads the files again, so a program rebuilt since the last attempt is sent in
            // its new form. A failed read ends the retries and leads back to the dialog.
            if (showResult(-153) != forms::mb::Yes) break;
            if (!readFiles(program, companion)) break;
        }
    }
    link_.close();
    return 0;
}

} // namespace quenby
