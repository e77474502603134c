// kelsodbdll.KelsoDb of the suite: the table-file builder as an in-process server (libkelsodb.so).
// A component registered later under the same ProgID takes its place.
#include <mutex>

#include "generator/kelsodb/ikelsodb.h"
#include "generator/kelsodb/xdb_builder.h"
#include "platform/com/ansi.h"
#include "platform/com/server.h"

namespace kelsodb {
namespace {

// {8E4F2A31-6C0D-4B9E-A7F2-3D51C9B0E6A4}
constexpr CLSID CLSID_KelsoDb = {0x8e4f2a31, 0x6c0d, 0x4b9e, {0xa7, 0xf2, 0x3d, 0x51, 0xc9, 0xb0, 0xe6, 0xa4}};

// Translates COM calls into calls on one XdbBuilder, which holds the table definition between
// them. The lock covers a single call, not the sequence from begin_table to build_xdb, so one
// object should serve one table definition at a time.
class KelsoDb final : public com::DispatchObject<KelsoDb, IKelsoDb> {
public:
    static constexpr CLSID clsid = CLSID_KelsoDb;
    static std::span<const com::DispMember> members() {
        // The numbers are the DISPIDs that late-bound callers use and must stay in step with those
        // documented for IKelsoDb.
        static constexpr com::DispMember table[] = {
            com::method<&IKelsoDb::begin_table>(u"begin_table", 1),
            com::method<&IKelsoDb::add_field>(u"add_field", 2),
            com::method<&IKelsoDb::define_table>(u"define_table", 3),
            com::method<&IKelsoDb::build_xdb>(u"build_xdb", 4),
        };
        return table;
    }

    HRESULT begin_table() override {
        std::lock_guard lock(mutex_);
        builder_.begin_table();
        return S_OK;
    }
    HRESULT add_field(BSTR name, BSTR type, BSTR size, BSTR key, LONG* result) override {
        // A null result pointer is the only case that fails as an HRESULT here. A refused field
        // still returns S_OK, with -1 in *result, so callers must check both.
        if (!result) return E_POINTER;
        std::lock_guard lock(mutex_);
        *result = builder_.add_field(com::toAnsi(name), com::toAnsi(type), com::toAnsi(size), com::toAnsi(key));
        return S_OK;
    }
    HRESULT define_table(LONG kind, BSTR db, BSTR table, LONG reserved, LONG fields, LONG key) override {
        std::lock_guard lock(mutex_);
        // This method has no result parameter, so a refused definition shows up as E_INVALIDARG
        // instead.
        return builder_.define_table(kind, com::toAnsi(db), com::toAnsi(table), reserved, fields, key) ? S_OK
                                                                                                       : E_INVALIDARG;
    }
    HRESULT build_xdb(BSTR source, BSTR delimiters, BSTR path, LONG mode, LONG* result) override {
        // Checked before the build, so a call without a result pointer writes no file.
        if (!result) return E_POINTER;
        std::lock_guard lock(mutex_);
        *result = builder_.build_xdb(com::toPath(source), com::toAnsi(delimiters), com::toPath(path), mode);
        return S_OK;
    }

private:
    std::mutex mutex_;
    XdbBuilder builder_;
};

// Registers the class under a versioned and a version-independent ProgID. The CLSID must equal
// KelsoDb::clsid, or the registered class and the implemented one would differ.
const com::ServerRegistration kServer = {
    .classes = {{.clsid = CLSID_KelsoDb,
                 .description = "KelsoDb Class",
                 .progId = "kelsodbdll.KelsoDb.1",
                 .versionIndependentProgId = "kelsodbdll.KelsoDb"}},
    .typeLib = {},
    .interfaces = {{.iid = IKelsoDb::iid, .name = "IKelsoDb"}},
};

} // namespace
} // namespace kelsodb

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::getClassObject<kelsodb::KelsoDb>(clsid, iid, object);
}
// COM asks this before unloading the library: S_OK permits it, S_FALSE keeps the code loaded.
COM_EXPORT HRESULT DllCanUnloadNow() { return com::ServerModule::canUnloadNow(); }
COM_EXPORT HRESULT DllRegisterServer() {
    return com::guarded([] { return com::registerServer(kelsodb::kServer, com::modulePath(&kelsodb::kServer)); });
}
// Works from the same kServer table as registration, so whatever is added there is covered by
// both.
COM_EXPORT HRESULT DllUnregisterServer() {
    return com::guarded([] { return com::unregisterServer(kelsodb::kServer); });
}
