// The system settings pages of the S and X types, driven as a user would: binding, the port
// choices with the S terminal's Bluetooth menu lines, the dependent controls, the phone, idle-time
// and stay-time boxes, the simple option groups, and the edit rule's flags and events.
#include <cstring>
#include <functional>
#include <vector>

#include "designer/pages/system/tests/initsettings_fixture.h"

namespace designer::systempage_tests {
namespace {

// The menu field is 21 bytes. In the small font the text is padded with blanks to 16 characters
// and the rest is NUL: "3. Modem" is 8 characters, plus 8 blanks and 5 NULs.
const std::string kModemSmall = "3. Modem" + Blanks(8) + Nuls(5);
// The event argument tells an edit from a binding: a stored edit raises -1, and the end of a
// binding raises 0. The lists keep the order of the events, so comparing them also checks their
// number.
const std::vector<std::int16_t> kEdit{-1};
const std::vector<std::int16_t> kNoEvent{};

// Binding writes both menu lines of a new project and asks for one redisplay per direction, yet
// leaves the project unmodified. The event list holds the single 0 of the binding, so writing the
// lines must not count as an edit.
TEST_F(SPage, ANewProjectBindsWithTheModemLinesAndTwoRedisplays) {
    Open(kTypeS);
    page->setHost(&pageHost);
    // Filling all 21 bytes with 'x' shows that binding rewrites the whole field. If it wrote just
    // the text, the x's would survive in the blank and NUL parts and the comparisons below would
    // fail.
    std::memset(s.SX.Prompts.UpldPort[4].bytes, 'x', 21);
    std::memset(s.SX.Prompts.DwldPort[5].bytes, 'x', 21);
    usedEvents.clear();
    page->BindValue();
    EXPECT_EQ(Bytes(kUploadLineSmall, 21), kModemSmall);
    EXPECT_EQ(Bytes(kDownloadLineSmall, 21), kModemSmall);
    EXPECT_EQ(TransPrompts(), 2);
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{0}));
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_TRUE(page->optUpPort(0).Value());
    EXPECT_TRUE(page->optDwPort(0).Value());
    EXPECT_FALSE(page->txtUpPhone.Enabled());
    EXPECT_FALSE(page->txtDwPhone.Enabled());
    EXPECT_FALSE(page->cmbModem(0).Enabled());
    EXPECT_FALSE(page->lblModem(0).Enabled());
    EXPECT_TRUE(page->cmbModem(1).Enabled());
    EXPECT_EQ(page->cmbModem(1).ListIndex(), 0);
    EXPECT_EQ(page->txtBacklight.Text(), "2");
    EXPECT_TRUE(page->optEntOpt(1).Value());
    EXPECT_TRUE(page->optEntOpt1(0).Value());
    EXPECT_EQ(page->txtEntOpt.Text(), "6");
    EXPECT_TRUE(page->txtEntOpt.Enabled());
}

// A choice of ports on the S page, and what it leaves.
struct PortCase {
    const char* name;
    bool large;
    std::vector<std::pair<bool, int>> clicks; // (upload side, option)
    // The expected stored codes. On this page a port code equals the option's index. The Bluetooth
    // use adds up the two directions, 1 for upload and 2 for download, so Bluetooth on both sides
    // gives 3.
    int up, down, bluetooth;
    std::string upLine, downLine;
    int redisplays;
    // The modem speed list is enabled as soon as one direction uses Modem. The baud rate list is
    // disabled only when both do, because a single non-modem direction still needs it.
    bool upPhone, downPhone, modemList, baudList;
};

