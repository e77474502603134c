#pragma once
// Generated program text built in memory, two blanks of indentation per nesting level, every
// line ending in LF alone.
#include <cstddef>
#include <string>

namespace generator {

// Program text with two blanks of indentation per nesting level.
class Code {
public:
    Code& line(const std::string& s) {
        text_.append(2 * depth_, ' ');
        text_ += s;
        text_ += '\n';
        return *this;
    }
    // A line that opens a level (IF, SELECT, CASE, BEGIN).
    Code& open(const std::string& s) {
        line(s);
        ++depth_;
        return *this;
    }
    // A line that closes one level (END IF, END SELECT, END).
    Code& close(const std::string& s) {
        if (depth_ > 0) --depth_;
        return line(s);
    }
    // A line standing between two levels (ELSE).
    Code& middle(const std::string& s) {
        if (depth_ > 0) --depth_;
        line(s);
        ++depth_;
        return *this;
    }
    // The end of a CASE arm.
    Code& brk() {
        line("BREAK;");
        if (depth_ > 0) --depth_;
        return *this;
    }
    // Lines given as one text, each ending in LF, copied as they stand.
    Code& lines(const std::string& block) {
        std::size_t start = 0;
        while (start < block.size()) {
            std::size_t end = block.find('\n', start);
            if (end == std::string::npos) end = block.size();
            line(block.substr(start, end - start));
            start = end + 1;
        }
        return *this;
    }
    // One level less, no line written (a CASE arm that ends without BREAK).
    Code& dedent() {
        if (depth_ > 0) --depth_;
        return *this;
    }
    Code& blank() {
        text_ += '\n';
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::size_t depth_ = 0;
};

} // namespace generator
