#pragma once
// The numbered messages of the reading server, in one table.
#include <deque>
#include <optional>
#include <string>

namespace ostrel {

enum class Msg {
    SocketLibrary = 18000,
    NoMoreConnections = 18010,
    CreateSocket = 18020,
    Binding = 18030,
    Listening = 18040,
    Selecting = 18050,
    StateError = 18110,
    Accept = 18120,
    Receive = 18130,
    FileOpen = 18200,
    FileCreate = 18210,
    FileOpenCreate = 18220,
    WriteFile = 18300,
    SendData = 18310,
    NoData = 18410,
};

// The text shown for `id`; an empty string for a number that is not in the table.
const char* messageText(Msg id);

// Keeps messages from piling up: at most one box is on view, a message equal to the one on
// view or to one already waiting is merged into it, and each waiting message is distinct.
class MessageGate {
public:
    // False when the message was merged.
    bool post(Msg id);
    // The next message to show, which is then on view until done(); none while one is on view.
    std::optional<Msg> next();
    void done();
    bool onView() const { return current_.has_value(); }
    bool pending() const { return !waiting_.empty(); }

private:
    std::optional<Msg> current_;
    std::deque<Msg> waiting_;
};

} // namespace ostrel
