/*
 * Compares the cursor's row with each prompt and returns the bytes that answer it, remembering
 * what was already given.
 */
#include "emucfg/vt/signon.h"

namespace emucfg::vt {

bool AutoSignOn::rowBegins(const VtScreen& screen, const std::string& prompt) {
    if (prompt.empty() || prompt.size() > static_cast<std::size_t>(kColumns)) return false;
    for (std::size_t i = 0; i < prompt.size(); ++i)
        if (screen.charAt(screen.cursorRow, static_cast<int>(i)) != static_cast<std::uint8_t>(prompt[i])) return false;
    return true;
}

std::string AutoSignOn::check(const VtScreen& screen, bool binary) {
    const char* lineEnd = binary ? "\r" : "\r\n";
    std::string out;
    if (!nameSent_ && !loginName.empty() && rowBegins(screen, namePrompt)) {
        // Set as the answer is built, so a prompt still on the screen at the next check is not
        // answered twice.
        nameSent_ = true;
        out += loginName + lineEnd;
    }
    if (!passwordSent_ && rowBegins(screen, passwordPrompt)) {
        passwordSent_ = true;
        out += password + lineEnd;
    }
    return out;
}

} // namespace emucfg::vt