// A menu line follows its own direction and changes only when that direction enters or leaves
// Bluetooth. Going to Bluetooth and on to IrDA therefore costs two redisplays, while changes among
// Cradle-IR, IrDA and Modem cost none.
TEST_F(SPage, PortChoicesStoreTheirCodesAndKeepTheMenuLinesInStep) {
    // The large font pads to 12 characters instead of 16: 8 of text, 4 blanks and 9 NULs, again 21
    // bytes. "3. Bluetooth SPP" would need 16, which is why the large-font rows expect shorter
    // texts.
    const std::string modemLarge = "3. Modem" + Blanks(4) + Nuls(9);
    const PortCase cases[] = {
        {"Modem for upload", false, {{true, 2}}, 2, 0, 0, kModemSmall, kModemSmall, 0, true, false, true, true},
        {"Modem on both sides", false, {{true, 2}, {false, 2}}, 2, 2, 0, kModemSmall, kModemSmall, 0, true, true, true,
         false},
        {"back to Cradle-IR", false, {{true, 2}, {false, 2}, {true, 0}, {false, 0}}, 0, 0, 0, kModemSmall, kModemSmall,
         0, false, false, false, true},
        {"Bluetooth upload", false, {{true, 3}}, 3, 0, 1, "3. Bluetooth SPP" + Nuls(5), kModemSmall, 1, false, false,
         false, true},
        {"Bluetooth on both sides", false, {{true, 3}, {false, 3}}, 3, 3, 3, "3. Bluetooth SPP" + Nuls(5),
         "3. Bluetooth SPP" + Nuls(5), 2, false, false, false, true},
        {"Bluetooth left for IrDA", false, {{true, 3}, {true, 1}}, 1, 0, 0, kModemSmall, kModemSmall, 2, false, false,
         false, true},
        {"IrDA from Cradle-IR", false, {{true, 1}, {false, 1}}, 1, 1, 0, kModemSmall, kModemSmall, 0, false, false,
         false, true},
        {"large font, Bluetooth download", true, {{false, 3}}, 0, 3, 2, modemLarge, "3. Bluetooth" + Nuls(9), 1, false,
         false, false, true},
        {"large font, Bluetooth upload", true, {{true, 3}}, 3, 0, 1, "3. BT SPP" + Blanks(3) + Nuls(9), modemLarge, 1,
         false, false, false, true},
    };
    for (const PortCase& c : cases) {
        OpenPage();
        if (c.large) {
            // The font flag must be set before the page is bound again. That binding writes the
            // large-font lines, which the row expects even for the direction it never clicks.
            s.SX.Startup.LargeFontPrompts = 1;
            Rebind();
        }
        std::vector<std::int16_t> events;
        for (auto [upload, option] : c.clicks) {
            auto& group = upload ? page->optUpPort : page->optDwPort;
            // The stored code is read before the click, since the click overwrites it. The
            // expected list gains a -1 only where the clicked option differs from it, so a
            // repeated choice would add nothing.
            const int stored = Byte(upload ? kUploadPort : kDownloadPort);
            ft::click(group(option));
            if (stored != option) events.push_back(-1);
        }
        EXPECT_EQ(Byte(kUploadPort), c.up) << c.name;
        EXPECT_EQ(Byte(kDownloadPort), c.down) << c.name;
        EXPECT_EQ(Byte(kBluetoothUse), c.bluetooth) << c.name;
        EXPECT_EQ(Bytes(c.large ? kUploadLineLarge : kUploadLineSmall, 21), c.upLine) << c.name;
        EXPECT_EQ(Bytes(c.large ? kDownloadLineLarge : kDownloadLineSmall, 21), c.downLine) << c.name;
        EXPECT_EQ(TransPrompts(), c.redisplays) << c.name;
        EXPECT_EQ(page->txtUpPhone.Enabled(), c.upPhone) << c.name;
        EXPECT_EQ(page->lblUpPhone.Enabled(), c.upPhone) << c.name;
        EXPECT_EQ(page->txtDwPhone.Enabled(), c.downPhone) << c.name;
        EXPECT_EQ(page->cmbModem(0).Enabled(), c.modemList) << c.name;
        EXPECT_EQ(page->cmbModem(1).Enabled(), c.baudList) << c.name;
        EXPECT_EQ(usedEvents, events) << c.name;
        EXPECT_EQ(s.PjtModified, 1) << c.name;
        EXPECT_EQ(s.SettingsUsed[0], 1) << c.name;
    }
}

// The phone box is disabled until Modem is chosen, so the click has to enable it before it can
// take the focus. Each direction moves the focus to its own box.
TEST_F(SPage, ChoosingModemMovesTheFocusIntoThePhoneBox) {
    OpenPage();
    ft::click(page->optUpPort(2));
    EXPECT_EQ(Focused(), &page->txtUpPhone);
    ft::click(page->optDwPort(2));
    EXPECT_EQ(Focused(), &page->txtDwPhone);
    // Binding a Modem project moves no focus.
    ft::focus(host->TreeView1);
    // Both directions are still Modem here, so this binding selects the same options as the clicks
    // did. The focus has to stay in the tree, or showing a project would pull the user out of it.
    page->BindValue();
    EXPECT_EQ(Focused(), &host->TreeView1);
}

