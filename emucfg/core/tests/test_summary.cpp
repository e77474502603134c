// The settings summary against golden texts written from the summary's formats, and its edges.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "emucfg/core/summary.h"
#include "tests/support/TypedNames.h"

namespace emucfg {
namespace {

// Read in binary, so that the bytes reach the comparison with no line-end translation. A file that
// can't be opened yields an empty string, and the test then fails as a text mismatch rather than
// as a missing file.
std::string goldenText(const char* name) {
    std::ifstream in(std::string(EMUCFG_SUMMARY_GOLDEN_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every line of the summary that starts with `prefix` (after the indentation).
std::vector<std::string> linesStarting(const ConfiguratorState& s, std::string_view prefix) {
    std::vector<std::string> out;
    std::istringstream in(SummaryText(BuildSettingsSummary(s)));
    for (std::string l; std::getline(in, l);) {
        // A line that is empty or all spaces has no first non-space, and substr at npos would
        // throw; l.size() gives an empty text instead.
        const auto text = l.substr(l.find_first_not_of(' ') == std::string::npos ? l.size() : l.find_first_not_of(' '));
        // rfind from position 0 can match at the start alone, so the prefix "Password :" picks up
        // the menu password's line but not "EAP Password : ..." or "Login Password : ...".
        if (text.rfind(prefix, 0) == 0) out.push_back(text);
    }
    return out;
}

TEST(Summary, DefaultsOfModelOneMatchTheGoldenText) {
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        ConfiguratorState s(*e);
        ResetSettingsToDefaults(s, 1);
        const bool vt = e->kind == EditionKind::VT;
        EXPECT_EQ(SummaryText(BuildSettingsSummary(s)), goldenText(vt ? "vt-model1.txt" : "tn-model1.txt")) << (vt ? "VT" : "TN");
    }
}

TEST(Summary, NoModelGivesAnEmptyTree) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 0);
    EXPECT_TRUE(BuildSettingsSummary(s).empty());
}

TEST(Summary, ValuesAndLists) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 2);
    SetAutoPowerOffSeconds(s, 600);
    // The zero ends the code list: 0D is shown as "Enter " with its trailing space, and the 41
    // after the zero must not appear.
    const std::uint8_t prefix[] = {0x0D, 0x00, 0x41};
    s.setBytes(Field::PrefixCodes, prefix);
    s.byte(Field::DownloadPortCode) = 9;   // outside the list: its number
    s.byte(Field::GoodBeep) = 7;
    EXPECT_EQ(linesStarting(s, "Auto Power Off"), (std::vector<std::string>{"Auto Power Off : 600 seconds"}));
    EXPECT_EQ(linesStarting(s, "Prefix Code"), (std::vector<std::string>{"Prefix Code : Enter "}));
    EXPECT_EQ(linesStarting(s, "Download via"), (std::vector<std::string>{"Download via : 9"}));
    EXPECT_EQ(linesStarting(s, "Good Beep"), (std::vector<std::string>{"Good Beep : 7"}));
    EXPECT_EQ(linesStarting(s, "Terminal Model"), (std::vector<std::string>{"Terminal Model : Varnholt Corvane R"}));
    // Model 2: the large-screen group names.
    EXPECT_EQ(linesStarting(s, "Main Menu").at(0), "Main Menu (15*2)");
}

TEST(Summary, EmulationTypeOfTheHostLanguage) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    // Indexed by the host language value 0 to 6: 1 to 4 expect IBM-5555-B01, while 0, 5 and 6
    // expect IBM-3179-2.
    const char* expected[] = {"IBM-3179-2", "IBM-5555-B01", "IBM-5555-B01", "IBM-5555-B01", "IBM-5555-B01", "IBM-3179-2", "IBM-3179-2"};
    for (int language = 0; language <= 6; ++language) {
        s.byte(Field::EmulationType) = std::uint8_t(language);
        EXPECT_EQ(linesStarting(s, "Emulation Type"), (std::vector<std::string>{std::string("Emulation Type : ") + expected[language]}));
    }
}

