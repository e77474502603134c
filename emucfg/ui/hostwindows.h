#pragma once
// The host session windows of both editions: the host dialog before a Connect, the session on the
// program's event loop, the terminal view painted into the main window's "Client" picture box from
// the engine's screen, the view's keys, and the session's events (repaint, host closed, messages).
#include <memory>
#include <string>
#include <vector>

#include "emucfg/session/hostsession.h"
#include "emucfg/session/vtsession.h"
#include "emucfg/ui/mainwindow.h"

namespace emucfg::ui {

class HostSessionWindows {
public:
    // Installs the session hooks and the view's handlers on `window`.
    explicit HostSessionWindows(MainWindow& window);
    ~HostSessionWindows();
    HostSessionWindows(const HostSessionWindows&) = delete;
    HostSessionWindows& operator=(const HostSessionWindows&) = delete;

    // The session of the program's edition (created at the first Connect); nullptr before.
    session::HostSession* tn() { return tn_.get(); }
    session::VtHostSession* vt() { return vt_.get(); }
    bool isOpen() const;
    // Opens the session of the program's edition to `address` (what OK in the host dialog does);
    // true when it is open. Failures have shown their messages.
    bool connectTo(const std::string& address, bool saveLog);

    // What the last paint drew, row by row: "NN:text" for each row with something shown, then
    // "NN~marks" with R reverse, U underline (TN), B line drawing (VT), '.' plain, for that row.
    const std::vector<std::string>& paintedCells() const { return painted_; }
    // Cell size of the view in pixels.
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }

private:
    bool connect();
    void disconnect();
    void paint();
    void paintTn(forms::PictureBox& pic);
    void paintVt(forms::PictureBox& pic);
    void keyDown(int& keyCode, int shift);
    void keyPress(int& keyAscii);
    void afterTnKey(int result);
    session::HostConnection* connection();

    MainWindow& window_;
    std::unique_ptr<session::HostSession> tn_;
    std::unique_ptr<session::VtHostSession> vt_;
    std::vector<std::string> painted_;
    int cellWidth_ = 8, cellHeight_ = 16;
    bool plusPending_ = false, minusPending_ = false;
};

} // namespace emucfg::ui
