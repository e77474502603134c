// Every box of the sheet that edits a text field of the record, in a cp932 session: the box takes
// at most the field's bytes of the code page, a double-byte character that would cross the limit is
// refused whole, the record holds exactly what the box shows, and a key at the front of a full box
// is refused instead of pushing the box's end out.
#include "sheet_fixture.h"

#include "platform/core/codepage.h"

namespace emucfg::ui {
namespace {

using test::SheetPageTest;

struct TextBoxCase {
    SheetPageId page;
    const char* box;
    Field field;
    std::size_t offset;  // of the field in the record, as the layout gives it
    std::size_t bytes;   // the field's width
    int limit;           // the bytes a user may type
};

// Both editions share the wireless LAN block.
const TextBoxCase kWlanBoxes[] = {
    {SheetPageId::Wlan, "edit201", Field::SubnetMask, 3783, 24, 23},
    {SheetPageId::Wlan, "edit202", Field::Gateway, 3807, 24, 23},
    {SheetPageId::Wlan, "edit203", Field::DnsServer, 3831, 24, 23},
    {SheetPageId::Wlan, "edit204", Field::TerminalIp, 3856, 24, 23},
    {SheetPageId::Wlan, "edit205", Field::LocalName, 3880, 20, 19},
    {SheetPageId::Wlan, "edit206", Field::Ssid, 4286, 20, 19},
    {SheetPageId::Wlan, "edit215", Field::EapId, 4220, 33, 32},
    {SheetPageId::Wlan, "edit216", Field::EapPassword, 4253, 33, 32},
    {SheetPageId::Wlan, "edit213", Field::LoginName, 4306, 20, 19},
    {SheetPageId::Wlan, "edit214", Field::LoginPassword, 4327, 20, 19},
};
const TextBoxCase kTnBoxes[] = {
    {SheetPageId::Emulation, "edit205", Field::ExcludeString, 59664, 20, 19},
};
const TextBoxCase kVtBoxes[] = {
    {SheetPageId::Wlan, "edit217", Field::LogoutCommand, 4349, 10, 9},
    // The host's prompts: 13 bytes, as the terminal compares them, in a field of 15.
    {SheetPageId::Wlan, "edit219", Field::NamePrompt, 4361, 15, 13},
    {SheetPageId::Wlan, "edit220", Field::PasswordPrompt, 4376, 15, 13},
};

constexpr const char* kKanji = "\xE8\xA1\xA8";     // 表: 95 5C in cp932
constexpr const char* kHalfKana = "\xEF\xBD\xB2";  // ｲ: B2, one byte
constexpr const char* kOther = "\xE8\xAA\x9E";     // 語

std::string repeat(const char* s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class RecordTextsTest : public SheetPageTest {
protected:
    // Makes the box editable: the address boxes want DHCP off, the EAP boxes EAP on.
    static void enable(forms::UserControl& page, const std::string& box) {
        if (box >= "edit201" && box <= "edit204" && page.get<forms::CheckBox>("check301").Value() == 1)
            forms::test::click(page.get<forms::CheckBox>("check301"));
        if ((box == "edit215" || box == "edit216") && page.get<forms::CheckBox>("check302").Value() == 0)
            forms::test::click(page.get<forms::CheckBox>("check302"));
    }

    void check(const Edition& edition, const TextBoxCase& c) {
        SCOPED_TRACE(std::string(edition.kind == EditionKind::VT ? "VT " : "TN5250 ") + c.box);
        start(edition, 2);
        ASSERT_EQ(State().edition.field(c.field).offset, c.offset);
        ASSERT_EQ(State().edition.field(c.field).width, c.bytes);
        // Kanji up to the limit, two that would cross it, then a half-width kana that fits only
        // where the limit is odd.
        const int pairs = c.limit / 2;
        const bool odd = c.limit % 2 == 1;
        const std::string shown = repeat(kKanji, pairs) + (odd ? kHalfKana : "");
        std::string boxText;
        onPage(c.page, [&](forms::Form& sheet, forms::UserControl& page) {
            enable(page, c.box);
            auto& box = page.get<forms::TextBox>(c.box);
            ASSERT_TRUE(box.Enabled());
            enter(box, "");
            int beeps = services.beeps;
            forms::test::type(sheet, repeat(kKanji, pairs + 2) + kHalfKana);
            EXPECT_EQ(box.Text(), shown);
            EXPECT_EQ(services.beeps - beeps, odd ? 2 : 3);
            // A key at the front of the full box is refused; its end stays.
            for (const char* key : {kOther, "A"}) {
                box.userSetSelection(0, 0);
                beeps = services.beeps;
                forms::test::type(sheet, key);
                EXPECT_EQ(box.Text(), shown) << key;
                EXPECT_EQ(services.beeps - beeps, 1) << key;
            }
            // A paste keeps what fits, cut at a whole character.
            box.userSetSelection(0, utf8Length(shown));
            forms::test::paste(sheet, repeat(kKanji, pairs + 1));
            EXPECT_EQ(box.Text(), repeat(kKanji, pairs));
            box.userSetSelection(utf8Length(box.Text()), 0);
            forms::test::type(sheet, kHalfKana);
            boxText = box.Text();
            EXPECT_EQ(boxText, shown);
        });
        // The record holds what the box showed, byte for byte at the field's offset, then zeros.
        std::string want = platform::codepage::fromUtf8(boxText);
        EXPECT_EQ(int(want.size()), c.limit);
        want.resize(c.bytes, '\0');
        const auto& rec = State().Record;
        EXPECT_EQ(std::string(rec.begin() + std::ptrdiff_t(c.offset), rec.begin() + std::ptrdiff_t(c.offset + c.bytes)), want);
        // Opened again, the box shows the same text.
        onPage(c.page, [&](forms::Form&, forms::UserControl& page) { EXPECT_EQ(page.get<forms::TextBox>(c.box).Text(), boxText); });
    }

    static int utf8Length(const std::string& s) {
        int n = 0;
        for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
        return n;
    }

    corvane::test::ScopedEnv codePage_{"CORVANE_CODEPAGE", "cp932"};
};

TEST_F(RecordTextsTest, Tn5250BoxesCountTheFieldsBytes) {
    for (const TextBoxCase& c : kWlanBoxes) check(Tn5250Edition(), c);
    for (const TextBoxCase& c : kTnBoxes) check(Tn5250Edition(), c);
}

TEST_F(RecordTextsTest, VtBoxesCountTheFieldsBytes) {
    for (const TextBoxCase& c : kWlanBoxes) check(VtEdition(), c);
    for (const TextBoxCase& c : kVtBoxes) check(VtEdition(), c);
}

// The host entry: the combo's text takes at most 49 bytes of the entry's 50, whole characters.
TEST_F(RecordTextsTest, HostEntryCountsItsBytes) {
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        SCOPED_TRACE(e->kind == EditionKind::VT ? "VT" : "TN5250");
        start(*e, 2);
        std::string shown;
        onPage(SheetPageId::Wlan, [&](forms::Form& sheet, forms::UserControl& page) {
            auto& hosts = page.get<forms::ComboBox>("combo211");
            forms::test::choose(hosts, 1);
            forms::test::focus(hosts);
            hosts.userSetText("");
            const int beeps = services.beeps;
            forms::test::type(sheet, repeat(kKanji, 26) + kHalfKana);
            shown = hosts.Text();
            EXPECT_EQ(shown, repeat(kKanji, 24) + kHalfKana);
            EXPECT_EQ(services.beeps - beeps, 2);
            EXPECT_EQ(hosts.List(1), shown);
        });
        std::string want = platform::codepage::fromUtf8(shown);
        want.resize(50, '\0');
        const auto& rec = State().Record;
        EXPECT_EQ(std::string(rec.begin() + 3950, rec.begin() + 4000), want);
    }
}

} // namespace
} // namespace emucfg::ui
