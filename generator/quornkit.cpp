// Quorn DLL's COM class. It holds no state of its own: every object works on the process-wide
// project of generator_core, one member at a time under the project's lock.
#include "generator/quornkit.h"

#include <string>

#include "generator/maketpk.h"
#include "generator/project.h"
#include "generator/services.h"
#include "platform/com/ansi.h"
#include "platform/com/server.h"

namespace generator {
namespace {

// A text as the project keeps it: ANSI bytes up to a first NUL.
std::string ansi(BSTR b) {
    std::string s = com::toAnsi(b);
    if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return s;
}
std::string path(BSTR b) {
    std::string s = com::toUtf8(b);
    if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return s;
}

bool in(SHORT v, int count) { return v >= 0 && v < count; }

// Runs a member's body under the project's lock; exceptions become HRESULTs.
template <class F>
HRESULT locked(F&& body) noexcept {
    return com::guarded([&] {
        std::lock_guard lock(kitMutex());
        return body(kit());
    });
}

class QuornKit final : public com::DispatchObject<QuornKit, IQuornKit> {
public:
    static constexpr CLSID clsid = CLSID_QuornKit;

    static std::span<const com::DispMember> members() {
        static constexpr com::DispMember table[] = {
            com::method<&IQuornKit::VersionConvert>(u"VersionConvert", 1),
            com::propget<&IQuornKit::get_FontFlag>(u"FontFlag", 2),
            com::propget<&IQuornKit::get_FontArray>(u"FontArray", 3),
            com::propput<&IQuornKit::put_FontArray>(u"FontArray", 3),
            com::method<&IQuornKit::putProject>(u"putProject", 4),
            com::method<&IQuornKit::putProject_Startup>(u"putProject_Startup", 5),
            com::method<&IQuornKit::putProject_Setting>(u"putProject_Setting", 6),
            com::method<&IQuornKit::putProject_Barcode>(u"putProject_Barcode", 7),
            com::method<&IQuornKit::putProject_Startup_Delimiter_ASCII>(u"putProject_Startup_Delimiter_ASCII", 8),
            com::method<&IQuornKit::putProject_Startup_PromptsMessages>(u"putProject_Startup_PromptsMessages", 9),
            com::method<&IQuornKit::putProject_Fo_Lin>(u"putProject_Fo_Lin", 10),
            com::method<&IQuornKit::putProject_Fo_Lin_Prefix>(u"putProject_Fo_Lin_Prefix", 11),
            com::method<&IQuornKit::putProject_Fo_Lin_Suffix>(u"putProject_Fo_Lin_Suffix", 12),
            com::method<&IQuornKit::putProject_Fo>(u"putProject_Fo", 13),
            com::method<&IQuornKit::putProject_Men_Menu_Ite>(u"putProject_Men_Menu_Ite", 14),
            com::method<&IQuornKit::putProject_Men>(u"putProject_Men", 15),
            com::method<&IQuornKit::putProject_Lookup_Lookup_Fiel>(u"putProject_Lookup_Lookup_Fiel", 16),
            com::method<&IQuornKit::putProject_Lookup>(u"putProject_Lookup", 17),
            com::method<&IQuornKit::putProject_Lookup_DelimiterASCII>(u"putProject_Lookup_DelimiterASCII", 18),
            com::method<&IQuornKit::MakeTPK>(u"MakeTPK", 19),
            com::propget<&IQuornKit::get_AppPath>(u"AppPath", 20),
            com::propput<&IQuornKit::put_AppPath>(u"AppPath", 20),
            com::propget<&IQuornKit::get_InputFlag>(u"InputFlag", 21),
            com::propput<&IQuornKit::put_InputFlag>(u"InputFlag", 21),
            com::method<&IQuornKit::writeINI>(u"writeINI", 22),
            com::method<&IQuornKit::sGetINI>(u"sGetINI", 23),
            com::propput<&IQuornKit::put_TestEnabled>(u"TestEnabled", 24),
            com::propput<&IQuornKit::put_TestSchedule>(u"TestSchedule", 25),
            com::propput<&IQuornKit::put_TestRepeat>(u"TestRepeat", 26),
            com::propput<&IQuornKit::put_QuornworkVer>(u"QuornworkVer", 27),
        };
        return table;
    }

    HRESULT VersionConvert(BSTR oPath, BSTR tPath, LONG* rv) override {
        return com::guarded([&] {
            if (!rv) return E_POINTER;
            const VersionConvertResult r = versionConvert(path(oPath), path(tPath));
            *rv = r.rv;
            return r.ok ? S_OK : S_FALSE;
        });
    }

