// From a project to terminal tables, as a client outside the suite does it: the generator, the
// table-file builder and the terminal database tool registered into one registration file and
// created by ProgID; the project handed over member by member; the table files that MakeTPK has
// built imported by the tool and read back from its memory image.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "TempDir.h"
#include "generator/tests/program_checker.h"
#include "generator/tests/quornkit_client.h"
#include "platform/com/com.h"

namespace generator::test {
namespace {

namespace fs = std::filesystem;

// The terminal database tool's interface as its clients declare it.
struct IutilityClient : IDispatch {
    // createInstance asks for the tool by this identifier, and the calls then go through the
    // vtable. The order and signatures of the methods below are therefore the contract itself:
    // moving one would call another slot with the wrong arguments, and the compiler would not
    // notice.
    static constexpr IID iid = {0x1873204f, 0x00ef, 0x43ad, {0xa5, 0x83, 0xa2, 0x46, 0x56, 0x8c, 0x93, 0xe3}};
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

// Binary mode keeps CR LF and zero bytes as they are on disk. A file that cannot be opened gives
// an empty string, not an error, so callers that compare two files first check that both exist, as
// makeAndImport does with its sets of names.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on disk before the next call reads them.
void spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
// The string lives until the end of the full expression, which covers the call that B(...).get()
// is an argument of. Storing that pointer in a variable would leave it dangling.
com::Bstr B(const std::string& s) { return com::Bstr(s); }

// Reads n bytes, lowest first, by starting at the highest: the bytes 04 01 with n = 2 give 1, then
// 1 << 8 | 4 = 260. The cast to uint8_t keeps bytes above 127 from being sign-extended over the
// higher ones. At most 4 bytes fit the result, and the caller keeps at + n inside the image.
uint32_t le(const std::string& image, std::size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(image[at + std::size_t(i)]);
    return v;
}

// Serves two ways: as a field handed over with a lookup table, and as a definition expected in the
// image. In the second use a size of 0 means that the size is not compared.
struct Field {
    std::string name;
    int size;
};
struct TableDefs {
    std::string db, table;
    std::vector<Field> fields;
};

// Each test gets its own folder, registration file and set of loaded servers. The tests fill the
// project through kit_; tool_ is created by makeAndImport and stays empty in tests that import
// nothing.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the first DllRegisterServer below, so that the three servers register under
        // this test's folder and createInstance looks the ProgIDs up in the same place.
        registry_ = std::make_unique<corvane::test::ScopedEnv>("CORVANE_COM_REGISTRY", (dir_.path() / "reg.ini").string());
        for (const char* path : {QUORN_PATH, KELSODB_PATH, PENDLELIB_PATH}) {
            // The three libraries are registered through the same export name, DllRegisterServer.
            // RTLD_LOCAL keeps their symbols apart, and dlsym on the single handle finds the
            // function of that library.
            void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(lib, nullptr) << dlerror();
            // Stored before the next assertion can leave SetUp, so that TearDown closes this
            // library even when its registration fails.
            libs_.push_back(lib);
            auto reg = reinterpret_cast<Server>(dlsym(lib, "DllRegisterServer"));
            ASSERT_NE(reg, nullptr);
            ASSERT_EQ(reg(), S_OK) << path;
        }
        // SUCCEEDED and not S_OK, because CoInitialize answers S_FALSE when the thread is already
        // initialised, which is no failure.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(com::createInstance("QuornKit.QuornKit", IQuornKitClient::iid, kit_.put()), S_OK) << com::lastError();
        // The folders that a run writes into are made here; without "packages" beside the main
        // file, for one, MakeTPK fails. The "import" folder is left out, since the copy in
        // makeAndImport creates it.
        for (auto sub : {"Quorn/wrk/proj", "Quorn/wrk/xdb", "out/packages", "Halverdun Simulator", "client"})
            fs::create_directories(dir_.path() / sub);
    }
    void TearDown() override {
        // The interface pointers go before CoUninitialize and before dlclose: their vtables lie in
        // the libraries, so a release after the unloading would jump into unmapped memory.
        kit_.reset();
        tool_.reset();
        CoUninitialize();
        for (void* lib : libs_) dlclose(lib);
    }

    fs::path app() const { return dir_.path() / "Quorn"; }
    // Only app() is handed to MakeTPK. The simulator's copies are expected in this sibling folder,
    // so the two must keep the same parent.
    fs::path simulator() const { return dir_.path() / "Halverdun Simulator"; }

