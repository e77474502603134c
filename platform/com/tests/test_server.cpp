// A server library with one class for the tests: built and registered as a real server would be.
#include <stdexcept>
#include <string>

#include "platform/com/server.h"
#include "test_server.h"

namespace {

// Serves one class, whose methods can be called through their slots or by name through a member
// table, and exports the four entry points of an in-process server. Each object keeps its own
// count and four strings. Methods that allocate or may throw run inside com::guarded, so that a
// C++ exception becomes an HRESULT and does not cross the interface. One static description feeds
// both registering and unregistering.
class ComTest final : public com::DispatchObject<ComTest, IComTest> {
public:
    static constexpr CLSID clsid = kComTestClsid;

    static std::span<const com::DispMember> members() {
        // The table is static because the returned span only points at it. A property's get and
        // put share one id, and the call's flags choose between them.
        static constexpr com::DispMember table[] = {
            com::method<&IComTest::Describe>(u"Describe", 1),
            com::propget<&IComTest::get_Count>(u"Count", 2),
            com::propput<&IComTest::put_Count>(u"Count", 2),
            com::propget<&IComTest::get_Item>(u"Item", 3),
            com::propput<&IComTest::put_Item>(u"Item", 3),
            com::method<&IComTest::Twice, false>(u"Twice", 4),
            com::method<&IComTest::Fail>(u"Fail", 5),
        };
        return table;
    }

    HRESULT Describe(SHORT small, LONG big, BSTR text, BSTR* result) override {
        return com::guarded([&] {
            // The output is checked before any text is built, so a null pointer costs no
            // allocation.
            if (!result) return E_POINTER;
            std::u16string out = com::utf16FromUtf8(std::to_string(small) + "," + std::to_string(big) + ",");
            out += com::view(text);
            *result = com::allocUtf16(out);
            return *result ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT get_Count(LONG* value) override {
        if (!value) return E_POINTER;
        *value = count_;
        return S_OK;
    }
    HRESULT put_Count(LONG value) override {
        count_ = value;
        return S_OK;
    }
    HRESULT get_Item(SHORT index, BSTR* value) override {
        return com::guarded([&] {
            if (!value) return E_POINTER;
            *value = nullptr;
            // The limits match the four elements of items_.
            if (index < 0 || index > 3) return E_INVALIDARG;
            *value = com::allocUtf16(items_[index]);
            return *value ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT put_Item(SHORT index, BSTR value) override {
        return com::guarded([&] {
            if (index < 0 || index > 3) return E_INVALIDARG;
            // The text is copied, as the BSTR stays the caller's.
            items_[index] = com::view(value);
            return S_OK;
        });
    }
    HRESULT Twice(SHORT* value, BSTR* text) override {
        return com::guarded([&] {
            if (!value || !text) return E_POINTER;
            *value = SHORT(*value * 2);
            std::u16string doubled(com::view(*text));
            doubled += com::view(*text);
            // The new string is complete before the old one is freed, because doubled is built
            // from the old text.
            BSTR fresh = com::allocUtf16(doubled);
            if (!fresh) return E_OUTOFMEMORY;
            SysFreeString(*text);
            *text = fresh;
            return S_OK;
        });
    }
    HRESULT Fail() override {
        // The return type is spelled out because a body that only throws would be deduced as void.
        return com::guarded([]() -> HRESULT { throw std::runtime_error("broken on purpose"); });
    }

private:
    LONG count_ = 0;
    std::u16string items_[4];
};

const com::ServerRegistration kServer = {
    .classes = {{.clsid = kComTestClsid,
                 .description = "ComTest Class",
                 .progId = "ComTest.Echo.1",
                 .versionIndependentProgId = "ComTest.Echo"}},
    .typeLib = {.libid = kComTestLibid, .name = "ComTestLib", .helpString = "ComTest 1.0 Type Library"},
    .interfaces = {{.iid = IComTest::iid, .name = "IComTest"}},
};

} // namespace

// A class id other than ComTest's is answered with CLASS_E_CLASSNOTAVAILABLE.
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::getClassObject<ComTest>(clsid, iid, object);
}
COM_EXPORT HRESULT DllCanUnloadNow() { return com::ServerModule::canUnloadNow(); }
// The address of kServer lies inside this library, which lets the path of the library itself be
// found and not that of the program that loaded it.
COM_EXPORT HRESULT DllRegisterServer() { return com::registerServer(kServer, com::modulePath(&kServer)); }
COM_EXPORT HRESULT DllUnregisterServer() { return com::unregisterServer(kServer); }
