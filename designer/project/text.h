#pragma once
// The designer's shared text helpers: language and settings file access, byte-width fitting of
// texts for fixed fields, and starting a program and waiting for it.
//
// Texts are bytes of the ANSI code page (platform/core/codepage.h), as the project records hold
// them; a double-byte character is never split.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace designer {

// One value of an INI file (language file or settings file), at most 254 bytes, cut at the first
// NUL; a missing file, section or key gives `defaultValue`; a key with an empty value gives "".
std::string GetIniStr(const std::filesystem::path& fileName, std::string_view section, std::string_view keyName,
                      std::string_view defaultValue);

// Writes one value; CR and LF become blanks. A failed write is not reported (callers ignore it).
void PutIniStr(const std::filesystem::path& fileName, std::string_view section, std::string_view keyName,
               std::string_view value);

// Length in bytes of the ANSI code page.
int ByteLen(std::string_view text);

// Fits `text` into the fixed field `field` (its current length is the field size n): cut to
// `width` bytes (whole characters) or padded with blanks to it, then NULs up to n, the last byte
// always NUL. Empty text or width 0 gives n NULs. A width above n gives a result longer than n.
void FitFixStr(std::string& field, std::string_view text, int width);

// Shortens `text` by whole characters until it takes at most `limit` bytes; from the first NUL
// on, every byte becomes a blank.
std::string CutToBytes(std::string_view text, int limit);

// Starts argv[0] with the arguments argv[1...] (no shell) and waits until it ends. Returns its
// exit code; -1 when it cannot be started or dies of a signal. While it waits, `pump` is called
// about every 20 ms so that the caller's window can repaint.
int ShellWait(const std::vector<std::string>& argv, const std::function<void()>& pump = {});

// A language name as it may be used in a path: the name itself when it is a plain folder name,
// otherwise "English".
std::string SafeLanguageName(std::string_view name);
// <programDir>/Language/<name>/<name>.lng for the safe form of `name`.
std::filesystem::path LanguageFilePath(const std::filesystem::path& programDir, std::string_view name);

// Language texts mark line breaks with "vbCrLf" (exact case; the wireless pages' texts use
// "VbCrLf"); this replaces every `marker` by CR LF.
std::string ReplaceLineMarks(std::string_view text, std::string_view marker = "vbCrLf");

} // namespace designer
