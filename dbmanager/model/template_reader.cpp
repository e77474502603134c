/*
 * Turns a wireless project file into the server's model records. OpenATF reads the whole project
 * record, checks its tag, resets the template part of the model and hands the form blocks, then
 * the lookup blocks, to two block readers, which write straight into the global model and raise
 * its enabled flags and counts. Because the readers only ever add to those counts, the defaults
 * must be restored before the first block, and they are restored again when a later step fails.
 * The path, tag and delimiter are stored last, once the blocks have passed.
 */
#include "dbmanager/model/template_reader.h"

#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"
#include "designer/project/record_io.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"

#include <cstring>
#include <memory>

namespace dbm {

namespace {

void message(std::string_view text, std::string_view title) {
    forms::MsgBox(text, forms::mb::Exclamation, title);
}

// Stops at the first zero byte or after n bytes, so a text that fills its whole width needs no
// terminator.
std::string plainText(const std::uint8_t* b, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && b[i] != 0; ++i) s += static_cast<char>(b[i]);
    return s;
}

// Form prompts pass fieldName as false, so the half-width exception reaches only the lookup field
// names, and those only on a Japanese system.
std::string promptText(const std::uint8_t* b, std::size_t n, bool fieldName) {
    const bool dbcs = platform::codepage::isDoubleByte();
    return DecodeBlockText(b, n, dbcs, fieldName && G().SystemLanguage == "Japanese");
}

// The block readers return early on an unused block and leave the rest of its record alone, so
// values of the previous template have to be cleared here.
void restoreDefaults() {
    InitialAtfProperty();
    InitialFormProperty();
    InitialDatabasePropery();
}

} // namespace

