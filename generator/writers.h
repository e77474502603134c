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

// System screen widgets: SysMnuWidget.tpk, and the table list.
void write_sys_menu_widgets(const std::filesystem::path& path);
// Browse-data events: BrsDatEvent.tpk (nothing when it cannot be opened).
void write_browse_data_events(const std::filesystem::path& path);

// User form events: form f's blocks into the package file (append false creates it anew; a form
// not in use adds nothing).
void write_user_form_events(const std::filesystem::path& path, bool append, int f);
// The block of line l of form f ("" for a line that takes no input or lies beyond the form).
std::string write_input_events(int f, int l);
// The record action of form f by its Record, and each action's text.
std::string write_record_action(int f);
std::string write_save_record(int f);
std::string write_update_lookup(int f);
std::string write_pass_down(int f);
std::string write_screen_print(int f);

// User menu events: menu m's blocks into the package file.
void write_user_menu_events(const std::filesystem::path& path, bool append, int m);

// Database part.
void compute_record_lengths();
void write_database_part(OutFile& main);

// The form's or menu's font, FontType x 3 + Font; -1 when outside FontArray.
int font_index(int fontType, int font);

} // namespace generator