    void form(SHORT f, const std::string& name, std::vector<SHORT> lengths) {
        ASSERT_EQ(kit_->putProject_Fo(f, B(name).get(), 0, 0, 0, 0, 0, 0, 0, 0), S_OK);
        for (SHORT l = 0; l < SHORT(lengths.size()); ++l)
            ASSERT_EQ(kit_->putProject_Fo_Lin(f, l, 1, B("P").get(), 0, 0, lengths[l], 0, 0, 0, 0, 0, B("").get(), 0, 0,
                                              0, 0, B("").get(), 0),
                      S_OK);
    }
    // Writes the source text to a file named after the table, then hands over the table with its
    // field and delimiter counts before the delimiters and fields themselves. An empty delimiter
    // is a count of 0, which stands for a fixed-width source.
    void lookup(SHORT l, const std::string& name, std::vector<Field> fields, const std::string& source,
                const std::string& delimiter, SHORT key = 0) {
        spit(dir_.path() / (name + ".txt"), source);
        ASSERT_EQ(kit_->putProject_Lookup(l, B(name).get(), SHORT(fields.size()), 0, key,
                                          B((dir_.path() / (name + ".txt")).string()).get(), SHORT(delimiter.size())),
                  S_OK);
        // The interface takes character codes, so ',' goes over as 44. The cast through uint8_t
        // keeps a byte above 127 from arriving as a negative number.
        for (SHORT i = 0; i < SHORT(delimiter.size()); ++i)
            ASSERT_EQ(kit_->putProject_Lookup_DelimiterASCII(l, i, SHORT(uint8_t(delimiter[std::size_t(i)]))), S_OK);
        for (SHORT i = 0; i < SHORT(fields.size()); ++i)
            ASSERT_EQ(kit_->putProject_Lookup_Lookup_Fiel(l, i, B(fields[std::size_t(i)].name).get(),
                                                          SHORT(fields[std::size_t(i)].size)),
                      S_OK);
    }
    // Two lookup tables: one from a delimited source, one from a fixed-width one.
    void lookups() {
        // The blank line between Banana and Cherry is no record: the tests expect a count of 3 for
        // this table, not 4.
        lookup(0, "Items", {{"Code", 4}, {"Name", 8}}, "A1,Apple\r\nB2,Banana\r\n\r\nC3,Cherry\r\n", ",");
        // With no delimiter the field sizes do the cutting: R01S1 is split after 3 bytes into R01
        // and S1.
        lookup(1, "Places", {{"Room", 3}, {"Shelf", 2}}, "R01S1\nR02S2\n", "");
    }

