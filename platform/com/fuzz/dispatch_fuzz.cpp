// Invoke on a dual-interface object with arguments of any type and count, by value and by
// reference (through a typed pointer or a variant, or a null pointer), named or not. Whatever
// comes: no crash, no leak, no write outside the arguments; a failure names an argument that
// exists; a result has the member's type.
//
// Input: per call a header (member byte, flags byte, argument count byte, named count byte,
// options byte), then each argument (a kind byte and its value); calls until the input ends.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "platform/com/com.h"
#include "platform/com/server.h"

namespace {

// The members cover the parameter shapes the table must handle: by-value arguments, indexed
// properties, a trailing [out, retval], in/out pointers and a call with no parameters at all.
struct IFuzzTarget : IDispatch {
    static constexpr IID iid = {0x5A0C3E21, 0x1B7D, 0x4C62, {0x9E, 0x10, 0x33, 0x7A, 0x52, 0xC4, 0x08, 0x11}};
    virtual HRESULT Describe(SHORT small, LONG big, BSTR text, BSTR* result) = 0;
    virtual HRESULT get_Count(LONG* value) = 0;
    virtual HRESULT put_Count(LONG value) = 0;
    virtual HRESULT get_Item(SHORT index, BSTR* value) = 0;
    virtual HRESULT put_Item(SHORT index, BSTR value) = 0;
    virtual HRESULT Twice(SHORT* value, BSTR* text) = 0;
    virtual HRESULT Fail() = 0;
    virtual HRESULT Sum(SHORT a, SHORT b, LONG c, LONG d, LONG e, LONG* total) = 0;
    virtual HRESULT Grow(LONG* value, SHORT by) = 0;
};

// The object under test. count_ and items_ live as long as the object, so a value put by one call
// of a run can be read by a later one.
class FuzzTarget final : public com::DispatchObject<FuzzTarget, IFuzzTarget> {
public:
    // Count and Item each appear twice with one DISPID, and only the kind tells the get from the
    // put. Twice passes false because its last parameter is a pointer: by default text would
    // become the retval instead of an in/out argument.
    static std::span<const com::DispMember> members() {
        static constexpr com::DispMember table[] = {
            com::method<&IFuzzTarget::Describe>(u"Describe", 1),
            com::propget<&IFuzzTarget::get_Count>(u"Count", 2),
            com::propput<&IFuzzTarget::put_Count>(u"Count", 2),
            com::propget<&IFuzzTarget::get_Item>(u"Item", 3),
            com::propput<&IFuzzTarget::put_Item>(u"Item", 3),
            com::method<&IFuzzTarget::Twice, false>(u"Twice", 4),
            com::method<&IFuzzTarget::Fail>(u"Fail", 5),
            com::method<&IFuzzTarget::Sum>(u"Sum", 6),
            com::method<&IFuzzTarget::Grow, false>(u"Grow", 7),
        };
        // The span points into a static table, so it stays valid after the return.
        return table;
    }

