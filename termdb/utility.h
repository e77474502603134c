#pragma once
// The interface of pendlelib's one class, `utility`, as its clients see it. Create it by ProgID
// ("Pendlelib.utility" or "Pendlelib.utility.1") through platform/com.
//
// Every member returns S_OK; outcomes travel in ret_val (0 success, 1 out of memory, 2 no usable
// ".xdb" file, 3 a file cannot be created, 4 table exists or differs from the file, 6 table not
// found, 8 system table full, 10 no SRAM space, 12 damaged image, -1 the free-space list
// (malloc.dat) cannot be loaded). Paths are UTF-8; the work folder is set_work_path's path
// followed by "kelsodb/" ("kelsodb/" under the current folder without a call).
//
// Order of use: set_work_path, initme, initdbsys (for a new system), any number of importxdb,
// import_dir_xdb, removexdb and listdbsys, then freeme to write the image back to sram.dat.
#include "platform/com/com.h"

// {6A99A40D-AB94-452B-9DF7-006F926D7846}
inline constexpr CLSID CLSID_utility = {
    0x6a99a40d, 0xab94, 0x452b, {0x9d, 0xf7, 0x00, 0x6f, 0x92, 0x6d, 0x78, 0x46}};
// {214FB737-2B0E-4D4B-B08F-120C4F935935}
inline constexpr GUID LIBID_PENDLELIBLib = {
    0x214fb737, 0x2b0e, 0x4d4b, {0xb0, 0x8f, 0x12, 0x0c, 0x4f, 0x93, 0x59, 0x35}};

// Dual interface: its members follow the seven of IUnknown and IDispatch, DISPIDs 1 to 9.
struct Iutility : IDispatch {
    // {1873204F-00EF-43AD-A583-A246568C93E3}
    static constexpr IID iid = {0x1873204f, 0x00ef, 0x43ad, {0xa5, 0x83, 0xa2, 0x46, 0x56, 0x8c, 0x93, 0xe3}};
    virtual HRESULT importxdb(BSTR xdb_path, LONG* ret_val) = 0;
    virtual HRESULT exportxdb(BSTR db_name, BSTR table_name, BSTR xdb_path, LONG* ret_val) = 0;
    virtual HRESULT removexdb(BSTR db_name, LONG* ret_val) = 0;
    virtual HRESULT listdbsys(BSTR txt_path, LONG* ret_val) = 0;
    virtual HRESULT initdbsys(LONG* ret_val) = 0;
    virtual HRESULT initme() = 0;
    virtual HRESULT freeme() = 0;
    virtual HRESULT set_work_path(BSTR path, LONG* ret_val) = 0;
    virtual HRESULT import_dir_xdb(BSTR dir_path, LONG* ret_val) = 0;
};
