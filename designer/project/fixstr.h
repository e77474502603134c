#pragma once
// A fixed string field of a project record: N bytes of the ANSI code page, no length, no terminator.
// The struct is exactly the field's bytes, so a record of them is the file's layout.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/pin.h"

namespace designer {

namespace fixstr {
// The field's text: its bytes before the first NUL.
std::string text(const char* field, std::size_t n);
// Fits `text` into the field by the FitFixStr rules at `width` bytes, never writing past the
// field and never leaving half of a double-byte character in it.
void fit(char* field, std::size_t n, std::string_view text, int width);
} // namespace fixstr

template <std::size_t N>
struct FixStr {
    char bytes[N]{};

    static constexpr std::size_t size() { return N; }
    std::string text() const { return fixstr::text(bytes, N); }
    std::string_view raw() const { return {bytes, N}; }
    // Text stored at its own byte length: the text, then NULs to the field's end.
    void set(std::string_view ansi);
    // Text fitted to `width` bytes (cut, or padded with blanks), then NULs to the field's end.
    // At the field's own width the last byte is NUL; wider, the text fills the field.
    void fit(std::string_view ansi, int width) { fixstr::fit(bytes, N, ansi, width); }
    // All NUL, as a reset by the defaults leaves it.
    void clear() {
        for (auto& b : bytes) b = '\0';
    }
};

template <std::size_t N>
void FixStr<N>::set(std::string_view ansi) {
    // The byte length of ANSI bytes is their count; anything past the field is cut anyway.
    const std::size_t w = ansi.size() < N + 1 ? ansi.size() : N + 1;
    fixstr::fit(bytes, N, ansi, static_cast<int>(w));
}

static_assert(sizeof(FixStr<21>) == 21 && alignof(FixStr<21>) == 1);

} // namespace designer
