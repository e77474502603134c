#pragma once
// The interface of Quorn DLL's one class, `QuornKit`, as its clients see it. Create it by ProgID
// ("QuornKit.QuornKit" or "QuornKit.QuornKit.1") through platform/com.
//
// Every object works on one project held by the library for the whole process: a member put
// through one object is seen by every other, and creating or releasing an object clears nothing.
// Texts cross as BSTRs and are kept as bytes of the ANSI code page ("?" for a character it
// lacks, cut at a first NUL); paths (AppPath, SourceFilePath, FilePath, the INI file and the
// VersionConvert files) are kept as UTF-8.
//
// Indexes outside their tables (form 0-9, line 0-7, prefix and suffix 0-9, prompt row 0-16 and
// column 0-11, menu 0-9, item 0-9, lookup 0-2, field 0-7, delimiter 0-2, font 0-5, InputFlag
// 0-9 by 0-9) give E_INVALIDARG and change nothing; an out number is left as it was and an out
// BSTR is set to null.
//
// Order of use: AppPath and FontArray, the project member by member, TestEnabled, TestSchedule,
// TestRepeat and QuornworkVer, then MakeTPK; afterwards FontFlag and InputFlag may be read.
//
// No type information is served, so the parameter names below are the ones a client binds to
// by position; the dispatch side takes positional arguments only.
#include "platform/com/com.h"

// {7F28CEC8-44B4-458E-95BD-3A843245CA75}
inline constexpr CLSID CLSID_QuornKit = {
    0x7f28cec8, 0x44b4, 0x458e, {0x95, 0xbd, 0x3a, 0x84, 0x32, 0x45, 0xca, 0x75}};
// {753515BE-9A05-4996-BDEC-D629D38562BF}
inline constexpr GUID LIBID_QuornDLLLib = {
    0x753515be, 0x9a05, 0x4996, {0xbd, 0xec, 0xd6, 0x29, 0xd3, 0x85, 0x62, 0xbf}};

// Dual interface: its members follow the seven of IUnknown and IDispatch (slots 7 to 36); the
// DISPIDs are given beside each member, a get/put pair sharing one.
struct IQuornKit : IDispatch {
    // {BB010BFC-0D0E-476D-894F-F19FA193F9DD}
    static constexpr IID iid = {0xbb010bfc, 0x0d0e, 0x476d, {0x89, 0x4f, 0xf1, 0x9f, 0xa1, 0x93, 0xf9, 0xdd}};

