// What a server's DllRegisterServer and DllUnregisterServer write and remove.
#include <dlfcn.h>

#include <exception>
#include <new>

#include "platform/com/registry.h"
#include "platform/com/server.h"
#include "runtime_internal.h"

namespace com {

namespace {

// A null libid marks a server without a type library; registering and unregistering both skip the
// TypeLib entries then.
bool isNull(const GUID& g) { return g == IID_NULL; }

// Tells whether progId still points to this class. GUIDs are compared after parsing, not as text,
// and a missing or unreadable CLSID value counts as no.
bool namesClass(const Registry& reg, const std::string& progId, const CLSID& clsid) {
    auto text = reg.value(progId + "\\CLSID");
    if (!text) return false;
    auto guid = guidFromString(*text);
    return guid && *guid == clsid;
}

// Runs change inside Registry::update and turns the outcome into an HRESULT. A name or value the
// file cannot hold makes setValue throw before update reaches its save, so the file keeps its old
// contents.
template <class F>
HRESULT updateRegistry(F&& change) {
    try {
        // Clears the text of an earlier failure, so that success does not leave it behind.
        detail::setError({});
        std::string error;
        if (Registry::update(Registry::defaultPath(), [&](Registry& reg) { change(reg); return true; }, error))
            return S_OK;
        detail::setError(error);
    } catch (const std::bad_alloc&) {
        // This path sets no error text, unlike the other failures.
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        detail::setError(e.what());
    } catch (...) {
        detail::setError("registration failed");
    }
    return SELFREG_E_CLASS;
}

} // namespace

// Finds the loaded library that contains address, or gives an empty path. A relative name is
// resolved against the current directory at the time of the call: "./libx.so" in /opt gives
// "/opt/libx.so". Symbolic links are not followed.
std::filesystem::path modulePath(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return {};
    std::error_code ec;
    auto path = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::filesystem::path(info.dli_fname) : path.lexically_normal();
}

// Writes all entries of the server in one update, so they reach the file with a single save.
// Registering again overwrites the values it sets.
HRESULT registerServer(const ServerRegistration& server, const std::filesystem::path& libraryPath) {
    if (libraryPath.empty()) {
        detail::setError("the library's path is unknown");
        return SELFREG_E_CLASS;
    }
    return updateRegistry([&](Registry& reg) {
        const std::string libid = isNull(server.typeLib.libid) ? std::string() : toString(server.typeLib.libid);
        for (const ClassRegistration& c : server.classes) {
            const std::string clsid = toString(c.clsid);
            const std::string key = "CLSID\\" + clsid;
            // The empty name is the key's default value.
            reg.setValue(key, "", c.description);
            if (!c.progId.empty()) {
                reg.setValue(key + "\\ProgID", "", c.progId);
                reg.setValue(c.progId, "", c.description);
                // The link back from ProgID to class. unregisterServer reads it to decide whether
                // the ProgID may be removed.
                reg.setValue(c.progId + "\\CLSID", "", clsid);
            }
            if (!c.versionIndependentProgId.empty()) {
                reg.setValue(key + "\\VersionIndependentProgID", "", c.versionIndependentProgId);
                reg.setValue(c.versionIndependentProgId, "", c.description);
                reg.setValue(c.versionIndependentProgId + "\\CLSID", "", clsid);
                if (!c.progId.empty()) reg.setValue(c.versionIndependentProgId + "\\CurVer", "", c.progId);
            }
            reg.setValue(key + "\\InprocServer32", "", libraryPath.string());
            if (!c.threadingModel.empty()) reg.setValue(key + "\\InprocServer32", "ThreadingModel", c.threadingModel);
            if (c.programmable) reg.createKey(key + "\\Programmable");
            if (!libid.empty()) reg.setValue(key + "\\TypeLib", "", libid);
        }
        if (!libid.empty()) {
            const std::string key = "TypeLib\\" + libid + "\\" + server.typeLib.version;
            reg.setValue(key, "", server.typeLib.helpString);
            reg.setValue(key, "Name", server.typeLib.name);
            reg.setValue(key, "Path", libraryPath.string());
        }
        for (const InterfaceRegistration& i : server.interfaces) {
            const std::string key = "Interface\\" + toString(i.iid);
            reg.setValue(key, "", i.name);
            if (!libid.empty()) {
                reg.setValue(key + "\\TypeLib", "", libid);
                reg.setValue(key + "\\TypeLib", "Version", server.typeLib.version);
            }
        }
    });
}

// Removes what registerServer wrote, also in one update. Keys that are already gone are no error.
HRESULT unregisterServer(const ServerRegistration& server) {
    return updateRegistry([&](Registry& reg) {
        for (const ClassRegistration& c : server.classes) {
            // A ProgID since taken over by another class stays: if "Demo.Widget" now names a
            // different CLSID, only this server's CLSID key is removed.
            for (const std::string* progId : {&c.progId, &c.versionIndependentProgId})
                if (!progId->empty() && namesClass(reg, *progId, c.clsid)) reg.removeTree(*progId);
            reg.removeTree("CLSID\\" + toString(c.clsid));
        }
        // Only this version's subtree goes; other versions under the same libid stay registered.
        if (!isNull(server.typeLib.libid))
            reg.removeTree("TypeLib\\" + toString(server.typeLib.libid) + "\\" + server.typeLib.version);
        for (const InterfaceRegistration& i : server.interfaces) reg.removeTree("Interface\\" + toString(i.iid));
    });
}

} // namespace com