// A code past the end of its group is lowered to the last option and stored that way: key click 9
// becomes 5, record prompts 7 becomes 2. The two speeds are not lowered, and the corrections do
// not count as an edit.
TEST_F(SPage, BindingLowersValuesBeyondTheirGroupsWithoutMarkingTheProject) {
    OpenPage();
    struct Field {
        std::size_t offset;
        int stored, bound;
    };
    const Field fields[] = {{kUploadPort, 4, 3},  {kDownloadPort, 6, 3}, {kBacklight, 5, 1}, {kDataDeletion, 9, 1},
                            {kRecordPrompts, 7, 2}, {kKeyClick, 9, 5},     {kGoodRead, 8, 3},  {kWarning, 4, 3}};
    // The values go straight into the record, past the page, because no click could produce a code
    // that has no option.
    for (const Field& f : fields) Byte(f.offset) = static_cast<std::uint8_t>(f.stored);
    Byte(kModemSpeed) = 7;
    Byte(kBaudRate) = 5;
    Byte(kBluetoothUse) = 1;
    Rebind();
    s.PjtModified = 0;
    page->BindValue();
    for (const Field& f : fields) EXPECT_EQ(Byte(f.offset), f.bound) << f.offset;
    EXPECT_TRUE(page->optUpPort(3).Value());
    EXPECT_TRUE(page->optKey(5).Value());
    // An index of -1 means no selection. It is a display state and must not find its way back into
    // the record, so the stored 7 is checked again on the next line.
    EXPECT_EQ(page->cmbModem(0).ListIndex(), -1) << "a speed beyond the list shows no entry";
    EXPECT_EQ(Byte(kModemSpeed), 7);
    EXPECT_EQ(Byte(kBaudRate), 5);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{0}));

    // A speed list without an entry gives no position when the other is chosen.
    ft::choose(page->cmbModem(1), 2);
    // Choosing a baud rate stores that list's index alone. If the handler also stored the modem
    // list's -1, the byte beside it would lose its 7.
    EXPECT_EQ(Byte(kBaudRate), 2);
    EXPECT_EQ(Byte(kModemSpeed), 7);
}

// Only uses 0 to 3 describe a combination of the two directions. With 4, binding has no text to
// choose, so hand-written lines survive and the whole record stays equal, but both redisplays are
// still requested.
TEST_F(SPage, ABluetoothUseOfFourOrMoreLeavesTheLinesButStillAsksForARedisplay) {
    OpenPage();
    Byte(kBluetoothUse) = 4;
    s.SX.Prompts.UpldPort[4].set("mine");
    s.SX.Prompts.DwldPort[5].set("ours");
    // The snapshot is taken after the lines and the use are planted, so the comparison isolates
    // what the binding itself changes.
    const std::string before = Record();
    Reset();
    page->BindValue();
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(TransPrompts(), 2);
}

// The idle box holds one digit, so 12 is shown as "1" and the shortened value is stored back. That
// store raises -1 during the binding, ahead of the closing 0, which explains the two events in
// this order.
TEST_F(SPage, AStoredIdleTimeOfTenOrMoreIsCutToItsFirstDigitWhenBound) {
    OpenPage();
    Byte(kIdleTime) = 12;
    Reset();
    page->BindValue();
    EXPECT_EQ(Byte(kIdleTime), 1);
    EXPECT_EQ(page->txtBacklight.Text(), "1");
    EXPECT_EQ(s.PjtModified, 0) << "the cut is stored, but binding never marks the project";
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{-1, 0}));

    // A typed 0 is refused in this box, but a 0 that is already in the record is shown and left
    // alone. The refusal applies to typing, not to binding.
    Byte(kIdleTime) = 0;
    Rebind();
    EXPECT_EQ(page->txtBacklight.Text(), "0");
    EXPECT_EQ(Byte(kIdleTime), 0) << "a stored 0 is kept";
}

