// Every text of the wireless lookup page from its language key, or its built-in text.
#include <gtest/gtest.h>

#include "designer/pages/wireless/tests/wlookup_page_fixture.h"

using namespace designer;
using namespace designer::wlookup_tests;

namespace {

// Each row gives a reader for one shown text, its section and key in the language file, and the
// text expected without that key. ExpectKeyedTexts gets two functions: the first opens the page
// with the path of a language file, the second lists the rows for the page then open.
TEST_F(WLookupPage, TextsFromTheLanguageFile) {
    const std::string sec = "WLookup Table";
    ExpectKeyedTexts([this](const std::string& lng) { OpenTable(0, kTypeSWlan, lng); },
                     [&] {
                         // The page is looked up when the list is asked for and not earlier, since
                         // another opening may put a different page in place and the readers must
                         // belong to the one now open.
                         ucWLookup& p = *page;
                         // The keys do not number their items alike: the stamp positions count
                         // from 1, so opDateStamp(0) reads Item1, while styles and data types
                         // count from 0 and opDateStyle(0) reads Item0. From the larger groups the
                         // list takes samples, such as date styles 0 and 5.
                         std::vector<KeyedText> texts = {
                             {CaptionOf(p.lblNumber), sec, "Label Number of Fields", "Number of fields:"},
                             {CaptionOf(p.fraField), sec, "Frame Field Property", "Field Property"},
                             {CaptionOf(p.optField(0)), sec, "Option Field Fixed length", "Fixed length"},
                             {CaptionOf(p.optField(1)), sec, "Option Field Delimiter", "Delimiter:"},
                             {CaptionOf(p.lblValue), sec, "Label Field Delimiter Value", "Value"},
                             {CaptionOf(p.lblChar), sec, "Label Field Delimiter Char", "Char"},
                             {CellOf(p.MSHFgd, 0, 0), sec, "MSHFlexGrid Field", "Field"},
                             {CellOf(p.MSHFgd, 0, 1), sec, "MSHFlexGrid Data Type", "Data Type"},
                             {CellOf(p.MSHFgd, 0, 2), sec, "MSHFlexGrid Field Name", "Field Name"},
                             {CellOf(p.MSHFgd, 0, 4), sec, "MSHFlexGrid Primary Key", "Key"},
                             {CaptionOf(p.fraDateStamp), sec, "Frame Date Stamp", "Date Stamp"},
                             {CaptionOf(p.opDateStamp(0)), sec, "Option Date Stamp Item1", "No Date Stamp"},
                             {CaptionOf(p.opDateStamp(1)), sec, "Option Date Stamp Item2", "Add to the top of a record"},
                             {CaptionOf(p.opDateStamp(2)), sec, "Option Date Stamp Item3",
                              "Appended to the bottom of a record"},
                             {CaptionOf(p.lblDateStyle), sec, "Label Date Style", "Date style :"},
                             {CaptionOf(p.opDateStyle(0)), sec, "Option Date Style Item0", "yyyy/mm/dd"},
                             {CaptionOf(p.opDateStyle(5)), sec, "Option Date Style Item5", "ddmmyyyy"},
                             {CaptionOf(p.fraTimeStamp), sec, "Frame Time Stamp", "Time Stamp"},
                             {CaptionOf(p.opTimeStamp(0)), sec, "Option Time Stamp Item1", "No Time Stamp"},
                             {CaptionOf(p.opTimeStamp(2)), sec, "Option Time Stamp Item3",
                              "Appended to the bottom of a record"},
                             {CaptionOf(p.lblTimeStyle), sec, "Label Time Style", "Time style :"},
                             {CaptionOf(p.opTimeStyle(0)), sec, "Option Time Style Item0", "hh:mm:ss"},
                             {CaptionOf(p.opTimeStyle(3)), sec, "Option Time Style Item3", "hhmm"},
                             {EntryOf(p.cmbDataType, 0), sec, "Combox Data Type Item0", "text"},
                             {EntryOf(p.cmbDataType, 4), sec, "Combox Data Type Item4", "boolean"},
                         };
                         // The length header: the delimiter's text on a new (comma) table.
                         texts.push_back({CellOf(p.MSHFgd, 0, 3), sec, "MSHFlexGrid Maximum Length", "Max Length"});
                         // The length header depends on the table and not just on the language:
                         // with delimiter 0 the page shows another wording, so the last row holds
                         // because the table is opened with its default comma.
                         return texts;
                     });
}

} // namespace
