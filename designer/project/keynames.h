#pragma once
// Names of the one-byte key and character codes that the terminals send and accept.
#include <array>
#include <string>
#include <string_view>

namespace designer {

// Element [r][c] names the code c * 16 + r: the row is the low four bits, the column the high.
using CodeNameGrid = std::array<std::array<std::string, 16>, 16>;

// Overwrites every element of `table` with the names of the 256 codes.
void FillCodeNameTable(CodeNameGrid& table);

// The name of `code` (0..255; "" for codes without a name and for codes out of range).
std::string CodeName(int code);
// The code that `name` stands for, or -1 for "" and for a name that is not in the table.
int CodeOfName(std::string_view name);

} // namespace designer