// Typing into a box, and what it leaves.
struct TypeCase {
    const char* name;
    // The box is looked up through a function because the page is opened again for each row. The
    // function is called with the current page instead of keeping a reference from an earlier one.
    forms::TextBox& (*box)(InitSettingsPage&);
    const char* typed;
    // The number of bytes compared: the full 21 of a phone field, so leftovers behind a shorter
    // number would show, or the single byte of a time.
    std::size_t offset, length;
    std::string stored;
    const char* shown;
    std::vector<std::int16_t> events;
};

// Typing replaces the selected old value. "150" as the stay time stores 1, then 15, and the third
// digit is dropped, hence two events. A refused idle time puts the stored 2 back at once, while an
// emptied stay time stays empty on screen with 6 still stored.
TEST_F(SPage, BoxesStoreWhatTheyAcceptAndShowTheStoredValueForTheRest) {
    auto upPhone = [](InitSettingsPage& p) -> forms::TextBox& { return p.txtUpPhone; };
    auto dwPhone = [](InitSettingsPage& p) -> forms::TextBox& { return p.txtDwPhone; };
    auto idle = [](InitSettingsPage& p) -> forms::TextBox& { return p.txtBacklight; };
    auto stay = [](InitSettingsPage& p) -> forms::TextBox& { return p.txtEntOpt; };
    // These are raw byte values, not digits: a time of 6 is stored as the byte 6, not as the
    // character '6'.
    const std::string one(1, '\x01'), two(1, '\x02'), six(1, '\x06');
    const TypeCase cases[] = {
        {"a phone with blanks around it", upPhone, "  555 1234  ", kUploadPhone, 21, "555 1234" + Nuls(13),
         "  555 1234  ", {}},
        {"a cleared phone", upPhone, "9\b", kUploadPhone, 21, Nuls(21), "", {}},
        {"21 characters", dwPhone, "123456789012345678901", kDownloadPhone, 21, "12345678901234567890" + Nuls(1),
         "123456789012345678901", {}},
        {"an idle time", idle, "7", kIdleTime, 1, "\x07", "7", kEdit},
        {"an idle time of 0", idle, "0", kIdleTime, 1, two, "2", kNoEvent},
        {"a letter for the idle time", idle, "a", kIdleTime, 1, two, "2", kNoEvent},
        {"a deleted idle time", idle, "\b", kIdleTime, 1, two, "2", kNoEvent},
        {"150 as the stay time", stay, "150", kStayTime, 1, "\x0f", "15", {-1, -1}},
        {"a stay time of 0", stay, "0", kStayTime, 1, six, "6", kNoEvent},
        {"an emptied stay time", stay, "\b", kStayTime, 1, six, "", kNoEvent},
        {"an emptied stay time, then 7", stay, "\b7", kStayTime, 1, "\x07", "7", kEdit},
    };
    for (const TypeCase& c : cases) {
        OpenPage();
        // The phone boxes accept typing only while their direction uses Modem, so both are
        // switched on for each row. The reset that follows drops the events and flags of these
        // clicks.
        ft::click(page->optUpPort(2));
        ft::click(page->optDwPort(2));
        Reset();
        TypeInto(c.box(*page), c.typed);
        EXPECT_EQ(Bytes(c.offset, c.length), c.stored) << c.name;
        EXPECT_EQ(c.box(*page).Text(), c.shown) << c.name;
        if (!c.events.empty()) EXPECT_EQ(s.SettingsUsed[0], 1) << c.name;
        // A phone is stored at each change of its text, so its events grow with the keys typed.
        // Phone rows only require that some event came, and leave their own event list empty.
        if (c.box(*page).Name() != "txtUpPhone" && c.box(*page).Name() != "txtDwPhone")
            EXPECT_EQ(usedEvents, c.events) << c.name;
        else
            EXPECT_FALSE(usedEvents.empty()) << c.name << ": each stored change of a phone raises the event";
    }
}

