// The lookup page's captions and grid titles: the built-in texts, and each key's own text from a
// language file.
#include <gtest/gtest.h>

#include "designer/pages/forms/tests/lookup_page_fixture.h"

using namespace designer;
using namespace designer::lookuppage_tests;

namespace {

// Runs the same list of texts for a fixed-length table (delimiter 0) and a delimited one (59),
// because the grid's third title has a different key in each mode and one pass would leave the
// other key unchecked.
TEST_F(LookupPage, LanguageTexts) {
    for (int delimiter : {0, 59}) {
        SCOPED_TRACE(delimiter);
        // The helper takes two callbacks. The first opens the page with the language file path it
        // is handed; the second sets up the table and returns each text with its section, its key
        // and its built-in wording.
        ExpectKeyedTexts([&](const std::string& lng) { OpenTable(kTypeS, 0, lng); }, [&] {
            L().Number_of_Fields = 1;
            L().Delimiter = std::uint8_t(delimiter);
            // The record is written directly, so the page must be rebound before its texts are
            // read. BindLanguage follows, when the page already shows the mode that picks "Length"
            // or "Maximum Length".
            Rebind();
            page->BindLanguage();
            ucLookup& p = *page;
            // A pair of ampersands in a built-in text is expected just as written, not reduced to
            // one.
            std::vector<KeyedText> texts{
                {CaptionOf(p.lblNumber), "Lookup Table", "Label Number of Fields", "Number of fields:"},
                {CaptionOf(p.fraField), "Lookup Table", "Frame Field Property", "Field Property"},
                {CaptionOf(p.optField(0)), "Lookup Table", "Option Field Fixed length", "Fixed length"},
                {CaptionOf(p.optField(1)), "Lookup Table", "Option Field Delimiter", "Delimiter:"},
                {CaptionOf(p.lblValue), "Lookup Table", "Label Field Delimiter Value", "Value"},
                {CaptionOf(p.lblChar), "Lookup Table", "Label Field Delimiter Char", "Char"},
                {CellOf(p.MSHFgd, 0, 0), "Lookup Table", "MSHFlexGrid Field", "Field"},
                {CellOf(p.MSHFgd, 0, 1), "Lookup Table", "MSHFlexGrid Offset", "Offset"},
                delimiter ? KeyedText{CellOf(p.MSHFgd, 0, 2), "Lookup Table", "MSHFlexGrid Maximum Length", "Maximum Length"}
                          : KeyedText{CellOf(p.MSHFgd, 0, 2), "Lookup Table", "MSHFlexGrid Length", "Length"},
                {CellOf(p.MSHFgd, 0, 3), "Lookup Table", "MSHFlexGrid Primary Key", "Primary Key"},
                {CaptionOf(p.fraWrongFormat), "Lookup Table", "Frame Wrong Format", "Action when the format of record is wrong"},
                {CaptionOf(p.optWrongFormat(0)), "Lookup Table", "Option Wrong Format0", "Stop the download process"},
                {CaptionOf(p.optWrongFormat(1)), "Lookup Table", "Option Wrong Format1", "Truncate / Reformat the record"},
                {CaptionOf(p.optWrongFormat(2)), "Lookup Table", "Option Wrong Format2", "Skip the record"},
                {CaptionOf(p.fraNoMatch), "Lookup Table", "Frame No Match", "Action when the input has no match"},
                {CaptionOf(p.optNoMatch(0)), "Lookup Table", "OptionButton No Match0", "Continue"},
                {CaptionOf(p.optNoMatch(1)), "Lookup Table", "OptionButton No Match1", "Show warning message"},
                {CaptionOf(p.optNoMatch(2)), "Lookup Table", "OptionButton No Match2", "Insert to lookup file"},
                {CaptionOf(p.optNoMatch(3)), "Lookup Table", "OptionButton No Match3", "Show warning message && insert"},
                {CaptionOf(p.optNoMatch(4)), "Lookup Table", "OptionButton No Match4", "Clear the screen"},
                {CaptionOf(p.optNoMatch(5)), "Lookup Table", "OptionButton No Match5", "Show warning && clear screen"},
                {CaptionOf(p.fraData), "Lookup Table", "Frame Data", "Lookup data"},
                {CaptionOf(p.chkReadOnce), "Lookup Table", "Check Read once", "Only read data once"},
                {CaptionOf(p.chkLookupUpdate), "Lookup Table", "Check Lookup uploaded", "Lookup data can be uploaded"},
            };
            return texts;
        });
    }
}

// The warning of a refused total comes from the language file, its line marks made line breaks.
TEST_F(LookupPage, TotalWarningFromTheLanguageFile) {
    corvane::test::TempDir dir;
    const auto lng = dir / "Warn.lng";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before OpenTable reads it. The line mark is written as plain letters because a real line
    // break would end the value.
    std::ofstream(lng) << "[Lookup Table]\nWrong Total of Offset and Length=Too long!vbCrLfAt most 255.\n";
    OpenTable(kTypeS, 0, lng.string());
    // Field 1 starts at 200 with length 1, so 55 is the largest length that fits. Pasting 56 makes
    // 256 and brings up the warning.
    Fields(1, {{200, 1}});
    Cell(1, 2);
    ft::paste(Win(), "56");
    EXPECT_EQ(LastMessage(), "Too long!\r\nAt most 255.");
}

} // namespace
