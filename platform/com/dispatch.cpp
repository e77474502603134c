// The table-driven IDispatch engine.
#include "platform/com/dispatch.h"

#include <cstring>
#include <exception>
#include <limits>
#include <new>

namespace com {

namespace {

// Folds only A-Z; other letters must match exactly.
char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool nameEquals(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // Both names must end together: "Count" against "Counter" stops with a terminator on one side
    // and "e" on the other.
    return *a == *b;
}

// Where an argument's value lives.
struct Loc {
    VARTYPE vt = VT_EMPTY;      // type of the value at p
    void* p = nullptr;
    VARIANT* holder = nullptr;  // the variant reached through VT_BYREF | VT_VARIANT, to retype it on write-back
    // True when the value lives in the caller's own storage, which an in/out parameter requires.
    bool byref = false;
};

// The types an argument may hold; locate refuses others, apart from an empty variant passed by
// reference.
bool isValueType(VARTYPE vt) { return vt == VT_I2 || vt == VT_I4 || vt == VT_INT || vt == VT_BSTR; }

// Finds the storage and type of an argument in one of three forms: a reference to a variant, a
// reference to a typed value, or a plain value. dispatchInvoke turns false into
// DISP_E_TYPEMISMATCH.
bool locate(VARIANT& arg, Loc& loc) {
    if (arg.vt == (VT_BYREF | VT_VARIANT)) {
        VARIANT* inner = arg.pvarVal;
        if (!inner) return false;
        loc.byref = true;
        // The variant referred to may itself hold a reference, which is followed one step further.
        // Its type is then fixed, so holder stays null.
        if (inner->vt & VT_BYREF) {
            const VARTYPE base = inner->vt & ~VT_BYREF;
            if (!isValueType(base) || !inner->byref) return false;
            loc.vt = base;
            loc.p = inner->byref;
            return true;
        }
        // An empty variant is accepted here because readInto can read it as 0 or a null string and
        // writeBack can give it a type.
        if (!isValueType(inner->vt) && inner->vt != VT_EMPTY) return false;
        loc.vt = inner->vt;
        // The values of a variant share one address, so this pointer also serves for a SHORT or a
        // BSTR.
        loc.p = &inner->lVal;
        loc.holder = inner;
        return true;
    }
    if (arg.vt & VT_BYREF) {
        const VARTYPE base = arg.vt & ~VT_BYREF;
        if (!isValueType(base) || !arg.byref) return false;
        loc.vt = base;
        loc.p = arg.byref;
        loc.byref = true;
        return true;
    }
    if (!isValueType(arg.vt)) return false;
    loc.vt = arg.vt;
    loc.p = &arg.lVal;
    return true;
}

// Loads a slot from the located value. Strings and numbers are not converted into each other. A
// string is passed as the caller's own pointer, not as a copy.
HRESULT readInto(ArgSlot& slot, VARTYPE type, const Loc& loc) {
    if (type == VT_BSTR) {
        if (loc.vt == VT_BSTR) slot.bstr = *static_cast<BSTR*>(loc.p);
        else if (loc.vt == VT_EMPTY && loc.holder) slot.bstr = nullptr;
        else return DISP_E_TYPEMISMATCH;
        return S_OK;
    }
    long long v;
    switch (loc.vt) {
    case VT_I2: v = *static_cast<SHORT*>(loc.p); break;
    case VT_I4: v = *static_cast<LONG*>(loc.p); break;
    case VT_INT: v = *static_cast<INT*>(loc.p); break;
    case VT_EMPTY:
        if (!loc.holder) return DISP_E_TYPEMISMATCH;
        v = 0;
        break;
    default: return DISP_E_TYPEMISMATCH;
    }
    if (type == VT_I2) {
        // A VT_I4 argument of 40000 for a VT_I2 parameter is refused, not cut to a negative
        // number.
        if (v < std::numeric_limits<SHORT>::min() || v > std::numeric_limits<SHORT>::max()) return DISP_E_OVERFLOW;
        slot.i2 = static_cast<SHORT>(v);
    } else {
        slot.i4 = static_cast<LONG>(v);
    }
    return S_OK;
}

// Stores a slot's value into the caller's variable, converting it to the type the variable has.
HRESULT writeBack(const ArgSlot& slot, VARTYPE type, Loc& loc) {
    // An empty variant takes the parameter's type. loc.vt must follow, or the switch below would
    // store no number.
    if (loc.holder && loc.vt == VT_EMPTY) {
        loc.holder->vt = type;
        loc.vt = type;
    }
    // Only the pointer is stored. The old string is not freed here, as the member has worked on
    // the slot that held it.
    if (type == VT_BSTR) {
        *static_cast<BSTR*>(loc.p) = slot.bstr;
        return S_OK;
    }
    const long long v = type == VT_I2 ? slot.i2 : slot.i4;
    switch (loc.vt) {
    case VT_I2:
        // A LONG of 70000 does not fit a SHORT variable, which then keeps its old value.
        if (v < std::numeric_limits<SHORT>::min() || v > std::numeric_limits<SHORT>::max()) return DISP_E_OVERFLOW;
        *static_cast<SHORT*>(loc.p) = static_cast<SHORT>(v);
        break;
    case VT_I4: *static_cast<LONG*>(loc.p) = static_cast<LONG>(v); break;
    case VT_INT: *static_cast<INT*>(loc.p) = static_cast<INT>(v); break;
    default: break;
    }
    return S_OK;
}

void fillException(EXCEPINFO* info, const DispMember& m, HRESULT scode, const char* what) {
    if (!info) return;
    // Clears the structure without freeing its strings, so it must not come in owning any. The
    // strings set below pass to the caller.
    std::memset(info, 0, sizeof *info);
    info->scode = scode;
    info->bstrSource = SysAllocString(m.name);
    if (what) info->bstrDescription = allocUtf8(what);
}

// A property's getter and setter can share one DISPID, so the flags decide between them. The first
// entry of each kind wins.
const DispMember* findMember(std::span<const DispMember> table, DISPID id, WORD flags) {
    const DispMember* method = nullptr;
    const DispMember* get = nullptr;
    const DispMember* put = nullptr;
    for (const DispMember& m : table) {
        if (m.dispid != id) continue;
        if (m.kind == DispKind::Method && !method) method = &m;
        if (m.kind == DispKind::PropertyGet && !get) get = &m;
        if (m.kind == DispKind::PropertyPut && !put) put = &m;
    }
    // A request to set a property never falls back to a method or getter.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return put;
    // With both the method and property-get flags set, the method wins and the getter serves when
    // there is none.
    if ((flags & DISPATCH_METHOD) && method) return method;
    if (flags & DISPATCH_PROPERTYGET) return get;
    return nullptr;
}

} // namespace

HRESULT dispatchGetIDsOfNames(std::span<const DispMember> table, REFIID iid, LPOLESTR* names, UINT count,
                              DISPID* ids) {
    if (!(iid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids) return E_POINTER;
    if (count == 0) return E_INVALIDARG;
    // Gives each id a defined value before the search, whatever the outcome.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    HRESULT hr = DISP_E_UNKNOWNNAME;
    if (names[0]) {
        for (const DispMember& m : table) {
            if (nameEquals(m.name, names[0])) {
                // This id stays set even when more names were passed and the call as a whole
                // returns DISP_E_UNKNOWNNAME.
                ids[0] = m.dispid;
                hr = S_OK;
                break;
            }
        }
    }
    // Parameters are not looked up by name.
    return count > 1 ? DISP_E_UNKNOWNNAME : hr;
}

// Picks the table entry, loads the arguments into slots, calls the member, then writes in/out
// values back and hands over the result. Errors found before the call leave the result untouched.
HRESULT dispatchInvoke(std::span<const DispMember> table, void* self, DISPID id, REFIID iid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    if (!(iid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!params) return E_INVALIDARG;
    if ((params->cArgs && !params->rgvarg) || (params->cNamedArgs && !params->rgdispidNamedArgs) ||
        params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;
    const DispMember* m = findMember(table, id, flags);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    if (m->kind == DispKind::PropertyPut) {
        // A property put may name its one value, but only as DISPID_PROPERTYPUT.
        if (params->cNamedArgs > 1 || (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
            return DISP_E_NONAMEDARGS;
    } else if (params->cNamedArgs) {
        return DISP_E_NONAMEDARGS;
    }
    // The return parameter comes back through result and is not counted: a member with three
    // parameters, the last being the return value, expects two arguments.
    const UINT expected = m->count - (m->retval >= 0 ? 1u : 0u);
    if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;

    ArgSlot slots[kMaxDispParams];
    Loc locs[kMaxDispParams];
    // Zeroed slots make the return string null if the member never sets it, so freeing it below
    // does nothing.
    std::memset(static_cast<void*>(slots), 0, sizeof slots);
    for (UINT i = 0; i < m->count; ++i) {
        if (int(i) == m->retval) continue;
        // Arguments arrive last first: of three, parameter 0 is at index 2. This needs the return
        // parameter to be the last one, or the index would fall below zero.
        const UINT at = params->cArgs - 1 - i;
        const VARTYPE type = m->types[i] & ~VT_BYREF;
        const bool inout = (m->types[i] & VT_BYREF) != 0;
        HRESULT hr = locate(params->rgvarg[at], locs[i]) ? S_OK : DISP_E_TYPEMISMATCH;
        if (SUCCEEDED(hr) && inout && !locs[i].byref) hr = DISP_E_TYPEMISMATCH;
        if (SUCCEEDED(hr)) hr = readInto(slots[i], type, locs[i]);
        if (FAILED(hr)) {
            // Reports the position in rgvarg, which counts from the last argument.
            if (argErr) *argErr = at;
            return hr;
        }
    }

    // Initialised, not cleared: an old value in result is not released.
    if (result && m->kind != DispKind::PropertyPut) VariantInit(result);
    HRESULT hr;
    const char* what = nullptr;
    std::string whatText;
    try {
        hr = m->call(self, slots);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
        what = "out of memory";
    } catch (const std::exception& e) {
        hr = E_FAIL;
        // The text is copied because the exception is gone once the handler ends, while what is
        // still used below.
        whatText = e.what();
        what = whatText.c_str();
    } catch (...) {
        hr = E_FAIL;
        what = "unknown exception";
    }

    HRESULT back = S_OK;
    // Runs after a failed call as well, since the member may have replaced an in/out string before
    // failing. After one overflow the others are still written, and argErr names the first.
    for (UINT i = 0; i < m->count; ++i) {
        if (int(i) == m->retval || !(m->types[i] & VT_BYREF)) continue;
        if (FAILED(writeBack(slots[i], m->types[i] & ~VT_BYREF, locs[i])) && SUCCEEDED(back)) {
            back = DISP_E_OVERFLOW;
            if (argErr) *argErr = params->cArgs - 1 - i;
        }
    }
    if (m->retval >= 0) {
        const ArgSlot& r = slots[m->retval];
        const VARTYPE type = m->types[m->retval] & ~VT_BYREF;
        // With a failure or no place for the result, nobody else would free the returned string.
        if (FAILED(hr) || !result) {
            if (type == VT_BSTR) SysFreeString(r.bstr);
        } else {
            result->vt = type;
            if (type == VT_BSTR) result->bstrVal = r.bstr;
            else if (type == VT_I2) result->iVal = r.i2;
            else result->lVal = r.i4;
        }
    }
    // The caller sees DISP_E_EXCEPTION; the member's own code survives only in excepInfo, if one
    // was given.
    if (FAILED(hr)) {
        fillException(excepInfo, *m, hr, what);
        return DISP_E_EXCEPTION;
    }
    // An overflow on the way back is reported although the member has already run and result is
    // filled.
    return FAILED(back) ? back : hr;
}

} // namespace com
