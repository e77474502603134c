// pendlelib as a client outside the suite uses it: registered into a registration file of the
// test's own, created by ProgID and called through its interface and through IDispatch.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "TempDir.h"
#include "platform/com/com.h"
#include "termdb/tests/xdb_builder.h"

namespace termdb::test {
namespace {

namespace fs = std::filesystem;

// The client's own view of the interface: its members in their table slots behind the seven of
// IUnknown and IDispatch. A server whose slots differ breaks these calls.
struct IutilityClient : IDispatch {
    // SetUp asks the server for this id, so it has to equal the one of the server's Iutility;
    // otherwise no test gets an object.
    static constexpr IID iid = {0x1873204f, 0x00ef, 0x43ad, {0xa5, 0x83, 0xa2, 0x46, 0x56, 0x8c, 0x93, 0xe3}};
    // Declaration order fixes the slots: this member is the eighth entry of the table and
    // import_dir_xdb the sixteenth. Reordering or inserting a member here makes calls land in the
    // wrong function.
    virtual HRESULT importxdb(BSTR xdb_path, LONG* ret_val) = 0;
    virtual HRESULT exportxdb(BSTR db_name, BSTR table_name, BSTR xdb_path, LONG* ret_val) = 0;
    virtual HRESULT removexdb(BSTR db_name, LONG* ret_val) = 0;
    virtual HRESULT listdbsys(BSTR txt_path, LONG* ret_val) = 0;
    virtual HRESULT initdbsys(LONG* ret_val) = 0;
    virtual HRESULT initme() = 0;
    virtual HRESULT freeme() = 0;
    virtual HRESULT set_work_path(BSTR path, LONG* ret_val) = 0;
    virtual HRESULT import_dir_xdb(BSTR dir_path, LONG* ret_val) = 0;
};

using Server = HRESULT (*)();

// Each test loads the library, registers it into a file in its own temporary folder and holds one
// object in db_. The helpers named after interface members check for S_OK and hand back the
// member's own code, so tests compare that code directly.
class UtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before DllRegisterServer runs, so that registering and the later ProgID lookup both
        // use the test's own file.
        registry_ = std::make_unique<corvane::test::ScopedEnv>("CORVANE_COM_REGISTRY",
                                                               (dir_.path() / "registry.ini").string());
        // RTLD_NOW makes an unresolved symbol fail here rather than at some later call. RTLD_LOCAL
        // keeps the library's symbols out of reach of objects loaded later, so the entry points
        // are fetched with dlsym.
        lib_ = dlopen(PENDLELIB_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib_, nullptr) << dlerror();
        auto reg = reinterpret_cast<Server>(dlsym(lib_, "DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(com::createInstance("Pendlelib.utility", IutilityClient::iid, db_.put()), S_OK)
            << com::lastError();
        fs::create_directory(dir_.path() / "client");
    }
    void TearDown() override {
        // Releasing the object runs code inside the library, so it has to happen before COM is
        // shut down and before dlclose unmaps that code.
        db_.reset();
        CoUninitialize();
        if (lib_)
            dlclose(lib_);
    }

    fs::path client() const { return dir_.path() / "client"; }
    // The server appends this folder name to the path it is given.
    fs::path work() const { return client() / "kelsodb"; }

    // The result starts at 99, as in the helpers below, so a member that returns S_OK without
    // storing a code shows up as 99. The slash is added here because the server puts nothing
    // between the path and its folder name.
    LONG set_work_path(const fs::path& p) {
        LONG r = 99;
        EXPECT_EQ(db_->set_work_path(com::Bstr(p.string() + "/").get(), &r), S_OK);
        return r;
    }
    LONG importxdb(const fs::path& p) {
        LONG r = 99;
        EXPECT_EQ(db_->importxdb(com::Bstr(p.string()).get(), &r), S_OK);
        return r;
    }
    LONG import_dir_xdb(const fs::path& p) {
        LONG r = 99;
        EXPECT_EQ(db_->import_dir_xdb(com::Bstr(p.string()).get(), &r), S_OK);
        return r;
    }
    LONG removexdb(const std::string& name) {
        LONG r = 99;
        EXPECT_EQ(db_->removexdb(com::Bstr(name).get(), &r), S_OK);
        return r;
    }
    LONG listdbsys(const fs::path& p) {
        LONG r = 99;
        EXPECT_EQ(db_->listdbsys(com::Bstr(p.string()).get(), &r), S_OK);
        return r;
    }
    LONG initdbsys() {
        LONG r = 99;
        EXPECT_EQ(db_->initdbsys(&r), S_OK);
        return r;
    }
    // A new, empty system in the client folder.
    void fresh_system() {
        // The order matters: the path decides where initme looks for the image, and initdbsys then
        // writes the malloc.dat that importing and removing need. Without that last step they give
        // -1, as FailuresComeBackAsCodes shows.
        ASSERT_EQ(set_work_path(client()), 1);
        ASSERT_EQ(db_->initme(), S_OK);
        ASSERT_EQ(initdbsys(), 0);
    }
    fs::path put_xdb(const std::string& name, const Bytes& b) {
        const fs::path p = client() / name;
        write_file(p, b);
        return p;
    }
    // Quantity and price both equal the record's number, counting from 0. The table is called
    // ITEMS whatever the database, so two calls with different databases give two distinct tables.
    static Bytes items(const std::string& db, int records) {
        std::vector<Bytes> recs;
        for (int i = 0; i < records; ++i)
            recs.push_back(item_record("item", uint16_t(i), uint32_t(i)));
        return make_xdb(db, "ITEMS", 0, item_fields(), recs);
    }
    // Every file under the folder with its bytes.
    static std::map<std::string, Bytes> snapshot(const fs::path& root) {
        std::map<std::string, Bytes> files;
        // Folders are entered with empty contents, so a folder that appears or vanishes changes
        // the snapshot too.
        for (const auto& e : fs::recursive_directory_iterator(root))
            files[e.path().string()] = e.is_regular_file() ? read_file(e.path()) : Bytes{};
        return files;
    }

    // Declared first and so destroyed last, after the members that depend on the files in it.
    corvane::test::TempDir dir_;
    std::unique_ptr<corvane::test::ScopedEnv> registry_;
    void* lib_ = nullptr;
    com::Ptr<IutilityClient> db_;
};

TEST_F(UtilityTest, BothProgIdsNameTheOneClass) {
    CLSID versioned{}, independent{};
    ASSERT_EQ(CLSIDFromProgID(u"Pendlelib.utility.1", &versioned), S_OK);
    ASSERT_EQ(CLSIDFromProgID(u"Pendlelib.utility", &independent), S_OK);
    EXPECT_EQ(versioned, independent);
    com::Ptr<IDispatch> other;
    EXPECT_EQ(com::createInstance("Pendlelib.utility.1", IDispatch::iid, other.put()), S_OK);

    // Both objects are let go before the class is unregistered, and other is empty again for the
    // last createInstance.
    other.reset();
    db_.reset();
    auto unreg = reinterpret_cast<Server>(dlsym(lib_, "DllUnregisterServer"));
    ASSERT_NE(unreg, nullptr);
    EXPECT_EQ(unreg(), S_OK);
    // The ProgID no longer leads to a class once the registration is removed.
    EXPECT_TRUE(FAILED(com::createInstance("Pendlelib.utility", IDispatch::iid, other.put())));
}

TEST_F(UtilityTest, MembersCarryTheirDispids) {
    const char16_t* names[] = {u"importxdb", u"exportxdb", u"removexdb", u"listdbsys", u"initdbsys",
                               u"initme", u"freeme", u"set_work_path", u"import_dir_xdb"};
    // The names stand in the order of their dispids, so expected runs from 1 to 9 alongside them.
    // Late-bound clients may keep these numbers, which is why they must not shift.
    for (DISPID expected = 1; const char16_t* name : names) {
        SCOPED_TRACE(com::utf8FromUtf16(name));
        DISPID id = -1;
        // GetIDsOfNames wants an array of non-const strings; here it is an array of one.
        LPOLESTR n = const_cast<LPOLESTR>(name);
        EXPECT_EQ(db_->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, expected++);
    }

    // A late-bound call: set_work_path(path) gives 1.
    com::Bstr path((client().string() + "/"));
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    // The variant only borrows the string, which path still owns. Clearing arg with VariantClear
    // would free it twice.
    arg.bstrVal = path.get();
    // One positional argument and no named ones. The LONG* of the interface is not passed: its
    // value comes back in result as a VT_I4.
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // 8 is the dispid of set_work_path, as checked in the loop above.
    ASSERT_EQ(db_->Invoke(8, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                          nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 1);
}

TEST_F(UtilityTest, ImportListAndSaveOnAnEmptyFolder) {
    fresh_system();
    const fs::path file = put_xdb("items.xdb", items("SHOP", 3));
    EXPECT_EQ(importxdb(file), 0);
    // A file that was imported successfully is deleted.
    EXPECT_FALSE(fs::exists(file));
    const fs::path list = client() / "list.txt";
    EXPECT_EQ(listdbsys(list), 0);
    // freeme writes the image to sram.dat, so the file can be read only after this call.
    EXPECT_EQ(db_->freeme(), S_OK);

    const Bytes image = read_file(work() / "sram.dat");
    ASSERT_EQ(image.size(), 2'097'152u);
    EXPECT_EQ(image[0], 1);                        // slot 0, id 1
    // The low two of the four address bytes are enough here: 230 + 25 x 256 = 6,630.
    EXPECT_EQ(image[22] | image[23] << 8, 6'630);  // its header at the start of the heap
    EXPECT_EQ(image[6'630], 3);                    // record count
    EXPECT_EQ(image[2'097'104], 1);                // list saved
    // Header and definitions (68 bytes) and three records of 14 + 6 bytes are taken.
    EXPECT_EQ(read_file(work() / "malloc.dat"),
              malloc_bytes({{2'096'999, 0}, {6'630 + 68 + 60, 2'097'000 - (6'630 + 68 + 60)}}));
    EXPECT_TRUE(fs::is_directory(work() / "SHOP"));
    EXPECT_EQ(read_text(list), "SHOP\nITEMS\n3\n");

    // A later session reads the same image back.
    ASSERT_EQ(db_->initme(), S_OK);
    // initme has replaced the image in memory by the saved one, so the same three lines show that
    // sram.dat holds the whole table.
    EXPECT_EQ(listdbsys(list), 0);
    EXPECT_EQ(read_text(list), "SHOP\nITEMS\n3\n");
}

TEST_F(UtilityTest, ExportChangesNothing) {
    fresh_system();
    ASSERT_EQ(importxdb(put_xdb("items.xdb", items("SHOP", 2))), 0);
    // The image is saved first, so the snapshot holds a complete set of files to compare with.
    ASSERT_EQ(db_->freeme(), S_OK);
    const auto before = snapshot(dir_.path());
    LONG r = 77;
    EXPECT_EQ(db_->exportxdb(com::Bstr("SHOP").get(), com::Bstr("ITEMS").get(),
                             com::Bstr((client() / "out.xdb").string()).get(), &r),
              S_OK);
    // The member never writes its result, so the caller's own value is still there.
    EXPECT_EQ(r, 77);
    EXPECT_EQ(snapshot(dir_.path()), before);
}

TEST_F(UtilityTest, FolderImportTakesTheGoodFilesAndLogs) {
    fresh_system();
    const fs::path in = client() / "in";
    fs::create_directory(in);
    write_file(in / "a.xdb", items("SHOP", 2));
    write_file(in / "b.xdb", items("DEPOT", 1));
    Bytes bad = items("BAD", 1);
    // The definitions run from byte 40 to 82, so the cut falls ten bytes into the first one.
    bad.resize(50);  // cut inside the field definitions
    write_file(in / "c.xdb", bad);

    // The folder import gives 0 even though one of its files fails; that file's code 2 appears
    // only in the log.
    EXPECT_EQ(import_dir_xdb(in), 0);
    const std::string d = in.string() + "/";
    EXPECT_EQ(read_text(work() / "importxdb.log"),
              "import_dir_db(), dir path is " + in.string() + "\n" +
              "xdb file is " + d + "a.xdb\nimportdb() return 0\n" +
              "xdb file is " + d + "b.xdb\nimportdb() return 0\n" +
              "xdb file is " + d + "c.xdb\nimportdb() return 2\n" +
              "import_dir_db() success\n");
    EXPECT_FALSE(fs::exists(in / "a.xdb"));
    EXPECT_FALSE(fs::exists(in / "b.xdb"));
    // The refused file stays where it was, byte for byte, and the list below shows no table from
    // it.
    EXPECT_EQ(read_file(in / "c.xdb"), bad);
    const fs::path list = client() / "list.txt";
    EXPECT_EQ(listdbsys(list), 0);
    EXPECT_EQ(read_text(list), "SHOP\nITEMS\n2\nDEPOT\nITEMS\n1\n");
}

TEST_F(UtilityTest, RemovingADatabaseGivesItsSpaceBack) {
    fresh_system();
    ASSERT_EQ(importxdb(put_xdb("a.xdb", items("SHOP", 3))), 0);
    // A table with a single four-byte field and one record holding the number 1, high byte first.
    ASSERT_EQ(importxdb(put_xdb("b.xdb", make_xdb("SHOP", "PRICE", 0, {{"P", 6, 4}}, {{0, 0, 0, 1}}))), 0);
    ASSERT_EQ(importxdb(put_xdb("c.xdb", items("DEPOT", 1))), 0);

    EXPECT_EQ(removexdb("SHOP"), 0);
    EXPECT_EQ(removexdb("DEPOT"), 0);
    // malloc.dat can be checked without freeme because removexdb saves the list itself. The one
    // range left is the whole heap, 2,097,000 - 6,630 bytes.
    EXPECT_EQ(read_file(work() / "malloc.dat"), malloc_bytes({{2'096'999, 0}, {6'630, 2'090'370}}));
    const fs::path list = client() / "list.txt";
    EXPECT_EQ(listdbsys(list), 0);
    EXPECT_EQ(read_text(list), "");
    EXPECT_TRUE(fs::is_directory(work() / "SHOP"));  // the database folder stays

    EXPECT_EQ(removexdb("NOBODY"), 0);
    EXPECT_EQ(read_file(work() / "malloc.dat"), malloc_bytes({{2'096'999, 0}, {6'630, 2'090'370}}));
}

TEST_F(UtilityTest, WorkPathIsReplacedNotAccumulated) {
    const fs::path other = dir_.path() / "other";
    fs::create_directory(other);
    EXPECT_EQ(set_work_path(client()), 1);
    // The second path takes the place of the first, so nothing may appear under client.
    EXPECT_EQ(set_work_path(other), 1);
    ASSERT_EQ(db_->initme(), S_OK);
    EXPECT_EQ(initdbsys(), 0);
    EXPECT_TRUE(fs::exists(other / "kelsodb" / "malloc.dat"));
    EXPECT_FALSE(fs::exists(work()));

    // Nothing is put between the path and the folder name.
    LONG r = 0;
    // Called directly because the helper would add a slash. The path ends in pre, so the folder
    // becomes prekelsodb.
    ASSERT_EQ(db_->set_work_path(com::Bstr((dir_.path() / "pre").string()).get(), &r), S_OK);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(initdbsys(), 0);
    EXPECT_TRUE(fs::exists(dir_.path() / "prekelsodb" / "malloc.dat"));
}

TEST_F(UtilityTest, LongWorkPaths) {
    // Well beyond 500 bytes: paths are not held in fixed buffers.
    fs::path deep = client();
    // Four names of 150 characters with their separators add 604 bytes to the client path, while
    // each single name stays below the usual limit of 255.
    for (int i = 0; i < 4; ++i)
        deep /= std::string(150, char('a' + i));
    fs::create_directories(deep);
    ASSERT_EQ(set_work_path(deep), 1);
    ASSERT_EQ(db_->initme(), S_OK);
    ASSERT_EQ(initdbsys(), 0);
    ASSERT_EQ(importxdb(put_xdb("items.xdb", items("SHOP", 2))), 0);
    const fs::path list = deep / "list.txt";
    EXPECT_EQ(listdbsys(list), 0);
    EXPECT_EQ(read_text(list), "SHOP\nITEMS\n2\n");
    EXPECT_EQ(db_->freeme(), S_OK);
    EXPECT_EQ(fs::file_size(deep / "kelsodb" / "sram.dat"), 2'097'152u);
}

// Faults the client survives: each gives its code, keeps the client's files and leaves the
// process running.
TEST_F(UtilityTest, FailuresComeBackAsCodes) {
    ASSERT_EQ(set_work_path(client()), 1);
    ASSERT_EQ(db_->initme(), S_OK);  // no sram.dat: a new system in memory, no malloc.dat yet
    const fs::path file = put_xdb("items.xdb", items("SHOP", 1));
    // The free list cannot be reloaded without malloc.dat, so the call ends before the import
    // starts and the file stays.
    EXPECT_EQ(importxdb(file), -1);
    EXPECT_EQ(removexdb("SHOP"), -1);
    EXPECT_EQ(import_dir_xdb(client()), -1);
    EXPECT_TRUE(fs::exists(file));

    ASSERT_EQ(initdbsys(), 0);
    // Twelve bytes are one and a half nodes of eight.
    write_file(work() / "malloc.dat", Bytes(12, 0));  // damaged
    EXPECT_EQ(importxdb(file), -1);
    EXPECT_TRUE(fs::exists(file));

    ASSERT_EQ(initdbsys(), 0);
    // The content is valid; only the capitals in the extension differ from the accepted form.
    const fs::path text = put_xdb("items.XDB", items("SHOP", 1));
    EXPECT_EQ(importxdb(text), 2);
    EXPECT_TRUE(fs::exists(text));
    EXPECT_EQ(listdbsys(client() / "absent" / "list.txt"), 3);

    // A work folder whose parent is missing: initdbsys cannot save the list and says so.
    EXPECT_EQ(set_work_path(dir_.path() / "absent"), 1);
    EXPECT_EQ(initdbsys(), 3);
}

} // namespace
} // namespace termdb::test