// The variable pending holds a lead byte until its partner arrives, with -1 for none. The bytes 41
// 82 A0 come out whole; 41 82 followed by a zero or the end gives just 41, so under the pair rule
// the result never ends in half a pair.
std::string DecodeBlockText(const std::uint8_t* bytes, std::size_t size, bool pairRule, bool halfWidthAlone) {
    if (!pairRule) return plainText(bytes, size);
    std::string out;
    int pending = -1;
    for (std::size_t i = 0; i < size && bytes[i] != 0; ++i) {
        const std::uint8_t b = bytes[i];
        if (pending >= 0) {
            out += static_cast<char>(pending);
            out += static_cast<char>(b);
            pending = -1;
        } else if (b >= 0x80 && !(halfWidthAlone && b >= 0xA1 && b <= 0xDF)) {
            pending = b;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

bool TemplateTagAccepted(std::string_view tag) {
    if (tag.empty() || tag[0] != 'C') return false;
    // Nine characters cover a tag such as CrwS-1.11. CrwS-1.10 is refused because "0" sorts below
    // "1" in the last place, and CrwS-1.12 passes; a tag that starts with C but has another head
    // gets no version test.
    const std::string nine(tag.substr(0, 9));
    // Ordinal comparison of the character codes.
    auto below = [&](std::string_view floor) { return nine < std::string(floor); };
    const std::string_view head = tag.substr(0, 4);
    if (head == "CrwS" && below("CrwS-1.11")) return false;
    if (head == "CrwX" && below("CrwX-1.11")) return false;
    return true;
}

// Codes 1-8 are fields 1-8 with action 1, 9-16 the same fields with action 3, and 17-24 with
// action 2. The low three bits give the field, 0 standing for 8: code 11 is field 3, action 3, and
// code 24 is field 8, action 2. Higher codes give field 0, which the form reader rejects for types
// 1-5.
LookupCode DecodeLookupCode(std::uint8_t c) {
    if (c <= 8) return {c, static_cast<std::uint8_t>(c == 0 ? 0 : 1)};
    if (c <= 24) {
        std::uint8_t f = c & 7;
        if (f == 0) f = 8;
        return {f, static_cast<std::uint8_t>(c <= 16 ? 3 : 2)};
    }
    return {0, 0};
}

// The designer's rule for byte 565 over the block's lines.
static std::uint8_t DesignerLastLine(const FormBlock& block) {
    designer::WFormRecord form;
    // The copy below fills the record exactly only while both sizes agree, so a changed record
    // layout stops the build here.
    static_assert(sizeof(form) == kFormBlockSize);
    std::memcpy(&form, block.data(), kFormBlockSize);
    return designer::FormLastLineRule(form);
}

// Writes into the model as it goes, so an invalid block leaves a partly filled record that the
// caller must reset. The enabled flag and the form count change only after the checks.
int GetAtfFormProperty(int form, const FormBlock& b, std::string_view title) {
    auto* fp = FormAt(form);
    if (!fp) return 2;
    auto& f = *fp;
    f.UsedFields = b[565];
    if (f.UsedFields == 0) return 0;
    const auto invalid = [&] {
        message(UiText(130) + std::to_string(form) + UiText(131), title);
        return 2;
    };
    f.Font = b[0];
    f.Esc = b[1];
    f.Next = b[2];
    // The block numbers tables from 0, the model from 1. A stored 3 becomes table 4, which is
    // bound to no lookup; the flag it sets lets OpenATF accept a template without lookups.
    f.Table = static_cast<std::uint8_t>(b[3] + 1);
    if (f.Table == 4) M().Atf.AtfRFReadingForm = true;
    // Types 1, 5, 6 give last1to4 = 1, last1to5 = keyIndex = 2 and lastIndex = 3. For table 4 they
    // stay 0, and so does FieldCount.
    int keyIndex = 0, lastIndex = 0, last1to4 = 0, last1to5 = 0;
    for (int n = 1; n <= kFields; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const auto code = DecodeLookupCode(b[4 + i]);
        f.LookupField[n] = code.field;
        f.UpdateAction[n] = code.action;
        const std::uint8_t type = b[12 + i];
        f.DataType[n] = type;
        if (type != 0 && f.Table < 4) {
            if (type >= 1 && type <= 5) {
                if (f.LookupField[n] < 1 || f.LookupField[n] > 8) return invalid();
                keyIndex = lastIndex = n;
                last1to5 = n;
                if (type <= 4) last1to4 = n;
            } else if (type == 9) {
                keyIndex = lastIndex = n;
            } else if (type == 6) {
                lastIndex = n;
            }
        }
        f.Prompt[n] = promptText(&b[20 + 21 * i], 21, false);
        f.InputType[n] = b[188 + i];
        f.MinLength[n] = b[196 + i];
        f.MaxLength[n] = b[204 + i];
        f.InitialOn[n] = b[212 + i];
        f.InitialValue[n] = plainText(&b[220 + 10 * i], 10);
        f.PrefixOn[n] = b[300 + i];
        f.Prefix[n] = plainText(&b[308 + 10 * i], 10);
        f.SuffixOn[n] = b[388 + i];
        f.Suffix[n] = plainText(&b[396 + 10 * i], 10);
        f.PartialOn[n] = b[476 + i];
        f.PartialStart[n] = b[484 + i];
        f.PartialLength[n] = b[492 + i];
        f.LeadCodeOn[n] = b[500 + i];
        f.LeadCode[n] = plainText(&b[508 + 6 * i], 6);
        f.AutoEnter[n] = b[556 + i];
    }
    f.FieldCount = static_cast<std::uint8_t>(lastIndex);
    if (f.Table < 4 && keyIndex > 0) {
        // The designer's rule gives keyIndex here; designers that followed older rules wrote the last
        // field of type 1-4 or of type 1-5, and their files still open.
        const int used = f.UsedFields;
        // With types 1, 5, 9 the stored value may be 3 by the designer's rule, 1 by the last type
        // 1-4 or 2 by the last type 1-5.
        const bool ok = used == DesignerLastLine(b) || (last1to4 && used == last1to4) || (last1to5 && used == last1to5);
        if (!ok) return invalid();
    }
    f.NoMatchAction = b[564];
    f.TrailByte = b[566];
    M().Atf.AtfFormEnabled[form] = true;
    ++M().Atf.AtfFormCount;
    return 1;
}

int GetAtfLookupProperty(int lookup, const LookupBlock& b, std::string_view title) {
    auto* lp = LookupAt(lookup);
    if (!lp) return 2;
    auto& l = *lp;
    l.FieldCount = b[0];
    if (l.FieldCount == 0) return 0;
    const auto invalid = [&] {
        message(UiText(132) + std::to_string(lookup) + UiText(133), title);
        return 2;
    };
    l.KeyField = static_cast<std::uint8_t>(b[1] + 1);
    l.Delimiter = b[2];
    l.DateStamp = b[3];
    l.TimeStamp = b[4];
    int count = 0;
    for (int n = 1; n <= kFields; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        l.FieldLength[n] = b[5 + i];
        l.FieldType[n] = b[13 + i];
        if (l.FieldLength[n] != 0) ++count;
        l.FieldName[n] = promptText(&b[21 + 20 * i], 20, true);
    }
    // Gaps between fields are allowed: lengths 10, 0, 5 need a stored count of 2.
    if (count != l.FieldCount) return invalid();
    if (l.DateStamp > 12) return invalid();
    // Stamps 1-12 are two runs of six, the first three of each 10 characters long and the rest 8:
    // stamp 7 gives 10, stamp 12 gives 8.
    if (l.DateStamp != 0) l.DateLength = ((l.DateStamp - 1) % 6) < 3 ? 10 : 8;
    if (l.TimeStamp > 8) return invalid();
    if (l.TimeStamp != 0) {
        static const std::uint8_t lengths[4] = {8, 5, 6, 4};
        l.TimeLength = lengths[(l.TimeStamp - 1) % 4];
    }
    M().Atf.AtfLookupEnabled[lookup] = true;
    ++M().Atf.AtfLookupCount;
    return 1;
}

std::string OpenATF(const std::string& pathIn) {
    std::string path = pathIn;
    const std::string title = UiText(128);
    if (path.empty()) {
        std::string s = "Application Template Files (.crw)|*.crw";
        if (OpenDialog(title, s).empty()) return {};
        path = s;
    }
    // Atf.ini keeps the path in the code page: one it cannot hold is refused, never kept with '?'.
    const auto heldPath = platform::codepage::fromUtf8Exact(path);
    if (!heldPath) {
        message(path + UiText(kTextNotInCodePage), title);
        return {};
    }
    auto record = std::make_unique<designer::WProjectRecord>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
    const auto read = designer::ReadProjectFile(platform::codepage::pathFromText(path), *record);
    const std::string tag(record->Tag.raw().substr(0, 9));
    if (!read.ok || !TemplateTagAccepted(tag)) {
        message(path + UiText(129), title);
        return {};
    }
    restoreDefaults();
    auto failed = [&] {
        restoreDefaults();
        return std::string();
    };
    for (int n = 1; n <= kForms; ++n) {
        FormBlock block;
        std::memcpy(block.data(), &record->Form[n - 1], kFormBlockSize);
        if (GetAtfFormProperty(n, block, title) == 2) return failed();
    }
    auto& a = M().Atf;
    bool anyForm = false;
    for (int n = 1; n <= kForms; ++n) anyForm |= a.AtfFormEnabled[n];
    if (a.AtfFormCount <= 0 || !anyForm) {
        message(path + UiText(134), title);
        return failed();
    }
    for (int n = 1; n <= kLookups; ++n) {
        LookupBlock block;
        std::memcpy(block.data(), &record->Lookup[n - 1], kLookupBlockSize);
        if (GetAtfLookupProperty(n, block, title) == 2) return failed();
    }
    bool anyLookup = false;
    for (int n = 1; n <= kLookups; ++n) anyLookup |= a.AtfLookupEnabled[n];
    // No lookups at all is acceptable only when some form uses table 4.
    if ((a.AtfLookupCount == 0 && !a.AtfRFReadingForm) || (a.AtfLookupCount > 0 && !anyLookup)) {
        message(path + UiText(134), title);
        return failed();
    }
    a.AtfPath = *heldPath;
    a.AtfTag = tag;
    const std::uint8_t delimiter = reinterpret_cast<const std::uint8_t*>(&record->Startup)[199];
    a.AtfDelimiterIndex = delimiter <= 4 ? delimiter : 0;
    return path;
}

} // namespace dbm
