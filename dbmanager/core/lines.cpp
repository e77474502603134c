/*
 * Cuts a byte buffer into lines and reads whole files as the bytes to cut. The reader only views
 * the buffer, which must outlive it; the lines it returns are copies.
 */
#include "dbmanager/core/lines.h"

#include <fstream>
#include <iterator>

namespace dbm {

std::optional<std::string> LineReader::next() {
    if (pos_ >= data_.size()) return std::nullopt;
    std::size_t end = pos_;
    while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n') ++end;
    std::string line(data_.substr(pos_, end - pos_));
    if (end < data_.size()) {
        // CR LF is taken as one end, so "a\r\n\r\nb" gives "a", "" and "b". Data that ends with a
        // line end gives no extra empty line.
        if (data_[end] == '\r' && end + 1 < data_.size() && data_[end + 1] == '\n') end += 2;
        else end += 1;
    }
    pos_ = end;
    return line;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> out;
    LineReader r(bytes);
    while (auto l = r.next()) out.push_back(std::move(*l));
    return out;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return s;
}

} // namespace dbm
