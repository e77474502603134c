#pragma once
// What a server library builds its classes, class factories and four exports from.
// See the example at the top of com.h.

#include <atomic>
#include <exception>
#include <filesystem>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"

namespace com {

// Object and lock counts of the one server library that includes this header. Hidden, so that
// every library keeps counts of its own.
struct __attribute__((visibility("hidden"))) ServerModule {
    static inline std::atomic<long> objects{0};
    static inline std::atomic<long> locks{0};
    static HRESULT canUnloadNow() { return objects.load() == 0 && locks.load() == 0 ? S_OK : S_FALSE; }
};

// Runs a member's body: an exception becomes E_OUTOFMEMORY (bad_alloc) or E_FAIL, never escapes.
template <class F>
HRESULT guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Reference counting and QueryInterface for a class implementing one interface `Itf` (and the
// interfaces it derives from: IUnknown, IDispatch). Objects start with one reference.
template <class Derived, class Itf>
class Object : public Itf {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IUnknown::iid || iid == Itf::iid ||
            (std::is_base_of_v<IDispatch, Itf> && iid == IDispatch::iid)) {
            *object = static_cast<Itf*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

protected:
    Object() { ++ServerModule::objects; }
    // Virtual, added behind the interface's slots: the table the clients see is unchanged.
    virtual ~Object() { --ServerModule::objects; }

private:
    std::atomic<ULONG> refs_{1};
};

// An object of a dual interface: IDispatch is served from Derived::members() (see dispatch.h).
template <class Derived, class Itf>
class DispatchObject : public Object<Derived, Itf> {
    static_assert(std::is_base_of_v<IDispatch, Itf>, "a dual interface derives from IDispatch");

public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return dispatchGetIDsOfNames(Derived::members(), iid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override {
        return dispatchInvoke(Derived::members(), static_cast<Itf*>(this), id, iid, flags, params, result,
                              excepInfo, argErr);
    }
};

// The class factory of T (T has a default constructor and derives from Object). One static
// instance per class: its references do not keep the library; LockServer does.
template <class T>
class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IUnknown::iid || iid == IClassFactory::iid) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        T* obj = nullptr;
        HRESULT hr = guarded([&] {
            obj = new T();
            return S_OK;
        });
        if (FAILED(hr)) return hr;
        hr = obj->QueryInterface(iid, object);
        obj->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock) {
            ++ServerModule::locks;
        } else {
            long n = ServerModule::locks.load();
            while (n > 0 && !ServerModule::locks.compare_exchange_weak(n, n - 1)) {
            }
        }
        return S_OK;
    }
};

// DllGetClassObject for the classes Classes... (each with a static `clsid`).
template <class... Classes>
HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
    (void)((clsid == Classes::clsid ? (hr = [&] {
        static ClassFactory<Classes> factory;
        return factory.QueryInterface(iid, object);
    }(), true) : false) || ...);
    return hr;
}

// What DllRegisterServer writes into the registration file and DllUnregisterServer removes.
struct ClassRegistration {
    CLSID clsid{};
    std::string description;               // "QuornKit Class"
    std::string progId;                    // versioned: "QuornKit.QuornKit.1"
    std::string versionIndependentProgId;  // "QuornKit.QuornKit", CurVer = progId
    std::string threadingModel = "Apartment";
    bool programmable = true;
};
struct TypeLibRegistration {
    GUID libid{};
    std::string name;        // "QuornDLLLib"
    std::string version = "1.0";
    std::string helpString;  // "Quorn DLL 1.0 Type Library"
};
struct InterfaceRegistration {
    IID iid{};
    std::string name;  // "IQuornKit"
};
struct ServerRegistration {
    std::vector<ClassRegistration> classes;
    TypeLibRegistration typeLib;
    std::vector<InterfaceRegistration> interfaces;
};

// The absolute path of the library that holds `address` (any function or object of it).
COM_CXX_API std::filesystem::path modulePath(const void* address);

// Writes the keys of `server` into the registration file, with InprocServer32 = libraryPath.
// S_OK, or SELFREG_E_CLASS when the file cannot be read (damaged) or written; com::lastError() tells why.
COM_CXX_API HRESULT registerServer(const ServerRegistration& server, const std::filesystem::path& libraryPath);
// Removes exactly the keys registerServer wrote (a ProgID now naming another class is left alone).
COM_CXX_API HRESULT unregisterServer(const ServerRegistration& server);

} // namespace com
