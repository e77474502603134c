#pragma once
// A program of the suite on an X server of its own (Xvfb), driven as a user drives it: xdotool
// for keys and the mouse, Xlib for the window tree and for pictures of the screen. Every wait is
// on a condition, with a bound.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

// Last: its macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane::x11 {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// Polls `ready` until it holds, `limit` passes or `stop` is set.
inline bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit, const std::atomic<bool>& stop) {
    const auto deadline = Clock::now() + limit;
    while (!stop && Clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return ready();
}
inline bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    static const std::atomic<bool> never{false};
    return waitFor(ready, limit, never);
}

// An Xvfb that picks a free display itself (-displayfd): tests running at the same time never race
// for a display number.
class XServer {
public:
    bool start() {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        const auto deadline = Clock::now() + 60s;
        while (pid_ > 0 && Clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, std::size_t(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        name_ = ":" + number.substr(0, number.find('\n'));
        display_ = XOpenDisplay(name_.c_str());
        return display_ != nullptr;
    }
    ~XServer() {
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }
    Display* display() const { return display_; }

    // Runs xdotool on this display; every call is bounded.
    std::string xdo(const std::string& args) const {
        return output("DISPLAY=" + name_ + " timeout 10 xdotool " + args + " 2>/dev/null");
    }

    // The windows an xdotool search (`search` holds its arguments) finds, with their titles.
    std::vector<std::pair<unsigned long, std::string>> windowsFound(const std::string& search) const {
        std::vector<std::pair<unsigned long, std::string>> out;
        const std::string ids = xdo("search " + search);
        std::size_t pos = 0;
        while (pos < ids.size()) {
            std::size_t end = ids.find('\n', pos);
            if (end == std::string::npos) end = ids.size();
            const std::string line = ids.substr(pos, end - pos);
            pos = end + 1;
            if (line.empty()) continue;
            std::string name = xdo("getwindowname " + line);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            out.emplace_back(std::stoul(line), name);
        }
        return out;
    }
    // The visible top-level windows of process `pid`, by title.
    std::vector<std::pair<unsigned long, std::string>> windowsOf(pid_t pid) const {
        auto out = windowsFound("--onlyvisible --pid " + std::to_string(pid) + " --name .");
        std::erase_if(out, [](const auto& w) { return w.second.empty(); });
        return out;
    }
    // The first visible window of `pid` titled `title`; 0 when there is none.
    unsigned long windowNamed(pid_t pid, const std::string& title) const {
        for (const auto& [id, name] : windowsOf(pid))
            if (name == title) return id;
        return 0;
    }
    // A visible window of `pid` titled `title` other than `except`; 0 when there is none.
    unsigned long otherNamed(pid_t pid, const std::string& title, unsigned long except) const {
        for (const auto& [id, name] : windowsOf(pid))
            if (name == title && id != except) return id;
        return 0;
    }
    int countNamed(pid_t pid, const std::string& title) const {
        int n = 0;
        for (const auto& [id, name] : windowsOf(pid)) n += name == title;
        return n;
    }

    void focus(unsigned long window) const { xdo("windowfocus --sync " + std::to_string(window)); }
    void keys(unsigned long window, const std::string& keys) const {
        focus(window);
        xdo("key --clearmodifiers " + keys);
    }
    void click(int x, int y) const {
        xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
        xdo("click 1");
    }

    // The window's top left corner on the screen.
    QPoint origin(unsigned long window) const {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y};
    }
    // A click at (x, y) inside `window`.
    void clickIn(unsigned long window, int x, int y) const {
        const QPoint o = origin(window);
        click(o.x() + x, o.y() + y);
    }
    // Types `text` (UTF-8, no single quote) as keys into whatever has the keyboard focus; xdotool
    // maps a character of no key onto a spare key code, as an input of that character would.
    void type(const std::string& text) const { xdo("type --clearmodifiers --delay 20 -- '" + text + "'"); }

    // Gives each character (by its keysym name, "eacute") a key of its own on an unused key code,
    // as a keyboard of that language has one. xdotool otherwise maps a spare key for each such
    // character while it types and maps it back at once, which a loaded client may read too late.
    bool addKeys(const std::vector<std::string>& keysyms) const {
        int low = 0, high = 0, per = 0;
        XDisplayKeycodes(display_, &low, &high);
        KeySym* map = XGetKeyboardMapping(display_, KeyCode(low), high - low + 1, &per);
        if (!map) return false;
        std::vector<int> free;
        for (int code = high; code >= low; --code) {
            bool unused = true;
            for (int i = 0; i < per; ++i) unused = unused && map[(code - low) * per + i] == NoSymbol;
            if (unused) free.push_back(code);
        }
        XFree(map);
        if (free.size() < keysyms.size()) return false;
        for (std::size_t k = 0; k < keysyms.size(); ++k) {
            const KeySym sym = XStringToKeysym(keysyms[k].c_str());
            if (sym == NoSymbol) return false;
            KeySym lower = 0, upper = 0;
            XConvertCase(sym, &lower, &upper);
            KeySym pair[2] = {lower, upper};
            XChangeKeyboardMapping(display_, free[k], 2, pair, 1);
        }
        XSync(display_, False);
        return true;
    }

    // The text the clipboard holds (UTF-8); empty when no owner answers in time.
    std::string clipboard() const {
        const Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(display_, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        const Atom into = XInternAtom(display_, "CORVANE_CLIPBOARD", False);
        XConvertSelection(display_, selection, utf8, into, w, CurrentTime);
        XFlush(display_);
        std::string text;
        waitFor(
            [&] {
                XEvent e{};
                while (XCheckTypedWindowEvent(display_, w, SelectionNotify, &e)) {
                    if (e.xselection.property == None) return true;
                    Atom type = 0;
                    int format = 0;
                    unsigned long count = 0, left = 0;
                    unsigned char* data = nullptr;
                    if (XGetWindowProperty(display_, w, into, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                                           &left, &data) == Success &&
                        data) {
                        text.assign(reinterpret_cast<const char*>(data), count);
                        XFree(data);
                    }
                    return true;
                }
                return false;
            },
            10s);
        XDestroyWindow(display_, w);
        XFlush(display_);
        return text;
    }

    // What a window manager sends when the user closes a window.
    void askToClose(unsigned long window) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &e);
        XFlush(display_);
    }

