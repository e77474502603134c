#pragma once
// Automatic sign-on of a VT session: the login name and the password, each answered once per
// connection when the cursor's row begins with its prompt.
//
// Each answer ends with the telnet end of line, CR LF, while we do not send binary. Once we do, the
// host passes our bytes to its terminal line as they are, and a line that ends input at CR and at
// LF would read CR LF as an answer followed by an empty one: the answer then ends with CR alone.
#include <cstdint>
#include <string>

#include "emucfg/vt/engine.h"

namespace emucfg::vt {

class AutoSignOn {
public:
    std::string namePrompt, loginName, passwordPrompt, password;

    // A new connection: both answers may be given again.
    void reset() { nameSent_ = passwordSent_ = false; }
    // What to send now for the screen as it stands (empty for nothing), `binary` while we send
    // binary. An empty prompt never matches: it would match every line, and the password would go
    // out whatever the host shows.
    std::string check(const VtScreen& screen, bool binary);

private:
    static bool rowBegins(const VtScreen& screen, const std::string& prompt);
    bool nameSent_ = false;
    bool passwordSent_ = false;
};

} // namespace emucfg::vt
