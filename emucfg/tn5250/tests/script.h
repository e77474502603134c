/*
 * Builds 5250 records from byte lists and turns the resulting engine state into text that can be
 * compared between runs. A script joins its parts with cat, wraps them with record and feeds them
 * to an engine that was given a Replies as its sink. Then describe reads that engine and the same
 * Replies, so it has to come after the feeding.
 */
#pragma once
// Byte scripts for the 5250 engine: records built from their parts, and a text summary of what the
// engine made of them (cells written, cursor, flags, fields, replies), so runs can be compared.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "emucfg/tn5250/engine.h"

namespace emucfg::tn5250::test {

using Bytes = std::vector<std::uint8_t>;

// A record: the 10-byte header (length counting the whole record) and the body.
inline Bytes record(const Bytes& body) {
    // The length goes high byte first and counts the header: a 3-byte body gives 13, sent as 00
    // 0D. Two bytes hold it, so a body may have at most 65,525 bytes.
    const std::size_t n = body.size() + 10;
    Bytes r = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF), 0x12, 0xA0, 0, 0, 4, 0, 0, 0};
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::string hexOf(const std::vector<std::uint8_t>& b) {
    std::string s;
    // Exactly two digits, the blank and the terminating zero.
    char buf[4];
    for (std::uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    return s;
}

struct Replies : ReplySink {
    std::vector<Bytes> sent;
    // The span is only a view, so its bytes are copied to outlast the call.
    void sendRecord(std::span<const std::uint8_t> wire) override { sent.emplace_back(wire.begin(), wire.end()); }
};

inline std::string describe(const Tn5250Engine& e, const Replies& r) {
    const ScreenBuffer& s = e.screen();
    std::string out;
    char buf[96];
    // Walks the whole plane row by row, whatever size the screen has; a cell is left out only when
    // both character and attribute are zero.
    for (int row = 0; row < kPlaneRows; ++row)
        for (int col = 0; col < kPlaneColumns; ++col) {
            const auto c = s.charAt(col, row), a = s.attributeAt(col, row);
            if (c || a) {
                std::snprintf(buf, sizeof buf, "[%d,%d]%02X/%02X ", col, row, c, a);
                out += buf;
            }
        }
    std::snprintf(buf, sizeof buf, "\ncursor %d,%d ic %d,%d attr %02X msg %d lock %d err %d chg %d pos %d read %d\n",
                  s.cursorColumn, s.cursorRow, s.insertCursorColumn, s.insertCursorRow, s.currentAttribute,
                  s.messageLineRow, s.keyboardLocked, s.errorShown, s.screenChanged, s.cursorToBePositioned,
                  s.pendingRead);
    out += buf;
    out += "error " + std::string(reinterpret_cast<const char*>(s.errorText.data())) + "\n";
    for (const auto& f : e.formatTable().entries) {
        std::snprintf(buf, sizeof buf, "field %d at %d,%d ffw %02X %02X fcw %02X %02X attr %02X len %u\n", f.FieldNumber,
                      f.StartColumn, f.StartRow, f.Ffw1, f.Ffw2, f.Fcw1, f.Fcw2, f.Attribute, f.length());
        out += buf;
    }
    // Nothing here empties the replies, so each summary lists all those collected so far.
    for (const auto& rep : r.sent) out += "reply " + hexOf(rep) + "\n";
    return out;
}

} // namespace emucfg::tn5250::test
