// The run time: apartments, creation of in-process objects, libraries loaded on demand.
#include <dlfcn.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/registry.h"
#include "runtime_internal.h"

namespace {

// Turns a class id or ProgID into a live object. A ProgID is resolved through the registration
// file to a CLSID; creation then looks for a class object registered in this process and, failing
// that, loads the library named under InprocServer32 and asks its DllGetClassObject for a factory.
// Libraries opened this way stay listed until CoFreeUnusedLibraries finds them idle, which also
// runs when the last initialized thread leaves. Both lists and the cookie counter are guarded by
// gMutex, while the initialization count and error text belong to one thread. CoInitialize must
// come before CoCreateInstance on the same thread.
thread_local int tInitCount = 0;
thread_local std::string tError;
// Counts threads, not CoInitialize calls: two calls on one thread add 1.
std::atomic<int> gApartments{0};

// One entry holds one dlopen reference, given back by the dlclose in CoFreeUnusedLibraries.
struct Library {
    std::string path;
    void* handle;
};
// The entry owns one reference to object, from CoRegisterClassObject until CoRevokeClassObject.
struct ClassObject {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
};

// Recursive: a server's DllGetClassObject or DllCanUnloadNow may come back into the run time.
std::recursive_mutex gMutex;
std::vector<Library> gLibraries;
std::vector<ClassObject> gClassObjects;
DWORD gNextCookie = 1;

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();

HRESULT classObjectFromLibrary(REFCLSID clsid, IClassFactory** factory) {
    const std::string clsidText = com::toString(clsid);
    com::Registry reg;
    std::string error;
    // The file is read anew on each call, before the lock is taken, so a changed registration
    // counts from the next creation on.
    if (!reg.load(com::Registry::defaultPath(), error)) {
        com::detail::setError(error);
        return REGDB_E_READREGDB;
    }
    const auto path = reg.value("CLSID\\" + clsidText + "\\InprocServer32");
    if (!path || path->empty()) {
        com::detail::setError("class " + clsidText + " is not registered");
        return REGDB_E_CLASSNOTREG;
    }

    std::lock_guard lock(gMutex);
    void* handle = nullptr;
    bool opened = false;
    // Paths are compared as plain text. Reusing the handle avoids a second dlopen reference that
    // the single dlclose would not balance.
    for (const Library& lib : gLibraries)
        if (lib.path == *path) handle = lib.handle;
    if (!handle) {
        handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror may return null, which must not be appended to a string.
            const char* why = dlerror();
            com::detail::setError(*path + ": " + (why ? why : "cannot be loaded"));
            return CO_E_DLLNOTFOUND;
        }
        opened = true;
    }
    auto get = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!get) {
        com::detail::setError(*path + ": no DllGetClassObject");
        // Close only what this call opened; a handle found in gLibraries still belongs to its
        // entry.
        if (opened) dlclose(handle);
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // Listed before the server is called, so a library whose DllGetClassObject fails can still be
    // unloaded later.
    if (opened) gLibraries.push_back({*path, handle});
    HRESULT hr;
    try {
        hr = get(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory));
    } catch (...) {
        hr = CO_E_ERRORINDLL;
    }
    if (FAILED(hr)) {
        *factory = nullptr;
        com::detail::setError(*path + ": DllGetClassObject failed for class " + clsidText);
    }
    return hr;
}

HRESULT classObject(REFCLSID clsid, IClassFactory** factory) {
    *factory = nullptr;
    IUnknown* registered = nullptr;
    {
        // The reference is taken under the lock, so a CoRevokeClassObject on another thread cannot
        // drop the last one between finding the object and using it. With several entries for one
        // class, the earliest registered is used.
        std::lock_guard lock(gMutex);
        for (const ClassObject& c : gClassObjects) {
            if (c.clsid == clsid) {
                registered = c.object;
                registered->AddRef();
                break;
            }
        }
    }
    if (registered) {
        HRESULT hr = registered->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(factory));
        registered->Release();
        if (FAILED(hr)) *factory = nullptr;
        // Once an object is registered its answer is final: a failed QueryInterface does not fall
        // back to the library.
        return hr;
    }
    return classObjectFromLibrary(clsid, factory);
}

} // namespace

namespace com::detail {
void setError(std::string text) { tError = std::move(text); }
} // namespace com::detail

