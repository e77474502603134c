#pragma once
// Our in-process component layer for C++: interfaces, GUID and BSTR helpers, creation by ProgID.
//
// A client:
//
//   CoInitialize(nullptr);
//   com::Ptr<IDispatch> obj;
//   HRESULT hr = com::createInstance("Pendlelib.utility", IID_IDispatch, obj.put());
//   ...
//   obj.reset();
//   CoUninitialize();
//
// A server library implements one class and its four exports like this (see server.h and
// dispatch.h; build the library with corvane_com_server(<target>) from platform/com/CMakeLists.txt):
//
//   struct IHello : IDispatch {                     // dual: own members start at slot 7
//       static constexpr IID iid = {0x6d1c2f80, 0x1b2a, 0x4c3d, {0x9e, 0x01, 0, 0, 0, 0, 0, 1}};
//       virtual HRESULT Greet(SHORT n, BSTR name, BSTR* text) = 0;    // slot 7, DISPID 1
//       virtual HRESULT get_Count(LONG* value) = 0;                    // slot 8, DISPID 2
//       virtual HRESULT put_Count(LONG value) = 0;                     // slot 9, DISPID 2
//   };
//
//   class Hello final : public com::DispatchObject<Hello, IHello> {
//   public:
//       static constexpr CLSID clsid = {0x6d1c2f80, 0x1b2a, 0x4c3d, {0x9e, 0x01, 0, 0, 0, 0, 0, 2}};
//       static std::span<const com::DispMember> members() {
//           static constexpr com::DispMember table[] = {
//               com::method<&IHello::Greet>(u"Greet", 1),          // last pointer = [out, retval]
//               com::propget<&IHello::get_Count>(u"Count", 2),
//               com::propput<&IHello::put_Count>(u"Count", 2),
//           };
//           return table;
//       }
//       HRESULT Greet(SHORT n, BSTR name, BSTR* text) override {
//           return com::guarded([&] {
//               if (!text) return E_POINTER;
//               *text = com::allocUtf8(std::to_string(n) + " " + com::toUtf8(name));
//               return *text ? S_OK : E_OUTOFMEMORY;
//           });
//       }
//       HRESULT get_Count(LONG* v) override { if (!v) return E_POINTER; *v = count_; return S_OK; }
//       HRESULT put_Count(LONG v) override { count_ = v; return S_OK; }
//   private:
//       LONG count_ = 0;
//   };
//
//   static const com::ServerRegistration kServer = {
//       .classes = {{.clsid = Hello::clsid, .description = "Hello Class",
//                    .progId = "Hello.Hello.1", .versionIndependentProgId = "Hello.Hello"}},
//       .typeLib = {.libid = {...}, .name = "HelloLib", .helpString = "Hello 1.0 Type Library"},
//       .interfaces = {{.iid = IHello::iid, .name = "IHello"}},
//   };
//
//   COM_EXPORT HRESULT DllGetClassObject(REFCLSID c, REFIID i, void** p) { return com::getClassObject<Hello>(c, i, p); }
//   COM_EXPORT HRESULT DllCanUnloadNow() { return com::ServerModule::canUnloadNow(); }
//   COM_EXPORT HRESULT DllRegisterServer() { return com::registerServer(kServer, com::modulePath(&kServer)); }
//   COM_EXPORT HRESULT DllUnregisterServer() { return com::unregisterServer(kServer); }
//
// Interfaces are structs of pure virtual functions in slot order, single inheritance, no
// virtual destructor, so that the function table matches the C view of com_c.h. Every exported
// function and interface method returns an HRESULT and lets no exception escape.

#include <compare>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/types.h"

struct IUnknown {
    static constexpr IID iid = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

struct IClassFactory : IUnknown {
    static constexpr IID iid = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

struct IDispatch : IUnknown {
    static constexpr IID iid = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;
};

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }

// C++ functions of the run-time library.
#define COM_CXX_API __attribute__((visibility("default")))

namespace com {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
COM_CXX_API std::string toString(const GUID& guid);
// Reads that form (braces required, either case); nullopt for anything else.
COM_CXX_API std::optional<GUID> guidFromString(std::string_view text);

// The reason of the last failure of a run-time function on this thread (a damaged registration
// file, a library that would not load, ...); empty when there is none to tell.
COM_CXX_API std::string lastError();

// UTF-16 <-> UTF-8. Unpaired surrogates and malformed UTF-8 become U+FFFD.
COM_CXX_API std::string utf8FromUtf16(std::u16string_view text);
COM_CXX_API std::u16string utf16FromUtf8(std::string_view text);

// BSTR contents as a view: a null BSTR is empty; embedded NULs are kept.
inline std::u16string_view view(BSTR b) { return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view(); }
// A BSTR as UTF-8 (file names and paths on this system).
inline std::string toUtf8(BSTR b) { return utf8FromUtf16(view(b)); }
inline std::filesystem::path toPath(BSTR b) { return std::filesystem::path(toUtf8(b)); }
// A new BSTR (the caller frees it); null only when memory runs out.
COM_CXX_API BSTR allocUtf16(std::u16string_view text);
inline BSTR allocUtf8(std::string_view text) { return allocUtf16(utf16FromUtf8(text)); }

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::string_view utf8) : b_(allocUtf8(utf8)) {}
    explicit Bstr(std::u16string_view text) : b_(allocUtf16(text)) {}
    static Bstr attach(BSTR b) { Bstr r; r.b_ = b; return r; }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
    Bstr& operator=(Bstr&& o) noexcept { if (this != &o) { SysFreeString(b_); b_ = std::exchange(o.b_, nullptr); } return *this; }
    ~Bstr() { SysFreeString(b_); }

    BSTR get() const { return b_; }
    BSTR* put() { SysFreeString(b_); b_ = nullptr; return &b_; }
    BSTR detach() { return std::exchange(b_, nullptr); }
    UINT length() const { return SysStringLen(b_); }
    std::u16string_view view() const { return com::view(b_); }
    std::string utf8() const { return toUtf8(b_); }

private:
    BSTR b_ = nullptr;
};

// Holds one reference to an interface.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    explicit Ptr(T* p, bool addRef = true) : p_(p) { if (p_ && addRef) p_->AddRef(); }
    Ptr(const Ptr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ptr& operator=(Ptr o) noexcept { std::swap(p_, o.p_); return *this; }
    ~Ptr() { reset(); }

    void reset() { if (T* p = std::exchange(p_, nullptr)) p->Release(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out parameters: releases what is held and hands out the slot as void**.
    void** put() { reset(); return reinterpret_cast<void**>(&p_); }
    T* detach() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

// CLSIDFromProgID and CoCreateInstance (in-process) in one step.
COM_CXX_API HRESULT createInstance(std::string_view progId, REFIID iid, void** object);

} // namespace com
