// The run time end to end: a server library registered by comreg, created by ProgID, called
// through its slots and through Invoke, released and unloaded; and the errors a client meets.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/com/com.h"
#include "platform/com/registry.h"
#include "platform/com/server.h"
#include "test_server.h"

// Exercises a COM run time and its comreg tool together: the tool runs as a child process and
// writes a registration file in a temporary directory, and the run time in this process then
// resolves ProgIDs and class ids through that same file. The ComRuntime fixture sets up the file's
// path, the environment variable that names it and the thread's initialisation; ComInvoke adds a
// registered server and an IDispatch pointer to it. Whether the server library is mapped is state
// of the whole process, so objects must be released before unloading is checked.
extern char** environ;
// The string stored in described belongs to the caller, who frees it with SysFreeString.
extern "C" HRESULT c_client_run(LPCOLESTR progId, const IID* iid, BSTR* described, LONG* count);

namespace {

using corvane::test::ScopedEnv;
using corvane::test::TempDir;

// A file that cannot be opened reads as an empty string, and binary mode keeps the bytes exact for
// the before and after comparisons.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A status of -1 means that the tool did not start or was ended by a signal, so it cannot be
// mistaken for an exit code.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Starts comreg with an argument vector and waits for it.
ToolRun comreg(const TempDir& dir, std::vector<std::string> args) {
    // The output goes to files, not pipes, so the child cannot block on a full pipe while the
    // parent sits in waitpid. Each run truncates both files.
    const std::string out = (dir / "comreg.out").string(), err = (dir / "comreg.err").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program path becomes argv[0]. It goes in before the pointers are collected, because a
    // later insert could move the strings and leave the pointers dangling.
    args.insert(args.begin(), COMREG);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ToolRun r;
    pid_t pid;
    // Passing environ hands the child the registry variable set by the fixture, so the tool and
    // this process work on the same file.
    if (posix_spawn(&pid, COMREG, &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// RTLD_NOLOAD finds the library only if it is already mapped, but success still adds a reference.
// Without the dlclose the check itself would keep the library loaded.
bool loaded(const char* path) {
    void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// E_FAIL stands for a library that is not loaded or lacks the export, which keeps it apart from
// the S_OK and S_FALSE of a real answer. The handle is held until the call has returned, so the
// code cannot be unmapped under it.
HRESULT serverCanUnloadNow() {
    void* h = dlopen(COMTEST_SERVER, RTLD_NOW | RTLD_NOLOAD);
    if (!h) return E_FAIL;
    auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(h, "DllCanUnloadNow"));
    HRESULT hr = fn ? fn() : E_FAIL;
    dlclose(h);
    return hr;
}

// The ids are spelled out as text, so the comparisons below also check the braces and upper-case
// digits that registration writes.
const std::string kClsid = "{3F6B2A10-7C41-4E8D-A155-0B9E6127D402}";
const std::string kLibid = "{3F6B2A10-7C41-4E8D-A155-0B9E6127D403}";
const std::string kIid = "{3F6B2A10-7C41-4E8D-A155-0B9E6127D401}";

class ComRuntime : public ::testing::Test {
protected:
    TempDir dir;
    // Members are built in declaration order: this path needs dir, and env needs this path.
    std::filesystem::path regPath = dir / "reg.ini";
    ScopedEnv env{"CORVANE_COM_REGISTRY", regPath.string()};

    // S_FALSE would not do here: it would mean that an earlier test left this thread initialised.
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // A failed ASSERT leaves only this helper; the test that called it goes on.
    void registerServer() {
        ToolRun r = comreg(dir, {COMTEST_SERVER});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void addToRegistry(const std::function<void(com::Registry&)>& change) {
        std::string error;
        ASSERT_TRUE(com::Registry::update(regPath, [&](com::Registry& r) { change(r); return true; }, error)) << error;
    }
    // Reads the file afresh on each call, so it sees what the child process has just written.
    // EXPECT is used because ASSERT cannot return from a function that yields a value.
    com::Registry registry() {
        com::Registry reg;
        std::string error;
        EXPECT_TRUE(reg.load(regPath, error)) << error;
        return reg;
    }
};

TEST_F(ComRuntime, ComregWritesTheKeysOfTheServerAndUnregisterRemovesExactlyThem) {
    addToRegistry([](com::Registry& r) { r.setValue("Other.Thing", "", "kept"); });
    // With a foreign key already in place, comparing the whole file at the end catches both a
    // leftover of the server and a removed stranger.
    const std::string before = readFile(regPath);
    registerServer();

    com::Registry reg = registry();
    const std::string key = "CLSID\\" + kClsid;
    EXPECT_EQ(reg.value("ComTest.Echo.1"), "ComTest Class");
    EXPECT_EQ(reg.value("ComTest.Echo.1\\CLSID"), kClsid);
    EXPECT_EQ(reg.value("ComTest.Echo"), "ComTest Class");
    EXPECT_EQ(reg.value("ComTest.Echo\\CLSID"), kClsid);
    EXPECT_EQ(reg.value("ComTest.Echo\\CurVer"), "ComTest.Echo.1");
    EXPECT_EQ(reg.value(key), "ComTest Class");
    EXPECT_EQ(reg.value(key + "\\ProgID"), "ComTest.Echo.1");
    EXPECT_EQ(reg.value(key + "\\VersionIndependentProgID"), "ComTest.Echo");
    // The path is normalised as text only, so a build path with ".." parts still matches the
    // registered one.
    EXPECT_EQ(reg.value(key + "\\InprocServer32"), std::filesystem::path(COMTEST_SERVER).lexically_normal().string());
    EXPECT_EQ(reg.value(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_TRUE(reg.hasKey(key + "\\Programmable"));
    EXPECT_EQ(reg.value(key + "\\TypeLib"), kLibid);
    EXPECT_EQ(reg.value("TypeLib\\" + kLibid + "\\1.0"), "ComTest 1.0 Type Library");
    EXPECT_EQ(reg.value("Interface\\" + kIid), "IComTest");
    EXPECT_EQ(reg.value("Interface\\" + kIid + "\\TypeLib"), kLibid);

    ToolRun list = comreg(dir, {"-l"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find(kClsid + "\tComTest.Echo.1\t"), std::string::npos) << list.out;

    // Registering twice changes nothing.
    const std::string once = readFile(regPath);
    registerServer();
    EXPECT_EQ(readFile(regPath), once);

    ToolRun r = comreg(dir, {"-u", COMTEST_SERVER});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(regPath), before);
}

TEST_F(ComRuntime, UnregisterLeavesAProgIdThatNowNamesAnotherClass) {
    registerServer();
    // The version-independent ProgID now points at another class, as if a different server had
    // taken it over. Unregistering has to look at the CLSID under the name before deleting it; the
    // versioned name still points at this server and must go.
    addToRegistry([](com::Registry& r) { r.setValue("ComTest.Echo\\CLSID", "", "{00000000-0000-0000-0000-0000000000AA}"); });
    ASSERT_EQ(comreg(dir, {"-u", COMTEST_SERVER}).status, 0);
    com::Registry reg = registry();
    EXPECT_EQ(reg.value("ComTest.Echo\\CLSID"), "{00000000-0000-0000-0000-0000000000AA}");
    EXPECT_FALSE(reg.hasKey("ComTest.Echo.1"));
    EXPECT_FALSE(reg.hasKey("CLSID\\" + kClsid + "\\InprocServer32"));
}

TEST_F(ComRuntime, ComregReportsFailuresClearly) {
    std::ofstream(regPath) << "garbage\n";
    ToolRun damaged = comreg(dir, {COMTEST_SERVER});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("damaged registration file"), std::string::npos) << damaged.err;
    // The tool must leave a file it cannot parse as it was; writing back a partly read registry
    // would lose entries.
    EXPECT_EQ(readFile(regPath), "garbage\n");
    ToolRun listDamaged = comreg(dir, {"-l"});
    EXPECT_EQ(listDamaged.status, 1);
    EXPECT_NE(listDamaged.err.find("damaged"), std::string::npos) << listDamaged.err;

    EXPECT_EQ(comreg(dir, {(dir / "missing.so").string()}).status, 1);
    // The registration file is still damaged here, yet the message must be about the missing
    // export.
    ToolRun notServer = comreg(dir, {COMTEST_NOEXPORT});
    EXPECT_EQ(notServer.status, 1);
    EXPECT_NE(notServer.err.find("no DllRegisterServer"), std::string::npos) << notServer.err;
    // Status 2 marks wrong usage, as opposed to 1 for an operation that failed.
    EXPECT_EQ(comreg(dir, {}).status, 2);
}

TEST_F(ComRuntime, CreatesByBothProgIdsCallsThroughSlotsAndUnloadsWhenReleased) {
    registerServer();
    CLSID byIndependent{}, byVersioned{};
    ASSERT_EQ(CLSIDFromProgID(u"ComTest.Echo", &byIndependent), S_OK);
    // The name is registered as ComTest.Echo.1, so the lower-case spelling shows that the lookup
    // ignores case.
    ASSERT_EQ(CLSIDFromProgID(u"comtest.echo.1", &byVersioned), S_OK);
    EXPECT_TRUE(byIndependent == kComTestClsid);
    EXPECT_TRUE(byVersioned == kComTestClsid);
    {
        // The inner scope releases both objects at its end, before the checks that the library may
        // be unloaded.
        com::Ptr<IComTest> a, b;
        ASSERT_EQ(com::createInstance("ComTest.Echo", IComTest::iid, a.put()), S_OK);
        ASSERT_EQ(com::createInstance("ComTest.Echo.1", IComTest::iid, b.put()), S_OK);
        EXPECT_NE(a.get(), b.get());

        // The explicit length is needed because a plain pointer would stop at the embedded null
        // after two units. The six units are h, the accented e, the null, x and the two surrogates
        // of the emoji, so the round trip covers each of these.
        const std::u16string text(u"h\u00E9\0x\U0001F600", 6);
        com::Bstr in(text), out;
        ASSERT_EQ(a->Describe(-7, 70000, in.get(), out.put()), S_OK);
        EXPECT_EQ(out.view(), u"-7,70000," + text);
        // A null BSTR counts as an empty string, so nothing follows the last comma.
        ASSERT_EQ(a->Describe(1, 2, nullptr, out.put()), S_OK);
        EXPECT_EQ(out.view(), u"1,2,");

        LONG count = -1;
        ASSERT_EQ(a->put_Count(5), S_OK);
        ASSERT_EQ(a->get_Count(&count), S_OK);
        EXPECT_EQ(count, 5);
        // The count belongs to the object: b still reads 0 after a was set to 5.
        ASSERT_EQ(b->get_Count(&count), S_OK);
        EXPECT_EQ(count, 0);

        com::Bstr two(std::string_view("two"));
        ASSERT_EQ(a->put_Item(2, two.get()), S_OK);
        ASSERT_EQ(a->get_Item(2, out.put()), S_OK);
        EXPECT_EQ(out.utf8(), "two");
        // Index 9 lies outside 0 to 3. The server nulls the output before it checks the range, so
        // the earlier "two" cannot be left behind.
        EXPECT_EQ(a->get_Item(9, out.put()), E_INVALIDARG);
        EXPECT_EQ(out.get(), nullptr);

        SHORT v = 21;
        // Twice frees the string it is given and stores a new one in its place, so the caller
        // frees only the final value.
        BSTR ab = com::allocUtf8("ab");
        ASSERT_EQ(a->Twice(&v, &ab), S_OK);
        EXPECT_EQ(v, 42);
        EXPECT_EQ(com::toUtf8(ab), "abab");
        SysFreeString(ab);
        EXPECT_EQ(a->Fail(), E_FAIL);

        // Alive objects keep the library.
        EXPECT_EQ(serverCanUnloadNow(), S_FALSE);
        CoFreeUnusedLibraries();
        EXPECT_TRUE(loaded(COMTEST_SERVER));
    }
    // This must be asked before the libraries are freed: once the library is gone the helper finds
    // no handle and returns E_FAIL.
    EXPECT_EQ(serverCanUnloadNow(), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(loaded(COMTEST_SERVER));

    // It loads again on demand.
    com::Ptr<IUnknown> again;
    // The pointer dies with the test body, which is before TearDown uninitialises the thread.
    EXPECT_EQ(com::createInstance("ComTest.Echo", IUnknown::iid, again.put()), S_OK);
}

TEST_F(ComRuntime, AServerLockKeepsTheLibrary) {
    registerServer();
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ComTest.Echo", &clsid), S_OK);
    com::Ptr<IUnknown> obj;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, obj.put()), S_OK);
    // With the object gone, a lock on the server is the one thing left that can hold the library.
    obj.reset();
    // The library is still mapped after the last release, as unloading waits for
    // CoFreeUnusedLibraries. This handle also keeps the code in place for the direct calls below.
    void* h = dlopen(COMTEST_SERVER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    // The counts are the library's own: they are not exported for another library to share.
    EXPECT_EQ(dlsym(h, "_ZN3com12ServerModule7objectsE"), nullptr);
    // The two strings are the mangled names of com::ServerModule::objects and
    // com::ServerModule::locks. If servers shared one counter, a live object of one would hold
    // another in memory.
    EXPECT_EQ(dlsym(h, "_ZN3com12ServerModule5locksE"), nullptr);
    auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(h, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(get(clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(1);
    EXPECT_EQ(serverCanUnloadNow(), S_FALSE);
    factory->LockServer(0);
    factory->LockServer(0);  // one unlock too many does not go below zero
    factory->Release();
    // S_OK also shows that the surplus unlock was ignored: a lock count of -1 would not be a clean
    // zero.
    EXPECT_EQ(serverCanUnloadNow(), S_OK);
    dlclose(h);
}

TEST_F(ComRuntime, ACClientCallsThroughTheFunctionTables) {
    registerServer();
    BSTR described = nullptr;
    LONG count = 0;
    // Describe joins its arguments with commas, so the text "3,4,c" proves that two numbers and a
    // string arrived in the right order.
    ASSERT_EQ(c_client_run(u"ComTest.Echo", &IComTest::iid, &described, &count), S_OK);
    EXPECT_EQ(com::toUtf8(described), "3,4,c");
    EXPECT_EQ(count, 77);
    SysFreeString(described);
}

// ---- Invoke -------------------------------------------------------------------------------

VARIANT i2(SHORT v) { VARIANT r; VariantInit(&r); r.vt = VT_I2; r.iVal = v; return r; }
VARIANT i4(LONG v) { VARIANT r; VariantInit(&r); r.vt = VT_I4; r.lVal = v; return r; }
// VT_INT has the same width as VT_I4 but is a type of its own, so Invoke has to accept it
// separately.
VARIANT intv(INT v) { VARIANT r; VariantInit(&r); r.vt = VT_INT; r.intVal = v; return r; }
// True in a VARIANT is -1, with all 16 bits set, not 1.
VARIANT boolv(bool v) { VARIANT r; VariantInit(&r); r.vt = VT_BOOL; r.boolVal = v ? -1 : 0; return r; }
// The variant borrows the string without copying it. The caller still owns it, so VariantClear
// must not be run on the result.
VARIANT bstrv(BSTR b) { VARIANT r; VariantInit(&r); r.vt = VT_BSTR; r.bstrVal = b; return r; }
// The pointer must refer to storage of exactly the type named by vt and stay valid until the call
// returns.
VARIANT byref(VARTYPE vt, void* p) { VARIANT r; VariantInit(&r); r.vt = VT_BYREF | vt; r.byref = p; return r; }

// The text x is a shared argument: variants made from it only borrow it, so it lives as long as
// the fixture.
class ComInvoke : public ComRuntime {
protected:
    com::Ptr<IDispatch> disp;
    com::Bstr x{std::string_view("x")};

    void SetUp() override {
        // The base comes first, because the thread must be initialised before an object can be
        // created.
        ComRuntime::SetUp();
        registerServer();
        ASSERT_EQ(com::createInstance("ComTest.Echo", IDispatch::iid, disp.put()), S_OK);
    }
    void TearDown() override {
        // Members are destroyed only after TearDown, so without this reset the object would be
        // released after CoUninitialize.
        disp.reset();
        ComRuntime::TearDown();
    }

    DISPID id(const char16_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // The marker value makes it visible if a failed lookup left the output untouched.
        DISPID d = 12345;
        EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &d), S_OK);
        return d;
    }
    // args in parameter order; they are handed over reversed, as Invoke expects.
    HRESULT invoke(DISPID member, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr,
                   UINT* argErr = nullptr, std::vector<DISPID> named = {}) {
        // For arguments a, b, c the array becomes c, b, a, so an error index of 2 means the first
        // of three parameters. The copies are shallow: by-reference variants still point at the
        // caller's variables, and results written back reach them.
        std::vector<VARIANT> rev(args.rbegin(), args.rend());
        DISPPARAMS p{rev.data(), named.data(), UINT(rev.size()), UINT(named.size())};
        // No EXCEPINFO is passed, so tests that examine a member's own failure call Invoke
        // directly.
        return disp->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &p, result, nullptr, argErr);
    }
};

TEST_F(ComInvoke, CallsAMethodByNameCoercingIntegersToTheParameterWidth) {
    // Each row calls Describe, which takes a SHORT, a LONG and a string. In overflowForShort,
    // 40000 is above 32767 and is the first of three arguments, hence index 2; boolForLong blames
    // the middle one, index 1. An argErr of 99 means that no single argument is to blame.
    struct Case {
        const char* name;
        std::vector<VARIANT> args;
        HRESULT hr;
        UINT argErr;  // index into the reversed argument array
        const char* result;
    } cases[] = {
        {"scriptSends32BitForShort", {i4(7), i2(-5), bstrv(x.get())}, S_OK, 99, "7,-5,x"},
        {"intType", {intv(-300), intv(100000), bstrv(x.get())}, S_OK, 99, "-300,100000,x"},
        {"shortLimits", {i4(-32768), i4(32767), bstrv(nullptr)}, S_OK, 99, "-32768,32767,"},
        {"shortByReference", {byref(VT_I4, new LONG(12)), i4(1), bstrv(x.get())}, S_OK, 99, "12,1,x"},
        {"overflowForShort", {i4(40000), i4(1), bstrv(x.get())}, DISP_E_OVERFLOW, 2, nullptr},
        {"textForShort", {bstrv(x.get()), i4(1), bstrv(x.get())}, DISP_E_TYPEMISMATCH, 2, nullptr},
        {"boolForLong", {i2(1), boolv(true), bstrv(x.get())}, DISP_E_TYPEMISMATCH, 1, nullptr},
        {"numberForText", {i2(1), i4(1), i4(3)}, DISP_E_TYPEMISMATCH, 0, nullptr},
        {"nullReference", {byref(VT_I2, nullptr), i4(1), bstrv(x.get())}, DISP_E_TYPEMISMATCH, 2, nullptr},
        {"tooFew", {i2(1), i4(1)}, DISP_E_BADPARAMCOUNT, 99, nullptr},
        {"tooMany", {i2(1), i4(1), bstrv(x.get()), i2(0)}, DISP_E_BADPARAMCOUNT, 99, nullptr},
    };
    // The name is registered as Describe, so this also shows that member names ignore case.
    const DISPID describe = id(u"DESCRIBE");
    EXPECT_EQ(describe, 1);
    for (auto& c : cases) {
        VARIANT result;
        VariantInit(&result);
        UINT argErr = 99;
        EXPECT_EQ(invoke(describe, DISPATCH_METHOD, c.args, &result, &argErr), c.hr) << c.name;
        EXPECT_EQ(argErr, c.argErr) << c.name;
        if (c.result) {
            EXPECT_EQ(result.vt, VT_BSTR) << c.name;
            EXPECT_EQ(com::toUtf8(result.bstrVal), c.result) << c.name;
        } else {
            // A refused call must leave the result empty, with nothing for the caller to free.
            EXPECT_EQ(result.vt, VT_EMPTY) << c.name;
        }
        VariantClear(&result);
        // The LONG of shortByReference is allocated in the table because it has to outlive the
        // row's construction. The test on vt picks out that row; the null reference has type VT_I2
        // and is passed over.
        for (auto& a : c.args)
            if (a.vt == (VT_BYREF | VT_I4)) delete a.plVal;
    }
    // Without a place for the result the returned text is freed (checked by the leak checker).
    EXPECT_EQ(invoke(describe, DISPATCH_METHOD, {i2(1), i2(2), bstrv(x.get())}), S_OK);
}

TEST_F(ComInvoke, PropertiesIncludingIndexedOnes) {
    const DISPID count = id(u"Count"), item = id(u"item");
    VARIANT result;
    VariantInit(&result);
    // The new value of a property put travels as an argument named DISPID_PROPERTYPUT. The 16-bit
    // 12 is widened to the LONG parameter and therefore reads back as VT_I4.
    EXPECT_EQ(invoke(count, DISPATCH_PROPERTYPUT, {i2(12)}, nullptr, nullptr, {DISPID_PROPERTYPUT}), S_OK);
    EXPECT_EQ(invoke(count, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 12);
    // Script clients ask for a method or a property get at once.
    EXPECT_EQ(invoke(count, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.lVal, 12);

    com::Bstr one(std::string_view("one"));
    // The index comes first and the value last, so after the reversal the value stands at position
    // 0, where named arguments belong.
    EXPECT_EQ(invoke(item, DISPATCH_PROPERTYPUT, {i4(1), bstrv(one.get())}, nullptr, nullptr, {DISPID_PROPERTYPUT}),
              S_OK);
    EXPECT_EQ(invoke(item, DISPATCH_PROPERTYGET, {i2(1)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(com::toUtf8(result.bstrVal), "one");
    VariantClear(&result);

    // The member's failure comes back as an exception carrying its code.
    EXCEPINFO info{};
    // A single argument needs no reversing, so the array can be passed as it is.
    std::vector<VARIANT> args{i2(7)};
    DISPPARAMS p{args.data(), nullptr, 1, 0};
    // Index 7 is outside 0 to 3, so get_Item returns E_INVALIDARG. Invoke itself reports only
    // DISP_E_EXCEPTION, and the real code is found in scode.
    EXPECT_EQ(disp->Invoke(item, IID_NULL, 0, DISPATCH_PROPERTYGET, &p, &result, &info, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_INVALIDARG);
    EXPECT_EQ(result.vt, VT_EMPTY);
    // The strings in EXCEPINFO belong to the caller once Invoke has returned.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);

    // The only name accepted for an argument is DISPID_PROPERTYPUT; the id 5 is refused.
    EXPECT_EQ(invoke(count, DISPATCH_PROPERTYPUT, {i2(1)}, nullptr, nullptr, {5}), DISP_E_NONAMEDARGS);
    // One named argument is announced while the argument array is empty, so the counts contradict
    // each other.
    EXPECT_EQ(invoke(count, DISPATCH_PROPERTYGET, {}, &result, nullptr, {DISPID_PROPERTYPUT}), E_INVALIDARG);
    // Member 1 is Describe, which exists but has no property put.
    EXPECT_EQ(invoke(1, DISPATCH_PROPERTYPUT, {i2(1)}), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ComInvoke, ByReferenceArgumentsAreWrittenBack) {
    const DISPID twice = id(u"Twice");
    SHORT v = 21;
    BSTR text = com::allocUtf8("ab");
    EXPECT_EQ(invoke(twice, DISPATCH_METHOD, {byref(VT_I2, &v), byref(VT_BSTR, &text)}), S_OK);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(com::toUtf8(text), "abab");
    SysFreeString(text);

    // A script's variables: a variant holding a 32-bit number, and an empty one.
    VARIANT number = i4(4), empty;
    VariantInit(&empty);
    // The number is narrowed to a SHORT, doubled and written back as 8 in its original type,
    // VT_I4. The empty variant has no type to keep, so it becomes a string, and doubling no text
    // gives "".
    EXPECT_EQ(invoke(twice, DISPATCH_METHOD, {byref(VT_VARIANT, &number), byref(VT_VARIANT, &empty)}), S_OK);
    EXPECT_EQ(number.vt, VT_I4);
    EXPECT_EQ(number.lVal, 8);
    EXPECT_EQ(empty.vt, VT_BSTR);
    EXPECT_EQ(com::toUtf8(empty.bstrVal), "");
    VariantClear(&empty);

    // A 32-bit variable whose doubled value no longer fits the 16-bit parameter is refused before the call.
    LONG big = 40000;
    BSTR t = nullptr;
    UINT argErr = 99;
    // 40000 is itself above 32767, the largest SHORT, so the conversion fails before the server is
    // reached. The first of two arguments has index 1 after the reversal.
    EXPECT_EQ(invoke(twice, DISPATCH_METHOD, {byref(VT_I4, &big), byref(VT_BSTR, &t)}, nullptr, &argErr), DISP_E_OVERFLOW);
    EXPECT_EQ(argErr, 1u);
    // By value where a reference is needed.
    EXPECT_EQ(invoke(twice, DISPATCH_METHOD, {i2(1), byref(VT_BSTR, &t)}, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u);
}

TEST_F(ComInvoke, NamesErrorsAndTypeInformation) {
    EXCEPINFO info{};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The server's Fail throws a C++ exception. It must not cross the interface, so it arrives
    // here as E_FAIL, with the member's name as the source.
    EXPECT_EQ(disp->Invoke(id(u"fail"), IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_FAIL);
    EXPECT_EQ(com::toUtf8(info.bstrSource), "Fail");
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);

    EXPECT_EQ(invoke(99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    // The interface id parameter is reserved and has to be IID_NULL.
    EXPECT_EQ(disp->Invoke(1, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(disp->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    DISPID named = 0;
    EXPECT_EQ(invoke(1, DISPATCH_METHOD, {i2(1), i2(1), bstrv(nullptr)}, nullptr, nullptr, {named}),
              DISP_E_NONAMEDARGS);

    // In the server's source "small" is the first parameter of Describe, but its member table
    // holds only member names, so parameter names cannot be resolved.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Nope"), const_cast<LPOLESTR>(u"small")};
    DISPID ids[2] = {7, 7};
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    names[0] = const_cast<LPOLESTR>(u"Describe");
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    // A partial failure still fills in what was found: the member gets its id and only the unknown
    // name gets DISPID_UNKNOWN.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(disp->GetIDsOfNames(IID_IUnknown, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);

    UINT n = 9;
    EXPECT_EQ(disp->GetTypeInfoCount(&n), S_OK);
    EXPECT_EQ(n, 0u);
    // This is just a non-null starting value, which shows that the failing call clears the output;
    // it is not dereferenced.
    ITypeInfo* ti = reinterpret_cast<ITypeInfo*>(&n);
    EXPECT_EQ(disp->GetTypeInfo(0, 0, &ti), DISP_E_BADINDEX);
    EXPECT_EQ(ti, nullptr);
}

// ---- Errors of creation ---------------------------------------------------------------------

TEST_F(ComRuntime, CreationErrors) {
    registerServer();
    const std::string other = "{0F0F0F0F-0000-0000-0000-000000000001}";
    const std::string noExport = "{0F0F0F0F-0000-0000-0000-000000000002}";
    const std::string missing = "{0F0F0F0F-0000-0000-0000-000000000003}";
    addToRegistry([&](com::Registry& r) {
        // A class the test server does not serve.
        r.setValue("ComTest.Other\\CLSID", "", other);
        // The library exists and loads, but its DllGetClassObject is asked for a class it does not
        // know.
        r.setValue("CLSID\\" + other + "\\InprocServer32", "", COMTEST_SERVER);
        r.setValue("ComTest.NoExport\\CLSID", "", noExport);
        r.setValue("CLSID\\" + noExport + "\\InprocServer32", "", COMTEST_NOEXPORT);
        r.setValue("ComTest.Missing\\CLSID", "", missing);
        // No such file is created in the temporary directory, so loading must fail.
        r.setValue("CLSID\\" + missing + "\\InprocServer32", "", (dir / "gone.so").string());
        r.setValue("ComTest.Unserved\\CLSID", "", "{0F0F0F0F-0000-0000-0000-000000000004}");
    });
    struct Case {
        const char* progId;
        HRESULT hr;
    } cases[] = {
        {"No.Such.Thing", REGDB_E_CLASSNOTREG},
        {"ComTest.Unserved", REGDB_E_CLASSNOTREG},
        {"ComTest.Other", CLASS_E_CLASSNOTAVAILABLE},
        {"ComTest.NoExport", CLASS_E_CLASSNOTAVAILABLE},
        {"ComTest.Missing", CO_E_DLLNOTFOUND},
        {"", CO_E_CLASSSTRING},
        {"CLSID\\" , CO_E_CLASSSTRING},
    };
    for (const auto& c : cases) {
        // The output starts as a non-null pointer to itself, so the check below proves that a
        // failing call cleared it.
        void* out = &out;
        EXPECT_EQ(com::createInstance(c.progId, IUnknown::iid, &out), c.hr) << c.progId;
        EXPECT_EQ(out, nullptr) << c.progId;
    }
    void* out0 = &out0;
    // ComTest.Echo has 12 characters; the null and the x make 14. If the name were cut at the
    // null, it would match a registered class.
    EXPECT_EQ(com::createInstance(std::string_view("ComTest.Echo\0x", 14), IUnknown::iid, &out0), CO_E_CLASSSTRING);
    EXPECT_EQ(out0, nullptr);
    // A library that turned out to be no server must not stay mapped after the failed attempt.
    EXPECT_FALSE(loaded(COMTEST_NOEXPORT));
    com::Ptr<IUnknown> probe;
    // The failure is repeated so that lastError describes this case and not the bad name tried
    // just before.
    EXPECT_EQ(com::createInstance("ComTest.Missing", IUnknown::iid, probe.put()), CO_E_DLLNOTFOUND);
    EXPECT_NE(com::lastError().find("gone.so"), std::string::npos) << com::lastError();

    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ComTest.Echo", &clsid), S_OK);
    com::Ptr<IComTest> outer;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IComTest::iid, outer.put()), S_OK);
    void* out = &out;
    // A non-null outer object asks for aggregation, which this class does not support.
    EXPECT_EQ(CoCreateInstance(clsid, outer.get(), CLSCTX_INPROC_SERVER, IUnknown::iid, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    out = &out;
    // The class exists, but its objects do not implement IClassFactory, so the error is about the
    // interface and not the class.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IClassFactory::iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    out = &out;
    // This context asks for a server in another process, and only an in-process one is registered.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IUnknown::iid, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, nullptr), E_POINTER);

    // A thread that did not initialise.
    HRESULT onThread = S_OK;
    // Initialisation belongs to a thread, so the fixture's CoInitialize does not cover this one.
    // The join comes before onThread is read.
    std::thread([&] {
        void* o = nullptr;
        onThread = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, &o);
    }).join();
    EXPECT_EQ(onThread, CO_E_NOTINITIALIZED);
}

TEST_F(ComRuntime, ADamagedRegistrationFileIsAClearErrorNotACrash) {
    registerServer();
    std::string text = readFile(regPath);
    // The text was read earlier because this open truncates the file. The temporary stream closes
    // at the end of the statement, so the content is written out before the lookup.
    std::ofstream(regPath, std::ios::binary) << text << "[broken\n";
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"ComTest.Echo", &clsid), REGDB_E_READREGDB);
    EXPECT_NE(com::lastError().find("damaged registration file"), std::string::npos) << com::lastError();
    EXPECT_NE(com::lastError().find(regPath.string()), std::string::npos) << com::lastError();
    void* out = &out;
    // Creating by class id skips the ProgID step, and must report the damaged file all the same.
    EXPECT_EQ(CoCreateInstance(kComTestClsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, &out), REGDB_E_READREGDB);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ComRuntime, ProgIdFollowsCurVerAndSurvivesALoop) {
    addToRegistry([](com::Registry& r) {
        r.setValue("Multi.Ver\\CLSID", "", "{00000000-0000-0000-0000-000000000001}");
        r.setValue("Multi.Ver\\CurVer", "", "Multi.Ver.2");
        r.setValue("Multi.Ver.2\\CLSID", "", "{00000000-0000-0000-0000-000000000002}");
        r.setValue("Loop.A\\CurVer", "", "Loop.B");
        r.setValue("Loop.B\\CurVer", "", "Loop.A");
        r.setValue("Loop.B\\CLSID", "", "{00000000-0000-0000-0000-00000000000B}");
        r.setValue("Bad.Guid\\CLSID", "", "not a guid");
    });
    CLSID c{};
    // Multi.Ver has a CLSID of its own ending in 1, but CurVer takes precedence and leads to
    // Multi.Ver.2, whose CLSID ends in 2.
    ASSERT_EQ(CLSIDFromProgID(u"Multi.Ver", &c), S_OK);
    EXPECT_EQ(com::toString(c), "{00000000-0000-0000-0000-000000000002}");
    // A and B name each other as current version, so the walk has to end by itself. Only Loop.B
    // has a CLSID, and that one is the result.
    ASSERT_EQ(CLSIDFromProgID(u"Loop.A", &c), S_OK);
    EXPECT_EQ(com::toString(c), "{00000000-0000-0000-0000-00000000000B}");
    // A CLSID that does not parse is treated like a class that is not registered.
    EXPECT_EQ(CLSIDFromProgID(u"Bad.Guid", &c), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID(u"Multi.Ver", nullptr), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &c), CO_E_CLASSSTRING);
}

// A class registered in the process instead of in a library.
struct ILocal : IUnknown {
    static constexpr IID iid = {0x0F0F0F0F, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0x10}};
    virtual HRESULT Answer(LONG* v) = 0;
};
class Local final : public com::Object<Local, ILocal> {
public:
    HRESULT Answer(LONG* v) override { *v = 42; return S_OK; }
};

TEST_F(ComRuntime, ClassObjectsRegisteredInTheProcess) {
    const CLSID clsid = {0x0F0F0F0F, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0x11}};
    // Static storage keeps the factory's address valid for as long as the run time may hold it.
    static com::ClassFactory<Local> factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    com::Ptr<ILocal> obj;
    // Nothing was written to the registration file for this class, so the object can come only
    // from the factory registered above.
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ILocal::iid, obj.put()), S_OK);
    LONG v = 0;
    EXPECT_EQ(obj->Answer(&v), S_OK);
    EXPECT_EQ(v, 42);
    obj.reset();
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // A cookie is spent once revoked; using it again is an error and not a silent success.
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ILocal::iid, obj.put()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRegisterClassObject(clsid, nullptr, CLSCTX_INPROC_SERVER, 0, &cookie), E_INVALIDARG);
}

// This test does without the fixture, whose own CoInitialize would turn the first S_OK into
// S_FALSE.
TEST(ComApartment, InitialiseCountsPerThread) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success that counts, so it needs its own CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one too many is harmless
    // S_OK shows that the surplus call left no trace: the thread starts again from zero.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

} // namespace
