#pragma once
// The settings document (".TVN"): the settings record of the edition followed by the 50 captured
// host screens, no header beyond the record's own tag. Reading and writing without dialogs; the
// commands with their dialogs live in emucfg/ui.
#include <filesystem>
#include <string>
#include <string_view>

#include "emucfg/core/state.h"

namespace emucfg {

inline constexpr std::string_view kDocumentExtension = ".TVN";

// The size of an edition's document: record + 50 screens.
std::size_t DocumentSize(const Edition& e);

// The tag number: the decimal value of the digits after the first tag byte; 0 unless that byte is
// 'V' or 'I'.
int TagNumber(std::span<const std::uint8_t> record);

enum class DocumentRead {
    Failed,    // not opened or not read: nothing changed
    Read,      // the document replaced the current one
    Refused,   // not a settings document: the defaults of model 1 replaced the current one
};

// Reads `path` into `s` (the record and the 50 screens), converting a document of the other
// edition. Nothing changes unless the file was read; a refused file gives the model-1 defaults.
// DocumentName and DocumentChanged are the caller's.
DocumentRead ReadSettingsDocument(ConfiguratorState& s, const std::filesystem::path& path, std::string& error);

// The document bytes of the current state (the working copies copied in first).
std::string SettingsDocumentBytes(ConfiguratorState& s);

// Writes the document to `path` through the atomic writer; readable and writable by the owner
// alone, also over an older file. False with `error` naming the path and the reason.
bool WriteSettingsDocumentFile(ConfiguratorState& s, const std::filesystem::path& path, std::string& error);

// The Save As name rule: a path whose last four characters are ".TVN" in any case is kept (when it
// is longer than four characters); any other gets ".TVN" appended.
std::string WithDocumentExtension(std::string path);

} // namespace emucfg
