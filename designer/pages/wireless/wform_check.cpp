#include "designer/pages/wireless/wform_check.h"

#include <string>

#include "designer/pages/kit.h"
#include "designer/project/defaults_w.h"
#include "designer/project/text.h"
#include "platform/forms/services.h"

namespace designer {

namespace {

constexpr const char* kSection = "WForm";

// The prompt without its blanks at both ends, left-aligned, blanks in the bytes freed at its end.
// NULs are no blanks: they stay where the trim leaves them.
void TrimPrompt(FixStr<21>& prompt) {
    std::string raw(prompt.raw());
    const auto first = raw.find_first_not_of(' ');
    std::string kept;
    if (first != std::string::npos) kept = raw.substr(first, raw.find_last_not_of(' ') - first + 1);
    kept.resize(raw.size(), ' ');
    for (std::size_t k = 0; k < raw.size(); ++k) prompt.bytes[k] = kept[k];
}

bool PromptEmpty(const FixStr<21>& prompt) {
    const std::string raw(prompt.raw());
    const auto first = raw.find_first_not_of(' ');
    return first == std::string::npos || raw[first] == '\0';
}

// The lookup column a line's code names (1-8), 0 for none: as the database manager decodes it.
int LookupColumn(int code) {
    if (code <= 8) return code;
    if (code <= 24) return (code & 7) == 0 ? 8 : (code & 7);
    return 0;
}

bool IsDataLine(int type) { return type >= WdtText && type <= WdtBoolean; }

void Refuse(int form, int line) {
    auto text = [](const char* key, const char* def) { return LangText(kSection, key, def); };
    const std::string message = text("Default Form Name", "Form") + std::to_string(form + 1) + " " +
                                text("Property Set Error1", "was setted incompletely at") + " " +
                                text("MSHFlexGrid Line", "Line") + std::to_string(line + 1) + "." +
                                text("Property Set Error2", "VbCrLfDownload Program or DataLoomcraft can't open.");
    forms::MsgBox(ReplaceLineMarks(message, "VbCrLf"), forms::mb::OKOnly | forms::mb::Critical);
}

} // namespace

bool CheckWForms(DesignerState& s, PageHost* host) {
    for (int i = 0; i < kWForms; ++i) {
        WFormRecord& form = s.W.Form[i];
        // In use as its lines say, whatever a stale used count holds.
        if (form.usedFields() == 0) {
            form.Number_of_Fields = 0;
            s.FormUsed[std::size_t(i)] = 0;
            continue;
        }
        const int lines = form.Font == 0 ? kWFields : 4; // any font byte but 0 is the large font
        const int table = form.lookupTable();
        const int tableFields = table >= 0 ? s.W.Lookup[table].fieldCount() : 0;
        bool reset = false;
        int failed = -1;
        for (int l = 0; l < kWFields && failed < 0; ++l) {
            const int type = form.Data_Type[l];
            if (l >= lines || type == WdtNull) {
                WFieldInit(s, i, l);
                reset = true;
                s.PjtModified = 1;
                continue;
            }
            if (type == WdtPrompt) form.Lookup_Field[l] = 0;
            TrimPrompt(form.Prompt[l]);
            if (PromptEmpty(form.Prompt[l]) && type != WdtExtension) failed = l;
            // A table without fields serves no line; a data line must name one of its fields.
            if (table >= 0 && tableFields == 0) failed = l;
            if (table >= 0 && IsDataLine(type)) {
                const int column = LookupColumn(form.Lookup_Field[l]);
                if (column < 1 || column > tableFields) failed = l;
            }
        }
        form.Number_of_Fields = FormLastLineRule(form);
        s.FormUsed[std::size_t(i)] = static_cast<std::uint8_t>(form.usedFields());
        if (reset && host && s.PjtTree) {
            forms::TreeView& tree = *s.PjtTree;
            forms::Node* selected = tree.SelectedItem();
            if (selected && tree.NodeCount() >= 7 + i && &tree.Nodes(7 + i) == selected &&
                selected->Key() == "Form" + std::to_string(i + 1))
                host->TreeView1_NodeClick(selected);
        }
        if (failed >= 0) {
            Refuse(i, failed);
            return false;
        }
    }
    return true;
}

} // namespace designer
