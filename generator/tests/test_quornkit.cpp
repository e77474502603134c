// Quorn DLL as a client outside the suite uses it: registered into a registration file of the
// test's own, created by ProgID and called through the client's own declaration of the
// interface and through IDispatch.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "FileSizeLimit.h"
#include "Permissions.h"
#include "TempDir.h"
#include "generator/tests/kelsodb_double.h"
#include "generator/tests/quornkit_client.h"
#include "platform/com/registry.h"

namespace generator::test {
namespace {

namespace fs = std::filesystem;
using Server = HRESULT (*)();

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison or search.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// RTLD_NOLOAD hands out a handle only when the library is already in the process, yet that handle
// counts as a reference. Without the dlclose the question itself would keep the library loaded.
bool loaded() {
    void* h = dlopen(QUORN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// Calls one of the library's exports the way a registration tool does, without keeping it.
HRESULT callExport(const char* name) {
    void* h = dlopen(QUORN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!h) return E_FAIL;
    auto fn = reinterpret_cast<Server>(dlsym(h, name));
    const HRESULT hr = fn ? fn() : E_FAIL;
    dlclose(h);
    return hr;
}

// Registers the library into a file of the test's own, creates q by ProgID and wraps the
// out-parameters of the client's interface in helpers that return plain values. The order in SetUp
// is fixed: the environment variable picks the registration file, so it has to be set before
// registering, and creation looks the ProgID up in what registering wrote. The project's state
// lives in the library, so the tests stay apart only because the library is unloaded between them.
class QuornKitClient : public ::testing::Test {
protected:
    void SetUp() override {
        registry_ = std::make_unique<corvane::test::ScopedEnv>("CORVANE_COM_REGISTRY", registryPath().string());
        ASSERT_EQ(callExport("DllRegisterServer"), S_OK);
        // S_FALSE is a success too: it means the thread already had an apartment, and the call
        // still has to be paired with CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        q = create();
        ASSERT_TRUE(q);
    }
    void TearDown() override {
        // The object goes first, because its Release runs code in the library that CoUninitialize
        // may unload.
        q.reset();
        CoUninitialize();   // the last apartment frees the library: the next test starts empty
    }
    fs::path registryPath() const { return dir_.path() / "registry.ini"; }
    // Gives back an empty pointer after recording the failure, because ASSERT cannot be used in a
    // function that returns a value. It touches no fixture state, which lets the worker threads of
    // the last test call it.
    static com::Ptr<IQuornKitClient> create() {
        com::Ptr<IQuornKitClient> obj;
        EXPECT_EQ(com::createInstance("QuornKit.QuornKit", IQuornKitClient::iid, obj.put()), S_OK)
            << com::lastError();
        return obj;
    }
    static std::string font(IQuornKitClient* k, SHORT i) {
        com::Bstr out;
        EXPECT_EQ(k->get_FontArray(i, out.put()), S_OK);
        return out.utf8();
    }
    static std::string appPath(IQuornKitClient* k) {
        com::Bstr out;
        EXPECT_EQ(k->get_AppPath(out.put()), S_OK);
        return out.utf8();
    }
    static SHORT inputFlag(IQuornKitClient* k, SHORT a, SHORT b) {
        SHORT v = -999;
        EXPECT_EQ(k->get_InputFlag(a, b, &v), S_OK);
        return v;
    }
    // The HRESULT tells whether the conversion could be carried out, and rv what came of it. rv
    // starts at 99, which is none of the expected answers 0, 1 and -1, so a member that leaves it
    // unset fails the caller's check.
    LONG convert(const fs::path& from, const fs::path& to, HRESULT expected) {
        LONG rv = 99;
        EXPECT_EQ(q->VersionConvert(com::Bstr(from.string()).get(), com::Bstr(to.string()).get(), &rv), expected);
        return rv;
    }
    std::string getIni(const fs::path& file, std::string_view section, std::string_view key,
                       std::string_view fallback) {
        com::Bstr out;
        EXPECT_EQ(q->sGetINI(com::Bstr(file.string()).get(), com::Bstr(section).get(), com::Bstr(key).get(),
                             com::Bstr(fallback).get(), out.put()),
                  S_OK);
        return out.utf8();
    }
    HRESULT putIni(const fs::path& file, std::string_view section, std::string_view key, std::string_view value) {
        return q->writeINI(com::Bstr(file.string()).get(), com::Bstr(section).get(), com::Bstr(key).get(),
                           com::Bstr(value).get());
    }

    corvane::test::TempDir dir_;
    std::unique_ptr<corvane::test::ScopedEnv> registry_;
    com::Ptr<IQuornKitClient> q;
};

// The project belongs to the library and not to an object, so what q puts is read back through
// other.
TEST_F(QuornKitClient, TwoObjectsShareOneProject) {
    com::Ptr<IQuornKitClient> other = create();
    ASSERT_TRUE(other);
    ASSERT_EQ(q->put_FontArray(4, com::Bstr("big").get()), S_OK);
    ASSERT_EQ(q->put_AppPath(com::Bstr("/opt/quorn").get()), S_OK);
    ASSERT_EQ(q->put_InputFlag(9, 9, 42), S_OK);
    EXPECT_EQ(font(other.get(), 4), "big");
    EXPECT_EQ(appPath(other.get()), "/opt/quorn");
    EXPECT_EQ(inputFlag(other.get(), 9, 9), 42);

    // Releasing an object clears nothing.
    q.reset();
    // At this point other still holds the library. With no object left it could be unloaded and
    // the texts would be gone, as the unload test shows.
    com::Ptr<IQuornKitClient> third = create();
    EXPECT_EQ(font(third.get(), 4), "big");
    EXPECT_EQ(font(third.get(), 0), "");   // never set
    SHORT flag = -1;
    EXPECT_EQ(third->get_FontFlag(&flag), S_OK);
    EXPECT_EQ(flag, 0);
}

// The calls go through the client's own declaration of the interface, so a slot added, dropped or
// moved on one side only would send them to the wrong member. Reading back the font, the path, the
// flag and the INI value catches a slot that answers S_OK from the wrong place.
TEST_F(QuornKitClient, EverySlotAnswersThroughTheTable) {
    com::Bstr s("x"), none;
    EXPECT_EQ(q->put_FontArray(1, com::Bstr("f1").get()), S_OK);
    EXPECT_EQ(font(q.get(), 1), "f1");
    EXPECT_EQ(q->putProject(1, 0, 2), S_OK);
    EXPECT_EQ(q->putProject_Startup(0, 1, 1, s.get(), 1, 0, 0), S_OK);
    EXPECT_EQ(q->putProject_Setting(s.get(), 0, 1024), S_OK);
    EXPECT_EQ(q->putProject_Barcode(0, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(q->putProject_Startup_Delimiter_ASCII(0, 44), S_OK);
    EXPECT_EQ(q->putProject_Startup_PromptsMessages(9, 0, s.get()), S_OK);
    EXPECT_EQ(q->putProject_Fo_Lin(0, 0, 1, s.get(), 0, 1, 5, 0, 0, 0, 0, 0, none.get(), 0, 0, 0, 0, none.get(), 0),
              S_OK);
    EXPECT_EQ(q->putProject_Fo_Lin_Prefix(0, 0, 0, 65), S_OK);
    EXPECT_EQ(q->putProject_Fo_Lin_Suffix(0, 0, 0, 66), S_OK);
    EXPECT_EQ(q->putProject_Fo(0, s.get(), 0, 0, 0, 0, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(q->putProject_Men_Menu_Ite(0, 0, s.get(), 1), S_OK);
    EXPECT_EQ(q->putProject_Men(0, s.get(), 0, 0, none.get(), 0, 0, 0, 0), S_OK);
    EXPECT_EQ(q->putProject_Lookup_Lookup_Fiel(0, 0, s.get(), 4), S_OK);
    EXPECT_EQ(q->putProject_Lookup(0, s.get(), 0, 0, 0, none.get(), 0), S_OK);
    EXPECT_EQ(q->putProject_Lookup_DelimiterASCII(0, 0, 44), S_OK);
    EXPECT_EQ(q->put_AppPath(com::Bstr(dir_.str()).get()), S_OK);
    EXPECT_EQ(appPath(q.get()), dir_.str());
    EXPECT_EQ(q->put_InputFlag(2, 3, -7), S_OK);
    EXPECT_EQ(inputFlag(q.get(), 2, 3), -7);
    const fs::path ini = dir_.path() / "a.ini";
    EXPECT_EQ(putIni(ini, "S", "K", "V"), S_OK);
    EXPECT_EQ(getIni(ini, "S", "K", "d"), "V");
    EXPECT_EQ(q->put_TestEnabled(0), S_OK);
    EXPECT_EQ(q->put_TestSchedule(1000), S_OK);
    EXPECT_EQ(q->put_TestRepeat(2), S_OK);
    EXPECT_EQ(q->put_QuornworkVer(s.get()), S_OK);
    SHORT flag = -1;
    EXPECT_EQ(q->get_FontFlag(&flag), S_OK);
    EXPECT_EQ(convert(dir_.path() / "missing", dir_.path() / "t", S_FALSE), -1);
}

// One positional argument of an Invoke call.
using Arg = std::variant<SHORT, LONG, std::string>;

struct Call {
    const char16_t* name;
    DISPID dispid;
    WORD flags;
    std::vector<Arg> args;
};

// Builds the DISPPARAMS for a Call and runs it by DISPID. It keeps a bare pointer without adding a
// reference, so the object must outlive it.
class Invoker {
public:
    explicit Invoker(IDispatch* d) : d_(d) {}
    HRESULT operator()(const Call& c, VARIANT* result) {
        // Owns the strings while the VARIANTs only point at them. It has to live until Invoke
        // returns, and the VARIANTs are not cleared, since that would free the strings a second
        // time.
        std::vector<com::Bstr> texts;
        std::vector<VARIANT> v(c.args.size());
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            // With three arguments, args[0] lands in v[2] and args[2] in v[0].
            VARIANT& x = v[c.args.size() - 1 - i];   // the last argument first
            VariantInit(&x);
            if (auto* s = std::get_if<SHORT>(&c.args[i])) {
                x.vt = VT_I2;
                x.iVal = *s;
            } else if (auto* l = std::get_if<LONG>(&c.args[i])) {
                x.vt = VT_I4;
                x.lVal = *l;
            } else {
                texts.emplace_back(std::get<std::string>(c.args[i]));
                x.vt = VT_BSTR;
                x.bstrVal = texts.back().get();
            }
        }
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{v.data(), nullptr, static_cast<UINT>(v.size()), 0};
        // A property put has to name its new value with DISPID_PROPERTYPUT, and named arguments
        // come first in the array. The value is the last argument of a Call, so the reversal has
        // already put it there: InputFlag with 1, 2, 77 becomes 77, 2, 1.
        if (c.flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &put;
            params.cNamedArgs = 1;
        }
        VariantInit(result);
        return d_->Invoke(c.dispid, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &params, result, nullptr, nullptr);
    }

private:
    IDispatch* d_;
};

// The order of the list matters: FontArray, AppPath and InputFlag are put before they are read,
// AppPath is set before MakeTPK runs, and writeINI creates the b.ini that sGetINI and
// VersionConvert read.
TEST_F(QuornKitClient, EveryMemberByNameThroughInvoke) {
    const SHORT z = 0;
    const std::string s = "x";
    const std::string folder = dir_.str();
    // What MakeTPK needs: the generator's work folders, the packages folder and the table-file component.
    for (auto sub : {"wrk/proj", "wrk/xdb", "packages"}) fs::create_directories(dir_.path() / sub);
    ScopedKelsoDb kelso;
    const std::vector<Call> calls = {
        {u"FontArray", 3, DISPATCH_PROPERTYPUT, {SHORT(2), std::string("courier")}},
        {u"putProject", 4, DISPATCH_METHOD, {SHORT(1), SHORT(2), SHORT(3)}},
        {u"putProject_Startup", 5, DISPATCH_METHOD, {z, SHORT(1), z, s, z, z, z}},
        {u"putProject_Setting", 6, DISPATCH_METHOD, {s, z, LONG(0)}},
        {u"putProject_Barcode", 7, DISPATCH_METHOD,
         {z, LONG(5), z, LONG(0), LONG(0), z, z, z, z, z, z, z, z, z, z, z, z, z, z}},
        {u"putProject_Startup_Delimiter_ASCII", 8, DISPATCH_METHOD, {z, SHORT(44)}},
        {u"putProject_Startup_PromptsMessages", 9, DISPATCH_METHOD, {SHORT(9), z, s}},
        {u"putProject_Fo_Lin", 10, DISPATCH_METHOD,
         {z, z, SHORT(1), s, z, z, SHORT(5), z, z, z, z, z, s, z, z, z, z, s, z}},
        {u"putProject_Fo_Lin_Prefix", 11, DISPATCH_METHOD, {z, z, z, SHORT(65)}},
        {u"putProject_Fo_Lin_Suffix", 12, DISPATCH_METHOD, {z, z, z, SHORT(66)}},
        {u"putProject_Fo", 13, DISPATCH_METHOD, {z, s, z, z, z, z, z, z, z, z}},
        {u"putProject_Men_Menu_Ite", 14, DISPATCH_METHOD, {z, z, s, z}},
        {u"putProject_Men", 15, DISPATCH_METHOD, {z, s, z, z, s, z, z, z, z}},
        {u"putProject_Lookup_Lookup_Fiel", 16, DISPATCH_METHOD, {z, z, s, SHORT(4)}},
        {u"putProject_Lookup", 17, DISPATCH_METHOD, {z, s, z, z, z, s, z}},
        {u"putProject_Lookup_DelimiterASCII", 18, DISPATCH_METHOD, {z, z, SHORT(44)}},
        {u"AppPath", 20, DISPATCH_PROPERTYPUT, {folder}},
        {u"InputFlag", 21, DISPATCH_PROPERTYPUT, {SHORT(1), SHORT(2), SHORT(77)}},
        {u"writeINI", 22, DISPATCH_METHOD, {folder + "/b.ini", std::string("S"), std::string("K"), std::string("V")}},
        {u"TestEnabled", 24, DISPATCH_PROPERTYPUT, {z}},
        {u"TestSchedule", 25, DISPATCH_PROPERTYPUT, {LONG(1000)}},
        {u"TestRepeat", 26, DISPATCH_PROPERTYPUT, {LONG(2)}},
        {u"QuornworkVer", 27, DISPATCH_PROPERTYPUT, {s}},
        {u"MakeTPK", 19, DISPATCH_METHOD, {folder + "/main.tpk"}},
        {u"FontFlag", 2, DISPATCH_PROPERTYGET, {}},
        {u"FontArray", 3, DISPATCH_PROPERTYGET, {SHORT(2)}},
        {u"AppPath", 20, DISPATCH_PROPERTYGET, {}},
        {u"InputFlag", 21, DISPATCH_PROPERTYGET, {SHORT(1), SHORT(2)}},
        {u"sGetINI", 23, DISPATCH_METHOD, {folder + "/b.ini", std::string("S"), std::string("K"), std::string("d")}},
        {u"VersionConvert", 1, DISPATCH_METHOD, {folder + "/b.ini", folder + "/c"}},
    };
    std::set<std::u16string> names;
    Invoker invoke(q.get());
    for (const Call& c : calls) {
        SCOPED_TRACE(com::utf8FromUtf16(c.name));
        names.insert(c.name);
        DISPID id = -1;
        LPOLESTR n = const_cast<LPOLESTR>(c.name);
        EXPECT_EQ(q->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, c.dispid);
        VARIANT result;
        EXPECT_EQ(invoke(c, &result), S_OK);
        // c.name is a pointer, so it is compared with a string object to look at the text and not
        // at the address. The two methods named here answer through result as well: the out
        // pointer that ends their direct call is not among the arguments.
        if (c.flags == DISPATCH_PROPERTYGET || c.name == std::u16string(u"sGetINI") ||
            c.name == std::u16string(u"VersionConvert")) {
            if (c.dispid == 3) { EXPECT_EQ(com::toUtf8(result.bstrVal), "courier"); }
            if (c.dispid == 20) { EXPECT_EQ(com::toUtf8(result.bstrVal), folder); }
            if (c.dispid == 21) { EXPECT_EQ(result.iVal, 77); }
            if (c.dispid == 23) { EXPECT_EQ(com::toUtf8(result.bstrVal), "V"); }
            if (c.dispid == 1) { EXPECT_EQ(result.lVal, 1); }   // an INI file is no project file
        }
        VariantClear(&result);
    }
    // Thirty calls give 27 names, because FontArray, AppPath and InputFlag are both put and read.
    // A member added to the interface needs a call in the list and a new count here.
    EXPECT_EQ(names.size(), 27u);
}

TEST_F(QuornKitClient, PutMembersHaveNoGetAndFontFlagNoPut) {
    Invoker invoke(q.get());
    VARIANT result;
    // The name stays empty because Invoke goes by the DISPID and the access flag. 24 to 27 can
    // only be put and 2 can only be read, and the wrong direction is reported as a member that is
    // not there.
    for (DISPID id : {24, 25, 26, 27}) EXPECT_EQ(invoke({u"", id, DISPATCH_PROPERTYGET, {}}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke({u"", 2, DISPATCH_PROPERTYPUT, {SHORT(1)}}, &result), DISP_E_MEMBERNOTFOUND);
}

TEST_F(QuornKitClient, RegistrationHoldsTheIdentitiesAndUnregisteringRestoresTheFile) {
    const std::string clsid = "{7F28CEC8-44B4-458E-95BD-3A843245CA75}";
    const std::string libid = "{753515BE-9A05-4996-BDEC-D629D38562BF}";
    const std::string iid = "{BB010BFC-0D0E-476D-894F-F19FA193F9DD}";
    com::Registry reg;
    std::string error;
    ASSERT_TRUE(reg.load(registryPath(), error)) << error;
    EXPECT_EQ(reg.value("CLSID\\" + clsid), "QuornKit Class");
    EXPECT_EQ(reg.value("CLSID\\" + clsid + "\\ProgID"), "QuornKit.QuornKit.1");
    EXPECT_EQ(reg.value("CLSID\\" + clsid + "\\VersionIndependentProgID"), "QuornKit.QuornKit");
    // The path is registered in absolute form, so a client started from another folder still finds
    // the library.
    EXPECT_EQ(reg.value("CLSID\\" + clsid + "\\InprocServer32"),
              fs::absolute(QUORN_PATH).lexically_normal().string());
    EXPECT_EQ(reg.value("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_TRUE(reg.hasKey("CLSID\\" + clsid + "\\Programmable"));
    EXPECT_EQ(reg.value("CLSID\\" + clsid + "\\TypeLib"), libid);
    EXPECT_EQ(reg.value("QuornKit.QuornKit.1"), "QuornKit Class");
    EXPECT_EQ(reg.value("QuornKit.QuornKit.1\\CLSID"), clsid);
    EXPECT_EQ(reg.value("QuornKit.QuornKit"), "QuornKit Class");
    EXPECT_EQ(reg.value("QuornKit.QuornKit\\CLSID"), clsid);
    EXPECT_EQ(reg.value("QuornKit.QuornKit\\CurVer"), "QuornKit.QuornKit.1");
    EXPECT_EQ(reg.value("TypeLib\\" + libid + "\\1.0"), "Quorn DLL 1.0 Type Library");
    EXPECT_EQ(reg.value("TypeLib\\" + libid + "\\1.0", "Name"), "QuornDLLLib");
    EXPECT_EQ(reg.value("Interface\\" + iid), "IQuornKit");
    EXPECT_EQ(reg.value("Interface\\" + iid + "\\TypeLib"), libid);

    // A registration file holding another server's keys comes back byte for byte.
    const fs::path other = dir_.path() / "other.ini";
    writeFile(other, "; corvane com registration 1\n[Other.Thing]\n@=Other Class\n");
    const std::string before = readFile(other);
    corvane::test::ScopedEnv use("CORVANE_COM_REGISTRY", other.string());
    ASSERT_EQ(callExport("DllRegisterServer"), S_OK);
    // Without this check an export that did nothing would pass the byte comparison below.
    EXPECT_NE(readFile(other), before);
    ASSERT_EQ(callExport("DllUnregisterServer"), S_OK);
    EXPECT_EQ(readFile(other), before);
}

TEST_F(QuornKitClient, TheLibraryUnloadsAfterTheLastReleaseOnly) {
    com::Ptr<IQuornKitClient> other = create();
    ASSERT_EQ(q->put_FontArray(3, com::Bstr("kept").get()), S_OK);
    q.reset();
    // Asks for unused libraries to be unloaded while other is still alive. The library must say it
    // is in use, or the next call on other would run unmapped code.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(loaded());
    EXPECT_EQ(font(other.get(), 3), "kept");
    other.reset();
    CoFreeUnusedLibraries();
    // The apartment is still open here: the release of the last object is what frees the library
    // to go, not CoUninitialize.
    EXPECT_FALSE(loaded());

    // Loaded again, the project starts empty.
    q = create();
    EXPECT_EQ(font(q.get(), 3), "");
}

TEST_F(QuornKitClient, MakeTpkWritesWhatAnotherObjectPut) {
    ScopedKelsoDb kelso;
    // Starts the record afresh, so the calls looked for at the end come from this MakeTPK and not
    // from an earlier test.
    kelsoRecord() = KelsoDbRecord{};
    const fs::path app = dir_.path() / "Quorn", out = dir_.path() / "out";
    fs::create_directories(app / "wrk" / "proj");
    fs::create_directories(app / "wrk" / "xdb");
    fs::create_directories(out / "packages");
    com::Ptr<IQuornKitClient> other = create();
    com::Bstr none;
    ASSERT_EQ(q->put_AppPath(com::Bstr(app.string()).get()), S_OK);
    ASSERT_EQ(q->put_FontArray(5, com::Bstr("big").get()), S_OK);
    ASSERT_EQ(q->putProject_Startup(0, 1, 1, none.get(), 0, 0, 0), S_OK);
    ASSERT_EQ(q->putProject_Setting(none.get(), 1, 8), S_OK);
    ASSERT_EQ(q->putProject_Barcode(0, 1234, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), S_OK);
    ASSERT_EQ(q->putProject_Startup_PromptsMessages(9, 2, com::Bstr("Bad code").get()), S_OK);
    ASSERT_EQ(q->putProject_Fo(1, com::Bstr("Stock").get(), 0, 0, 0, 0, 0, 2, 1, 0), S_OK);
    ASSERT_EQ(q->putProject_Fo_Lin(1, 2, 1, com::Bstr("Qty").get(), 0, 1, 5, 0, 0, 0, 0, 0, none.get(), 0, 0, 0, 0,
                                   none.get(), 0),
              S_OK);
    ASSERT_EQ(q->putProject_Fo_Lin_Prefix(1, 2, 0, 65), S_OK);
    ASSERT_EQ(q->putProject_Men(3, com::Bstr("Main").get(), 0, 0, none.get(), 0, 0, 0, 0), S_OK);
    ASSERT_EQ(q->putProject_Men_Menu_Ite(3, 0, com::Bstr("Count").get(), 2), S_OK);
    ASSERT_EQ(q->putProject_Lookup(1, com::Bstr("Items").get(), 1, 0, 0, com::Bstr("/src.txt").get(), 0), S_OK);
    ASSERT_EQ(q->putProject_Lookup_Lookup_Fiel(1, 0, com::Bstr("Code").get(), 6), S_OK);
    ASSERT_EQ(q->put_TestEnabled(1), S_OK);
    ASSERT_EQ(q->put_TestSchedule(5000), S_OK);
    ASSERT_EQ(q->put_TestRepeat(3), S_OK);

    ASSERT_EQ(other->MakeTPK(com::Bstr((out / "main.tpk").string()).get()), S_OK);
    const std::string text = readFile(out / "main.tpk");
    // Indexes count from 0 in the interface and from 1 in the program text: form 1 becomes pForm2,
    // menu 3 becomes pMenu4, lookup 1 becomes pLookupTable2, and the error text in column 2 is set
    // as number 3.
    for (const char* s : {"WIDGET pForm2=Widget.CreateScreen(\"Stock\");\n", "WIDGET pMenu4=Widget.CreateScreen(\"Main\");\n",
                          "WIDGET pLookupTable2=", "WIDGET pPassword=", "Widget.JumpToScreen(pWelcome,pMain,0);\n",
                          "System.set_scan_timer(1234);\n", "Widget.SetErrorMsg(3, \"Bad code\");\n",
                          "System.ldfont(' ','~'-' '+129,\"big.tfn\");\r\n", "Db.set_auto_del(\"Db0\", \"DT2\", 0);\n",
                          "SCHEDULE 5000\nBEGIN\nSystem.intestfile(3);\nEND\n\n"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    EXPECT_NE(readFile(out / "packages" / "UsrFrmWidget.tpk").find("pInput3Form2"), std::string::npos);
    SHORT flag = 0;
    EXPECT_EQ(q->get_FontFlag(&flag), S_OK);
    EXPECT_EQ(flag, 3 | 32);
    // The test puts no input flags itself, so these values were worked out by the library from the
    // project.
    EXPECT_EQ(inputFlag(q.get(), 1, 8), 3);
    EXPECT_EQ(inputFlag(q.get(), 1, 2), 1);
    // The record: one prefix code and five characters.
    EXPECT_NE(std::find(kelsoRecord().calls.begin(), kelsoRecord().calls.end(), "add_field(Fld1,string,6,0)"),
              kelsoRecord().calls.end());
    EXPECT_NE(std::find(kelsoRecord().calls.begin(), kelsoRecord().calls.end(), "add_field(Code,string,6,1)"),
              kelsoRecord().calls.end());

    // A main file that cannot be created: S_FALSE.
    EXPECT_EQ(other->MakeTPK(com::Bstr((dir_.path() / "missing" / "main.tpk").string()).get()), S_FALSE);
}

TEST_F(QuornKitClient, BarcodeArgumentsAndFormHeadsReachTheProgram) {
    ScopedKelsoDb kelso;
    for (auto sub : {"wrk/proj", "wrk/xdb", "packages"}) fs::create_directories(dir_.path() / sub);
    com::Bstr none;
    ASSERT_EQ(q->put_AppPath(com::Bstr(dir_.str()).get()), S_OK);
    ASSERT_EQ(q->putProject_Barcode(0, 70002, 3, 393216, 5, 600, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19),
              S_OK);
    ASSERT_EQ(q->putProject_Fo_Lin(0, 0, 1, none.get(), 1, 0, 4, 0, 0, 0, 0, 0, none.get(), 0, 0, 0, 0, none.get(), 0),
              S_OK);
    ASSERT_EQ(q->putProject_Fo(0, com::Bstr("First").get(), 0, 0, 0, 0, 0, 0, 0, 0), S_OK);
    ASSERT_EQ(q->putProject_Fo(0, com::Bstr("Second").get(), 0, 0, 0, 0, 0, 0, 0, 0), S_OK);
    ASSERT_EQ(q->MakeTPK(com::Bstr((dir_.path() / "main.tpk").string()).get()), S_OK);
    const std::string text = readFile(dir_.path() / "main.tpk");
    EXPECT_NE(text.find("System.set_scan_timer(70002);\n"), std::string::npos);
    EXPECT_NE(text.find("WIDGET pForm1=Widget.CreateScreen(\"Second\");\n"), std::string::npos);
    // Several settings are packed into one number. 458760 is 7 * 65536 + 8, from Code3993 and
    // I2of5; 151653132 holds the bytes 9, 10, 11 and 12 from high to low; 851982 is 13 * 65536 +
    // 14, from Code128 and Codabar. The 19 given for RSS goes through alone.
    EXPECT_NE(readFile(dir_.path() / "packages" / "UsrFrmWidget.tpk")
                  .find("Widget.SetBarcodeFeature(pInput1Form1, 1179648, 100663301, 458760, 151653132, 851982, "
                        "270598161, 19, 0, 0, 0);\n"),
              std::string::npos);
}

// Gives six bytes, each word low byte first whatever the byte order of the host: header(5, 0, 19)
// is 05 00 00 00 13 00.
std::string header(int16_t w0, int16_t w1, int16_t w2) {
    std::string b;
    for (int16_t w : {w0, w1, w2}) {
        b += static_cast<char>(w & 0xff);
        b += static_cast<char>((w >> 8) & 0xff);
    }
    return b;
}

TEST_F(QuornKitClient, VersionConvertCopiesAcceptedVersionsOnly) {
    struct Case {
        const char* name;
        std::string source;
        LONG rv;
        bool copied;
    };
    // The length is given because the text begins with a NUL. The 0xff byte and the line ending
    // would show a copy that treats the file as text.
    const std::string body("\0\xff project body \r\n", 18);
    // Of the versions tried, 5, 0, 19 and 5, 0, 20 are copied. A header without a body is enough,
    // as v20 shows, while five bytes are one too few to hold the three words. A refusal is an
    // answer and not a failure, so it comes back as S_OK with rv 1.
    const Case cases[] = {
        {"v19", header(5, 0, 19) + body, 0, true},
        {"v20", header(5, 0, 20), 0, true},
        {"v21", header(5, 0, 21) + body, 1, false},
        {"major6", header(6, 0, 19) + body, 1, false},
        {"minor1", header(5, 1, 19) + body, 1, false},
        {"short", std::string("\x05\x00\x00\x00\x13", 5), 1, false},
        {"empty", "", 1, false},
    };
    for (const Case& c : cases) {
        for (bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (readOnly ? " over a read-only target" : ""));
            const fs::path from = dir_.path() / "from.prj", to = dir_.path() / "to.prj";
            writeFile(from, c.source);
            // The old content makes both outcomes visible: an accepted source replaces it whole,
            // and a refused one leaves it there.
            writeFile(to, "old");
            fs::permissions(to, readOnly ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write);
            corvane::test::ScopedPermissionChecks asUser;
            EXPECT_EQ(convert(from, to, S_OK), c.rv);
            EXPECT_EQ(readFile(to), c.copied ? c.source : "old");
            // Gives write access back, or writeFile could not open the target in the next round.
            fs::permissions(to, fs::perms::owner_all, fs::perm_options::add);
        }
    }
}

TEST_F(QuornKitClient, VersionConvertFailuresKeepTheOldTarget) {
    const fs::path from = dir_.path() / "from.prj", to = dir_.path() / "to.prj";
    EXPECT_EQ(convert(dir_.path() / "missing.prj", to, S_FALSE), -1);
    EXPECT_EQ(convert(dir_.path(), to, S_FALSE), -1);   // a folder is no file
    EXPECT_FALSE(fs::exists(to));

    // These are 6 + 4096 bytes, well above the limit of 1024 set below, so the copy cannot be
    // completed.
    writeFile(from, header(5, 0, 19) + std::string(4096, 'x'));
    EXPECT_EQ(convert(from, dir_.path() / "no" / "such" / "to.prj", S_FALSE), -1);

    writeFile(to, "old target");
    LONG rv{};
    {
        corvane::test::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        rv = convert(from, to, S_FALSE);
    }
    EXPECT_EQ(rv, -1);
    // The target must keep its content until the new one is complete. A copy written in place
    // would already have destroyed the old text when the limit stopped it.
    EXPECT_EQ(readFile(to), "old target");
}

TEST_F(QuornKitClient, GetIniGivesTheDefaultOrAtMost254Characters) {
    const fs::path ini = dir_.path() / "q.ini";
    EXPECT_EQ(getIni(dir_.path() / "missing.ini", "S", "K", "dflt"), "dflt");
    // The value of 300 characters is cut to 254 when read, and the key on the line after it is
    // still found.
    writeFile(ini, "[S]\r\nK=" + std::string(300, 'v') + "\r\nShort=abc\r\n");
    EXPECT_EQ(getIni(ini, "S", "Missing", "dflt"), "dflt");
    EXPECT_EQ(getIni(ini, "Missing", "K", "dflt"), "dflt");
    EXPECT_EQ(getIni(ini, "s", "short", "dflt"), "abc");
    EXPECT_EQ(getIni(ini, "S", "K", ""), std::string(254, 'v'));
}

TEST_F(QuornKitClient, GetIniNeverSplitsADoubleByteCharacter) {
    corvane::test::ScopedEnv cp("CORVANE_CODEPAGE", "cp932");
    const fs::path ini = dir_.path() / "q.ini";
    // 253 single bytes then one double-byte character: the cut falls inside it.
    writeFile(ini, "[S]\nK=" + std::string(253, 'a') + "\x93\xfa" + "\n");
    // The value takes 253 + 2 = 255 bytes, one more than fits. A cut at 254 would leave the lead
    // byte 0x93 alone, so the whole character is dropped and 253 remain.
    EXPECT_EQ(getIni(ini, "S", "K", ""), std::string(253, 'a'));
}

TEST_F(QuornKitClient, WriteIniRefusesNamesThatWouldChangeTheFile) {
    const fs::path ini = dir_.path() / "w.ini";
    ASSERT_EQ(putIni(ini, "Build Option", "DB Index", "4"), S_OK);
    EXPECT_EQ(getIni(ini, "Build Option", "DB Index", ""), "4");
    const std::string before = readFile(ini);
    struct Case {
        const char* name;
        std::string section, key;
    };
    // Written out, these names would read back as something else: a line break starts a new line,
    // a closing bracket ends the section name early, an equals sign moves the start of the value,
    // and a key that opens with a bracket, even after a blank, looks like a section.
    const Case cases[] = {
        {"sectionLineBreak", "A\r\nB", "K"}, {"sectionLf", "A\nB", "K"},   {"sectionBracket", "A]B", "K"},
        {"keyEquals", "S", "a=b"},           {"keyLineBreak", "S", "a\nb"}, {"keyOpensSection", "S", "[X]"},
        {"keyOpensSectionBlank", "S", " [X"}, {"emptySection", "", "K"},   {"emptyKey", "S", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(putIni(ini, c.section, c.key, "v"), S_FALSE);
        // Compared after each refusal, so a member that writes part of an entry before checking
        // the names is caught at the case that did it.
        EXPECT_EQ(readFile(ini), before);
    }
    // A value keeps to its line.
    EXPECT_EQ(putIni(ini, "S", "K", "a\r\n[Evil]"), S_OK);
    // The carriage return and the line feed each become a blank, hence the two blanks. Left in,
    // they would start a section named Evil, which the next check rules out.
    EXPECT_EQ(getIni(ini, "S", "K", ""), "a  [Evil]");
    EXPECT_EQ(getIni(ini, "Evil", "K", "none"), "none");
}

TEST_F(QuornKitClient, WriteIniReportsAFileItCannotWrite) {
    EXPECT_EQ(putIni(dir_.path() / "no" / "such.ini", "S", "K", "v"), S_FALSE);
    const fs::path locked = dir_.path() / "locked";
    fs::create_directory(locked);
    // The folder can be entered but takes no new file. It may stay that way after the test: it is
    // empty, and deleting it needs write access to its parent only.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    corvane::test::ScopedPermissionChecks asUser;
    EXPECT_EQ(putIni(locked / "w.ini", "S", "K", "v"), S_FALSE);
    EXPECT_FALSE(fs::exists(locked / "w.ini"));
}

TEST_F(QuornKitClient, TextsRoundTripThroughTheCodePage) {
    struct Case {
        const char* codepage;
        std::string put, back;
    };
    // A text passes through the code page, so a character outside it comes back as a single
    // question mark, however many UTF-8 bytes it had: three in the second case, two in the fourth.
    const Case cases[] = {
        {"cp1252", "Caf\xc3\xa9 \xe2\x82\xac", "Caf\xc3\xa9 \xe2\x82\xac"},             // é and €
        {"cp1252", "\xe6\x97\xa5", "?"},                                                // 日 is not in it
        {"cp932", "\xe6\x97\xa5\xe6\x9c\xac\xef\xbd\xb1", "\xe6\x97\xa5\xe6\x9c\xac\xef\xbd\xb1"},  // 日本ｱ
        {"cp932", "\xc3\xa9", "?"},                                                     // é is not in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codepage) + " " + c.put);
        corvane::test::ScopedEnv cp("CORVANE_CODEPAGE", c.codepage);
        ASSERT_EQ(q->put_FontArray(5, com::Bstr(c.put).get()), S_OK);
        EXPECT_EQ(font(q.get(), 5), c.back);
    }
    // Paths are the file system's: kept as UTF-8 whatever the code page.
    corvane::test::ScopedEnv cp("CORVANE_CODEPAGE", "cp1252");
    // Under the same cp1252 the font text above lost this very character.
    ASSERT_EQ(q->put_AppPath(com::Bstr("/srv/\xe6\x97\xa5").get()), S_OK);
    EXPECT_EQ(appPath(q.get()), "/srv/\xe6\x97\xa5");
}

TEST_F(QuornKitClient, TwoThreadsSeeOnlyWholeValues) {
    // Each thread, with its own object, puts whole values and reads them back; a read must give
    // one of the values a put wrote, never a mix.
    const std::string a(4000, 'a'), b(3000, 'b');
    std::atomic<int> torn{0};
    // Either thread's value is accepted, as the other may put its own between this thread's put
    // and its read. The thread opens its own apartment, and the inner block releases k before
    // CoUninitialize closes it.
    auto worker = [&](const std::string& mine, SHORT flag) {
        CoInitialize(nullptr);
        {
            com::Ptr<IQuornKitClient> k = create();
            for (int i = 0; i < 300 && k; ++i) {
                k->put_FontArray(2, com::Bstr(mine).get());
                k->put_AppPath(com::Bstr(mine).get());
                for (SHORT c = 0; c < 10; ++c) k->put_InputFlag(5, c, flag);
                const std::string f = font(k.get(), 2), p = appPath(k.get());
                if ((f != a && f != b) || (p != a && p != b)) ++torn;
                const SHORT v = inputFlag(k.get(), 5, 3);
                if (v != 1 && v != 2) ++torn;
            }
        }
        CoUninitialize();
    };
    // Each thread gets its own copy of its text, but a, b and torn are used by reference, so both
    // threads must be joined before the test returns.
    std::thread t1(worker, a, SHORT(1)), t2(worker, b, SHORT(2));
    t1.join();
    t2.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
} // namespace generator::test
