// The RFID dialog, opened from the barcode page's button 528 on model 3 of both editions.
#include "emucfg/ui/pages/tests/sheet_fixture.h"

#include "emucfg/core/accessors.h"
#include "emucfg/core/keymap.h"
#include "emucfg/ui/pages/barcode/rfid.h"

namespace emucfg::ui {
namespace {

using test::SheetPageTest;
using DialogScript = std::function<void(forms::Form&)>;

// Slot k holds special function f exactly when the field of f names the key of slot k.
::testing::AssertionResult keyMapConsistent(const ConfiguratorState& s) {
    // First direction, from slot to field. Slots with a function below kFirstSpecialFunction hold
    // ordinary keys and have no field to compare with.
    for (int slot = 0; slot < kKeySlots; ++slot) {
        const std::uint8_t f = SlotFunction(s, slot);
        if (f < kFirstSpecialFunction) continue;
        const SpecialFunction* fn = s.edition.special(f);
        // A special function fails here if the edition does not know it, if its field names no key
        // (code 0), or if the field names the key of another slot. The null test must stay first,
        // since the other two read fn.
        if (!fn || KeyCode(s, fn->field) == 0 || SlotOfKey(KeyCode(s, fn->field)) != slot)
            return ::testing::AssertionFailure() << "slot " << slot << " holds " << int(f);
    }
    // Second direction, from field to slot. A field that still names a key whose slot has lost the
    // function passes the loop above, because that loop only looks at slots that hold a special
    // function.
    for (const auto& fn : s.edition.specialFunctions) {
        const int key = KeyCode(s, fn.field);
        if (key > 0 && SlotFunction(s, SlotOfKey(key)) != fn.code)
            return ::testing::AssertionFailure() << int(fn.code) << " names key " << key;
    }
    return ::testing::AssertionSuccess();
}

// Runs the dialog the way a user reaches it, through the sheet and its barcode page. A test calls
// startModel3 first and then inDialog, whose script must press OK or Cancel itself.
class RfidDialogTest : public SheetPageTest {
protected:
    void startModel3(const Edition& e) {
        start(e, 3, [] {
            State().Strings[3001] = "3";
            State().Strings[3004] = "Corvane X";
        });
    }
    // Opens the dialog from the page and runs the script in it; the sheet ends with OK.
    void inDialog(const DialogScript& script) {
        onPage(SheetPageId::Barcode, [&](forms::Form&, forms::UserControl& page) {
            // The script has to be registered before the click, because the click opens the modal
            // dialog and the script is what operates it.
            services.onModal("RFID_PARAM_DLG", [&](forms::Form& d) { script(d); });
            forms::test::click(page.get<forms::CommandButton>("button528"));
        });
    }
    static forms::TextBox& edit(forms::Form& d, int id) { return d.get<forms::TextBox>("edit" + std::to_string(id)); }
    static void ok(forms::Form& d) { forms::test::click(d.get<forms::CommandButton>("button1")); }
    static void cancel(forms::Form& d) { forms::test::click(d.get<forms::CommandButton>("button2")); }
    // This is a view of the live record and not a copy, so it shows whatever is stored at the time
    // it is read.
    std::span<const std::uint8_t> rfid() const { return State().field(Field::RfidSettings); }
};

// The accepted range is 1 to 65279 (0xFEFF). A value outside it becomes 1 and not the nearest
// limit, so 65280 gives 1, as do empty text, 12a and a number too long for 32 bits. replace tells
// whether the shown text has to be rewritten, which is why it is false for 300.
TEST(RfidNumbers, OutOfRangeBecomesOne) {
    const struct {
        const char* text;
        int value;
        bool replace;
    } cases[] = {{"0", 1, true},     {"70000", 1, true}, {"65279", 65279, false}, {"65280", 1, true},
                 {"1", 1, false},    {"", 1, true},      {"12a", 1, true},         {"99999999999", 1, true},
                 {"300", 300, false}};
    for (const auto& c : cases) {
        const forms::NumberResult n = forms::ApplyNumberRule(c.text, kRfidNumberRule);
        EXPECT_EQ(n.value, c.value) << c.text;
        EXPECT_EQ(n.replace, c.replace) << c.text;
    }
}

TEST_F(RfidDialogTest, EditsAndOkStoreExactlyTheRfidBytes) {
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        startModel3(*e);
        // Numbers take two bytes with the high byte first: bytes 3 and 4 are the 5 in edit201,
        // bytes 5 and 6 (0x0020) the 32 in edit202, bytes 8 and 9 (0x000A) the 10 in edit204. Byte
        // 7 is the delimiter, and the remaining bytes are flags and options.
        const std::uint8_t stored[13] = {1, 0, 1, 0x00, 0x05, 0x00, 0x20, 0x2C, 0x00, 0x0A, 1, 0, 1};
        State().setBytes(Field::RfidSettings, stored);
        std::vector<std::uint8_t> before, after;
        inDialog([&](forms::Form& d) {
            // Taken inside the dialog, so that changes made while the sheet and page were opening
            // are not counted as the dialog's.
            before = State().Record;
            EXPECT_EQ(d.get<forms::OptionButton>("radio604").Caption(),
                      e->kind == EditionKind::VT ? "By ESC Command" : "By 5250 Command");
            EXPECT_TRUE(d.get<forms::OptionButton>("radio602").Value());
            EXPECT_TRUE(d.get<forms::OptionButton>("radio604").Value());
            EXPECT_EQ(edit(d, 201).Text(), "5");
            EXPECT_EQ(edit(d, 202).Text(), "32");
            EXPECT_EQ(edit(d, 204).Text(), "10");
            // The expected text comes from the same formatter with the one code 0x2C, so the test
            // does not depend on how that code is spelled.
            EXPECT_EQ(edit(d, 203).Text(), GridNamesLine(std::array<std::uint8_t, 1>{0x2C}, 1, kGridChars, false));
            // Read Data off: Start and Max Len disabled; Use Delimiter on: the delimiter enabled.
            EXPECT_FALSE(edit(d, 201).Enabled());
            EXPECT_FALSE(edit(d, 202).Enabled());
            EXPECT_TRUE(edit(d, 203).Enabled());
            forms::test::click(d.get<forms::CheckBox>("check302"));
            forms::test::click(d.get<forms::CheckBox>("check303"));
            EXPECT_TRUE(edit(d, 201).Enabled());
            EXPECT_FALSE(edit(d, 203).Enabled());
            for (const char* bad : {"0", "70000"}) {
                edit(d, 204).userSetText(bad);
                EXPECT_EQ(edit(d, 204).Text(), "1") << bad;
            }
            edit(d, 204).userSetText("65279");
            EXPECT_EQ(edit(d, 204).Text(), "65279");
            edit(d, 201).userSetText("0");
            EXPECT_EQ(edit(d, 201).Text(), "1");
            // 300 is typed only after the check on 0, so it is the value that OK stores, as 0x01
            // 0x2C.
            edit(d, 201).userSetText("300");
            edit(d, 202).userSetText("70000");
            EXPECT_EQ(edit(d, 202).Text(), "1");
            forms::test::click(d.get<forms::OptionButton>("radio601"));
            forms::test::click(d.get<forms::OptionButton>("radio606"));
            forms::test::click(d.get<forms::OptionButton>("radio603"));
            ok(d);
            // Copied straight after the dialog's OK and before the sheet's own, so later writes by
            // the sheet cannot blur the result.
            after = State().Record;
        });
        // The clicks turn over bytes 1, 2, 10, 11 and 12. The numbers are now 300 (0x012C), 1 and
        // 65279 (0xFEFF). The delimiter 0x2C is kept although its edit was disabled at OK.
        const std::uint8_t expected[13] = {1, 1, 0, 0x01, 0x2C, 0x00, 0x01, 0x2C, 0xFE, 0xFF, 0, 1, 0};
        EXPECT_TRUE(std::equal(rfid().begin(), rfid().end(), expected));
        // Nothing else of the record changed.
        const auto span = State().edition.field(Field::RfidSettings);
        // Puts the old settings bytes into the new copy, so that the comparison of the two whole
        // records covers just the bytes outside this field.
        std::copy(before.begin() + std::ptrdiff_t(span.offset), before.begin() + std::ptrdiff_t(span.offset + span.width),
                  after.begin() + std::ptrdiff_t(span.offset));
        EXPECT_TRUE(after == before);
    }
}

TEST_F(RfidDialogTest, CancelStoresNothing) {
    startModel3(VtEdition());
    std::vector<std::uint8_t> before;
    inDialog([&](forms::Form& d) {
        before = State().Record;
        forms::test::click(d.get<forms::CheckBox>("check301"));
        edit(d, 204).userSetText("77");
        forms::test::click(d.get<forms::OptionButton>("radio606"));
        cancel(d);
        // Compared while the sheet is still open, so that its closing OK has no part in the
        // result.
        EXPECT_TRUE(State().Record == before);
    });
}

// Unlike the other controls of the dialog, the key list writes to the record on each choice, so
// Cancel does not undo it. The test takes a refused key, a move, a release and a last move before
// Cancel.
TEST_F(RfidDialogTest, SwitchKeyMovesAtOnce) {
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        startModel3(*e);
        // The same key function has a different code in each edition.
        const std::uint8_t function = e->kind == EditionKind::VT ? 205 : 206;
        // Occupies slot 3 beforehand, so that choosing entry 3 below is refused.
        ASSERT_EQ(AssignSpecialKey(State(), kNameKey, 3), SpecialKeyResult::Assigned);
        inDialog([&](forms::Form& d) {
            auto& combo = d.get<forms::ComboBox>("combo401");
            EXPECT_EQ(combo.ListIndex(), 0);
            EXPECT_EQ(combo.List(3), "FN+3");
            forms::test::choose(combo, 3);
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].request.prompt, "The function key is defined already !! ");
            EXPECT_EQ(services.messages[0].request.title, "Function Key Mapping");
            // A refused choice puts the list back to the key still in force and leaves both the
            // field and the slot alone.
            EXPECT_EQ(combo.ListIndex(), 0);
            EXPECT_EQ(State().byte(Field::ScanSwitchKey), 0);
            EXPECT_EQ(SlotFunction(State(), 3), kNameKey);
            forms::test::choose(combo, 2);
            EXPECT_EQ(State().byte(Field::ScanSwitchKey), 2);
            EXPECT_EQ(SlotFunction(State(), 2), function);
            EXPECT_TRUE(keyMapConsistent(State()));
            forms::test::choose(combo, 0);
            EXPECT_EQ(State().byte(Field::ScanSwitchKey), 0);
            // Once released, the slot holds an ordinary assignment again; its exact value is left
            // open here.
            EXPECT_LT(SlotFunction(State(), 2), kFirstSpecialFunction);
            EXPECT_TRUE(keyMapConsistent(State()));
            forms::test::choose(combo, 10);
            cancel(d); // the key stays moved
        });
        EXPECT_EQ(State().byte(Field::ScanSwitchKey), 10);
        // Entries 2 and 3 above have the same number as their slots. For key 10 the slot is looked
        // up instead of assuming that the two agree.
        EXPECT_EQ(SlotFunction(State(), SlotOfKey(10)), function);
        EXPECT_TRUE(keyMapConsistent(State()));
        // Without this the message count of 1 expected above would fail for the second edition.
        services.messages.clear();
    }
}

TEST_F(RfidDialogTest, VtSwitchKeyOnTheKeyPanel) {
    startModel3(VtEdition());
    inDialog([&](forms::Form& d) {
        forms::test::choose(d.get<forms::ComboBox>("combo401"), 4);
        forms::test::click(d.get<forms::CommandButton>("button1"));
    });
    // The panel numbers its controls by row, so label105 and button505 are both row 4. The row
    // shows the function's name, and its button is disabled because a special function owns the
    // slot.
    onPage(SheetPageId::Emulation, [&](forms::Form&, forms::UserControl& page) {
        EXPECT_EQ(page.get<forms::Label>("label105").Caption(), "SwitchKey");
        EXPECT_FALSE(page.get<forms::CommandButton>("button505").Enabled());
    });
}

} // namespace
} // namespace emucfg::ui
