// The wireless LAN page of both editions, on the sheet from the main window.
#include "sheet_fixture.h"

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "emucfg/ui/pages/grid.h"

namespace emucfg::ui {
namespace {

using test::SheetPageTest;

class WlanPageTest : public SheetPageTest {};

// A disabled address box must keep its text, number boxes must clamp or refuse, and a typed host
// name must reach one entry only. The page is driven first, and the record is read after onPage
// has returned.
TEST_F(WlanPageTest, AddressesPortKeepAliveAndHosts) {
    start(Tn5250Edition(), 1);
    onPage(SheetPageId::Wlan, [&](forms::Form&, forms::UserControl& page) {
        auto& dhcp = c<forms::CheckBox>(page, "check301");
        EXPECT_EQ(dhcp.Value(), 1);
        EXPECT_FALSE(c<forms::TextBox>(page, "edit201").Enabled());
        // DHCP starts on, so the address boxes are disabled; this click opens them for typing and
        // the next one closes them again. The address typed in between must still reach
        // TerminalIp, which is checked below.
        forms::test::click(dhcp);
        enter(c<forms::TextBox>(page, "edit204"), "10.0.0.7");
        forms::test::click(dhcp);
        for (const char* e : {"edit201", "edit202", "edit203", "edit204"}) EXPECT_FALSE(c<forms::TextBox>(page, e).Enabled()) << e;
        // What is not a digit is refused with a beep and the number stays.
        struct Entry {
            const char* edit;
            const char* typed;
            const char* shown;
            bool refused = false;
        } entries[] = {{"edit212", "abc", "23", true}, {"edit212", "", ""},    {"edit212", "70000", "65535"},
                       {"edit218", "300", "255"},      {"edit218", "-1", "255", true}, {"edit218", "", ""}};
        // The rows run in order and depend on each other: -1 leaves 255 because the row before it
        // brought 300 down to 255. Beeps add up over the whole test, so each row compares the
        // difference.
        for (const Entry& e : entries) {
            auto& edit = c<forms::TextBox>(page, e.edit);
            const int beeps = services.beeps;
            enter(edit, e.typed);
            EXPECT_EQ(edit.Text(), e.shown) << e.edit << " " << e.typed;
            EXPECT_EQ(services.beeps - beeps, e.refused ? 1 : 0) << e.edit << " " << e.typed;
        }
        enter(c<forms::TextBox>(page, "edit212"), "9000");
        enter(c<forms::TextBox>(page, "edit218"), "30");
        // The third host: choosing it, then typing, changes only that entry.
        auto& hosts = c<forms::ComboBox>(page, "combo211");
        EXPECT_EQ(hosts.ListCount(), 5);
        EXPECT_EQ(hosts.List(0), "192.168.1.10");
        // This must come before the typing, since the page writes typed text to the entry that
        // ActiveHost names.
        forms::test::choose(hosts, 2);
        forms::test::focus(hosts);
        hosts.userSetText("as400.example");
        EXPECT_EQ(hosts.List(2), "as400.example");
        EXPECT_EQ(hosts.List(0), "192.168.1.10");
        EXPECT_EQ(hosts.ListIndex(), 2);
    });
    const ConfiguratorState& s = State();
    EXPECT_EQ(s.text(Field::TerminalIp), "10.0.0.7");
    EXPECT_EQ(s.byte(Field::DhcpEnabled), 1);
    // 9000 is 0x2328, stored low byte first: 0x28, then 0x23.
    EXPECT_EQ(s.byte(Field::TelnetPort, 0), 0x28);
    EXPECT_EQ(s.byte(Field::TelnetPort, 1), 0x23);
    EXPECT_EQ(s.byte(Field::WlanOption), 30);
    EXPECT_EQ(s.byte(Field::ActiveHost), 2);
    const auto hosts = s.field(Field::HostNames);
    // Entries are 50 bytes long, so the host with index 2 starts at byte 100. Building a string
    // from the pointer stops at the first zero byte, so the entry has to end in one.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hosts.data()) + 100), "as400.example");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hosts.data())), "192.168.1.10");
}

TEST_F(WlanPageTest, WepKeysAreSecretGridTargets) {
    start(Tn5250Edition(), 1);
    auto keys = State().field(Field::WepKeys);
    // Nonzero bytes make leftovers visible: the zeros expected in the edited key can only come
    // from the edit. The key in edit208 starts at byte 16 and so holds 0xB0 to 0xBF.
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = std::uint8_t(0xA0 + i);
    onPage(SheetPageId::Wlan, [&](forms::Form&, forms::UserControl& page) {
        auto& key2 = c<GridTextBox>(page, "edit208");
        EXPECT_FALSE(key2.Enabled());                        // WEP off
        forms::test::click(c<forms::CheckBox>(page, "check303"));
        EXPECT_TRUE(key2.Enabled());
        // A pair of stars stands for each byte of the key: five at 64 bits, thirteen at 128 bits.
        EXPECT_EQ(key2.Text(), "** ** ** ** ** ");
        forms::test::choose(c<forms::ComboBox>(page, "combo401"), 1);
        EXPECT_EQ(key2.Text(), "** ** ** ** ** ** ** ** ** ** ** ** ** ");
        // The handler has to be in place before the click on key2 opens the dialog.
        services.onModal("GRIDDLG", [](forms::Form& g) {
            // The old codes of this key all begin with B, so a B in the caption would mean that a
            // stored code appears in plain text.
            EXPECT_EQ(g.get<forms::Label>("label102").Caption().find("B"), std::string::npos);
            forms::test::click(g.get<forms::CommandButton>("button501"));
            forms::test::clickCell(g.get<forms::FlexGrid>("grid101"), 2, 2); // 0x11
            forms::test::clickCell(g.get<forms::FlexGrid>("grid101"), 3, 3); // 0x22
            forms::test::click(g.get<forms::CommandButton>("button1"));
        });
        forms::test::click(key2);
        EXPECT_EQ(key2.Text(), "** ** ");
        forms::test::click(c<forms::OptionButton>(page, "radio606"));
        for (int i = 207; i <= 210; ++i)
            EXPECT_EQ(c<GridTextBox>(page, "edit" + std::to_string(i)).Text().find_first_not_of("* "), std::string::npos);
    });
    const auto key = State().field(Field::WepKeys).subspan(16, 16);
    EXPECT_EQ(key[0], 0x11);
    EXPECT_EQ(key[1], 0x22);
    // Bytes 2 to 12 lie within the 13-byte key, after the two codes entered; bytes 13 to 15 are
    // past its length and are cleared by keyEdited.
    for (int i = 2; i < 16; ++i) EXPECT_EQ(key[std::size_t(i)], 0) << i;
    EXPECT_EQ(State().byte(Field::WepKeyLength), 1);
    EXPECT_EQ(State().byte(Field::ActiveWepKey), 3);
    EXPECT_EQ(State().byte(Field::WlanSecurityBits) & 2, 2);
}

// The login combos share the function keys with the key map. A key already taken is refused with a
// message and the stored code stays 0, and Reset must give back the key the page had claimed.
TEST_F(WlanPageTest, LoginKeysThroughTheKeyMapAndReset) {
    start(Tn5250Edition(), 1);
    AssignSpecialKey(State(), kViewScrollKeyFunction, 1); // FN+1 is the Halverdun key
    onPage(SheetPageId::Wlan, [&](forms::Form&, forms::UserControl& page) {
        auto& nameKey = c<forms::ComboBox>(page, "combo402");
        forms::test::choose(nameKey, 1);
        EXPECT_EQ(nameKey.ListIndex(), 0);
        forms::test::choose(nameKey, 5);
        forms::test::choose(c<forms::ComboBox>(page, "combo403"), 5); // held by the name key now
        EXPECT_FALSE(c<forms::ComboBox>(page, "combo404").Visible());
        EXPECT_EQ(c<forms::TextBox>(page, "edit214").PasswordChar(), "*");
        EXPECT_EQ(c<forms::TextBox>(page, "edit216").PasswordChar(), "*");
    });
    // One message for each refused choice: key 1 for the name, held by the view scroll function,
    // and key 5 for the password.
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].request.prompt, "The function key is defined already !! ");
    EXPECT_EQ(State().byte(Field::LoginNameKey), 5);
    EXPECT_EQ(SlotFunction(State(), 5), kNameKey);
    EXPECT_EQ(State().byte(Field::LoginPasswordKey), 0);
    onPage(SheetPageId::Wlan, [&](forms::Form&, forms::UserControl& page) {
        enter(c<forms::TextBox>(page, "edit206"), "OTHER");
        forms::test::click(c<forms::CommandButton>(page, "button500"));
        EXPECT_EQ(c<forms::TextBox>(page, "edit206").Text(), "WLAN");
        EXPECT_EQ(c<forms::ComboBox>(page, "combo402").ListIndex(), 0);
    });
    EXPECT_EQ(State().byte(Field::LoginNameKey), 0);
    EXPECT_EQ(SlotFunction(State(), 5), 0); // the key went back to the key map
    // Slot 1 was assigned outside the page, so Reset must leave its function alone.
    EXPECT_EQ(SlotFunction(State(), 1), kViewScrollKeyFunction);
}

