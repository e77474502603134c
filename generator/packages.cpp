// Package files whose contents other writers will fill: created, or opened at their end, so
// that the main file's include lines always find them.
#include "generator/writers.h"

namespace generator {

void write_browse_data_events(const std::filesystem::path& path) { OutFile(path, OutFile::Create); }
void write_user_form_events(const std::filesystem::path& path, bool append, int) {
    OutFile(path, append ? OutFile::Append : OutFile::Create);
}
void write_user_menu_events(const std::filesystem::path& path, bool append, int) {
    OutFile(path, append ? OutFile::Append : OutFile::Create);
}

} // namespace generator