    HRESULT get_FontFlag(SHORT* pVal) override {
        return locked([&](KitProject& k) {
            if (!pVal) return E_POINTER;
            *pVal = k.FontFlag;
            return S_OK;
        });
    }
    HRESULT get_FontArray(SHORT Index, BSTR* pVal) override {
        return locked([&](KitProject& k) {
            if (!pVal) return E_POINTER;
            *pVal = nullptr;
            if (!in(Index, kFonts)) return E_INVALIDARG;
            *pVal = com::allocAnsi(k.FontArray[Index]);
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT put_FontArray(SHORT Index, BSTR newVal) override {
        return locked([&](KitProject& k) {
            if (!in(Index, kFonts)) return E_INVALIDARG;
            k.FontArray[Index] = ansi(newVal);
            return S_OK;
        });
    }

    HRESULT putProject(SHORT Major, SHORT Minor, SHORT Revision) override {
        return locked([&](KitProject& k) {
            k.Major = Major;
            k.Minor = Minor;
            k.Revision = Revision;
            return S_OK;
        });
    }
    HRESULT putProject_Startup(SHORT Start_From, SHORT AuthEnabled, SHORT Delimiter, BSTR Description, SHORT Major,
                               SHORT Minor, SHORT Revision) override {
        return locked([&](KitProject& k) {
            std::string description = ansi(Description);
            KitStartup& s = k.Startup;
            s.Start_From = Start_From;
            s.AuthEnabled = AuthEnabled;
            s.Delimiter = Delimiter;
            s.Description = std::move(description);
            s.Major = Major;
            s.Minor = Minor;
            s.Revision = Revision;
            return S_OK;
        });
    }
    HRESULT putProject_Setting(BSTR Password, SHORT W_Save_into_Different_Table, LONG Selection) override {
        return locked([&](KitProject& k) {
            k.Setting.Password = ansi(Password);
            k.Setting.W_Save_into_Different_Table = W_Save_into_Different_Table;
            k.Setting.Selection = Selection;
            return S_OK;
        });
    }
    HRESULT putProject_Barcode(SHORT Scan_Mode, LONG Time_Out, SHORT Read_Redundancy, LONG UPCEAN,
                               LONG CodeSupplements, SHORT TimeToFindSupplement, SHORT Code3993, SHORT I2of5,
                               SHORT I2of5Lock1, SHORT I2of5Lock2, SHORT I2of5Min, SHORT S2of5Lock, SHORT Code128,
                               SHORT Codabar, SHORT MSIUKPlessey, SHORT opMSIUKPlessey, SHORT Code11Telepen,
                               SHORT opCode11Telepen, SHORT RSS) override {
        return locked([&](KitProject& k) {
            k.Barcode = KitBarcode{Scan_Mode, Time_Out, Read_Redundancy, UPCEAN, CodeSupplements,
                                   TimeToFindSupplement, Code3993, I2of5, I2of5Lock1, I2of5Lock2, I2of5Min,
                                   S2of5Lock, Code128, Codabar, MSIUKPlessey, opMSIUKPlessey, Code11Telepen,
                                   opCode11Telepen, RSS};
            return S_OK;
        });
    }
    HRESULT putProject_Startup_Delimiter_ASCII(SHORT Index, SHORT newVal) override {
        return locked([&](KitProject& k) {
            if (!in(Index, kDelimiters)) return E_INVALIDARG;
            k.Startup.Delimiter_ASCII[Index] = newVal;
            return S_OK;
        });
    }
    HRESULT putProject_Startup_PromptsMessages(SHORT IndexA, SHORT IndexB, BSTR newVal) override {
        return locked([&](KitProject& k) {
            if (!in(IndexA, kPromptRows) || !in(IndexB, kPromptColumns)) return E_INVALIDARG;
            k.Startup.PromptsMessages[IndexA][IndexB] = ansi(newVal);
            return S_OK;
        });
    }
    HRESULT putProject_Fo_Lin(SHORT f, SHORT l, SHORT Data_Type, BSTR Prompt, SHORT Input_Type, SHORT Min_Len,
                              SHORT Max_Len, SHORT Lookup, SHORT W_FixDataLength, SHORT FixDataLength,
                              SHORT FixDataAlignment, SHORT W_Initial_Value_or_Text, BSTR Value_or_Text,
                              SHORT W_Read_Partial_Code, SHORT Start_Position, SHORT Maximum_Length,
                              SHORT W_Check_Leading_Code, BSTR Leading_Code, SHORT AutoEnter) override {
        return locked([&](KitProject& k) {
            if (!in(f, kForms) || !in(l, kFormLines)) return E_INVALIDARG;
            std::string prompt = ansi(Prompt), value = ansi(Value_or_Text), leading = ansi(Leading_Code);
            KitFormLine& line = k.Forms[f].Lines[l];
            line.Data_Type = Data_Type;
            line.Prompt = std::move(prompt);
            line.Input_Type = Input_Type;
            line.Min_Len = Min_Len;
            line.Max_Len = Max_Len;
            line.Lookup = Lookup;
            line.W_FixDataLength = W_FixDataLength;
            line.FixDataLength = FixDataLength;
            line.FixDataAlignment = FixDataAlignment;
            line.W_Initial_Value_or_Text = W_Initial_Value_or_Text;
            line.Value_or_Text = std::move(value);
            line.W_Read_Partial_Code = W_Read_Partial_Code;
            line.Start_Position = Start_Position;
            line.Maximum_Length = Maximum_Length;
            line.W_Check_Leading_Code = W_Check_Leading_Code;
            line.Leading_Code = std::move(leading);
            line.AutoEnter = AutoEnter;
            return S_OK;
        });
    }
    HRESULT putProject_Fo_Lin_Prefix(SHORT f, SHORT l, SHORT Index, SHORT newVal) override {
        return locked([&](KitProject& k) {
            if (!in(f, kForms) || !in(l, kFormLines) || !in(Index, kCodes)) return E_INVALIDARG;
            k.Forms[f].Lines[l].Prefix[Index] = newVal;
            return S_OK;
        });
    }
    HRESULT putProject_Fo_Lin_Suffix(SHORT f, SHORT l, SHORT Index, SHORT newVal) override {
        return locked([&](KitProject& k) {
            if (!in(f, kForms) || !in(l, kFormLines) || !in(Index, kCodes)) return E_INVALIDARG;
            k.Forms[f].Lines[l].Suffix[Index] = newVal;
            return S_OK;
        });
    }
    HRESULT putProject_Fo(SHORT f, BSTR FormName, SHORT Esc, SHORT Next_Screen, SHORT DateStamp, SHORT TimeStamp,
                          SHORT Record, SHORT Font, SHORT FontType, SHORT Lookup) override {
        return locked([&](KitProject& k) {
            if (!in(f, kForms)) return E_INVALIDARG;
            KitForm& form = k.Forms[f];
            form.FormName = ansi(FormName);
            form.Esc = Esc;
            form.Next_Screen = Next_Screen;
            form.DateStamp = DateStamp;
            form.TimeStamp = TimeStamp;
            form.Record = Record;
            form.Font = Font;
            form.FontType = FontType;
            form.Lookup = Lookup;
            return S_OK;
        });
    }
    HRESULT putProject_Men_Menu_Ite(SHORT m, SHORT i, BSTR Item_Caption, SHORT Goto_Widget) override {
        return locked([&](KitProject& k) {
            if (!in(m, kMenus) || !in(i, kMenuItems)) return E_INVALIDARG;
            k.Menus[m].Items[i].Item_Caption = ansi(Item_Caption);
            k.Menus[m].Items[i].Goto_Widget = Goto_Widget;
            return S_OK;
        });
    }
    HRESULT putProject_Men(SHORT m, BSTR MenuName, SHORT Esc, SHORT W_Menu_Caption, BSTR Menu_Caption, SHORT Font,
                           SHORT FontType, SHORT W_PassDownCaption, SHORT W_PassDownSelectedItem) override {
        return locked([&](KitProject& k) {
            if (!in(m, kMenus)) return E_INVALIDARG;
            std::string name = ansi(MenuName), caption = ansi(Menu_Caption);
            KitMenu& menu = k.Menus[m];
            menu.MenuName = std::move(name);
            menu.Esc = Esc;
            menu.W_Menu_Caption = W_Menu_Caption;
            menu.Menu_Caption = std::move(caption);
            menu.Font = Font;
            menu.FontType = FontType;
            menu.W_PassDownCaption = W_PassDownCaption;
            menu.W_PassDownSelectedItem = W_PassDownSelectedItem;
            return S_OK;
        });
    }
    HRESULT putProject_Lookup_Lookup_Fiel(SHORT l, SHORT f, BSTR FieldName, SHORT Size) override {
        return locked([&](KitProject& k) {
            if (!in(l, kLookups) || !in(f, kLookupFields)) return E_INVALIDARG;
            k.Lookups[l].Fields[f].FieldName = ansi(FieldName);
            k.Lookups[l].Fields[f].Size = Size;
            return S_OK;
        });
    }
    HRESULT putProject_Lookup(SHORT l, BSTR TableName, SHORT Number_of_Fields, SHORT Action_When_No_Match,
                              SHORT Primary_Key, BSTR SourceFilePath, SHORT Delimiter) override {
        return locked([&](KitProject& k) {
            if (!in(l, kLookups)) return E_INVALIDARG;
            std::string name = ansi(TableName), source = path(SourceFilePath);
            KitLookup& table = k.Lookups[l];
            table.TableName = std::move(name);
            table.Number_of_Fields = Number_of_Fields;
            table.Action_When_No_Match = Action_When_No_Match;
            table.Primary_Key = Primary_Key;
            table.SourceFilePath = std::move(source);
            table.Delimiter = Delimiter;
            return S_OK;
        });
    }
    HRESULT putProject_Lookup_DelimiterASCII(SHORT l, SHORT Index, SHORT newVal) override {
        return locked([&](KitProject& k) {
            if (!in(l, kLookups) || !in(Index, kDelimiters)) return E_INVALIDARG;
            k.Lookups[l].DelimiterASCII[Index] = newVal;
            return S_OK;
        });
    }

    HRESULT MakeTPK(BSTR FilePath) override {
        return locked([&](KitProject&) { return makeTpk(path(FilePath)) ? S_OK : S_FALSE; });
    }

    HRESULT get_AppPath(BSTR* pVal) override {
        return locked([&](KitProject& k) {
            if (!pVal) return E_POINTER;
            *pVal = com::allocUtf8(k.AppPath);
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT put_AppPath(BSTR newVal) override {
        return locked([&](KitProject& k) {
            k.AppPath = path(newVal);
            return S_OK;
        });
    }
    HRESULT get_InputFlag(SHORT IndexA, SHORT IndexB, SHORT* pVal) override {
        return locked([&](KitProject& k) {
            if (!pVal) return E_POINTER;
            if (!in(IndexA, kForms) || !in(IndexB, kInputFlagColumns)) return E_INVALIDARG;
            *pVal = k.InputFlag[IndexA][IndexB];
            return S_OK;
        });
    }
    HRESULT put_InputFlag(SHORT IndexA, SHORT IndexB, SHORT newVal) override {
        return locked([&](KitProject& k) {
            if (!in(IndexA, kForms) || !in(IndexB, kInputFlagColumns)) return E_INVALIDARG;
            k.InputFlag[IndexA][IndexB] = newVal;
            return S_OK;
        });
    }

    HRESULT writeINI(BSTR sINIFile, BSTR sSection, BSTR sKey, BSTR sValue) override {
        return com::guarded([&] {
            return writeIni(path(sINIFile), ansi(sSection), ansi(sKey), ansi(sValue)) ? S_OK : S_FALSE;
        });
    }
    HRESULT sGetINI(BSTR sINIFile, BSTR sSection, BSTR sKey, BSTR sDefault, BSTR* rv) override {
        return com::guarded([&] {
            if (!rv) return E_POINTER;
            *rv = com::allocAnsi(readIni(path(sINIFile), ansi(sSection), ansi(sKey), ansi(sDefault)));
            return *rv ? S_OK : E_OUTOFMEMORY;
        });
    }

    HRESULT put_TestEnabled(SHORT newVal) override {
        return locked([&](KitProject& k) {
            k.TestEnabled = newVal;
            return S_OK;
        });
    }
    HRESULT put_TestSchedule(LONG newVal) override {
        return locked([&](KitProject& k) {
            k.TestSchedule = newVal;
            return S_OK;
        });
    }
    HRESULT put_TestRepeat(LONG newVal) override {
        return locked([&](KitProject& k) {
            k.TestRepeat = newVal;
            return S_OK;
        });
    }
    HRESULT put_QuornworkVer(BSTR newVal) override {
        return locked([&](KitProject& k) {
            k.QuornworkVer = ansi(newVal);
            return S_OK;
        });
    }
};

const com::ServerRegistration kServer = {
    .classes = {{.clsid = CLSID_QuornKit,
                 .description = "QuornKit Class",
                 .progId = "QuornKit.QuornKit.1",
                 .versionIndependentProgId = "QuornKit.QuornKit"}},
    .typeLib = {.libid = LIBID_QuornDLLLib, .name = "QuornDLLLib", .helpString = "Quorn DLL 1.0 Type Library"},
    .interfaces = {{.iid = IQuornKit::iid, .name = "IQuornKit"}},
};

} // namespace
} // namespace generator

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::getClassObject<generator::QuornKit>(clsid, iid, object);
}
COM_EXPORT HRESULT DllCanUnloadNow() { return com::ServerModule::canUnloadNow(); }
COM_EXPORT HRESULT DllRegisterServer() {
    return com::guarded(
        [] { return com::registerServer(generator::kServer, com::modulePath(&generator::kServer)); });
}
COM_EXPORT HRESULT DllUnregisterServer() {
    return com::guarded([] { return com::unregisterServer(generator::kServer); });
}
