/*
 * Carries an older template into a batch project by copying the runs of bytes that both layouts
 * share and translating the fields whose codes differ. CopyTessadoProject drives it: barcode
 * options first, then menus, forms and lookups, then the wedge, startup and extension values. Each
 * form passes through convertForm, which has its time stamp worked out from two older codes. The
 * terminal type in the state must be set beforehand, since it decides how the ports are
 * translated.
 */
#include "designer/shell/atximport.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace designer {

namespace {

// Copies `count` bytes from offset `from` of `src` to offset `to` of `dst`: the two record layouts
// share whole runs of fields.
template <class D, class S>
void copyRun(D& dst, std::size_t to, const S& src, std::size_t from, std::size_t count) {
    // Offsets and count are not checked against the record sizes; a caller must pass a run that
    // lies within both records and has the same field order in each.
    static_assert(std::is_trivially_copyable_v<D> && std::is_trivially_copyable_v<S>);
    std::memcpy(reinterpret_cast<unsigned char*>(&dst) + to, reinterpret_cast<const unsigned char*>(&src) + from,
                count);
}

void copyOptions(SXBarcodeOptions& batch, const TessadoOptionsBlock& older, int batchFirst, int olderFirst,
                 int count) {
    for (int i = 0; i < count; ++i) batch[std::size_t(batchFirst + i)] = older[std::size_t(olderFirst + i)];
}

void convertTimeStamp(DesignerState& s, const ATXTemplateRecord& atx, int form) {
    const ATXFormRecord& src = atx.Form[form];
    SXTimeStampBlock& ts = s.SX.Form[form].TimeStamp;
    const int D = src.DateStampCode;
    const int T = src.TimeStampCode;
    int dateMode = 0, timeMode = 0;
    // The two older codes are 0 for no stamp. With neither stamp, mode 0 still sets the part flags
    // to 1, and Stamp_Position 0 marks the absence; with only one, the other's flags are cleared
    // by mode 1.
    if (D == 0 && T == 0) {
        ts.Stamp_Position = 0;
        ts.SeparateDateTime = 1;
    } else if (D == 0) {
        // The code also holds the position: time codes 1-4 give position 2 and higher ones 1. For
        // dates the limit is 6, and a date code decides the position when both stamps exist.
        ts.Stamp_Position = T <= 4 ? 2 : 1;
        ts.SeparateDateTime = 0;
        dateMode = 1;
        timeMode = 2;
    } else if (T == 0) {
        ts.Stamp_Position = D <= 6 ? 2 : 1;
        ts.SeparateDateTime = 0;
        dateMode = 2;
        timeMode = 1;
    } else {
        ts.Stamp_Position = D <= 6 ? 2 : 1;
        ts.SeparateDateTime = 1;
        dateMode = 2;
        timeMode = 2;
    }
    ConvertTessadoDateStamp(s, atx, form, dateMode);
    ConvertTessadoTimeStamp(s, atx, form, timeMode);
    ts.DateSeparator = 47;  // "/"
    ts.DateSeparatorPad = 0;
    ts.TimeSeparator = 58;  // ":"
    ts.TimeSeparatorPad = 0;
}

void convertForm(DesignerState& s, const ATXTemplateRecord& atx, int f) {
    const ATXFormRecord& src = atx.Form[f];
    SXFormRecord& dst = s.SX.Form[f];
    dst.Font = src.Font;
    dst.Esc = src.Esc;
    dst.Next_Screen = src.Next_Screen;
    convertTimeStamp(s, atx, f);
    // Record, Lookup and the eight lookup-field bytes.
    copyRun(dst, offsetof(SXFormRecord, Record), src, offsetof(ATXFormRecord, Record), 10);
    // The data types lie outside both copied runs because their codes were renumbered; each line
    // is translated by itself.
    for (int l = 0; l < kSXLines; ++l) dst.Data_Type[l] = TessadoDataType(src.Data_Type[l]);
    // The prompts and every per-line field up to the input marks.
    copyRun(dst, offsetof(SXFormRecord, Prompt), src, offsetof(ATXFormRecord, Prompt), 613 - 37);
    std::memcpy(dst.Reserved_Pair, src.Reserved_Pair, sizeof dst.Reserved_Pair);
}

} // namespace

