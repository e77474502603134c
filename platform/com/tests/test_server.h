#pragma once
// The interface of the test server library, shared by the server and the test program.
#include "platform/com/com.h"

struct IComTest : IDispatch {
    static constexpr IID iid = {0x3F6B2A10, 0x7C41, 0x4E8D, {0xA1, 0x55, 0x0B, 0x9E, 0x61, 0x27, 0xD4, 0x01}};
    // "<small>,<big>,<text>"
    virtual HRESULT Describe(SHORT small, LONG big, BSTR text, BSTR* result) = 0;  // slot 7, DISPID 1
    virtual HRESULT get_Count(LONG* value) = 0;                                     // slot 8, DISPID 2
    virtual HRESULT put_Count(LONG value) = 0;                                      // slot 9, DISPID 2
    virtual HRESULT get_Item(SHORT index, BSTR* value) = 0;                         // slot 10, DISPID 3 (0-3)
    virtual HRESULT put_Item(SHORT index, BSTR value) = 0;                          // slot 11, DISPID 3
    // Doubles `value` and repeats `text`, both in place.
    virtual HRESULT Twice(SHORT* value, BSTR* text) = 0;                            // slot 12, DISPID 4
    // Always fails with E_FAIL (its body throws).
    virtual HRESULT Fail() = 0;                                                     // slot 13, DISPID 5
};

inline constexpr CLSID kComTestClsid = {0x3F6B2A10, 0x7C41, 0x4E8D, {0xA1, 0x55, 0x0B, 0x9E, 0x61, 0x27, 0xD4, 0x02}};
inline constexpr GUID kComTestLibid = {0x3F6B2A10, 0x7C41, 0x4E8D, {0xA1, 0x55, 0x0B, 0x9E, 0x61, 0x27, 0xD4, 0x03}};