TEST(Summary, SecretsAreMasked) {
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        ConfiguratorState s(*e);
        ResetSettingsToDefaults(s, 2);
        s.setText(Field::MenuPassword, "4711");
        s.setText(Field::EapPassword, "eap-Secret9");
        s.setText(Field::LoginPassword, "hostSecret");
        s.byte(Field::WepKeyLength) = 1;
        auto keys = s.field(Field::WepKeys);
        // The whole field is filled, so the keys after the first hold known values too. The search
        // below looks for A0 and A1 in hex and for A0 in decimal, as 160.
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = std::uint8_t(0xA0 + i);
        const std::string text = SummaryText(BuildSettingsSummary(s));
        // The whole text is searched, so a secret that turns up in an unexpected line fails too.
        for (const char* secret : {"4711", "eap-Secret9", "hostSecret", "A0", "A1 ", "B0", "160"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        EXPECT_EQ(linesStarting(s, "Password :"), (std::vector<std::string>{"Password : ****"}));
        EXPECT_EQ(linesStarting(s, "EAP Password"), (std::vector<std::string>{"EAP Password : ***********"}));
        EXPECT_EQ(linesStarting(s, "Login Password :"), (std::vector<std::string>{"Login Password : **********"}));
        EXPECT_EQ(linesStarting(s, "WEP Key 3"), (std::vector<std::string>{"WEP Key 3 : *************"}));
    }
}

// A password is masked with one "*" per character of the session's code page: a double-byte
// character counts once (whatever its second byte), a half-width kana once; a WEP key keeps one
// per key byte, even when its bytes read as lead bytes.
TEST(Summary, PasswordsAreMaskedOnePerCharacterOfTheCodePage) {
    struct Case {
        const char* name;
        const char* codePage;
        std::string menu, eap, login;
        std::vector<std::string> expected;
    };
    // Eighteen bytes, nine characters in cp932. The first three characters have 5C, the ASCII
    // backslash, as their second byte, so a count that took bytes singly would go wrong: cp1252
    // gives 18 stars for the same text.
    const std::string nineKanji = "\x95\x5C\x83\x5C\x94\x5C\x93\xFA\x96\x7B\x8C\xEA\x83\x70\x83\x58\x83\x8F";   // 表ソ能日本語パスワ
    // Five bytes but four cp932 characters: B1, B2 and B3 count singly, 95 5C as a pair.
    const std::string kanaAndKanji = "\xB1\xB2\x95\x5C\xB3";   // ｱｲ表ｳ
    const Case cases[] = {
        {"cp932: nine Japanese characters", "cp932", "\x93\xFA\x96\x7B", kanaAndKanji, nineKanji,
         {"Password : **", "EAP Password : ****", "Login Password : *********", "WEP Key 1 : *************"}},
        {"cp1252: every byte a character", "cp1252", "\x93\xFA\x96\x7B", kanaAndKanji, nineKanji,
         {"Password : ****", "EAP Password : *****", "Login Password : ******************", "WEP Key 1 : *************"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::test::ScopedCodePage pinned(c.codePage);
        for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
            ConfiguratorState s(*e);
            ResetSettingsToDefaults(s, 2);
            s.setText(Field::MenuPassword, c.menu);
            s.setText(Field::EapPassword, c.eap);
            s.setText(Field::LoginPassword, c.login);
            // The longest password must have been stored whole; were it cut, the star counts would
            // be wrong for a reason other than the masking.
            ASSERT_EQ(s.text(Field::LoginPassword), c.login);
            s.byte(Field::WepKeyLength) = 1;
            auto keys = s.field(Field::WepKeys);
            // Thirteen such bytes read as double-byte pairs would count as seven characters, so
            // the expected 13 stars show that the key is counted by bytes.
            for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = std::uint8_t(0x81 + i % 2 * 0x1B);   // 81 9C ...: lead bytes
            std::vector<std::string> shown;
            for (const char* prefix : {"Password :", "EAP Password", "Login Password :", "WEP Key 1"})
                for (const std::string& l : linesStarting(s, prefix)) shown.push_back(l);
            EXPECT_EQ(shown, c.expected);
        }
    }
}

TEST(Summary, KeyMapLinesOfTheModelsKeys) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 2);
    // A key has three bytes in this field, at 3 * slot: the first takes the modifier, the second
    // the number of the host key. FN+2 is slot 2; FN+O, the fifteenth letter after ten digits, is
    // slot 10 + 14 = 24.
    s.byte(Field::KeyAssignments, 3 * 2) = 1;             // FN+2: Shift + host key 30 ("FIELD+")
    s.byte(Field::KeyAssignments, 3 * 2 + 1) = 30;
    ASSERT_EQ(AssignSpecialKey(s, kNameKey, 5), SpecialKeyResult::Assigned);
    s.byte(Field::KeyAssignments, 3 * 24) = 2;            // FN+O: Alt + PF7
    s.byte(Field::KeyAssignments, 3 * 24 + 1) = 7;
    const auto lines = linesStarting(s, "FN+");
    EXPECT_EQ(lines.at(2), "FN+2  =>  Shift  +  FIELD+");
    EXPECT_EQ(lines.at(5), "FN+5  =>  Name Key");
    // Model 2 has FN+D, FN+H, FN+L, FN+M and FN+O to FN+Z.
    EXPECT_EQ(lines.size(), 10u + 4 + 12);
    // Keys the model lacks have no line, so the index here differs from the slot: ten digits and
    // D, H, L and M come first, which puts FN+O at 14, not 24.
    EXPECT_EQ(lines.at(14), "FN+O  =>  Alt  +  PF7");
    EXPECT_EQ(linesStarting(s, "Right"), (std::vector<std::string>{"Right  =>  Undefined"}));
    EXPECT_TRUE(linesStarting(s, "Home").empty());
}