// Codes 0-3 mean the same in both families and pass through the default, as does any code above
// 11.
std::uint8_t TessadoDataType(std::uint8_t older) {
    switch (older) {
    case 4: return FdtText;
    case 5: return FdtFixedData;
    case 6: return FdtPrompt;
    case 7: return FdtLookup;
    case 8: return FdtExtension;
    case 9: return FdtBoolean;
    case 10: return FdtCounter;
    case 11: return FdtPassDown;
    default: return older;
    }
}

void ConvertTessadoDateStamp(DesignerState& s, const ATXTemplateRecord& atx, int form, int mode) {
    if (form < 0 || form >= kSXForms) return;
    SXTimeStampBlock& ts = s.SX.Form[form].TimeStamp;
    switch (mode) {
    case 0:
    case 1: {
        // The flag is inverted against the mode: mode 0 gives 1, mode 1 gives 0. DateOrder is left
        // as it was in both.
        const std::uint8_t flag = mode == 0 ? 1 : 0;
        ts.W_Year = ts.W_Month = ts.W_Day = ts.W_DateSeparator = flag;
        ts.YearDigits = 0;
        break;
    }
    case 2: {
        const int D = atx.Form[form].DateStampCode;
        ts.W_Year = ts.W_Month = ts.W_Day = 1;
        ts.YearDigits = 0;
        // The remainder by 6 tells whether there is a separator, the remainder by 3 the order.
        // Code 8 gives 2 and 2: separator on, DateOrder 1. Code 5 gives 5 and 2: the same order
        // without a separator.
        const int m6 = D % 6;
        ts.W_DateSeparator = (m6 >= 1 && m6 <= 3) ? 1 : 0;
        const int m3 = D % 3;
        ts.DateOrder = m3 == 1 ? 0 : (m3 == 2 ? 1 : 2);
        break;
    }
    default:
        break;
    }
}

void ConvertTessadoTimeStamp(DesignerState& s, const ATXTemplateRecord& atx, int form, int mode) {
    if (form < 0 || form >= kSXForms) return;
    SXTimeStampBlock& ts = s.SX.Form[form].TimeStamp;
    switch (mode) {
    case 0:
    case 1: {
        const std::uint8_t flag = mode == 0 ? 1 : 0;
        ts.W_Hour = ts.W_Minute = ts.W_Second = ts.W_TimeSeparator = flag;
        break;
    }
    case 2: {
        const int T = atx.Form[form].TimeStampCode;
        ts.W_Hour = ts.W_Minute = 1;
        // Odd codes have seconds, and remainders 1 and 2 by 4 have a separator. Code 3 thus gives
        // seconds without a separator, code 5 gives both, code 4 neither.
        ts.W_Second = (T % 2 == 1) ? 1 : 0;
        const int m4 = T % 4;
        ts.W_TimeSeparator = (m4 == 1 || m4 == 2) ? 1 : 0;
        break;
    }
    default:
        break;
    }
}

