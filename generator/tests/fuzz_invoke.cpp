// Calls QuornKit's members through Invoke with DISPIDs, flags, argument types, indexes and values
// taken from the input, and VersionConvert on files holding the input's bytes. Every call must
// succeed, refuse with E_INVALIDARG or be refused by the dispatch layer; a put that succeeds
// must read back. Paths are kept inside a temporary folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generator/project.h"
#include "generator/quornkit.h"
#include "platform/com/ansi.h"

namespace {

namespace fs = std::filesystem;

struct Input {
    const uint8_t* p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
    std::u16string text() {
        std::u16string s;
        for (size_t len = byte() % 12; len && n; --len) s += static_cast<char16_t>(u16());
        return s;
    }
};

const fs::path& folder() {
    static const fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "quorn-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        // MakeTPK looks its table-file component up: in a registration file of our own.
        setenv("CORVANE_COM_REGISTRY", (fs::path(tmpl) / "registry.ini").c_str(), 1);
        return fs::path(tmpl);
    }();
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup;
    return dir;
}

// Arguments that name files: kept inside the folder (a path in any other type than a BSTR is
// refused by the dispatch layer before it reaches a member).
bool isPathArgument(DISPID id, UINT index, WORD flags) {
    switch (id) {
    case 1: return index < 2;                                   // VersionConvert
    case 19: return true;                                       // MakeTPK
    case 20: return flags == DISPATCH_PROPERTYPUT;              // AppPath
    case 22: case 23: return index == 0;                        // writeINI, sGetINI
    default: return false;
    }
}

IQuornKit* object() {
    static IQuornKit* obj = [] {
        IClassFactory* factory = nullptr;
        IQuornKit* q = nullptr;
        if (DllGetClassObject(CLSID_QuornKit, IClassFactory::iid, reinterpret_cast<void**>(&factory)) != S_OK ||
            factory->CreateInstance(nullptr, IQuornKit::iid, reinterpret_cast<void**>(&q)) != S_OK)
            std::abort();
        return q;
    }();
    return obj;
}

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    folder();
    IQuornKit* q = object();
    Input in{data, size};

    // A file of the input's bytes to convert; its first six bytes often name an accepted version.
    {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        if (!bytes.empty() && (bytes[0] & 1)) bytes.replace(0, std::min<size_t>(bytes.size(), 6), "\5\0\0\0\x13\0", 6);
        std::ofstream(folder() / "f0", std::ios::binary | std::ios::trunc) << bytes;
        com::Bstr from((folder() / "f0").string()), to((folder() / "f1").string());
        LONG rv = 99;
        const HRESULT hr = q->VersionConvert(from.get(), to.get(), &rv);
        check((hr == S_OK && (rv == 0 || rv == 1)) || (hr == S_FALSE && rv == -1));
    }

    static const WORD kFlags[] = {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_METHOD | DISPATCH_PROPERTYGET};
    for (int calls = 0; calls < 16 && !in.empty(); ++calls) {
        const DISPID id = static_cast<DISPID>(in.byte() % 30) - 1;
        const WORD flags = kFlags[in.byte() % 4];
        const UINT count = in.byte() % 21;
        std::vector<VARIANT> args(count);
        std::vector<com::Bstr> texts;
        texts.reserve(count);
        for (UINT i = 0; i < count; ++i) {
            VARIANT& v = args[count - 1 - i];
            VariantInit(&v);
            switch (in.byte() % 5) {
            case 0: v.vt = VT_I2; v.iVal = static_cast<SHORT>(in.byte() % 24) - 2; break;   // near the tables
            case 1: v.vt = VT_I2; v.iVal = static_cast<SHORT>(in.u16()); break;
            case 2: v.vt = VT_I4; v.lVal = static_cast<LONG>(in.u32()); break;
            case 3: {
                std::u16string t = in.text();
                if (isPathArgument(id, i, flags)) t = com::utf16FromUtf8((folder() / ("f" + std::to_string(i))).string());
                texts.emplace_back(t);
                v.vt = VT_BSTR;
                v.bstrVal = texts.back().get();
                break;
            }
            default: v.vt = VT_EMPTY; break;
            }
        }
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{args.data(), nullptr, count, 0};
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &put;
            params.cNamedArgs = 1;
        }
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info{};
        const HRESULT hr = q->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, &info, nullptr);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        // E_INVALIDARG alone: the dispatch layer refused the parameters themselves (a property put
        // whose named argument outnumbers its arguments).
        check(hr == S_OK || hr == S_FALSE || hr == E_INVALIDARG || hr == DISP_E_MEMBERNOTFOUND ||
              hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW ||
              (hr == DISP_E_EXCEPTION && info.scode == E_INVALIDARG));
        // S_FALSE only where a member reports a file it could not read or write.
        if (hr == S_FALSE) check(id == 1 || id == 19 || id == 22);
        VariantClear(&result);

        // A put that took its value reads it back.
        if (hr == S_OK && flags == DISPATCH_PROPERTYPUT && (id == 3 || id == 21)) {
            VARIANT idx[2];
            for (UINT i = 0; i + 1 < count; ++i) idx[i] = args[i + 1];
            DISPPARAMS get{idx, nullptr, count - 1, 0};
            VARIANT back;
            VariantInit(&back);
            check(q->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &get, &back, nullptr,
                            nullptr) == S_OK);
            if (id == 21) check(back.vt == VT_I2 && back.iVal == (args[0].vt == VT_I2 ? args[0].iVal : args[0].lVal));
            if (id == 3) {
                std::string stored = com::toAnsi(args[0].bstrVal);
                if (auto nul = stored.find('\0'); nul != std::string::npos) stored.resize(nul);
                check(back.vt == VT_BSTR && com::toAnsi(back.bstrVal) == stored);
            }
            VariantClear(&back);
        }
    }
    return 0;
}