    // MakeTPK, then every table file imported by the tool; the tables that it lists and the
    // definitions that its image holds.
    void makeAndImport(const std::vector<std::tuple<std::string, std::string, int>>& listed,
                       const std::vector<TableDefs>& defs) {
        ASSERT_EQ(kit_->put_AppPath(B(app().string()).get()), S_OK);
        ASSERT_EQ(kit_->MakeTPK(B((dir_.path() / "out" / "main.tpk").string()).get()), S_OK);
        const auto problems = check_program(program_files(dir_.path() / "out" / "main.tpk"));
        // The streamed part is evaluated only when the expectation fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();

        // Work copies and simulator copies, equal.
        std::set<std::string> work, sim;
        for (const auto& e : fs::directory_iterator(app() / "wrk" / "xdb")) work.insert(e.path().filename().string());
        for (const auto& e : fs::directory_iterator(simulator())) sim.insert(e.path().filename().string());
        std::set<std::string> expected;
        // File names carry the table and not the database: {"Db1", "Tbl1", 3} expects Tbl1.xdb.
        // Tables listed under two databases therefore need different names.
        for (const auto& [db, table, count] : listed) expected.insert(table + ".xdb");
        EXPECT_EQ(work, expected);
        EXPECT_EQ(sim, expected);
        for (const std::string& name : work)
            EXPECT_EQ(slurp(app() / "wrk" / "xdb" / name), slurp(simulator() / name)) << name;

        // The tool imports a copy of the work folder (the import consumes its files).
        fs::copy(app() / "wrk" / "xdb", dir_.path() / "import");
        ASSERT_EQ(com::createInstance("Pendlelib.utility", IutilityClient::iid, tool_.put()), S_OK) << com::lastError();
        const fs::path workPath = dir_.path() / "client" / "kelsodb";
        // Neither 0 nor 1, so a call that leaves its result unwritten does not pass for one that
        // answered.
        LONG r = 99;
        // The tool puts its folder "kelsodb" under the path given.
        ASSERT_EQ(tool_->set_work_path(B((dir_.path() / "client").string() + "/").get(), &r), S_OK);
        // This call answers 1 for success, whereas the ones below answer 0.
        ASSERT_EQ(r, 1);
        // From here the order matters: work path, initme, initdbsys, import, listing, freeme. The
        // memory image is read from its file only after freeme.
        ASSERT_EQ(tool_->initme(), S_OK);
        ASSERT_EQ(tool_->initdbsys(&r), S_OK);
        ASSERT_EQ(r, 0);
        ASSERT_EQ(tool_->import_dir_xdb(B((dir_.path() / "import").string()).get(), &r), S_OK);
        EXPECT_EQ(r, 0);
        const std::string log = slurp(workPath / "importxdb.log");
        std::size_t returns = 0;
        for (std::size_t at = log.find("importdb() return "); at != std::string::npos;
             at = log.find("importdb() return ", at + 1)) {
            ++returns;
            // The line end belongs to the comparison, so a longer number that merely begins with 0
            // does not count as success.
            const std::string ok = "importdb() return 0\n";
            EXPECT_EQ(log.compare(at, ok.size(), ok), 0) << log;
        }
        // One return per listed table: a file that the import skipped would show here, although no
        // failing line stands in the log.
        EXPECT_EQ(returns, listed.size()) << log;
        ASSERT_EQ(tool_->listdbsys(B((dir_.path() / "list.txt").string()).get(), &r), S_OK);
        EXPECT_EQ(r, 0);
        ASSERT_EQ(tool_->freeme(), S_OK);

        std::set<std::tuple<std::string, std::string, int>> got;
        std::ifstream list(dir_.path() / "list.txt");
        std::string db, table, count;
        // A table takes three lines: database, table and record count. An incomplete group at the
        // end is dropped, and the comparison as sets makes the order of the list irrelevant.
        while (std::getline(list, db) && std::getline(list, table) && std::getline(list, count))
            got.insert({db, table, std::stoi(count)});
        const std::set<std::tuple<std::string, std::string, int>> want(listed.begin(), listed.end());
        EXPECT_EQ(got, want);

        // The image: system table slots of 26 bytes (names at 2 and 12, header address at 22);
        // a header of 26 bytes (field count at 12), then the definitions of 14 bytes (name in
        // 9, size little-endian at 10).
        const std::string image = slurp(workPath / "sram.dat");
        // An ASSERT, because the offsets below are used without a bounds check. The last slot ends
        // at 254 * 26 + 26 = 6630, well inside this size.
        ASSERT_EQ(image.size(), 2'097'152u);
        for (const TableDefs& t : defs) {
            SCOPED_TRACE(t.table);
            bool found = false;
            for (std::size_t slot = 0; slot < 255 && !found; ++slot) {
                const std::size_t at = slot * 26;
                // Each name is read up to its first zero byte. The database name has the 10 bytes
                // from 2 to 11, the table name those from 12 to 21.
                if (std::string(image.c_str() + at + 2) != t.db || std::string(image.c_str() + at + 12) != t.table)
                    continue;
                found = true;
                const std::size_t header = le(image, at + 22, 4);
                // An ASSERT again: with another count the loop below would read past the
                // definitions and report nonsense.
                ASSERT_EQ(uint8_t(image[header + 12]), t.fields.size());
                for (std::size_t i = 0; i < t.fields.size(); ++i) {
                    // The second field, i = 1, starts at header + 26 + 14 = header + 40.
                    const std::size_t d = header + 26 + 14 * i;
                    EXPECT_EQ(std::string(image.c_str() + d), t.fields[i].name);
                    // The tests give 0 for Fld1 of the output tables, whose size the generator
                    // works out from the form.
                    if (t.fields[i].size > 0) {
                        EXPECT_EQ(int(le(image, d + 10, 2)), t.fields[i].size);
                    }
                }
            }
            EXPECT_TRUE(found);
        }
    }

