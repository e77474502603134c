/* Interfaces for C clients: an interface pointer points at a struct whose first member is the
 * table of its functions, in slot order, each taking the interface pointer first.
 *
 *   IDispatch* d = ...;
 *   d->lpVtbl->GetIDsOfNames(d, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
 *
 * A dual interface of a server starts its table with the seven functions of IDispatchVtbl;
 * its own functions follow from slot 7. */
#ifndef CORVANE_PLATFORM_COM_COM_C_H
#define CORVANE_PLATFORM_COM_COM_C_H

#ifdef __cplusplus
#error "C++ code includes platform/com/com.h"
#endif

#include <string.h>

#include "platform/com/types.h"

typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown* This, REFIID iid, void** object);
    ULONG (*AddRef)(IUnknown* This);
    ULONG (*Release)(IUnknown* This);
} IUnknownVtbl;
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

typedef struct IClassFactoryVtbl {
    HRESULT (*QueryInterface)(IClassFactory* This, REFIID iid, void** object);
    ULONG (*AddRef)(IClassFactory* This);
    ULONG (*Release)(IClassFactory* This);
    HRESULT (*CreateInstance)(IClassFactory* This, IUnknown* outer, REFIID iid, void** object);
    HRESULT (*LockServer)(IClassFactory* This, BOOL lock);
} IClassFactoryVtbl;
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};

typedef struct IDispatchVtbl {
    HRESULT (*QueryInterface)(IDispatch* This, REFIID iid, void** object);
    ULONG (*AddRef)(IDispatch* This);
    ULONG (*Release)(IDispatch* This);
    HRESULT (*GetTypeInfoCount)(IDispatch* This, UINT* count);
    HRESULT (*GetTypeInfo)(IDispatch* This, UINT index, LCID lcid, ITypeInfo** info);
    HRESULT (*GetIDsOfNames)(IDispatch* This, REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids);
    HRESULT (*Invoke)(IDispatch* This, DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);
} IDispatchVtbl;
struct IDispatch {
    const IDispatchVtbl* lpVtbl;
};

#define IsEqualGUID(a, b) (memcmp((a), (b), sizeof(GUID)) == 0)

#endif
