// The advanced barcode dialog, opened from the barcode page's button 529.
#include "emucfg/ui/pages/tests/sheet_fixture.h"

#include <set>

#include "emucfg/ui/pages/barcode/advanced.h"

namespace emucfg::ui {
namespace {

using test::SheetPageTest;

// Opens the advanced barcode dialog from the barcode page, lets a script act on its controls, and
// checks which bytes of the settings record come out different. A test starts an edition and model
// with startModel, may preset record bytes, then calls run, which returns the record before and
// after the dialog; changed turns that pair into a set of fields. All of it goes through the
// global State(), so presets belong between startModel and run, and results are read once run has
// returned.
class AdvancedDialogTest : public SheetPageTest {
protected:
    void startModel(int model, const Edition& e = Tn5250Edition()) {
        start(e, model, [] {
            State().Strings[3001] = "3";
            State().Strings[3004] = "Corvane X";
        });
    }
    // Opens the dialog from the page, runs the script, then OK (or Cancel); answers the record
    // as it was before the dialog opened and right after it closed.
    std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> run(const std::function<void(forms::Form&)>& script,
                                                                        bool ok = true) {
        std::vector<std::uint8_t> before, after;
        // The dialog script is registered before the click on button529, because that click is
        // what opens the dialog.
        onPage(SheetPageId::Barcode, [&](forms::Form&, forms::UserControl& page) {
            services.onModal("ADVANCEDDLG", [&](forms::Form& d) {
                script(d);
                forms::test::click(d.get<forms::CommandButton>(ok ? "button1" : "button2"));
                // Taken inside the dialog's script rather than after onPage, so that what the
                // sheet writes when it closes is not counted as the dialog's work.
                after = State().Record;
            });
            before = State().Record;
            forms::test::click(page.get<forms::CommandButton>("button529"));
        });
        return {before, after};
    }
    static forms::TextBox& edit(forms::Form& d, int id) { return d.get<forms::TextBox>("edit" + std::to_string(id)); }
    // The fields whose bytes differ between two records.
    static std::set<Field> changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        // The layout comes from the edition current at the time of the call, so changed has to run
        // before another edition is started. Both arguments must be whole records of that edition:
        // the compare reads offset to offset + width without checking their sizes.
        std::set<Field> out;
        for (int i = 0; i < kFieldCount; ++i) {
            const Field f = static_cast<Field>(i);
            if (!State().edition.has(f)) continue;
            const auto& spec = State().edition.field(f);
            if (!std::equal(a.begin() + spec.offset, a.begin() + spec.offset + spec.width, b.begin() + spec.offset)) out.insert(f);
        }
        return out;
    }
};

TEST_F(AdvancedDialogTest, PartialReadRulesOnOk) {
    // Text that is not a number has a different fallback in each edit: "x" as the start is stored
    // as 1, "y" as the length as 50. Numbers are brought into range instead: length 80 becomes 50,
    // 0/0 becomes 1/1, and start 40 with length 30 is stored as 30/30.
    const struct {
        const char* start;
        const char* length;
        int storedStart, storedLength;
    } cases[] = {{"40", "30", 30, 30}, {"5", "80", 5, 50}, {"0", "0", 1, 1}, {"x", "7", 1, 7}, {"12", "y", 12, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "/" + c.length);
        startModel(1);
        run([&](forms::Form& d) {
            // The start and length edits are disabled while check303 is unticked, so it is ticked
            // before anything is typed.
            forms::test::click(d.get<forms::CheckBox>("check303"));
            EXPECT_TRUE(edit(d, 204).Enabled());
            edit(d, 204).userSetText(c.start);
            edit(d, 205).userSetText(c.length);
        });
        EXPECT_EQ(State().byte(Field::PartialStart), c.storedStart);
        EXPECT_EQ(State().byte(Field::PartialLength), c.storedLength);
    }
}

TEST_F(AdvancedDialogTest, ShownAndTypedEdgeCases) {
    startModel(3);
    // Both partial-read values start outside their range, 0 below 1 and 60 above 50, to show that
    // the dialog corrects them as it opens.
    State().byte(Field::PartialStart) = 0;
    State().byte(Field::PartialLength) = 60;
    State().byte(Field::VibratorTime1) = 7;
    State().byte(Field::VibratorTime2) = 9;
    State().byte(Field::CheckLeadingCode) = 1;
    auto [before, after] = run([&](forms::Form& d) {
        EXPECT_EQ(d.Caption(), "Advanced Barcode Settings");
        EXPECT_EQ(edit(d, 204).Text(), "1");
        EXPECT_EQ(edit(d, 205).Text(), "50");
        EXPECT_FALSE(edit(d, 204).Enabled());
        // The ids run against the field order: edit216 shows VibratorTime1 and edit214 shows
        // VibratorTime2. The presets 7 and 9 differ so that a swap would be noticed.
        EXPECT_EQ(edit(d, 216).Text(), "7");
        EXPECT_EQ(edit(d, 214).Text(), "9");
        // Eleven letters are cut to nine at once, which leaves the last byte of the ten-byte field
        // for a zero.
        edit(d, 201).userSetText("ABCDEFGHIJK");
        EXPECT_EQ(edit(d, 201).Text(), "ABCDEFGHI");
        // A vibrator time leaves the partial-read length alone.
        edit(d, 214).userSetText("255");
        EXPECT_EQ(edit(d, 214).Text(), "0");
        // 254 is accepted here while 255 turned into 0, so these two values pin the upper limit
        // from both sides.
        edit(d, 216).userSetText("254");
        EXPECT_EQ(edit(d, 205).Text(), "50");
        // The up-down steps its edit.
        forms::test::click(d.get<forms::CheckBox>("check303"));
        d.get<forms::UpDown>("updown905").userDown();
        EXPECT_EQ(edit(d, 205).Text(), "49");
    });
    const std::uint8_t leading[10] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 0};
    const auto stored = State().field(Field::LeadingCode);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), leading));
    EXPECT_EQ(State().byte(Field::VibratorTime1), 254);
    EXPECT_EQ(State().byte(Field::VibratorTime2), 0);
    EXPECT_EQ(State().byte(Field::PartialLength), 49);
    EXPECT_EQ(State().byte(Field::PartialStart), 1);
    // PartialStart is listed although nothing was typed there: the record held 0, the edit showed
    // 1, and OK stored what was shown. CheckLeadingCode is absent because it was 1 from the start.
    const std::set<Field> fields{Field::LeadingCode,  Field::ReadPartialCode, Field::PartialStart,
                                 Field::PartialLength, Field::VibratorTime1,  Field::VibratorTime2};
    EXPECT_EQ(changed(before, after), fields);
}

