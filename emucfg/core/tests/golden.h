/*
 * Builds the byte-for-byte expected record for one edition and one model. goldenDefaults starts
 * from a zero-filled buffer of the edition's size and lays literal values over it at fixed
 * offsets, so a byte it does not write is expected to be zero. The small writers below overwrite
 * in place and check no bounds, which is why the buffer gets its full size before the first write.
 */
#pragma once
// The settings record of a new document written out from the documented offsets and values, so
// the defaults are checked against the format rather than against our own code.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "emucfg/core/edition.h"

namespace emucfg::test {

using Bytes = std::vector<std::uint8_t>;

// Splits at white space and reads each token in base 16, so "1B 4F 50" gives 27, 79, 80 and an
// empty text gives no bytes. A token that does not start as a number makes std::stoul throw; one
// above FF keeps its low byte only.
inline Bytes hex(std::string_view text) {
    Bytes out;
    std::istringstream in{std::string(text)};
    std::string tok;
    while (in >> tok) out.push_back(static_cast<std::uint8_t>(std::stoul(tok, nullptr, 16)));
    return out;
}

// The caller must see to it that `at` plus the size of `b` stays inside `rec`; an empty `b`
// changes nothing.
inline void put(Bytes& rec, std::size_t at, const Bytes& b) {
    for (std::size_t i = 0; i < b.size(); ++i) rec[at + i] = b[i];
}

// Writes no terminator: the zero after a text is the one the record was filled with. A shorter
// text put over a longer one would leave the old tail standing.
inline void putText(Bytes& rec, std::size_t at, std::string_view t) {
    for (std::size_t i = 0; i < t.size(); ++i) rec[at + i] = static_cast<std::uint8_t>(t[i]);
}

// Default menu texts of one model, blank-padded to the group width, slot by slot.
inline void putMenuTexts(Bytes& rec, int model, bool vt) {
    // Model 0 keeps the whole menu area zero, not blank.
    if (model == 0) return;
    const bool small = model == 1;
    // One group of menu lines: `at` is the offset of slot 0, `w1` and `m1` serve model 1, `w2` and
    // `m2` any other non-zero model.
    struct G {
        std::size_t at;
        int slots;
        int w1, w2;
        std::vector<std::string> m1, m2;
    };
    const std::vector<G> groups = {
        {82, 4, 12, 15, {"1. Telnet", "2. Utilities"}, {"1. Telnet", "2. Utilities"}},
        {246, 8, 16, 20,
         {"1.TCP/IP Setting", "2.Emulation para", "3.Reader Test", "4.Backlight", "5.Batt. Voltage", "6.Set Date/Time",
          "7.Baud rate", "8.Download"},
         {"1.TCP/IP Settings", "2.Emulation settings", "3.Reader Test", "4.Backlight", "5.Battery Voltage",
          "6.Set Date & Time", "7.Baud rate", "8.Download"}},
        {574, 8, 16, 20,
         {"1. Subnet Mask", "2. Gateway", "3. DHCP Server", "4. SSID", "5. Terminal IP", "6. Host IP/Name",
          "7. Telnet Port", "8. View Settings"},
         {"1. Subnet Mask", "2. Default Gateway", "3. DHCP Server", "4. SSID", "5. Terminal IP", "6. Host IP or Name",
          "7. Telnet Port", "8. View Settings"}},
        {902, 8, 16, 20,
         {vt ? "1.Emulation Type" : "1.Host Language", "2.Login Name", "3.Login Password", "4.Halverdun",
          "5.H scroll steps", "6.V scroll steps", "7.Cursor Track"},
         {vt ? "1. Emulation Type" : "1. Host Language", "2. Login Name", "3. Login Password", "4. Halverdun",
          "5. Hori scroll steps", "6. Vert scroll steps", "7. Cursor Tracking"}},
        {1230, 4, 16, 20, {"Turn OFF backlit", "Turn ON  backlit", "Backlit off if", "idle for _0 sec."},
         {"Turn OFF backlight", "Turn ON  backlight", "Turn baclight off if", "idle for _0 seconds."}},
        {1394, 4, 12, 15, {"1. None", "2. Icon", "3. 20x15", "4. 32x24"}, {"1. None", "2. Icon", "3. 20x15", "4. 32x24"}},
        {1558, 4, 12, 15, {"1.Via Cradle", "2.Via RS-232", "3.Via IrDA", "4.Via RF"},
         {"1.Via Cradle-IR", "2.Via RS-232", "3.Via IrDA", "4.Via RF"}},
        {1722, 4, 12, 15, {"Batt Voltage", "", "Main:", "Backup:"}, {"Battery Voltage", "", "Main:", "Backup:"}},
        {1886, 4, 12, 15, {"Connecting..", "", "Press ESC to", "cancel."}, {"Connecting...", "", "Press ESC to", "cancel."}},
        {2050, 4, 12, 15, {"Downloading", "Please wait", "Download OK!", "Download NG!"},
         {"Downloading...", "Please wait...", "Download OK!", "Download failed"}},
        {2214, 8, 16, 20,
         {"Data too short!", "Data too long!", "Err leading code", "Press any key...", "Wrong Password!", "Wrong Value!"},
         {"Data is too short!", "Data is too long!", "Wrong leading code!", "Press any key...", "Wrong Password!",
          "Wrong Value!"}},
        {2542, 8, 16, 20,
         {"Input Password", "[Up/DOWN] select", "[Enter]: confirm", "[ ESC ]: cancel", " Current :", " New :"},
         {"Input Password", "[Up/DOWN] to select", "[Enter]: to confirm", "[ ESC ]: to cancel", " Current :", " New :"}},
    };
    for (const G& g : groups) {
        const int w = small ? g.w1 : g.w2;
        const auto& texts = small ? g.m1 : g.m2;
        for (int slot = 0; slot < g.slots; ++slot) {
            // A slot without a listed text still gets blanks over the full width: the first group
            // has 4 slots and 2 texts, so slots 2 and 3 are all blanks. The resize would also cut
            // a text longer than the width.
            std::string t = slot < static_cast<int>(texts.size()) ? texts[slot] : "";
            t.resize(static_cast<std::size_t>(w), ' ');
            // Slots lie 41 bytes apart whatever the width, and the bytes past the width stay zero.
            // The group at 82 has 4 slots and so ends at 82 + 4 * 41 = 246, where the next begins.
            putText(rec, g.at + static_cast<std::size_t>(slot) * 41, t);
        }
    }
}

// Host key codes of the defaults for modifier 0, key index 0-9 (the codes of key slots 0-9).
inline Bytes slotCode(int k) {
    static const char* codes[] = {"",           "1B 4F 50", "1B 4F 51", "1B 4F 52", "1B 4F 53",
                                  "1B 5B 4D",   "1B 5B 31 37 7E", "1B 5B 31 38 7E", "1B 5B 31 39 7E",
                                  "1B 5B 32 30 7E"};
    // `k` must be 0 to 9, as the index is unchecked. Key 0 has an empty code, so nothing is
    // written for it.
    return hex(codes[k]);
}

inline Bytes goldenDefaults(EditionKind kind, int model) {
    const bool vt = kind == EditionKind::VT;
    Bytes rec(vt ? 59659 : 59784, 0);
    putText(rec, 0, vt ? "V106" : "I100");
    rec[5] = static_cast<std::uint8_t>(model);
    // System.
    rec[26] = 180;
    rec[27] = 1;
    rec[29] = 2;
    putMenuTexts(rec, model, vt);
    // Barcode.
    put(rec, 3690, hex("9B C9 00 3F 80 2D 54 80 00 19 3D 00 FF 01 FE 01 FF 01 FF 01 66 03 03"));
    put(rec, 58659, hex("D8 57 80 06 E0 83 02 37 60 04 37 18 04 37 84 0E 00 20 0C 00 18 05 37 0C 04 37 FF 80 E0 9C 39"));
    rec[3735] = 1;   // AutoEnter
    rec[3748] = 1;   // CodeLength
    rec[3750] = 1;   // PartialStart
    rec[3751] = 50;  // PartialLength
    rec[3752] = 1;   // GoodBeep
    put(rec, 58759, hex("01 00 00 00 00 00 80 2C"));
    // The eight bytes above end at 58766, so 58767 stays zero between them and this one.
    rec[58759 + 9] = 0x04;
    rec[58759 + 10] = 0x01;
    rec[58759 + 11] = 0x01;
    if (vt) {
        put(rec, 3754, hex("1B 5B 39 39 68 00"));
        put(rec, 3760, hex("1B 5B 39 39 6C 00"));
        rec[3776] = 2;
        put(rec, 4510, hex("0E 05"));
        put(rec, 4520, hex("1E 07 00 05 1E 07"));
        put(rec, 4530, hex("0E 05"));
    } else {
        put(rec, 58859, hex("1E 07 00 05 1E 07 00 00 00 00"));
        put(rec, 58869, hex("0E 05 00 00 00 00 00 00 00 00"));
    }
    // WLAN.
    putText(rec, 3783, "255.255.128.0");
    putText(rec, 3807, "192.168.1.250");
    putText(rec, 3831, "0.0.0.0");
    rec[3855] = 1;
    putText(rec, 3856, "192.168.1.241");
    putText(rec, 3900, vt ? "192.168.1.100" : "192.168.1.10");
    rec[4151] = 23;
    rec[4153] = 1;
    putText(rec, 4286, "WLAN");
    putText(rec, 4306, "new");
    putText(rec, 4327, "plomb");
    putText(rec, 4349, "EXIT");
    if (vt) {
        putText(rec, 4361, "login:");
        putText(rec, 4376, "password:");
    }
    // Emulation.
    rec[4454] = 1;
    rec[4456] = 19;
    rec[4457] = 7;
    rec[4460] = 1;
    rec[4464] = 20;
    if (!vt) {
        // These offsets lie past the end of the 59659-byte VT record, so they may be written for
        // the other edition only.
        rec[59660] = 23;
        rec[59663] = 3;
        putText(rec, 59664, "COPYRIGHT");
    }
    // Key map: slots 0-9 are (0, k, 0) with the code of modifier 0, key index k.
    for (int k = 0; k < 10; ++k) {
        // Three bytes per slot, of which only the middle one is set: slot 3 starts at 4574 and
        // gets its 3 at 4575.
        rec[4565 + 3 * k + 1] = static_cast<std::uint8_t>(k);
        // Each code has five bytes. Slot 1 puts three at 4720 and leaves 4723 and 4724 zero; the
        // codes of slots 6 to 9 fill all five, with no zero to end them.
        put(rec, 4715 + 5 * static_cast<std::size_t>(k), slotCode(k));
    }
    // Screens.
    for (std::size_t i = 54217; i < 54217 + 1200; ++i) rec[i] = vt ? 0x00 : 0xFF;
    for (std::size_t i = 56459; i < 56459 + 1200; ++i) rec[i] = vt ? 0x01 : 0xFF;
    rec[56417] = 20;
    return rec;
}

} // namespace emucfg::test
