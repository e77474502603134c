#pragma once
// Names typed in a session of each code page, for tests that follow a typed or stored name to the
// file system: each holds characters beyond ASCII that its code page keeps in one byte (cp1252)
// or as double-byte pairs, one of them with a 0x5C second byte (cp932 "ソ" is 83 5C).
#include <string>

#include "platform/core/codepage.h"

namespace corvane::test {

struct TypedName {
    const char* codePage;
    const char* text; // UTF-8, as the user typed it
};

inline constexpr TypedName kTypedNames[] = {
    {"cp1252", "\xC3\xA9\xE2\x82\xAC"},                                  // é€
    {"cp932", "\xE8\xA1\xA8\xE3\x82\xBD\xE6\x97\xA5\xE6\x9C\xAC"},     // 表ソ日本
};

// Pins the session's code page for the life of the object.
class ScopedCodePage {
public:
    explicit ScopedCodePage(const std::string& name) { platform::codepage::setCurrent(name); }
    ~ScopedCodePage() { platform::codepage::setCurrent(""); }
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;
};

} // namespace corvane::test