// An empty stay box is tolerated while the user is still in it, so that a new number can be typed.
// Leaving it with Tab brings back the stored 6, and nothing is written.
TEST_F(SPage, AnEmptiedStayTimeLeftShowsTheStoredOne) {
    OpenPage();
    TypeInto(page->txtEntOpt, "\b");
    EXPECT_EQ(page->txtEntOpt.Text(), "");
    ft::tab(Win());
    EXPECT_EQ(page->txtEntOpt.Text(), "6");
    EXPECT_EQ(Byte(kStayTime), 6);
}

// When its text is full, the stay box is selected as a whole, so after "42" the next digit starts
// a new number instead of being refused. The idle box selects its one digit on entry for the same
// purpose.
TEST_F(SPage, TheStayBoxSelectsBothDigitsAndTheIdleBoxItsOne) {
    OpenPage();
    ft::focus(page->txtBacklight);
    EXPECT_EQ(page->txtBacklight.SelLength(), 1);
    TypeInto(page->txtEntOpt, "42");
    EXPECT_EQ(page->txtEntOpt.SelLength(), 2);
    EXPECT_EQ(Byte(kStayTime), 42);
}

// "Press any key" is stored as a stay time of 0 and the other choice as 6. Unlike the other edits
// on this page, these two mark the project modified but set no settings flag and raise no event,
// so code that waits for the event does not hear of them.
TEST_F(SPage, StayChoicesSetOnlyTheModifiedFlag) {
    OpenPage();
    ft::click(page->optEntOpt1(1));
    EXPECT_EQ(Byte(kStayTime), 0);
    // The box shows the 0 that the choice stored, although a 0 typed by hand would be refused, and
    // it is disabled so that it can't contradict the choice.
    EXPECT_EQ(page->txtEntOpt.Text(), "0");
    EXPECT_FALSE(page->txtEntOpt.Enabled());
    EXPECT_FALSE(page->lblEntOpt1.Enabled());
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(s.SettingsUsed[0], 0);
    EXPECT_TRUE(usedEvents.empty());

    // Clearing the flags between the clicks lets the second one prove on its own that it sets the
    // modified flag.
    Reset();
    ft::click(page->optEntOpt1(0));
    EXPECT_EQ(Byte(kStayTime), 6);
    EXPECT_EQ(page->txtEntOpt.Text(), "6");
    EXPECT_TRUE(page->txtEntOpt.Enabled());
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(s.SettingsUsed[0], 0);
    EXPECT_TRUE(usedEvents.empty());
}

// The stay box needs two conditions: record prompts other than 0, and "Stay on th LCD" selected.
// The two stay choices depend on the first condition alone.
TEST_F(SPage, RecordPromptsEnableTheStayControls) {
    OpenPage();
    ft::click(page->optEntOpt(0));
    EXPECT_EQ(Byte(kRecordPrompts), 0);
    EXPECT_EQ(usedEvents, kEdit);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&page->optEntOpt1(0), &page->optEntOpt1(1),
                                                                     &page->txtEntOpt, &page->lblEntOpt1})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    ft::click(page->optEntOpt(2));
    EXPECT_TRUE(page->optEntOpt1(0).Enabled());
    EXPECT_TRUE(page->optEntOpt1(1).Enabled());
    EXPECT_TRUE(page->txtEntOpt.Enabled()) << "Stay on th LCD is selected";
    // With "Press any key" selected, moving from one prompting option to another must leave the
    // box disabled. Enabling it merely because prompts are on would break the second condition.
    ft::click(page->optEntOpt1(1));
    ft::click(page->optEntOpt(1));
    EXPECT_FALSE(page->txtEntOpt.Enabled()) << "Press any key is selected";

    // Show count with a stay time of 0, bound: Press any key, the box disabled, nothing stored.
    Byte(kRecordPrompts) = 1;
    Byte(kStayTime) = 0;
    Rebind();
    page->BindValue();
    EXPECT_TRUE(page->optEntOpt1(1).Value());
    EXPECT_FALSE(page->txtEntOpt.Enabled());
    EXPECT_EQ(s.PjtModified, 0);
}

