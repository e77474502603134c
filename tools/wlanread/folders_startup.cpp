/*
 * Binds startup and saving to the same per-user folder, so settings are saved under the folder
 * startup is given.
 */
#include "platform/core/folders.h"
#include "tools/wlanread/settings.h"

namespace ostrel {

Startup startupInUserFolder(const std::vector<std::string>& args) {
    return startup(platform::folders::userDir("ostrel"), args);
}

bool saveInUserFolder(const Settings& s, std::string* error) {
    return saveIni(platform::folders::userDir("ostrel") / kIniName, s, error);
}

} // namespace ostrel
