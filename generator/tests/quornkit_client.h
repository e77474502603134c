/*
 * Declares, as pure virtual functions, the binary table through which a caller reaches the kit
 * object; it has no code or state of its own. A call goes to the slot given by the order of the
 * declarations, so that order, the argument types and the interface id together form the contract
 * with the object. Results come back through a pointer in the last argument, while the HRESULT
 * tells only whether the call worked.
 */
#pragma once
// A client's own view of IQuornKit: its members in their table slots behind the seven of
// IUnknown and IDispatch, declared apart from the server's header as an outside client would.
#include "platform/com/com.h"

namespace generator::test {

// The compiler numbers the slots from the order below, and the numbers at the line ends are notes
// that nothing checks. A member added, dropped or moved in the middle shifts each one after it,
// and calls then land in the wrong function without a compile error.
struct IQuornKitClient : IDispatch {
    // COM knows an interface by this value and not by its C++ name, so it must equal the id that
    // the object answers to in QueryInterface.
    static constexpr IID iid = {0xbb010bfc, 0x0d0e, 0x476d, {0x89, 0x4f, 0xf1, 0x9f, 0xa1, 0x93, 0xf9, 0xdd}};
    virtual HRESULT VersionConvert(BSTR oPath, BSTR tPath, LONG* rv) = 0;                 // 7
    virtual HRESULT get_FontFlag(SHORT* pVal) = 0;                                        // 8
    // By the COM rules a BSTR handed back through pVal belongs to the caller, who frees it with
    // SysFreeString.
    virtual HRESULT get_FontArray(SHORT Index, BSTR* pVal) = 0;                           // 9
    virtual HRESULT put_FontArray(SHORT Index, BSTR newVal) = 0;                          // 10
    virtual HRESULT putProject(SHORT, SHORT, SHORT) = 0;                                  // 11
    virtual HRESULT putProject_Startup(SHORT, SHORT, SHORT, BSTR, SHORT, SHORT, SHORT) = 0;  // 12
    virtual HRESULT putProject_Setting(BSTR, SHORT, LONG) = 0;                            // 13
    // The LONGs are the second, fourth and fifth arguments; a SHORT passed there widens silently.
    virtual HRESULT putProject_Barcode(SHORT, LONG, SHORT, LONG, LONG, SHORT, SHORT, SHORT, SHORT, SHORT, SHORT,
                                       SHORT, SHORT, SHORT, SHORT, SHORT, SHORT, SHORT, SHORT) = 0;  // 14
    virtual HRESULT putProject_Startup_Delimiter_ASCII(SHORT, SHORT) = 0;                 // 15
    virtual HRESULT putProject_Startup_PromptsMessages(SHORT, SHORT, BSTR) = 0;           // 16
    virtual HRESULT putProject_Fo_Lin(SHORT, SHORT, SHORT, BSTR, SHORT, SHORT, SHORT, SHORT, SHORT, SHORT, SHORT,
                                      SHORT, BSTR, SHORT, SHORT, SHORT, SHORT, BSTR, SHORT) = 0;  // 17
    virtual HRESULT putProject_Fo_Lin_Prefix(SHORT, SHORT, SHORT, SHORT) = 0;             // 18
    virtual HRESULT putProject_Fo_Lin_Suffix(SHORT, SHORT, SHORT, SHORT) = 0;             // 19
    virtual HRESULT putProject_Fo(SHORT, BSTR, SHORT, SHORT, SHORT, SHORT, SHORT, SHORT, SHORT, SHORT) = 0;  // 20
    virtual HRESULT putProject_Men_Menu_Ite(SHORT, SHORT, BSTR, SHORT) = 0;               // 21
    virtual HRESULT putProject_Men(SHORT, BSTR, SHORT, SHORT, BSTR, SHORT, SHORT, SHORT, SHORT) = 0;  // 22
    virtual HRESULT putProject_Lookup_Lookup_Fiel(SHORT, SHORT, BSTR, SHORT) = 0;         // 23
    virtual HRESULT putProject_Lookup(SHORT, BSTR, SHORT, SHORT, SHORT, BSTR, SHORT) = 0;  // 24
    virtual HRESULT putProject_Lookup_DelimiterASCII(SHORT, SHORT, SHORT) = 0;            // 25
    virtual HRESULT MakeTPK(BSTR FilePath) = 0;                                           // 26
    virtual HRESULT get_AppPath(BSTR* pVal) = 0;                                          // 27
    virtual HRESULT put_AppPath(BSTR newVal) = 0;                                         // 28
    virtual HRESULT get_InputFlag(SHORT, SHORT, SHORT* pVal) = 0;                         // 29
    virtual HRESULT put_InputFlag(SHORT, SHORT, SHORT) = 0;                               // 30
    virtual HRESULT writeINI(BSTR, BSTR, BSTR, BSTR) = 0;                                 // 31
    virtual HRESULT sGetINI(BSTR, BSTR, BSTR, BSTR, BSTR* rv) = 0;                        // 32
    virtual HRESULT put_TestEnabled(SHORT) = 0;                                           // 33
    virtual HRESULT put_TestSchedule(LONG) = 0;                                           // 34
    virtual HRESULT put_TestRepeat(LONG) = 0;                                             // 35
    virtual HRESULT put_QuornworkVer(BSTR) = 0;                                           // 36
};

} // namespace generator::test
