#pragma once
// Date and time stamps of the lookup tables and the checks of typed or imported stamp values.
// The clock is dbm::Now() (globals.h), local time.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dbm {

// "Month", "Day", "Hour", "Minute" or "Second" of now, two digits; "00" for any other name.
std::string DateTimeStampAddZero(std::string_view part);
// The date in a lookup's date stamp style 1-12; "" for any other style.
std::string GetSystemDate(int style);
// The time in a lookup's time stamp style 1-8; "" for any other style.
std::string GetSystemTime(int style);

// True when `value` is a date (time) of the style; on False a message titled `title` told why
// (no message for style 0). Styles beyond the table pass unchecked.
bool CheckDateProperty(std::string_view title, int style, std::string_view value);
bool CheckTimeProperty(std::string_view title, int style, std::string_view value);
// The same tests without a message.
bool DateFitsStyle(int style, std::string_view value);
bool TimeFitsStyle(int style, std::string_view value);

// Where the checks find the stamp column name of a lookup when mapped names are in use: the
// template model installs it; without it (or when it answers nothing) the default names hold.
using StampColumnSource = std::function<std::optional<std::string>(bool dateColumn, int lookup)>;
void SetStampColumnSource(StampColumnSource source);

} // namespace dbm