    // Declared first and so destroyed last, after the environment setting whose value is a path
    // inside this folder.
    corvane::test::TempDir dir_;
    std::unique_ptr<corvane::test::ScopedEnv> registry_;
    std::vector<void*> libs_;
    com::Ptr<IQuornKitClient> kit_;
    com::Ptr<IutilityClient> tool_;
};

TEST_F(EndToEnd, OneTablePerForm) {
    ASSERT_EQ(kit_->putProject_Setting(B("").get(), 1, 0), S_OK);
    form(0, "Stock", {6});
    form(1, "Moves", {4, 3});
    lookups();
    // The output tables come without records, hence 0. Both lookup tables lie in Db1, apart from
    // the output tables in Db0.
    makeAndImport({{"Db0", "DT1", 0}, {"Db0", "DT2", 0}, {"Db1", "Tbl1", 3}, {"Db1", "Tbl2", 2}},
                  {{"Db0", "DT1", {{"Fld1", 0}}},
                   {"Db0", "DT2", {{"Fld1", 0}}},
                   {"Db1", "Tbl1", {{"Code", 4}, {"Name", 8}}},
                   {"Db1", "Tbl2", {{"Room", 3}, {"Shelf", 2}}}});
}

TEST_F(EndToEnd, OneSharedTable) {
    // The second value is the only difference from the test before: 0 makes both forms share DT1,
    // and no DT2 may appear.
    ASSERT_EQ(kit_->putProject_Setting(B("").get(), 0, 0), S_OK);
    form(0, "Stock", {6});
    form(1, "Moves", {4, 3});
    lookups();
    makeAndImport({{"Db0", "DT1", 0}, {"Db1", "Tbl1", 3}, {"Db1", "Tbl2", 2}},
                  {{"Db0", "DT1", {{"Fld1", 0}}},
                   {"Db1", "Tbl1", {{"Code", 4}, {"Name", 8}}},
                   {"Db1", "Tbl2", {{"Room", 3}, {"Shelf", 2}}}});
}

// One shared table with no form that saves a record: no output database at all, as with one table
// per form; the program restores, auto-deletes and lists no output table, and MakeTPK succeeds.
// (The record deletion's confirmation keeps its fixed cases for the tables 1 to 10; no list
// offers them.)
void expectNoOutputDatabase(const fs::path& dir) {
    EXPECT_FALSE(fs::exists(dir / "Quorn" / "wrk" / "proj" / "Db0.hdr"));
    EXPECT_FALSE(fs::exists(dir / "Quorn" / "wrk" / "xdb" / "DT1.xdb"));
    for (const ProgramFile& f : program_files(dir / "out" / "main.tpk"))
        for (const char* name : {"restore_db(\"Db0\")", "set_auto_del", "set_current_tbl(\"DT1\")", "Data Table"})
            EXPECT_EQ(f.text.find(name), std::string::npos) << f.name << ": " << name;
}

TEST_F(EndToEnd, SharedTableOfTheEmptyProject) {
    ASSERT_EQ(kit_->putProject_Setting(B("").get(), 0, 0), S_OK);
    ASSERT_EQ(kit_->put_AppPath(B(app().string()).get()), S_OK);
    ASSERT_EQ(kit_->MakeTPK(B((dir_.path() / "out" / "main.tpk").string()).get()), S_OK);
    const auto problems = check_program(program_files(dir_.path() / "out" / "main.tpk"));
    EXPECT_TRUE(problems.empty()) << problems.front();
    // SetUp made these three folders empty, so a single stray header or table file shows.
    // fs::is_empty would throw on a missing folder.
    EXPECT_TRUE(fs::is_empty(app() / "wrk" / "xdb"));
    EXPECT_TRUE(fs::is_empty(app() / "wrk" / "proj"));
    EXPECT_TRUE(fs::is_empty(simulator()));
    expectNoOutputDatabase(dir_.path());
}

TEST_F(EndToEnd, SharedTableWithAFormThatSavesNothing) {
    ASSERT_EQ(kit_->putProject_Setting(B("").get(), 0, 0), S_OK);
    form(0, "Look", {6});
    // form() passes 0 for the record choice, so the form's head is put a second time with 1 in
    // that place.
    ASSERT_EQ(kit_->putProject_Fo(0, B("Look").get(), 0, 0, 0, 0, 1, 0, 0, 0), S_OK); // record choice 1: no save
    lookups();
    makeAndImport({{"Db1", "Tbl1", 3}, {"Db1", "Tbl2", 2}},
                  {{"Db1", "Tbl1", {{"Code", 4}, {"Name", 8}}}, {"Db1", "Tbl2", {{"Room", 3}, {"Shelf", 2}}}});
    // The lookup database keeps its name Db1 even though no Db0 stands before it.
    EXPECT_TRUE(fs::exists(app() / "wrk" / "proj" / "Db1.hdr"));
    expectNoOutputDatabase(dir_.path());
}

// The builder late-bound, as a scripting client calls it: members by name through Invoke.
TEST_F(EndToEnd, BuilderByNameThroughInvoke) {
    com::Ptr<IDispatch> d;
    ASSERT_EQ(com::createInstance("kelsodbdll.KelsoDb", IID_IDispatch, d.put()), S_OK) << com::lastError();
    // Looks the member up by name and invokes it by the number found. The arguments come in the
    // order of the signature; they are taken by value, so turning them round leaves the caller's
    // list alone.
    auto call = [&](const char16_t* name, std::vector<VARIANT> args, VARIANT* result) {
        DISPID id = -1;
        LPOLESTR n = const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(name));
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        std::reverse(args.begin(), args.end());   // the last argument first
        DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        VariantInit(result);
        return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
    };
    // Owns the strings for the whole test. The VARIANTs only borrow the pointers, so VariantClear
    // must not be called on them, or the same string would be freed twice.
    std::vector<com::Bstr> texts;
    auto text = [&](const std::string& s) {
        texts.emplace_back(s);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = texts.back().get();
        return v;
    };
    auto number = [](LONG n) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = n;
        return v;
    };
    VARIANT r;
    EXPECT_EQ(call(u"begin_table", {}, &r), S_OK);
    EXPECT_EQ(call(u"add_field", {text("Fld1"), text("string"), text("12"), text("0")}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 1);
    EXPECT_EQ(call(u"define_table", {number(1), text("Db0"), text("DT1"), number(-1), number(1), number(0)}, &r), S_OK);
    const fs::path xdb = dir_.path() / "DT1.xdb";
    EXPECT_EQ(call(u"build_xdb", {text(""), text("NULL"), text(xdb.string()), number(0)}, &r), S_OK);
    EXPECT_EQ(r.lVal, 0);
    EXPECT_EQ(fs::file_size(xdb), 54u);
    // The refusal comes back as the member's failure, reported by Invoke as an exception.
    EXPECT_EQ(call(u"define_table", {number(1), text(""), text("DT1"), number(-1), number(1), number(0)}, &r),
              DISP_E_EXCEPTION);
}