    // A rectangle of the screen as it shows now.
    QImage grab(QRect r = {}) const {
        const int screen = DefaultScreen(display_);
        if (r.isNull()) r = QRect(0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen));
        r = r.intersected(QRect(0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)));
        if (r.isEmpty()) return {};
        XImage* xi = XGetImage(display_, RootWindow(display_, screen), r.x(), r.y(), unsigned(r.width()),
                               unsigned(r.height()), AllPlanes, ZPixmap);
        if (!xi) return {};
        QImage img(r.width(), r.height(), QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) img.setPixel(x, y, QRgb(XGetPixel(xi, x, y) | 0xff000000u));
        XDestroyImage(xi);
        return img;
    }

    // A child window as the tree gives it: place on the screen and in its parent.
    struct Child {
        Window id = 0, parent = 0;
        QRect inParent, onScreen;
        bool viewable = false;
    };
    // Every window under `top`, depth first.
    std::vector<Child> tree(Window top) const {
        std::vector<Child> out;
        std::function<void(Window, QPoint)> walk = [&](Window w, QPoint origin) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display_, w, &root, &parent, &children, &n)) return;
            for (unsigned int i = 0; i < n; ++i) {
                XWindowAttributes a{};
                if (!XGetWindowAttributes(display_, children[i], &a)) continue;
                Child c{children[i], w, QRect(a.x, a.y, a.width, a.height), QRect(origin.x() + a.x, origin.y() + a.y, a.width, a.height),
                        a.map_state == IsViewable};
                out.push_back(c);
                walk(children[i], c.onScreen.topLeft());
            }
            if (children) XFree(children);
        };
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, top, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        walk(top, QPoint(x, y));
        return out;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

// The address checker's options for a program under X: the X keyboard library reads past its
// strings' ends, so a strict string check would stop the program inside it; leaks are the
// sanitizer tests' business.
inline std::string programAsanOptions() {
    std::string asan = "detect_leaks=0";
    if (const char* a = std::getenv("ASAN_OPTIONS")) {
        asan = a;
        for (const char* from : {"strict_string_checks=1", "detect_leaks=1"})
            if (auto at = asan.find(from); at != std::string::npos)
                asan.replace(at, std::strlen(from), std::string(from).substr(0, std::strlen(from) - 1) + "0");
    }
    return asan;
}

// One program of the suite, started with its own environment on the X server; ended (and, if
// it will not end, killed) when it goes.
class Program {
public:
    Program(const std::string& path, std::vector<std::string> args, std::map<std::string, std::string> env) {
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // Its output stays apart from the test's report.
            if (const char* log = std::getenv("CORVANE_X11_PROGRAM_LOG")) {
                const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
                if (fd >= 0) {
                    ::dup2(fd, 1);
                    ::dup2(fd, 2);
                }
            }
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Program() {
        if (pid_ <= 0 || exited()) return;
        ::kill(pid_, SIGTERM);
        if (!waitFor([this] { return exited(); }, 30s)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    bool exited() {
        if (status_) return true;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
        return status_.has_value();
    }
    // The exit code once it ended by itself; -1 while it runs or when a signal ended it.
    int exitCode() { return exited() && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1; }
    void terminate() {
        if (!exited()) ::kill(pid_, SIGTERM);
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Where the pictures of these tests go.
inline fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "x11";
    fs::create_directories(dir);
    return dir;
}

} // namespace corvane::x11