namespace com {

std::string lastError() { return tError; }

HRESULT createInstance(std::string_view progId, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    try {
        // A NUL inside would silently name a shorter ProgID.
        if (progId.find('\0') != std::string_view::npos) return CO_E_CLASSSTRING;
        const std::u16string name = utf16FromUtf8(progId);
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid);
        // The text set by CLSIDFromProgID stays in place for lastError().
        if (FAILED(hr)) return hr;
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace com

HRESULT CoInitialize(void*) {
    // The first call on a thread gives S_OK, later ones S_FALSE; both kinds count, so two calls
    // need two CoUninitialize calls.
    if (tInitCount++ == 0) {
        ++gApartments;
        return S_OK;
    }
    return S_FALSE;
}

void CoUninitialize(void) {
    if (tInitCount == 0) return;
    // The right side runs only when this thread's count reaches 0. With two threads initialized,
    // the first to finish takes gApartments from 2 to 1 and frees nothing; the second takes it to
    // 0 and unloads idle libraries.
    if (--tInitCount == 0 && --gApartments == 0) CoFreeUnusedLibraries();
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!clsid) return E_INVALIDARG;
    *clsid = IID_NULL;
    try {
        com::detail::setError({});
        if (!progId || !*progId) return CO_E_CLASSSTRING;
        std::string name = com::utf8FromUtf16(progId);
        // These characters have a meaning in key paths or in the file's lines; a backslash, for
        // one, would reach into another key.
        if (name.find_first_of("\\[]=\r\n") != std::string::npos) {
            com::detail::setError("\"" + name + "\" is not a ProgID");
            return CO_E_CLASSSTRING;
        }
        com::Registry reg;
        std::string error;
        if (!reg.load(com::Registry::defaultPath(), error)) {
            com::detail::setError(error);
            return REGDB_E_READREGDB;
        }
        // Parents are not created with their subkeys, so a ProgID may exist only through a key
        // such as Name\CLSID; either form counts as registered.
        if (!reg.hasKey(name) && reg.subkeys(name).empty()) {
            com::detail::setError("ProgID " + name + " is not registered");
            return REGDB_E_CLASSNOTREG;
        }
        // Follow CurVer (a few steps at most: a loop in the file must not hang us); the newest
        // version that names a class wins.
        std::vector<std::string> chain{name};
        // The chain holds at most nine names, the given one and eight steps. If A.B has CurVer
        // A.B.2, it becomes A.B, A.B.2.
        for (int step = 0; step < 8; ++step) {
            auto cur = reg.value(chain.back() + "\\CurVer");
            if (!cur || cur->empty() || cur->find_first_of("\\[]") != std::string::npos) break;
            chain.push_back(*cur);
        }
        // Walks from the newest name back, so A.B.2 is asked before A.B; a missing or unreadable
        // CLSID moves on to the next older name.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (auto text = reg.value(*it + "\\CLSID")) {
                if (auto guid = com::guidFromString(*text)) {
                    *clsid = *guid;
                    return S_OK;
                }
            }
        }
        com::detail::setError("ProgID " + name + " names no class");
        return REGDB_E_CLASSNOTREG;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    try {
        com::detail::setError({});
        if (tInitCount == 0) {
            com::detail::setError("CoInitialize has not been called on this thread");
            return CO_E_NOTINITIALIZED;
        }
        // One of the two in-process bits is enough; further bits in context are ignored.
        if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) {
            com::detail::setError("only in-process servers are served");
            return REGDB_E_CLASSNOTREG;
        }
        IClassFactory* factory = nullptr;
        HRESULT hr = classObject(clsid, &factory);
        if (FAILED(hr)) return hr;
        try {
            hr = factory->CreateInstance(outer, iid, object);
        } catch (...) {
            // An exception from the server becomes a result here, so that the factory is still
            // released below.
            hr = CO_E_ERRORINDLL;
        }
        factory->Release();
        if (FAILED(hr)) *object = nullptr;
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie) {
    if (!factory || !cookie) return E_INVALIDARG;
    try {
        std::lock_guard lock(gMutex);
        // The entry goes in before AddRef: if push_back throws, no reference has been taken and no
        // cookie used up.
        gClassObjects.push_back({gNextCookie, clsid, factory});
        factory->AddRef();
        *cookie = gNextCookie++;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    IUnknown* object = nullptr;
    {
        std::lock_guard lock(gMutex);
        for (auto it = gClassObjects.begin(); it != gClassObjects.end(); ++it) {
            if (it->cookie == cookie) {
                object = it->object;
                gClassObjects.erase(it);
                break;
            }
        }
    }
    if (!object) return CO_E_OBJNOTREG;
    // Released after the lock is dropped, so the object's own clean-up does not run under gMutex.
    // The entry is already gone, so a second call with this cookie gives CO_E_OBJNOTREG.
    object->Release();
    return S_OK;
}

void CoFreeUnusedLibraries(void) {
    std::lock_guard lock(gMutex);
    for (auto it = gLibraries.begin(); it != gLibraries.end();) {
        auto can = reinterpret_cast<CanUnloadNowFn>(dlsym(it->handle, "DllCanUnloadNow"));
        // A library stays loaded unless it answers exactly S_OK; a missing DllCanUnloadNow or an
        // exception counts as still in use.
        HRESULT hr = S_FALSE;
        if (can) {
            try {
                hr = can();
            } catch (...) {
                hr = S_FALSE;
            }
        }
        if (hr == S_OK) {
            dlclose(it->handle);
            it = gLibraries.erase(it);
        } else {
            ++it;
        }
    }
}
