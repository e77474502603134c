/* A client written in C: it sees the test class only through function tables. */
#include "platform/com/com_c.h"

/* Drives a COM object from plain C, where a method call is a function pointer fetched from a table
   and given the object as first argument. The interface is declared by hand, so the order of the
   table's members has to match the C++ class. The run goes from ProgID to CLSID to object, then
   through direct slots, and last through IDispatch; the first failing HRESULT skips the later
   calls and is returned. */
typedef struct IComTestC IComTestC;
typedef struct IComTestCVtbl {
    HRESULT (*QueryInterface)(IComTestC* This, REFIID iid, void** object);
    ULONG (*AddRef)(IComTestC* This);
    ULONG (*Release)(IComTestC* This);
    HRESULT (*GetTypeInfoCount)(IComTestC* This, UINT* count);
    HRESULT (*GetTypeInfo)(IComTestC* This, UINT index, LCID lcid, ITypeInfo** info);
    HRESULT (*GetIDsOfNames)(IComTestC* This, REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids);
    HRESULT (*Invoke)(IComTestC* This, DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);
    /* Slots 0 to 2 are IUnknown and 3 to 6 IDispatch, so the interface's own methods begin here at
       7. */
    HRESULT (*Describe)(IComTestC* This, SHORT small, LONG big, BSTR text, BSTR* result);
    HRESULT (*get_Count)(IComTestC* This, LONG* value);
    HRESULT (*put_Count)(IComTestC* This, LONG value);
} IComTestCVtbl;
struct IComTestC {
    const IComTestCVtbl* lpVtbl;
};

/* Creates the class by ProgID, calls Describe(3, 4, "c") through slot 7, sets Count through slot 9
 * and reads it back through IDispatch::Invoke by name. */
HRESULT c_client_run(LPCOLESTR progId, const IID* iid, BSTR* described, LONG* count) {
    CLSID clsid;
    IComTestC* obj = NULL;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    hr = CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, iid, (void**)&obj);
    /* Nothing has been created yet, so there is nothing to release; the outputs are left
       untouched. */
    if (FAILED(hr)) return hr;

    static const OLECHAR c[] = u"c";
    /* A BSTR carries its length in front of the text, so the plain array cannot be passed in its
       place. */
    BSTR text = SysAllocString(c);
    hr = obj->lpVtbl->Describe(obj, 3, 4, text, described);
    SysFreeString(text);
    if (SUCCEEDED(hr)) hr = obj->lpVtbl->put_Count(obj, 77);

    IDispatch* disp = NULL;
    if (SUCCEEDED(hr)) hr = obj->lpVtbl->QueryInterface(obj, &IID_IDispatch, (void**)&disp);
    if (SUCCEEDED(hr)) {
        static const OLECHAR countName[] = u"count";
        LPOLESTR names[1] = {(LPOLESTR)countName};
        DISPID id = 0;
        hr = disp->lpVtbl->GetIDsOfNames(disp, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (SUCCEEDED(hr)) {
            DISPPARAMS none = {NULL, NULL, 0, 0};
            VARIANT result;
            /* Must come before Invoke: VariantClear below runs even when the call fails. */
            VariantInit(&result);
            hr = disp->lpVtbl->Invoke(disp, id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                                      NULL, NULL);
            /* 77 is expected, as put above; -1 marks a result of another type. */
            if (SUCCEEDED(hr)) *count = result.vt == VT_I4 ? result.lVal : -1;
            VariantClear(&result);
        }
        disp->lpVtbl->Release(disp);
    }
    /* Reached on success and on failure once the object exists. */
    obj->lpVtbl->Release(obj);
    return hr;
}
