#pragma once
#include "dbmanager/model/template_reader.h"
#include "designer/project/w_record.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace dbm::test {

// A template file built byte by byte from the layout of the project file: tag at 0, the start-up
// block at 37 (delimiter index at 236), forms of 567 bytes from 258, lookups of 201 bytes from 3093.
struct TemplateBytes {
    std::vector<std::uint8_t> b = std::vector<std::uint8_t>(3696, 0);
    explicit TemplateBytes(std::string_view tag = "CrwS-1.12") { std::memcpy(b.data(), tag.data(), tag.size()); }
    std::uint8_t& form(int n, std::size_t offset) { return b[258 + 567 * static_cast<std::size_t>(n - 1) + offset]; }
    std::uint8_t& lookup(int n, std::size_t offset) { return b[3093 + 201 * static_cast<std::size_t>(n - 1) + offset]; }
    // Form n bound to lookup `table` (1-3, 4 = none) with fields of the given types, each text-like
    // field bound to lookup column i; byte 565 from the rule unless given.
    void useForm(int n, int table, std::vector<std::uint8_t> types, int usedFields = -1) {
        form(n, 3) = static_cast<std::uint8_t>(table - 1);
        for (std::size_t i = 0; i < types.size(); ++i) {
            form(n, 12 + i) = types[i];
            form(n, 4 + i) = static_cast<std::uint8_t>(i + 1);
        }
        designer::WFormRecord rec;
        std::memcpy(&rec, &form(n, 0), kFormBlockSize);
        form(n, 565) = usedFields >= 0 ? static_cast<std::uint8_t>(usedFields) : designer::FormLastLineRule(rec);
    }
    void useLookup(int n, std::vector<std::uint8_t> lengths) {
        int count = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            lookup(n, 5 + i) = lengths[i];
            count += lengths[i] != 0;
        }
        lookup(n, 0) = static_cast<std::uint8_t>(count);
    }
    void setText(std::uint8_t* at, std::string_view text) { std::memcpy(at, text.data(), text.size()); }
};

} // namespace dbm::test
