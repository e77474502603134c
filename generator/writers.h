#pragma once
// The writers of MakeTPK, in the order it calls them. They read the process's project (the
// caller holds kitMutex()) and hand state on to later writers through its derived members.
#include <filesystem>
#include <string>

#include "generator/writer.h"

namespace generator {

// The main file's own parts.
void write_header_part(OutFile& main);
void write_screen_list(OutFile& main);
void write_start_part(OutFile& main);

// User form widgets: form f into the package file (append false creates it anew).
void write_user_form_widgets(const std::filesystem::path& path, bool append, int f);
// Line l of form f into `text`; updates LineTop and InputFlag[f].
void write_form_line_widgets(std::string& text, int f, int l);
int count_continuation_lines(int f, int l);
int input_columns(int f, int l);

// System screen events: SysMnuEvent.tpk, which also has the browse-data events file written
// beside it (neither when the file cannot be opened).
void write_sys_menu_events(const std::filesystem::path& path);

// User menu widgets: menu m into the package file.
void write_user_menu_widgets(const std::filesystem::path& path, bool append, int m);

// Package files whose writers have not been built: created (or opened) and left as they are.
void write_sys_menu_widgets(const std::filesystem::path& path);
void write_browse_data_events(const std::filesystem::path& path);
void write_user_form_events(const std::filesystem::path& path, bool append, int f);
void write_user_menu_events(const std::filesystem::path& path, bool append, int m);

// Database part.
void compute_record_lengths();
void write_database_part(OutFile& main);

// The form's or menu's font, FontType x 3 + Font; -1 when outside FontArray.
int font_index(int fontType, int font);

} // namespace generator