// These groups share one rule: the index is the stored code, a new choice raises one -1 and sets
// both flags, and choosing what is already stored does nothing.
TEST_F(SPage, SimpleGroupsAndTheSpeedListsStoreOnlyAChange) {
    struct Case {
        forms::ControlArray<forms::OptionButton>& (*group)(InitSettingsPage&);
        int option;
        std::size_t offset;
    };
    const Case cases[] = {
        {[](InitSettingsPage& p) -> forms::ControlArray<forms::OptionButton>& { return p.optBacklight; }, 1, kBacklight},
        {[](InitSettingsPage& p) -> forms::ControlArray<forms::OptionButton>& { return p.optDataDel; }, 1, kDataDeletion},
        {[](InitSettingsPage& p) -> forms::ControlArray<forms::OptionButton>& { return p.optKey; }, 5, kKeyClick},
        {[](InitSettingsPage& p) -> forms::ControlArray<forms::OptionButton>& { return p.optBarcode; }, 3, kGoodRead},
        {[](InitSettingsPage& p) -> forms::ControlArray<forms::OptionButton>& { return p.optWarning; }, 0, kWarning},
    };
    for (const Case& c : cases) {
        OpenPage();
        // The code the new project holds tells which option is already chosen, so the test need
        // not know the default of each group.
        const int stored = Byte(c.offset);
        ft::click(c.group(*page)(stored)); // already chosen: nothing
        EXPECT_TRUE(usedEvents.empty()) << c.offset;
        ft::click(c.group(*page)(c.option));
        EXPECT_EQ(Byte(c.offset), c.option) << c.offset;
        EXPECT_EQ(usedEvents, kEdit) << c.offset;
        EXPECT_EQ(s.SettingsUsed[0], 1) << c.offset;
        EXPECT_EQ(s.PjtModified, 1) << c.offset;
    }

    OpenPage();
    // The modem speed list is disabled until one direction uses Modem. The reset then removes the
    // event of this click, leaving only those of the list.
    ft::click(page->optUpPort(2));
    Reset();
    ft::choose(page->cmbModem(0), 3);
    EXPECT_EQ(Byte(kModemSpeed), 3);
    EXPECT_EQ(usedEvents, kEdit);
    ft::choose(page->cmbModem(0), 3);
    EXPECT_EQ(usedEvents, kEdit) << "the same entry again stores nothing";
}

TEST_F(SPage, DoubleByteKeysNeverReachThePhone) {
    platform::codepage::setCurrent("cp932");
    OpenPage();
    ft::click(page->optUpPort(2));
    // The typed text is one UTF-8 hiragana between two digits. The literal is split before the 2
    // because a hex escape takes in as many hex digits as follow, so "\x822" would be read as a
    // single escape.
    ft::type(Win(), "1\xe3\x81\x82" "2");
    EXPECT_EQ(page->txtUpPhone.Text(), "12");
    // The third byte has to be NUL: the dropped character must leave neither a blank nor half of
    // itself behind the digits.
    EXPECT_EQ(Bytes(kUploadPhone, 3), std::string("12") + Nuls(1));
}

TEST_F(SPage, ArrowsMoveBetweenTheStayChoicesAndTabLeavesForTheTree) {
    OpenPage();
    // The focus leaves a stay choice while an arrow key is down (the desktop moves it within the
    // group, or anywhere): it lands on the other choice.
    ft::focus(page->optEntOpt1(0));
    {
        // The scope makes the arrow count as held down until the block ends. The focus is sent to
        // the stay box, but the page redirects it to the other choice.
        forms::KeyPressScope down(forms::key::Down, 0);
        page->txtEntOpt.SetFocus();
    }
    EXPECT_EQ(Focused(), &page->optEntOpt1(1));
    {
        forms::KeyPressScope up(forms::key::Up, 0);
        // Here the target lies in another group altogether and the focus still lands on the first
        // choice, so the target plays no part in the decision while an arrow is down.
        page->optKey(0).SetFocus();
    }
    EXPECT_EQ(Focused(), &page->optEntOpt1(0));
    page->txtEntOpt.SetFocus();
    EXPECT_EQ(Focused(), &page->txtEntOpt) << "without an arrow the focus goes where it is sent";
    ft::focus(page->optWarning(2));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &host->TreeView1);
}