TEST(Summary, ScreenPages) {
    ConfiguratorState s(VtEdition());
    ResetSettingsToDefaults(s, 1);
    s.byte(Field::ScreenPageCount) = 2;
    s.byte(Field::PageReformat, 1) = 3;                    // page 2: "40 characters *  8 lines"
    s.byte(Field::CursorLocationBy) = 1;
    const std::string line = "Item:";
    std::copy(line.begin(), line.end(), s.field(Field::TerminalScreenText).begin() + (24 + 2) * 41);
    s.byte(Field::HostRowMap, 24 + 2) = 5;
    s.byte(Field::HostColumnMap, 24 + 2) = 12;
    const std::string text = SummaryText(BuildSettingsSummary(s));
    const auto at = text.find("  Page  2\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(text.find("    Reformat page  2 to 40 characters *  8 lines\n"
                        "    Cursor location is specified by : Host row and column\n"
                        "    Terminal Line No :  1\n"
                        "    Terminal Line No :  2\n"
                        "    Terminal Line No :  3\n"
                        "      Host Row, Column : 5, 12\n"
                        "      Terminal Screen : Item:\n"
                        "    Terminal Line No :  4\n",
                        at),
              std::string::npos);
    EXPECT_NE(text.find("    Reformat page  1 to 20 characters *  8 lines\n"), std::string::npos);
}

TEST(Summary, FormatKeyCodesModes) {
    const std::uint8_t codes[] = {0x1B, 0x5B, 0x00, 0x41, 0xFF};
    // Mode 0 names the codes and stops at the zero; mode 1 prints hex and runs through it. The
    // last argument limits the count: 2 gives two codes, and 9 is held to the five that the array
    // has.
    EXPECT_EQ(FormatKeyCodes(codes, 0, 5), "ESC [ ");
    EXPECT_EQ(FormatKeyCodes(codes, 1, 5), "1B 5B 00 41 FF ");
    EXPECT_EQ(FormatKeyCodes(codes, 1, 2), "1B 5B ");
    EXPECT_EQ(FormatKeyCodes(codes, 1, 9), "1B 5B 00 41 FF ");
}

} // namespace
} // namespace emucfg
