/*
 * Puts a fake COM component in place of the real table builder and keeps what it was asked in one
 * process-wide record. ScopedKelsoDb stores the ProgID's CLSID and registers a class factory, the
 * factory makes RecordingKelsoDb objects, and each of their calls goes to kelsoRecord(). The
 * objects hold no state of their own, so a test sets results and reads calls through the record
 * without reaching the object. The environment variable naming the registration file has to be set
 * before ScopedKelsoDb is constructed.
 */
#pragma once
// A recording stand-in for kelsodbdll.KelsoDb: registered in this process under the component's
// ProgID, it writes down every call with its arguments (paths below `root` as "$/...") and
// creates an empty file at every path build_xdb names. Results and refusals can be set.
#include <filesystem>
#include <string>
#include <vector>

#include "generator/kelsodb/ikelsodb.h"
#include "platform/com/ansi.h"
#include "platform/com/registry.h"
#include "platform/com/server.h"

namespace generator::test {

struct KelsoDbRecord {
    std::vector<std::string> calls;
    std::filesystem::path root;
    // addResult and buildResult are handed back through the result pointer while the call itself
    // returns S_OK; defineResult is the HRESULT of define_table.
    LONG addResult = 0;
    LONG buildResult = 0;
    HRESULT defineResult = S_OK;
};

// A static inside an inline function is one object for the whole program, so every source file
// that includes this header shares the record.
inline KelsoDbRecord& kelsoRecord() {
    static KelsoDbRecord r;
    return r;
}

class RecordingKelsoDb final : public com::DispatchObject<RecordingKelsoDb, IKelsoDb> {
public:
    // {5D0C7E61-5A3B-4F57-9C1B-2E6B8E0A9D41}
    static constexpr CLSID clsid = {0x5d0c7e61, 0x5a3b, 0x4f57, {0x9c, 0x1b, 0x2e, 0x6b, 0x8e, 0x0a, 0x9d, 0x41}};
    static std::span<const com::DispMember> members() {
        // The names and numbers here are what late-bound callers resolve.
        static constexpr com::DispMember table[] = {
            com::method<&IKelsoDb::begin_table>(u"begin_table", 1),
            com::method<&IKelsoDb::add_field>(u"add_field", 2),
            com::method<&IKelsoDb::define_table>(u"define_table", 3),
            com::method<&IKelsoDb::build_xdb>(u"build_xdb", 4),
        };
        return table;
    }
    HRESULT begin_table() override {
        kelsoRecord().calls.push_back("begin_table()");
        return S_OK;
    }
    HRESULT add_field(BSTR name, BSTR type, BSTR size, BSTR key, LONG* result) override {
        kelsoRecord().calls.push_back("add_field(" + com::toAnsi(name) + "," + com::toAnsi(type) + "," +
                                      com::toAnsi(size) + "," + com::toAnsi(key) + ")");
        *result = kelsoRecord().addResult;
        return S_OK;
    }
    HRESULT define_table(LONG kind, BSTR db, BSTR table, LONG reserved, LONG fields, LONG key) override {
        kelsoRecord().calls.push_back("define_table(" + std::to_string(kind) + "," + com::toAnsi(db) + "," +
                                      com::toAnsi(table) + "," + std::to_string(reserved) + "," +
                                      std::to_string(fields) + "," + std::to_string(key) + ")");
        return kelsoRecord().defineResult;
    }
    HRESULT build_xdb(BSTR source, BSTR delimiters, BSTR path, LONG capacity, LONG* result) override {
        const std::string p = com::toUtf8(path);
        std::string shown = p;
        const std::string root = kelsoRecord().root.string();
        // The empty test is needed because an empty root matches every path and would put "$"
        // before all of them.
        if (!root.empty() && shown.compare(0, root.size(), root) == 0) shown = "$" + shown.substr(root.size());
        kelsoRecord().calls.push_back("build_xdb(" + com::toUtf8(source) + "," + com::toAnsi(delimiters) + "," +
                                      shown + "," + std::to_string(capacity) + ")");
        std::error_code ec;
        // The file is made only when its parent folder exists, and regardless of buildResult, so a
        // test that sets -1 still finds it.
        if (std::filesystem::is_directory(std::filesystem::path(p).parent_path(), ec)) {
            FILE* f = std::fopen(p.c_str(), "wb");
            if (f) std::fclose(f);
        }
        *result = kelsoRecord().buildResult;
        return S_OK;
    }
};

// Registers the stand-in's class object and its ProgID in the registration file
// (CORVANE_COM_REGISTRY) for the life of the object.
class ScopedKelsoDb {
public:
    ScopedKelsoDb() {
        std::string error;
        com::Registry::update(com::Registry::defaultPath(), [](com::Registry& reg) {
            reg.setValue("kelsodbdll.KelsoDb\\CLSID", "", com::toString(RecordingKelsoDb::clsid));
            return true;
        }, error);
        // COM has to be initialised on this thread before the class object can be registered; the
        // destructor undoes the two in reverse.
        CoInitialize(nullptr);
        CoRegisterClassObject(RecordingKelsoDb::clsid, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
    }
    ~ScopedKelsoDb() {
        CoRevokeClassObject(cookie_);
        CoUninitialize();
    }
    // A copy would revoke the same cookie a second time.
    ScopedKelsoDb(const ScopedKelsoDb&) = delete;
    ScopedKelsoDb& operator=(const ScopedKelsoDb&) = delete;

private:
    // COM is given this member's address. The destructor body revokes the registration before
    // members are destroyed, so the factory outlives it.
    com::ClassFactory<RecordingKelsoDb> factory_;
    DWORD cookie_ = 0;
};

} // namespace generator::test