    HRESULT Describe(SHORT small, LONG big, BSTR text, BSTR* result) override {
        return com::guarded([&] {
            if (!result) return E_POINTER;
            // With small 3, big -7 and text "ab" the result is "3,-7,ab".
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
            // The output is already null here, so a refused index leaves the caller with nothing
            // to free.
            if (index < 0 || index > 3) return E_INVALIDARG;
            *value = com::allocUtf16(items_[index]);
            return *value ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT put_Item(SHORT index, BSTR value) override {
        return com::guarded([&] {
            if (index < 0 || index > 3) return E_INVALIDARG;
            // The incoming BSTR is only lent, so its characters are copied into the member's own
            // string.
            items_[index] = com::view(value);
            return S_OK;
        });
    }
    // Doubles both in/out arguments. The number is changed first, so a text that is refused as too
    // long still leaves value doubled while text keeps its old string.
    HRESULT Twice(SHORT* value, BSTR* text) override {
        return com::guarded([&] {
            if (!value || !text) return E_POINTER;
            *value = SHORT(*value * 2);
            std::u16string doubled(com::view(*text));
            // The limit applies before doubling: 4096 units are accepted and give 8192, 4097 are
            // refused.
            if (doubled.size() > 4096) return E_INVALIDARG;
            doubled += com::view(*text);
            BSTR fresh = com::allocUtf16(doubled);
            if (!fresh) return E_OUTOFMEMORY;
            // The old string is freed only once the new one exists. If the allocation fails, *text
            // still owns its string.
            SysFreeString(*text);
            *text = fresh;
            return S_OK;
        });
    }
    HRESULT Fail() override {
        // The lambda has no return statement, so without the written HRESULT its return type would
        // be deduced as void.
        return com::guarded([]() -> HRESULT { throw std::runtime_error("broken on purpose"); });
    }
    // Adds modulo 2^32, because signed overflow would be undefined. Negative values still come out
    // right: -1 becomes 0xFFFFFFFF, and adding 2 gives 1.
    HRESULT Sum(SHORT a, SHORT b, LONG c, LONG d, LONG e, LONG* total) override {
        if (!total) return E_POINTER;
        *total = LONG(std::uint32_t(a) + std::uint32_t(b) + std::uint32_t(c) + std::uint32_t(d) + std::uint32_t(e));
        return S_OK;
    }
    // A value of 30000 with by 2 becomes 60000, which fits the LONG parameter but not a SHORT that
    // the caller passed by reference.
    HRESULT Grow(LONG* value, SHORT by) override {
        if (!value) return E_POINTER;
        *value = LONG(std::uint32_t(*value) * std::uint32_t(by));   // may not fit a 16-bit caller
        return S_OK;
    }

private:
    LONG count_ = 0;
    std::u16string items_[4];
};

// Where a by-reference argument's value lives; one per argument, never shared.
struct Store {
    SHORT i2 = 0;
    LONG i4 = 0;
    INT i = 0;
    // Owned by the store. The member may free and replace it during the call, so release frees
    // whatever is here afterwards.
    BSTR bstr = nullptr;
    VARIANT inner{};
    // The store behind a typed reference held by inner; null unless fill took the nested variant
    // case.
    Store* innerStore = nullptr;
};

// Builds a string from little-endian byte pairs, so 0x41 0x00 gives "A". An odd last byte is
// dropped, and zero units or lone surrogates are kept as they come.
BSTR textFrom(corvane::fuzz::Input& in) {
    const std::string_view bytes = in.piece();
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    return com::allocUtf16(text);
}

// Builds one argument in v, with any referenced value in s. The kind byte is reduced modulo 19, or
// 14 when nested. That leaves out the variant case for an inner value, so recursion stops after
// one level and an argument adds at most one extra store.
void fill(corvane::fuzz::Input& in, VARIANT& v, Store& s, std::vector<Store>& stores, bool nested) {
    VariantInit(&v);
    const int kind = in.byte() % (nested ? 14 : 19);
    switch (kind) {
    case 0: v.vt = VT_EMPTY; break;
    case 1: v.vt = VT_NULL; break;
    case 2: v.vt = VT_I2; v.iVal = SHORT(in.u16()); break;
    case 3: v.vt = VT_I4; v.lVal = LONG(in.u32()); break;
    case 4: v.vt = VT_INT; v.intVal = INT(in.u32()); break;
    case 5: v.vt = VT_BSTR; v.bstrVal = textFrom(in); break;
    case 6: v.vt = VT_BSTR; v.bstrVal = nullptr; break;
    case 7: v.vt = VT_BOOL; v.boolVal = in.flag() ? -1 : 0; break;
    case 8: v.vt = VT_UI1; v.bVal = in.byte(); break;
    case 9: v.vt = VT_ERROR; v.scode = SCODE(in.u32()); break;
    case 10: v.vt = VT_BYREF | VT_I2; s.i2 = SHORT(in.u16()); v.piVal = &s.i2; break;
    case 11: v.vt = VT_BYREF | VT_I4; s.i4 = LONG(in.u32()); v.plVal = &s.i4; break;
    case 12: v.vt = VT_BYREF | VT_INT; s.i = INT(in.u32()); v.pintVal = &s.i; break;
    // Here the pointer is valid and only the string behind it may be null; case 15 makes the
    // pointer itself null.
    case 13: v.vt = VT_BYREF | VT_BSTR; s.bstr = in.flag() ? textFrom(in) : nullptr; v.pbstrVal = &s.bstr; break;
    case 14: {
        // By reference through a variant, which may itself hold a typed reference.
        stores.emplace_back();
        s.innerStore = &stores.back();
        fill(in, s.inner, *s.innerStore, stores, true);
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = &s.inner;
        break;
    }
    case 15: {
        // VT_EMPTY is zero, so picking it gives a bare VT_BYREF with no base type.
        static const VARTYPE bases[] = {VT_I2, VT_I4, VT_INT, VT_BSTR, VT_VARIANT, VT_BOOL, VT_EMPTY};
        v.vt = VT_BYREF | bases[in.byte() % 7];
        v.byref = nullptr;
        break;
    }
    case 16: v.vt = VT_DISPATCH; v.pdispVal = nullptr; break;
    case 17: v.vt = VT_UNKNOWN; v.punkVal = nullptr; break;
    default:
        // Any type at all, its value zero: no pointer behind it.
        v.vt = VARTYPE(in.u16());
        if (v.vt == VT_BSTR || v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) v.vt = VT_EMPTY;
        v.byref = nullptr;
        break;
    }
}

// The caller's side after the call: what it owns, freed.
void release(VARIANT& v, Store& s) {
    // The innerStore test matters because the null-pointer and any-type cases can produce this
    // same vt with no inner variant behind it.
    if (v.vt == (VT_BYREF | VT_VARIANT) && s.innerStore) release(s.inner, *s.innerStore);
    // A by-reference variant only borrows its value, which is freed through the store instead.
    if (!(v.vt & VT_BYREF)) VariantClear(&v);
    SysFreeString(s.bstr);
    s.bstr = nullptr;
}

// Decodes one call, runs it, checks the outcome and frees what the caller owns. The header bytes
// must be read before the arguments, in this order, or existing inputs change meaning.
void invokeOnce(IFuzzTarget* target, corvane::fuzz::Input& in) {
    // Gives -1 to 8. The table holds 1 to 7, so -1, 0 and 8 are unknown members.
    const DISPID id = DISPID(in.byte() % 10) - 1;
    // The low four bits are the method, get, put and putref flags, in any combination, none
    // included.
    const WORD flags = WORD(in.byte() & 0x0F);
    // Up to eight arguments, while the longest member, Sum, has six parameters, so both too few
    // and too many occur.
    const UINT count = in.byte() % 9;
    const std::uint8_t namedByte = in.byte();
    const std::uint8_t options = in.byte();

    std::vector<VARIANT> args(count);
    std::vector<Store> stores;
    // Each argument needs its own store and at most one nested store: eight arguments use up to 16
    // of the 17 reserved.
    stores.reserve(2 * count + 1);   // stable addresses: arguments point into it
    std::vector<Store*> own;
    for (UINT i = 0; i < count; ++i) {
        stores.emplace_back();
        own.push_back(&stores.back());
    }
    for (UINT i = 0; i < count; ++i) fill(in, args[i], *own[i], stores, false);

    // The first name is the one a property put carries; the second is 0 to 63, from the upper six
    // bits.
    DISPID named[2] = {DISPID_PROPERTYPUT, DISPID(namedByte >> 2)};
    DISPPARAMS params{};
    // Now and then a caller passes counts without the arrays they count.
    params.rgvarg = options & 16 ? nullptr : args.data();
    params.cArgs = count;
    // At most two names, the size of the array, and no more than there are arguments. A byte of 14
    // gives two names, the second being 3.
    params.cNamedArgs = std::min<UINT>(namedByte % 3, count);
    params.rgdispidNamedArgs = params.cNamedArgs && !(options & 32) ? named : nullptr;

    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    // Starts out of range, so a failure that should name an argument but leaves this unwritten
    // fails the check below.
    UINT argErr = 0xFFFFFFFF;
    const HRESULT hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                      options & 2 ? &result : nullptr, options & 4 ? &info : nullptr,
                                      options & 8 ? &argErr : nullptr);

    if (count && (options & 16)) CORVANE_FUZZ_CHECK(hr == E_INVALIDARG);
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) && (options & 8)) CORVANE_FUZZ_CHECK(argErr < count);
    // info starts zeroed and a zero scode is not a failure, so this also catches an EXCEPINFO left
    // unfilled.
    if (hr == DISP_E_EXCEPTION && (options & 4)) CORVANE_FUZZ_CHECK(FAILED(info.scode));
    if (SUCCEEDED(hr) && (options & 2) && !(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))) {
        CORVANE_FUZZ_CHECK(result.vt == VT_EMPTY || result.vt == VT_I2 || result.vt == VT_I4 || result.vt == VT_BSTR);
    }

    VariantClear(&result);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    // Released only now, because the arguments point into the stores during the call.
    for (UINT i = 0; i < count; ++i) release(args[i], *own[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    auto* target = new FuzzTarget;

    // A name looked up first, as a late-bound client does.
    std::u16string name;
    // Each byte becomes one UTF-16 unit without decoding, so names outside ASCII are tried too.
    for (char c : in.piece()) name.push_back(char16_t(std::uint8_t(c)));
    OLECHAR* names[] = {name.data()};
    DISPID found = 0;
    (void)target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found);

    // The cap of 64 bounds the time spent on one input.
    for (int calls = 0; !in.empty() && calls < 64; ++calls) invokeOnce(target, in);
    // The only reference should be the one from creation; a count above zero means Invoke kept
    // one.
    CORVANE_FUZZ_CHECK(target->Release() == 0);
    return 0;
}