TEST_F(SPage, CaptionsComeFromTheLanguageFile) {
    // The captions are read inside a function so that this happens after the page has been opened
    // with the language under test. A list built once up front would hold the captions of an
    // earlier page.
    auto texts = [this] {
        std::vector<KeyedText> t = {
            {CaptionOf(page->fraInitial), "Settings", "Frame Initial", "System initial settings"},
            {CaptionOf(page->optUpPort(0)), "Settings", "Option Upload Port Item1", "Cradle-IR"},
            {CaptionOf(page->optUpPort(3)), "Settings", "Option Upload Port Item4", "Bluetooth SPP"},
            {CaptionOf(*page->lblUBTModel), "Settings", "Label Upload BT model only", "(BT model only)"},
            {CaptionOf(page->optDwPort(2)), "Settings", "Option Download Port Item3", "Modem"},
            {CaptionOf(page->lblModem(1)), "Settings", "Option Modem Item2", "Baud Rate"},
            {CaptionOf(page->lblBacklight(1)), "Settings", "Label Backlight Item2", "(1~9)x10sec"},
            {CaptionOf(page->fraEntOpt), "Settings", "Frame Entry Options", "Record Prompts"},
            {CaptionOf(page->optEntOpt(2)), "Settings", "Option Entry Options Item3", "Show data"},
            {CaptionOf(page->optEntOpt1(0)), "Settings", "Option1 Entry Options Item1", "Stay on th LCD"},
            {CaptionOf(page->optKey(5)), "Settings", "Option Key click Item6", "Tone5"},
            {CaptionOf(page->optBarcode(3)), "Settings", "Option Bar Code Good Read Item4", "Three beeps"},
            {CaptionOf(page->optWarning(1)), "Settings", "Option Warning beep Item2", "One beep"},
        };
        return t;
    };
    ExpectKeyedTexts([this](const std::string& lng) { Open(kTypeS, 0, lng); }, texts);
    // The speed entries are padded to a common width, 11 characters for both this one and " 115200
    // bps", so the blanks are part of the expected text.
    EXPECT_EQ(page->cmbModem(0).List(4), " 9600   bps");
    EXPECT_EQ(page->cmbModem(1).List(0), " 115200 bps");
}

// ---- the X page -----------------------------------------------------------------------------

TEST_F(XPage, ANewProjectBindsWithCradleIrAndTouchesNoPrompt) {
    Open(kTypeR);
    page->setHost(&pageHost);
    const std::string before = Record();
    usedEvents.clear();
    page->BindValue();
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(TransPrompts(), 0);
    EXPECT_TRUE(page->optUpPort(1).Value());
    EXPECT_TRUE(page->optDwPort(1).Value());
    EXPECT_FALSE(page->cmdWedge->Enabled());
    EXPECT_FALSE(page->txtUpPhone.Enabled());
    EXPECT_FALSE(page->cmbModem(0).Enabled());
    EXPECT_TRUE(page->cmbModem(1).Enabled());
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{0}));
}

// The two directions number Modem differently: 4 for upload, where 3 is the keyboard wedge, but 3
// for download. Code shared by both directions must not test for one common modem code.
TEST_F(XPage, ItsOwnCodesForTheWedgeModemAndDirectChoices) {
    OpenPage();
    // These 55 bytes are saved before the first click and compared after the last: choosing or
    // leaving the wedge port only switches its button and must not reset them.
    const std::string wedge = Bytes(18519, 55);
    ft::click(page->optUpPort(3));
    EXPECT_EQ(Byte(kUploadPort), 3);
    EXPECT_TRUE(page->cmdWedge->Enabled());
    ft::click(page->optUpPort(4));
    EXPECT_EQ(Byte(kUploadPort), 4);
    EXPECT_FALSE(page->cmdWedge->Enabled());
    EXPECT_TRUE(page->txtUpPhone.Enabled());
    EXPECT_EQ(Focused(), &page->txtUpPhone);
    EXPECT_TRUE(page->cmbModem(0).Enabled());
    ft::click(page->optDwPort(3));
    EXPECT_EQ(Byte(kDownloadPort), 3);
    // Both directions now use Modem, so no direction is left that needs the baud rate.
    EXPECT_FALSE(page->cmbModem(1).Enabled());
    ft::click(page->optUpPort(0));
    ft::click(page->optDwPort(0));
    EXPECT_EQ(Byte(kUploadPort), 0);
    EXPECT_EQ(Byte(kDownloadPort), 0);
    EXPECT_EQ(Bytes(18519, 55), wedge);
    EXPECT_EQ(Byte(kBluetoothUse), 0);
    EXPECT_EQ(TransPrompts(), 0);
    // Five clicks, five changes, five events: upload goes 1, 3, 4, 0 and download goes 1, 3, 0.
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{-1, -1, -1, -1, -1}));
}

