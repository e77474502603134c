#pragma once
// IDispatch from a static member table: each entry names a member of the dual interface, its
// DISPID and kind; the parameter types are read from the member function itself.
//
//   com::method<&IHello::Greet>(u"Greet", 1)            // a method; a last pointer parameter is [out, retval]
//   com::method<&IHello::Swap, false>(u"Swap", 3)       // a method whose pointer parameters are all by-reference
//   com::propget<&IHello::get_Item>(u"Item", 4)         // property get; leading parameters are indexes
//   com::propput<&IHello::put_Item>(u"Item", 4)         // property put; the last parameter is the new value
//
// Parameter types: SHORT (VT_I2), LONG or INT (VT_I4), BSTR (VT_BSTR), and pointers to them.
// Invoke coerces VT_I2, VT_I4 and VT_INT arguments to the parameter's width (a value out of range
// gives DISP_E_OVERFLOW); BSTR parameters take VT_BSTR only. Arguments may come by reference
// (VT_BYREF | type, or VT_BYREF | VT_VARIANT). A pointer parameter that is not the retval is
// in/out: the caller's value goes in and the new value is written back. A [in] BSTR is lent
// to the member; an in/out BSTR may be freed and replaced by it.
// A member that throws gives DISP_E_EXCEPTION; a member's failure HRESULT gives DISP_E_EXCEPTION
// with that code in EXCEPINFO::scode.

#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/com.h"

namespace com {

enum class DispKind : WORD {
    Method = DISPATCH_METHOD,
    PropertyGet = DISPATCH_PROPERTYGET,
    PropertyPut = DISPATCH_PROPERTYPUT,
};

// One argument as the member receives it.
struct ArgSlot {
    union {
        SHORT i2;
        LONG i4;
        BSTR bstr;
    };
};

inline constexpr std::size_t kMaxDispParams = 32;

struct DispMember {
    const char16_t* name;
    DISPID dispid;
    DispKind kind;
    const VARTYPE* types;   // per parameter, VT_BYREF set for pointer parameters
    std::uint8_t count;     // number of parameters
    std::int8_t retval;     // index of the [out, retval] parameter, or -1
    HRESULT (*call)(void* self, ArgSlot* slots);
};

// The engine behind DispatchObject; `self` is the interface pointer the member functions belong to.
COM_CXX_API HRESULT dispatchGetIDsOfNames(std::span<const DispMember> table, REFIID iid, LPOLESTR* names,
                                          UINT count, DISPID* ids);
COM_CXX_API HRESULT dispatchInvoke(std::span<const DispMember> table, void* self, DISPID id, REFIID iid,
                                   WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                   UINT* argErr);

namespace detail {

template <class T>
constexpr VARTYPE vtOf() {
    if constexpr (std::is_same_v<T, SHORT>) return VT_I2;
    else if constexpr (std::is_same_v<T, LONG>) return VT_I4;
    else if constexpr (std::is_same_v<T, BSTR>) return VT_BSTR;
    else if constexpr (std::is_same_v<T, SHORT*>) return VT_BYREF | VT_I2;
    else if constexpr (std::is_same_v<T, LONG*>) return VT_BYREF | VT_I4;
    else if constexpr (std::is_same_v<T, BSTR*>) return VT_BYREF | VT_BSTR;
    else static_assert(sizeof(T) == 0, "dispatch parameters are SHORT, LONG, INT, BSTR or pointers to them");
}

template <class T>
decltype(auto) slotAs(ArgSlot& s) {
    if constexpr (std::is_same_v<T, SHORT>) return s.i2;
    else if constexpr (std::is_same_v<T, LONG>) return s.i4;
    else if constexpr (std::is_same_v<T, BSTR>) return s.bstr;
    else if constexpr (std::is_same_v<T, SHORT*>) return &s.i2;
    else if constexpr (std::is_same_v<T, LONG*>) return &s.i4;
    else if constexpr (std::is_same_v<T, BSTR*>) return &s.bstr;
}

template <class F>
struct MemberFn;
template <class Itf, class... A>
struct MemberFn<HRESULT (Itf::*)(A...)> {
    using Interface = Itf;
    static constexpr std::size_t arity = sizeof...(A);
    static constexpr VARTYPE types[sizeof...(A) + 1] = {vtOf<A>()..., 0};
    template <std::size_t I>
    using Arg = std::tuple_element_t<I, std::tuple<A...>>;
};

template <auto Fn>
HRESULT callThunk(void* self, ArgSlot* slots) {
    using F = MemberFn<decltype(Fn)>;
    auto* itf = static_cast<typename F::Interface*>(self);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (itf->*Fn)(slotAs<typename F::template Arg<I>>(slots[I])...);
    }(std::make_index_sequence<F::arity>{});
}

template <auto Fn>
constexpr bool lastIsPointer() {
    using F = MemberFn<decltype(Fn)>;
    if constexpr (F::arity == 0) return false;
    else return (F::types[F::arity - 1] & VT_BYREF) != 0;
}

template <auto Fn>
constexpr DispMember member(const char16_t* name, DISPID id, DispKind kind, bool retval) {
    using F = MemberFn<decltype(Fn)>;
    static_assert(F::arity <= kMaxDispParams, "too many parameters");
    return DispMember{name, id, kind, F::types, static_cast<std::uint8_t>(F::arity),
                      static_cast<std::int8_t>(retval ? F::arity - 1 : -1), &callThunk<Fn>};
}

} // namespace detail

template <auto Fn, bool LastPointerIsRetval = true>
constexpr DispMember method(const char16_t* name, DISPID id) {
    return detail::member<Fn>(name, id, DispKind::Method, LastPointerIsRetval && detail::lastIsPointer<Fn>());
}

template <auto Fn>
constexpr DispMember propget(const char16_t* name, DISPID id) {
    static_assert(detail::lastIsPointer<Fn>(), "a property get returns its value through its last parameter");
    return detail::member<Fn>(name, id, DispKind::PropertyGet, true);
}

template <auto Fn>
constexpr DispMember propput(const char16_t* name, DISPID id) {
    static_assert(detail::MemberFn<decltype(Fn)>::arity > 0 && !detail::lastIsPointer<Fn>(),
                  "a property put takes its new value as its last parameter");
    return detail::member<Fn>(name, id, DispKind::PropertyPut, false);
}

} // namespace com