TEST_F(AdvancedDialogTest, VibratorsOfOtherModelsStoreZeroAndCancelKeepsAll) {
    startModel(1);
    State().byte(Field::VibratorTime1) = 7;
    State().byte(Field::VibratorTime2) = 9;
    // On this model the vibrator edits are blank, and OK still writes them, as zero, so the stored
    // 7 and 9 are lost.
    run([&](forms::Form& d) {
        EXPECT_FALSE(edit(d, 214).Enabled());
        EXPECT_EQ(edit(d, 214).Text(), "");
        EXPECT_EQ(edit(d, 216).Text(), "");
    });
    EXPECT_EQ(State().byte(Field::VibratorTime1), 0);
    EXPECT_EQ(State().byte(Field::VibratorTime2), 0);
    auto [before, after] = run(
        [&](forms::Form& d) {
            forms::test::click(d.get<forms::CheckBox>("check301"));
            edit(d, 201).userSetText("XYZ");
            forms::test::click(d.get<forms::OptionButton>("radio602"));
        },
        false);
    // The whole record is compared, not just the fields that changed would look at, so a write to
    // any byte fails.
    EXPECT_TRUE(before == after);
}

TEST_F(AdvancedDialogTest, VtScannerBuzzerAndVibrators) {
    for (int model : {1, 3}) {
        SCOPED_TRACE(model);
        startModel(model, VtEdition());
        auto adv = State().field(Field::AdvancedBarcodeCommands);
        // Three different numbers tell the bytes apart: byte 43 appears in edit225 and byte 45 in
        // edit227. The field is a view, so these writes land in the record itself.
        adv[43] = 11, adv[44] = 12, adv[45] = 13;
        State().byte(Field::ScanControl) = 0;
        State().byte(Field::AutoEnter) = 0;
        auto [before, after] = run([&](forms::Form& d) {
            EXPECT_EQ(d.get<forms::OptionButton>("radio602").Caption(), "Controled by ESC command");
            for (int id : {213, 214, 215}) EXPECT_FALSE(edit(d, id).Enabled()) << id;
            forms::test::click(d.get<forms::OptionButton>("radio602"));
            for (int id : {213, 214, 215}) EXPECT_TRUE(edit(d, id).Enabled()) << id;
            // Going back to radio601 both proves that the edits are disabled again and leaves
            // ScanControl at its old value, which is why it is missing from the changed fields
            // below.
            forms::test::click(d.get<forms::OptionButton>("radio601"));
            for (int id : {213, 214, 215}) EXPECT_FALSE(edit(d, id).Enabled()) << id;
            EXPECT_TRUE(edit(d, 224).Enabled());
            forms::test::click(d.get<forms::CheckBox>("check314"));
            EXPECT_FALSE(edit(d, 224).Enabled());
            EXPECT_FALSE(edit(d, 227).Enabled());
            EXPECT_EQ(edit(d, 225).Text(), "11");
            EXPECT_EQ(edit(d, 227).Text(), "13");
            for (int id : {225, 226}) EXPECT_EQ(edit(d, id).Enabled(), model == 3) << id;
            if (model == 3) {
                // The limit differs from the vibrator edits of the other edition: 255 is kept here
                // and 256 becomes 0.
                edit(d, 225).userSetText("255");
                EXPECT_EQ(edit(d, 225).Text(), "255");
                edit(d, 226).userSetText("256");
                EXPECT_EQ(edit(d, 226).Text(), "0");
            }
            EXPECT_FALSE(edit(d, 202).Enabled());
            forms::test::click(d.get<forms::CheckBox>("check302"));
            // Letters are refused with a beep; the number stays.
            const std::string shown = edit(d, 202).Text();
            // Beeps are counted from this point, so earlier ones do not matter. Two letters
            // entered together give a single beep.
            const int beeps = services.beeps;
            edit(d, 202).userSetText("ab");
            EXPECT_EQ(edit(d, 202).Text(), shown);
            EXPECT_EQ(services.beeps, beeps + 1);
            edit(d, 202).userSetText("24");
            forms::test::click(d.get<forms::CheckBox>("check313"));
        });
        adv = State().field(Field::AdvancedBarcodeCommands);
        EXPECT_EQ(adv[0], 1);
        // On model 1 the disabled edits keep their bytes, 11 and 12, where the other edition would
        // store zero. On model 3 the typed 255 and the 0 that came from 256 are stored.
        EXPECT_EQ(adv[43], model == 3 ? 255 : 11);
        EXPECT_EQ(adv[44], model == 3 ? 0 : 12);
        EXPECT_EQ(adv[45], 13);
        EXPECT_EQ(State().byte(Field::CodeLength), 24);
        EXPECT_EQ(State().byte(Field::AutoEnter), 1);
        const std::set<Field> fields{Field::AdvancedBarcodeCommands, Field::CheckCodeLength, Field::CodeLength, Field::AutoEnter};
        EXPECT_EQ(changed(before, after), fields);
    }
}

} // namespace
} // namespace emucfg::ui
