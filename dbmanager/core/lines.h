#pragma once
// Text files read line by line as the settings and text files of the program are: a line ends at
// CR LF, at a lone CR or at a lone LF; a last line without an end still counts.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbm {

class LineReader {
public:
    explicit LineReader(std::string_view bytes) : data_(bytes) {}
    // The next line without its end; nothing at the end of the data.
    std::optional<std::string> next();
    bool atEnd() const { return pos_ >= data_.size(); }
    std::size_t position() const { return pos_; }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

std::vector<std::string> SplitLines(std::string_view bytes);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

} // namespace dbm
