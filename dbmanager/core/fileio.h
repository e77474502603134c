#pragma once
// Small routines many parts share: splitting a delimited line, checking a value against a field's
// data type, captions with an access key, and the two file dialogs.
#include <cstddef>
#include <string>
#include <string_view>

namespace dbm {

// The next field of `data` from `start` (1-based) up to `delimiter`, a character of its own (never
// the second byte of a double-byte character of the code page). position, start and length
// move as the field walk expects: after the last field without a delimiter behind it, start stays,
// so a further call gives that field again; once start passes the end, every call gives "".
std::string InStrDelimiter(std::size_t& position, std::size_t& start, std::size_t& length,
                           std::string_view data, unsigned char delimiter);

// Convenience: the fields of `data` as the walk gives them, `count` calls.
struct FieldWalk {
    explicit FieldWalk(std::string_view data, unsigned char delimiter) : data_(data), delimiter_(delimiter) {}
    std::string next() { return InStrDelimiter(position, start, length, data_, delimiter_); }
    std::size_t position = 0, start = 1, length = 0;

private:
    std::string data_;
    unsigned char delimiter_;
};

// True when `value` suits the data type (0 any text without NUL/CR/LF, 1 digits, 2 digits and
// points, 3 letters A-Z/a-z, 4 one logical character, other any); otherwise a message titled
// `title` has told the user why. `fieldName` is shown (UTF-8); `value` is code-page bytes.
bool CheckFieldDataProperty(std::string_view title, int dataType, std::string_view fieldName,
                            std::string_view value);
// The same test without a message.
bool FieldValueFits(int dataType, std::string_view value);

struct AcceleratedCaption {
    std::string caption;     // without the marking "&"
    std::string accelerator; // the marked character as written, "" when none
    bool operator==(const AcceleratedCaption&) const = default;
};
// Splits "Save &As" into "Save As" and "A": the first "&" followed by a letter A-Z (either case).
AcceleratedCaption GetAccelerator(std::string_view caption);

// The open dialog: `s` holds the filter on entry and the chosen full path on return; the result
// is the chosen file's name without folder, "" on Cancel (s then keeps the filter). Names and
// paths are the file system's UTF-8, as typed.
std::string OpenDialog(std::string_view title, std::string& s);
// The save dialog: on return `s` holds the chosen name without folder; the result is the full
// path, "" on Cancel.
std::string SaveAsDialog(std::string_view title, std::string& s);

} // namespace dbm