void CopyTessadoProject(DesignerState& s, const ATXTemplateRecord& atx, const TessadoOptionsBlock& older,
                        WedgeOptionsBlock& wedgeOptions) {
    SXProjectRecord& sx = s.SX;

    std::memcpy(sx.ReservedPair, atx.ReservedPair, sizeof sx.ReservedPair);

    // Options 16, 24-33, 48, 52, 89 and 90 have no older counterpart and keep the new project's.
    copyOptions(s.SXBarcode, older, 0, 0, 16);
    copyOptions(s.SXBarcode, older, 17, 17, 7);
    // From here on a batch index is the older one plus 3. Older options 49 and 86, which would
    // fall on the gaps 52 and 89, go to the wedge block below instead.
    copyOptions(s.SXBarcode, older, 34, 31, 14);
    copyOptions(s.SXBarcode, older, 49, 46, 3);
    copyOptions(s.SXBarcode, older, 53, 50, 36);

    // Menus and lookups are copied from offset 0 over the older record's full size, so the batch
    // records must begin with the same layout and be at least as long.
    for (int m = 0; m < kSXMenus; ++m) copyRun(sx.Menu[m], 0, atx.Menu[m], 0, sizeof(ATXMenuRecord));
    for (int f = 0; f < kSXForms; ++f) convertForm(s, atx, f);
    for (int t = 0; t < kSXLookups; ++t) copyRun(sx.Lookup[t], 0, atx.Lookup[t], 0, sizeof(ATXLookupRecord));

    sx.Wedge.KeyboardType = older[24];
    for (int i = 0; i < 6; ++i) wedgeOptions[std::size_t(i)] = older[std::size_t(25 + i)];
    // The packed byte is built from the working bytes, so they must be filled first; both then
    // describe the same options.
    sx.Wedge.WedgeOptionByte = PackWedgeOptions(wedgeOptions);
    sx.Wedge.InterCharDelay = older[49];
    sx.Wedge.TransmitTimeout = older[86];

    SXStartupBlock& st = sx.Startup;
    st.Start_From = atx.Start_From;
    std::memcpy(st.Delimiter_ASCII, atx.Delimiter_ASCII, sizeof st.Delimiter_ASCII);

    const ATXSystemBlock& sys = atx.System;
    if (s.TerminalType == kTypeR) {
        st.UploadPort = sys.UploadPort;
        st.DownloadPort = sys.DownloadPort;
    } else {
        // The S type knows only Cradle-IR and IrDA of the older ports.
        st.UploadPort = sys.UploadPort == 2 ? 1 : 0;
        st.DownloadPort = sys.DownloadPort == 2 ? 1 : 0;
    }
    st.BaudRate = sys.BaudRate;
    st.Backlight = sys.Backlight;
    st.DataDeletion = sys.DataDeletion;
    // The meaning is reversed between the families: older 1 becomes 0, and any other value becomes
    // 1.
    st.RecordPrompts = sys.RecordPrompts == 1 ? 0 : 1;
    // The idle time is a digit character; anything but "1" to "9" keeps the default and the
    // conversion goes on.
    if (sys.IdleTime >= '1' && sys.IdleTime <= '9') st.IdleTime = static_cast<std::uint8_t>(sys.IdleTime - '0');
    std::memcpy(st.SecurityFlags, sys.SecurityFlags, sizeof st.SecurityFlags);
    std::memcpy(st.SecurityPassword.bytes, atx.Password.bytes, sizeof atx.Password.bytes);
    // Set after the copy, so that bytes 10 and 11 are blanks whatever the older password holds.
    st.SecurityPassword.bytes[10] = ' ';
    st.SecurityPassword.bytes[11] = ' ';

    const ATXExtensionBlock& ext = atx.Extension;
    // Without the marker the extension bytes are not used, and the fields below keep their values.
    // Code added after this line is skipped for such templates; steps meant for every template
    // belong above it.
    if (ext.Marker != 64) return;
    st.SaveDataPerForm = ext.SaveDataPerForm;
    sx.Wedge.AddCRLF = ext.AddCRLF;
    for (int t = 0; t < kSXLookups; ++t) {
        sx.Lookup[t].Delimiter = ext.Delimiter[t];
        sx.Lookup[t].Allow_Upload = ext.Allow_Upload[t];
        sx.Lookup[t].Action_When_Wrong_Format = ext.Action_When_Wrong_Format[t];
    }
    // These two lines are all that is taken over into the prompts area; the other prompts stay as
    // the new project has them.
    sx.Prompts.EntOpt[4] = atx.Prompts.Group13[2];
    sx.Prompts.EntOpt[5] = atx.Prompts.Group13[3];
}

} // namespace designer