// The S page lowers a code beyond its group, but this page keeps it and selects nothing, so
// opening such a project does not alter it. A 4 for upload is still valid here, being the modem.
TEST_F(XPage, StoredCodesWithoutAnOptionAreShownAsNoneAndKept) {
    OpenPage();
    Byte(kUploadPort) = 4;
    Rebind();
    EXPECT_TRUE(page->optUpPort(4).Value());
    EXPECT_EQ(Byte(kUploadPort), 4);
    EXPECT_TRUE(page->txtUpPhone.Enabled());

    Byte(kUploadPort) = 7;
    Byte(kDownloadPort) = 5;
    Byte(kKeyClick) = 9;
    Rebind();
    for (auto* option : page->optUpPort) EXPECT_FALSE(option->Value());
    for (auto* option : page->optDwPort) EXPECT_FALSE(option->Value());
    // Without a selected option, the controls that depend on the port are off as well: neither the
    // wedge button nor the phone box may go by the unknown code.
    EXPECT_FALSE(page->cmdWedge->Enabled());
    EXPECT_FALSE(page->txtUpPhone.Enabled());
    EXPECT_EQ(Byte(kUploadPort), 7);
    EXPECT_EQ(Byte(kDownloadPort), 5);
    EXPECT_EQ(Byte(kKeyClick), 9);
    EXPECT_EQ(s.PjtModified, 0);
}

// Each hiragana takes two bytes in code page 932, so eleven would need 22 bytes in a field of 21.
// Ten are kept, 20 bytes and a closing NUL, and the eleventh is dropped whole instead of leaving
// its lead byte.
TEST_F(XPage, DoubleByteTextReachesThePhoneWithoutASplitCharacter) {
    platform::codepage::setCurrent("cp932");
    OpenPage();
    ft::click(page->optUpPort(4));
    const std::string hiragana = "\xe3\x81\x82";
    std::string typed;
    for (int i = 0; i < 11; ++i) typed += hiragana;
    ft::type(Win(), typed);
    std::string sjis;
    for (int i = 0; i < 10; ++i) sjis += "\x82\xa0";
    EXPECT_EQ(Bytes(kUploadPhone, 21), sjis + Nuls(1));
}

// The key numbers do not follow the option index in the upload group: option 3 reads Item5 and
// option 4 reads Item3. Building the key from the index would swap captions.
TEST_F(XPage, CaptionsOfItsOwnOptions) {
    auto texts = [this] {
        return std::vector<KeyedText>{
            {CaptionOf(page->optUpPort(0)), "Settings", "Option Upload Port Item0", "Direct-RS232"},
            {CaptionOf(page->optUpPort(3)), "Settings", "Option Upload Port Item5", "Keyboard Wedge"},
            {CaptionOf(page->optUpPort(4)), "Settings", "Option Upload Port Item3", "Modem"},
            {CaptionOf(*page->cmdWedge), "Settings", "Button Upload Wedge settings", "Wedge settings"},
            {CaptionOf(page->optDwPort(0)), "Settings", "Option Download Port Item0", "Direct-RS232"},
            {CaptionOf(page->optDwPort(3)), "Settings", "Option Download Port Item3", "Modem"},
            {CaptionOf(page->fraEntOpt), "Settings", "Frame Entry Options", "Records Prompting"},
            {CaptionOf(page->optEntOpt(0)), "Settings", "Option Entry Options Item1", "None Prompt"},
            {CaptionOf(page->optEntOpt(2)), "Settings", "Option Entry Options Item3", "Show record"},
        };
    };
    ExpectKeyedTexts([this](const std::string& lng) { Open(kTypeR, 0, lng); }, texts);
    // The Bluetooth label belongs to the S page alone, so it is looked up by name here and must
    // not be found.
    EXPECT_EQ(page->control("lblUBTModel"), nullptr);
}

} // namespace
} // namespace designer::systempage_tests