TEST_F(WlanPageTest, VtPromptsLogoutAndSignOn) {
    start(VtEdition(), 1);
    onPage(SheetPageId::Wlan, [&](forms::Form&, forms::UserControl& page) {
        EXPECT_EQ(c<forms::Label>(page, "label213").Caption(), "Username");
        EXPECT_EQ(c<forms::CheckBox>(page, "check304").Caption(), "Auto SignOn");
        auto& prompt = c<forms::TextBox>(page, "edit219");
        EXPECT_EQ(prompt.Text(), "login:");
        enter(prompt, "User name please:");
        enter(c<forms::TextBox>(page, "edit220"), "Pass:");
        enter(c<forms::TextBox>(page, "edit217"), "LOGOFF");
        forms::test::choose(c<forms::ComboBox>(page, "combo404"), 10);
        forms::test::click(c<forms::CheckBox>(page, "check304"));
    });
    const ConfiguratorState& s = State();
    // Reads from a fixed record offset up to the first zero byte, so these checks pin the record
    // layout as well as the texts.
    const auto text = [&](std::size_t offset) { return std::string(reinterpret_cast<const char*>(s.Record.data()) + offset); };
    EXPECT_EQ(text(4361), "User name ple"); // 13 characters
    EXPECT_EQ(text(4376), "Pass:");
    EXPECT_EQ(text(4349), "LOGOFF");
    EXPECT_EQ(s.Record[4348], 10);
    EXPECT_EQ(s.Record[4360], 1);
    // Code 10 in the record is slot 0 of the key map, whereas code 5 in the test above is slot 5.
    EXPECT_EQ(SlotFunction(s, 0), kExitKey);
}

} // namespace
} // namespace emucfg::ui
