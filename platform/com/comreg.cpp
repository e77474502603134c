// comreg: registers and unregisters in-process server libraries in the registration file, and lists it.
//
//   comreg <library>...        call each library's DllRegisterServer
//   comreg -u <library>...     call each library's DllUnregisterServer
//   comreg -l                  list the registered classes
//
// The registration file is CORVANE_COM_REGISTRY, else the user's (see Registry::defaultPath).
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/com.h"
#include "platform/com/registry.h"

namespace {

// Exit status 2 marks a wrong command line, as against 1 for a failed operation.
int usage() {
    std::fprintf(stderr, "usage: comreg [-u] <library>...\n       comreg -l\n");
    return 2;
}

// Loads one library, calls its entry point and reports a failure on the standard error stream. The
// result is true only when the entry point was found and returned a success code.
bool run(const std::string& library, bool unregister) {
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    std::error_code ec;
    // dlopen looks up a name without a slash in the system's library directories, so a bare file
    // name must become a full path to mean the current directory.
    const std::string path = std::filesystem::absolute(library, ec).lexically_normal().string();
    // RTLD_NOW makes unresolved functions fail here, with a message, instead of in the middle of
    // the registration.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "comreg: %s\n", why ? why : (path + ": cannot be loaded").c_str());
        return false;
    }
    auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(handle, entry));
    bool ok = false;
    if (!fn) {
        std::fprintf(stderr, "comreg: %s: no %s\n", path.c_str(), entry);
    } else {
        HRESULT hr;
        try {
            hr = fn();
        } catch (...) {
            // An exception counts as a failed call, so the library is still closed and the next
            // one gets its turn.
            hr = E_UNEXPECTED;
        }
        ok = SUCCEEDED(hr);
        if (!ok) {
            const std::string why = com::lastError();
            std::fprintf(stderr, "comreg: %s: %s failed (0x%08X)%s%s\n", path.c_str(), entry, unsigned(hr),
                         why.empty() ? "" : ": ", why.c_str());
        }
    }
    dlclose(handle);
    return ok;
}

// Prints one line per class, separated by tabs: class id, ProgID, library path and description. A
// missing value leaves its column empty.
int list() {
    com::Registry reg;
    std::string error;
    if (!reg.load(com::Registry::defaultPath(), error)) {
        std::fprintf(stderr, "comreg: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& clsid : reg.subkeys("CLSID")) {
        const std::string key = "CLSID\\" + clsid;
        std::printf("%s\t%s\t%s\t%s\n", clsid.c_str(), reg.value(key + "\\ProgID").value_or("").c_str(),
                    reg.value(key + "\\InprocServer32").value_or("").c_str(), reg.value(key).value_or("").c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view first = argv[1];
    if (first == "-l") return argc == 2 ? list() : usage();
    const bool unregister = first == "-u";
    const int start = unregister ? 2 : 1;
    if (start >= argc) return usage();
    bool ok = true;
    for (int i = start; i < argc; ++i) {
        // An option among the libraries ends the run, but the libraries before it have already
        // been handled.
        if (argv[i][0] == '-') return usage();
        // run stands on the left of && so that it is called even after an earlier failure; one
        // failure still makes the exit status 1.
        ok = run(argv[i], unregister) && ok;
    }
    return ok ? 0 : 1;
}
