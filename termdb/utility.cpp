// pendlelib's COM class. It holds no state of its own: every object works on the process-wide
// image, free-space list and work folder of the engine.
#include "termdb/utility.h"

#include <string>

#include "platform/com/ansi.h"
#include "platform/com/server.h"
#include "termdb/dbshare/sram.h"
#include "termdb/pendle/table.h"

namespace termdb {
namespace {

// The heap-changing members reload the list from malloc.dat, work, and save it back, so that
// malloc.dat always matches the image in memory. A failed save is the member's failure.
template <class Op>
LONG with_free_list(Op op) {
    // When the list cannot be reloaded, the operation is not started and nothing is saved.
    if (int16_t rc = Restore_Sram_Malloc(); rc != kOk)
        return rc;
    const int16_t code = op();
    // Saved even when the operation failed, so malloc.dat still follows whatever it did to the
    // list. The operation's code wins: 2 with a failed save gives 2, while 0 with a save code of 3
    // gives 3.
    const int16_t saved = save_sram_malloc();
    return code != kOk ? code : saved;
}

// Early-bound callers reach the overrides through the Iutility table, late-bound ones through the
// dispids in members(). Both ways end in the same functions, which convert the strings, call the
// engine and store its code in *ret_val.
class utility final : public com::DispatchObject<utility, Iutility> {
public:
    static constexpr CLSID clsid = CLSID_utility;

    static std::span<const com::DispMember> members() {
        // Late-bound clients call by these numbers, so a new member needs a new number and the
        // existing ones must stay. The table is static because the returned span only points to
        // it.
        static constexpr com::DispMember table[] = {
            com::method<&Iutility::importxdb>(u"importxdb", 1),
            com::method<&Iutility::exportxdb>(u"exportxdb", 2),
            com::method<&Iutility::removexdb>(u"removexdb", 3),
            com::method<&Iutility::listdbsys>(u"listdbsys", 4),
            com::method<&Iutility::initdbsys>(u"initdbsys", 5),
            com::method<&Iutility::initme>(u"initme", 6),
            com::method<&Iutility::freeme>(u"freeme", 7),
            com::method<&Iutility::set_work_path>(u"set_work_path", 8),
            com::method<&Iutility::import_dir_xdb>(u"import_dir_xdb", 9),
        };
        return table;
    }

    HRESULT importxdb(BSTR xdb_path, LONG* ret_val) override {
        return com::guarded([&] {
            // Checked before any work, so a call without a place for the result changes nothing.
            if (!ret_val) return E_POINTER;
            const std::string path = com::toUtf8(xdb_path);
            *ret_val = with_free_list([&] { return importdb(path); });
            return S_OK;
        });
    }

    // The result parameter is unnamed because it is never written: the caller's variable keeps its
    // value, and S_OK is all that comes back.
    HRESULT exportxdb(BSTR db_name, BSTR table_name, BSTR xdb_path, LONG*) override {
        return com::guarded([&] {
            // The member exists in the interface and exports nothing.
            (void)com::toAnsi(db_name);
            (void)com::toAnsi(table_name);
            (void)com::toUtf8(xdb_path);
            return S_OK;
        });
    }

    HRESULT removexdb(BSTR db_name, LONG* ret_val) override {
        return com::guarded([&] {
            if (!ret_val) return E_POINTER;
            // Database names are converted with toAnsi, file and folder paths with toUtf8.
            const std::string name = com::toAnsi(db_name);
            *ret_val = with_free_list([&] { return remove_db(name); });
            return S_OK;
        });
    }

    // Listing allocates and frees nothing in the heap, so it is not wrapped in with_free_list.
    HRESULT listdbsys(BSTR txt_path, LONG* ret_val) override {
        return com::guarded([&] {
            if (!ret_val) return E_POINTER;
            *ret_val = list_db_sys(com::toUtf8(txt_path));
            return S_OK;
        });
    }

    HRESULT initdbsys(LONG* ret_val) override {
        return com::guarded([&] {
            if (!ret_val) return E_POINTER;
            // with_free_list would not do here: a new system has no malloc.dat to reload. Saving
            // the list after the initialisation is what creates the file.
            const int16_t code = Db_Sys_Init();
            const int16_t saved = save_sram_malloc();
            *ret_val = code != kOk ? code : saved;
            return S_OK;
        });
    }

    HRESULT initme() override {
        return com::guarded([&] {
            // A missing sram.dat is no failure: the session then starts with a new system in
            // memory.
            load_sram_image();
            return S_OK;
        });
    }

    HRESULT freeme() override {
        return com::guarded([&] {
            save_sram_image();  // a failure is reported on stderr; the member has no result
            return S_OK;
        });
    }

    HRESULT set_work_path(BSTR path, LONG* ret_val) override {
        return com::guarded([&] {
            if (!ret_val) return E_POINTER;
            // The text is joined as it stands, so the caller supplies the closing slash: data/
            // gives data/kelsodb/, but data gives datakelsodb/. A later call replaces the folder
            // set before.
            set_work_folder(com::toUtf8(path) + "kelsodb/");
            *ret_val = 1;
            return S_OK;
        });
    }

    // The list is reloaded and saved once around the whole folder, not for each file.
    HRESULT import_dir_xdb(BSTR dir_path, LONG* ret_val) override {
        return com::guarded([&] {
            if (!ret_val) return E_POINTER;
            const std::string dir = com::toUtf8(dir_path);
            *ret_val = with_free_list([&] { return import_dir_db(dir); });
            return S_OK;
        });
    }
};

// Registering and unregistering both read this one description, so what the first enters the
// second can find and remove.
const com::ServerRegistration kServer = {
    .classes = {{.clsid = CLSID_utility,
                 .description = "utility Class",
                 .progId = "Pendlelib.utility.1",
                 .versionIndependentProgId = "Pendlelib.utility"}},
    .typeLib = {.libid = LIBID_PENDLELIBLib,
                .name = "PENDLELIBLib",
                .helpString = "pendlelib 1.0 Type Library"},
    .interfaces = {{.iid = Iutility::iid, .name = "Iutility"}},
};

} // namespace
} // namespace termdb

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::getClassObject<termdb::utility>(clsid, iid, object);
}
// By the COM contract a host may unload the library only when this returns S_OK.
COM_EXPORT HRESULT DllCanUnloadNow() { return com::ServerModule::canUnloadNow(); }
COM_EXPORT HRESULT DllRegisterServer() {
    // The address of kServer, an object inside this library, tells modulePath which module is
    // meant, so the library's own path is registered and not that of the host program.
    return com::guarded([] { return com::registerServer(termdb::kServer, com::modulePath(&termdb::kServer)); });
}
COM_EXPORT HRESULT DllUnregisterServer() {
    return com::guarded([] { return com::unregisterServer(termdb::kServer); });
}