    // 1: copies oPath over tPath when its first three 16-bit words are 5, 0, 19 or 5, 0, 20
    // (rv 0); rv 1 for any other file; rv -1 and S_FALSE when oPath cannot be read or the copy
    // cannot be written (tPath is then left as it was).
    virtual HRESULT VersionConvert(BSTR oPath, BSTR tPath, LONG* rv) = 0;
    virtual HRESULT get_FontFlag(SHORT* pVal) = 0;                                      // 2
    virtual HRESULT get_FontArray(SHORT Index, BSTR* pVal) = 0;                         // 3
    virtual HRESULT put_FontArray(SHORT Index, BSTR newVal) = 0;                        // 3
    virtual HRESULT putProject(SHORT Major, SHORT Minor, SHORT Revision) = 0;           // 4
    virtual HRESULT putProject_Startup(SHORT Start_From, SHORT AuthEnabled, SHORT Delimiter, BSTR Description,
                                       SHORT Major, SHORT Minor, SHORT Revision) = 0;   // 5
    virtual HRESULT putProject_Setting(BSTR Password, SHORT W_Save_into_Different_Table,
                                       LONG Selection) = 0;                             // 6
    virtual HRESULT putProject_Barcode(SHORT Scan_Mode, LONG Time_Out, SHORT Read_Redundancy, LONG UPCEAN,
                                       LONG CodeSupplements, SHORT TimeToFindSupplement, SHORT Code3993,
                                       SHORT I2of5, SHORT I2of5Lock1, SHORT I2of5Lock2, SHORT I2of5Min,
                                       SHORT S2of5Lock, SHORT Code128, SHORT Codabar, SHORT MSIUKPlessey,
                                       SHORT opMSIUKPlessey, SHORT Code11Telepen, SHORT opCode11Telepen,
                                       SHORT RSS) = 0;                                  // 7
    virtual HRESULT putProject_Startup_Delimiter_ASCII(SHORT Index, SHORT newVal) = 0;  // 8
    virtual HRESULT putProject_Startup_PromptsMessages(SHORT IndexA, SHORT IndexB, BSTR newVal) = 0;  // 9
    virtual HRESULT putProject_Fo_Lin(SHORT f, SHORT l, SHORT Data_Type, BSTR Prompt, SHORT Input_Type,
                                      SHORT Min_Len, SHORT Max_Len, SHORT Lookup, SHORT W_FixDataLength,
                                      SHORT FixDataLength, SHORT FixDataAlignment, SHORT W_Initial_Value_or_Text,
                                      BSTR Value_or_Text, SHORT W_Read_Partial_Code, SHORT Start_Position,
                                      SHORT Maximum_Length, SHORT W_Check_Leading_Code, BSTR Leading_Code,
                                      SHORT AutoEnter) = 0;                             // 10
    virtual HRESULT putProject_Fo_Lin_Prefix(SHORT f, SHORT l, SHORT Index, SHORT newVal) = 0;  // 11
    virtual HRESULT putProject_Fo_Lin_Suffix(SHORT f, SHORT l, SHORT Index, SHORT newVal) = 0;  // 12
    virtual HRESULT putProject_Fo(SHORT f, BSTR FormName, SHORT Esc, SHORT Next_Screen, SHORT DateStamp,
                                  SHORT TimeStamp, SHORT Record, SHORT Font, SHORT FontType,
                                  SHORT Lookup) = 0;                                    // 13
    virtual HRESULT putProject_Men_Menu_Ite(SHORT m, SHORT i, BSTR Item_Caption, SHORT Goto_Widget) = 0;  // 14
    virtual HRESULT putProject_Men(SHORT m, BSTR MenuName, SHORT Esc, SHORT W_Menu_Caption, BSTR Menu_Caption,
                                   SHORT Font, SHORT FontType, SHORT W_PassDownCaption,
                                   SHORT W_PassDownSelectedItem) = 0;                   // 15
    virtual HRESULT putProject_Lookup_Lookup_Fiel(SHORT l, SHORT f, BSTR FieldName, SHORT Size) = 0;  // 16
    virtual HRESULT putProject_Lookup(SHORT l, BSTR TableName, SHORT Number_of_Fields, SHORT Action_When_No_Match,
                                      SHORT Primary_Key, BSTR SourceFilePath, SHORT Delimiter) = 0;  // 17
    virtual HRESULT putProject_Lookup_DelimiterASCII(SHORT l, SHORT Index, SHORT newVal) = 0;  // 18
    // 19: writes the terminal program; S_FALSE when the main file or another file could not be
    // written in full, or the project cannot be written (each reason on the standard error stream).
    // The table files are built twice: into AppPath/wrk/xdb and into the simulator's folder, which
    // is the parent of AppPath (a trailing "/" of AppPath dropped) joined with "Halverdun
    // Simulator": AppPath's own folder name may have any length, so its sibling is found by the
    // parent folder, not by cutting a fixed number of characters off the path. When that folder
    // does not exist, the simulator copies are skipped with a line on the standard error stream
    // and MakeTPK still answers S_OK (the program and the work copies are complete). With one
    // shared output table and no form that saves a record, no output database is built or named.
    virtual HRESULT MakeTPK(BSTR FilePath) = 0;
    virtual HRESULT get_AppPath(BSTR* pVal) = 0;                                        // 20
    virtual HRESULT put_AppPath(BSTR newVal) = 0;                                       // 20
    virtual HRESULT get_InputFlag(SHORT IndexA, SHORT IndexB, SHORT* pVal) = 0;         // 21
    virtual HRESULT put_InputFlag(SHORT IndexA, SHORT IndexB, SHORT newVal) = 0;        // 21
    // 22: S_FALSE when the value was not written (the file, or a section or key name that
    // would change the file's structure: a line break, a NUL, "]" in a section, "=" in a key, a
    // key beginning with "[", an empty name).
    virtual HRESULT writeINI(BSTR sINIFile, BSTR sSection, BSTR sKey, BSTR sValue) = 0;
    // 23: at most 254 bytes of the value, never half a double-byte character; sDefault when the
    // file or key is missing.
    virtual HRESULT sGetINI(BSTR sINIFile, BSTR sSection, BSTR sKey, BSTR sDefault, BSTR* rv) = 0;
    virtual HRESULT put_TestEnabled(SHORT newVal) = 0;                                  // 24
    virtual HRESULT put_TestSchedule(LONG newVal) = 0;                                  // 25
    virtual HRESULT put_TestRepeat(LONG newVal) = 0;                                    // 26
    virtual HRESULT put_QuornworkVer(BSTR newVal) = 0;                                  // 27
};