// A field name longer than a definition holds: that table gets no file, every other file is
// written, and the run says which table and field.
TEST_F(EndToEnd, LookupFieldNameOfNineBytes) {
    // "NineBytes" has 9 characters, and the 9 bytes of a definition's name must also hold the
    // closing zero, so 8 is the longest name that fits.
    ASSERT_EQ(kit_->putProject_Setting(B("").get(), 0, 0), S_OK);
    form(0, "Stock", {6});
    lookups();
    lookup(2, "Long", {{"NineBytes", 4}}, "x\n", ",");
    ASSERT_EQ(kit_->put_AppPath(B(app().string()).get()), S_OK);
    ::testing::internal::CaptureStderr();
    // S_FALSE is a success code: a client testing with SUCCEEDED sees no error. The exact
    // comparison tells the partial result from the S_OK of a complete run.
    EXPECT_EQ(kit_->MakeTPK(B((dir_.path() / "out" / "main.tpk").string()).get()), S_FALSE);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tbl3"), std::string::npos) << err;
    EXPECT_NE(err.find("NineBytes"), std::string::npos) << err;
    for (const char* name : {"DT1.xdb", "Tbl1.xdb", "Tbl2.xdb"}) {
        EXPECT_TRUE(fs::exists(app() / "wrk" / "xdb" / name)) << name;
        EXPECT_TRUE(fs::exists(simulator() / name)) << name;
    }
    EXPECT_FALSE(fs::exists(app() / "wrk" / "xdb" / "Tbl3.xdb"));
    EXPECT_FALSE(fs::exists(simulator() / "Tbl3.xdb"));
    EXPECT_TRUE(fs::exists(dir_.path() / "out" / "packages" / "UsrFrmEvent.tpk"));
}

} // namespace
} // namespace generator::test
