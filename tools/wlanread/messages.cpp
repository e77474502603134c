/*
 * Supplies the message texts and queues messages so that one is shown at a time. A message goes
 * from post() into waiting_, from there through next() into current_, and leaves with done();
 * until done() is called, next() yields nothing.
 */
#include "tools/wlanread/messages.h"

#include <algorithm>

namespace ostrel {

const char* messageText(Msg id) {
    switch (id) {
    case Msg::SocketLibrary: return "Unable to initialize WinSock library !!";
    case Msg::NoMoreConnections: return "No more server connection available !!";
    case Msg::CreateSocket: return "Create socket failed !!";
    case Msg::Binding: return "Error in Binding socket !!";
    case Msg::Listening: return "Error in Listing socket !!";
    case Msg::Selecting: return "Error in Selecting socket !!";
    case Msg::StateError: return "State error !!";
    case Msg::Accept: return "Cound not accept new connection !!";
    case Msg::Receive: return "Receive data failed !!";
    case Msg::FileOpen: return "File open failed !!";
    case Msg::FileCreate: return "Failed to create file !!\n\nFile already exists !!";
    case Msg::FileOpenCreate: return "File open/create failed !!";
    case Msg::WriteFile: return "Failed to write file !!";
    case Msg::SendData: return "Send data failed !!";
    case Msg::NoData: return "No data received!";
    }
    // Reached only by a value cast to Msg that matches no enumerator.
    return "";
}

bool MessageGate::post(Msg id) {
    // With Accept on view, posting Accept returns false; posting Receive twice queues it once. An
    // empty current_ equals no id, so only the queue counts then.
    if (current_ == id || std::find(waiting_.begin(), waiting_.end(), id) != waiting_.end()) return false;
    waiting_.push_back(id);
    return true;
}

std::optional<Msg> MessageGate::next() {
    if (current_ || waiting_.empty()) return std::nullopt;
    current_ = waiting_.front();
    waiting_.pop_front();
    return current_;
}

void MessageGate::done() { current_.reset(); }

} // namespace ostrel
