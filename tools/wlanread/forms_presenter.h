#pragma once
// Shows the reading server's messages through the forms message-box service: a warning box
// with the program's caption.
#include "tools/wlanread/server.h"

namespace ostrel {

class FormsMessagePresenter : public MessagePresenter {
public:
    void showMessage(Msg id, const std::string& text) override;
};

} // namespace ostrel
