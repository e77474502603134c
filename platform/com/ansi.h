#pragma once
// BSTR <-> the system's ANSI code page, for texts that end up in generated files, records and
// images. Link corvane_core as well.

#include <string>
#include <string_view>

#include "platform/com/com.h"
#include "platform/core/codepage.h"

namespace com {

// A BSTR as bytes of the ANSI code page; characters the code page lacks become "?".
inline std::string toAnsi(BSTR b) { return platform::codepage::fromUtf8(toUtf8(b), '?'); }
// A new BSTR from bytes of the ANSI code page (the caller frees it).
inline BSTR allocAnsi(std::string_view ansi) { return allocUtf8(platform::codepage::toUtf8(ansi)); }

} // namespace com
