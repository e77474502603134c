// The database manager's acceptance of a template, as the tests of the wireless pages use it:
// file bytes at the offsets the manager reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/peers/template_acceptance.h"

namespace {

// Five forms of 567 bytes lie between the two: 258 + 5 * 567 = 3093.
constexpr std::size_t kForm = 258, kLookup = 3093;

// Form 1 with a table: a Text line bound to field 1 of table 1, byte 565 = 1; table 1 with one
// field of length 5.
std::string GoodTemplate() {
    // Starts as all zeros, so each byte that matters is set below and the cases can change one
    // rule at a time.
    std::string f(4881, '\0');
    f.replace(0, 9, "CrwS-1.12");
    for (int i = 1; i < 5; ++i) f[kForm + 567 * i + 3] = 3; // forms 2-5: no table, unused
    f[kForm + 3] = 0;
    f[kForm + 4] = 1;
    f[kForm + 12] = 1;
    f[kForm + 565] = 1;
    // The number of fields must agree with the lengths from byte 5 on: one field, one length that
    // isn't zero.
    f[kLookup + 0] = 1;
    f[kLookup + 5] = 5;
    return f;
}

TEST(TemplateAcceptance, FromTheBytesTheManagerReads) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        bool accepted;
    };
    // Most entries break or bend one rule of the good template. The last one cuts the file to 3099
    // bytes, which still includes the field length at 3098, so only zeros are lost and the verdict
    // stays the same.
    const Case cases[] = {
        {"as made", [](std::string&) {}, true},
        {"tag R type", [](std::string& f) { f.replace(0, 4, "CrwX"); }, true},
        {"older tag", [](std::string& f) { f.replace(0, 9, "CrwS-1.10"); }, false},
        {"tag not C", [](std::string& f) { f[0] = 'X'; }, false},
        {"other C tag", [](std::string& f) { f.replace(0, 4, "Cxyz"); }, true},
        {"empty file", [](std::string& f) { f.clear(); }, false},
        {"no form in use", [](std::string& f) { f[kForm + 565] = 0; }, false},
        {"byte 565 past the last data line", [](std::string& f) { f[kForm + 565] = 2; }, false},
        {"a Pause line counts", [](std::string& f) { f[kForm + 13] = 9; f[kForm + 565] = 2; }, true},
        {"a Pause line not counted", [](std::string& f) { f[kForm + 13] = 9; }, false},
        {"a Lookup line does not count", [](std::string& f) { f[kForm + 13] = 6; }, true},
        {"Boolean line counts", [](std::string& f) { f[kForm + 13] = 5; f[kForm + 5] = 2; f[kForm + 565] = 2; }, true},
        {"lookup code 0", [](std::string& f) { f[kForm + 4] = 0; }, false},
        {"lookup code 16 is field 8", [](std::string& f) { f[kForm + 4] = 16; }, true},
        {"lookup code 30", [](std::string& f) { f[kForm + 4] = 30; }, false},
        {"no table: any count", [](std::string& f) { f[kForm + 3] = 3; f[kForm + 4] = 0; f[kForm + 565] = 7; }, true},
        {"lookup count differs from lengths", [](std::string& f) { f[kLookup + 6] = 3; }, false},
        {"date stamp 13", [](std::string& f) { f[kLookup + 3] = 13; }, false},
        {"time stamp 9", [](std::string& f) { f[kLookup + 4] = 9; }, false},
        {"no lookup and no form without table", [](std::string& f) { f[kLookup] = 0; f[kLookup + 5] = 0; }, false},
        {"no lookup, an RF Reading form",
         [](std::string& f) { f[kLookup] = 0; f[kLookup + 5] = 0; f[kForm + 3] = 3; }, true},
        {"short file reads as zeros", [](std::string& f) { f.resize(kLookup + 6); }, true},
    };
    for (const Case& c : cases) {
        // A fresh template for each case, so the changes don't add up.
        std::string f = GoodTemplate();
        c.change(f);
        const peers::TemplateVerdict v = peers::CheckTemplate(f);
        // The reason is printed with the case name, because a bare true or false would not tell
        // which rule decided.
        EXPECT_EQ(v.accepted, c.accepted) << c.what << ": " << v.reason;
    }
}

} // namespace
