/*
 * Checks the date and time stamps and the check of typed dates and times, against a fixed clock
 * and texts that read as their own number. Styles come in two ranges with the same formats: dates
 * 1-6 and 7-12, times 1-4 and 5-8. A value refused for its format shows one box, whose prompt is
 * put together from the column's name and numbered texts.
 */
#include "dbmanager/core/datetime.h"

#include "DbmFixture.h"

namespace dbm {
namespace {

class DateTime : public test::DbmTest {
protected:
    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
    }
};

TEST_F(DateTime, StampsInEveryStyle) {
    // Fixed clock: 2026-03-05 07:08:09.
    const char* dates[] = {"", "2026/03/05", "03/05/2026", "05/03/2026", "20260305", "03052026", "05032026"};
    // Entry 0 is a filler: styles 1 and 7 both land on entry 1, styles 6 and 12 on entry 6.
    for (int style = 1; style <= 12; ++style) EXPECT_EQ(GetSystemDate(style), dates[(style - 1) % 6 + 1]) << style;
    for (int style : {0, 13, 255}) EXPECT_EQ(GetSystemDate(style), "");
    const char* times[] = {"07:08:09", "07:08", "070809", "0708"};
    for (int style = 1; style <= 8; ++style) EXPECT_EQ(GetSystemTime(style), times[(style - 1) % 4]) << style;
    for (int style : {0, 9}) EXPECT_EQ(GetSystemTime(style), "");

    EXPECT_EQ(DateTimeStampAddZero("Month"), "03");
    EXPECT_EQ(DateTimeStampAddZero("Day"), "05");
    EXPECT_EQ(DateTimeStampAddZero("Hour"), "07");
    EXPECT_EQ(DateTimeStampAddZero("Minute"), "08");
    EXPECT_EQ(DateTimeStampAddZero("Second"), "09");
    // Names outside the five known parts give "00", and the match minds the case.
    EXPECT_EQ(DateTimeStampAddZero("Year"), "00");
    EXPECT_EQ(DateTimeStampAddZero("month"), "00");
    // Hour 23 shows that the time is written in 24 hours.
    SetClock([] { return rfline::DateTime{2026, 12, 31, 23, 59, 58}; });
    EXPECT_EQ(DateTimeStampAddZero("Month"), "12");
    EXPECT_EQ(GetSystemTime(1), "23:59:58");
}

TEST_F(DateTime, CheckDatePropertyTable) {
    // The day is held to 31 whatever the month, so "20240431" passes. The year need not be digits,
    // so "ABCD" passes too.
    struct Case {
        int style;
        const char* value;
        bool ok;
    } cases[] = {
        {1, "2024/03/05", true}, {1, "2024/13/05", false}, {1, "2024-03-05", false}, {1, "99999/03/05", false},
        {1, "ABCD/03/05", true}, {1, "2024/00/05", false}, {1, "2024/03/32", false}, {7, "2024/12/31", true},
        {2, "12/31/2024", true}, {2, "31/12/2024", false}, {8, "01/01/0000", true},
        {3, "31/12/2024", true}, {3, "12/31/2024", false},
        {4, "20240431", true}, {4, "20241301", false}, {4, "2024041", false},
        {5, "12312024", true}, {11, "13012024", false},
        {6, "31122024", true}, {12, "00122024", false},
        {1, "2024/1x/05", true},  // read by its leading digits: "1x" is 1
        {1, "2024/x1/05", false}, // no leading digit: 0
        {13, "anything", true},
    };
    for (const auto& c : cases) {
        ui->messages.clear();
        EXPECT_EQ(CheckDateProperty("Title", c.style, c.value), c.ok) << c.style << " " << c.value;
        ASSERT_EQ(ui->messages.size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            // Style 8 gives text 202 + 7 % 6 = 203. The prompt opens with text 1, the default date
            // column name, not with "Title".
            EXPECT_EQ(ui->messages[0].request.prompt, "T1T199T200T" + std::to_string(202 + (c.style - 1) % 6));
        }
    }
    ui->messages.clear();
    // Style 0 is refused without a box, while style 13 above accepts what is typed.
    EXPECT_FALSE(CheckDateProperty("Title", 0, "2024/03/05"));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(DateTime, CheckTimePropertyTable) {
    struct Case {
        int style;
        const char* value;
        bool ok;
    } cases[] = {
        {2, "24:00", false}, {2, "23:59", true}, {6, "00:60", false},
        {1, "23:59:59", true}, {1, "23:59:60", false}, {1, "23-59-59", false}, {5, "00:00:00", true},
        {3, "235959", true}, {3, "236059", false}, {7, "2359", false},
        {4, "2359", true}, {8, "2400", false}, {9, "whatever", true},
    };
    for (const auto& c : cases) {
        ui->messages.clear();
        EXPECT_EQ(CheckTimeProperty("Title", c.style, c.value), c.ok) << c.style << " " << c.value;
        ASSERT_EQ(ui->messages.size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            // Style 6 gives text 208 + 5 % 4 = 209.
            EXPECT_EQ(ui->messages[0].request.prompt, "T2T199T201T" + std::to_string(208 + (c.style - 1) % 4));
        }
    }
    EXPECT_FALSE(CheckTimeProperty("Title", 0, "12:00"));
}

TEST_F(DateTime, MappedColumnNamesAndTheImportTitle) {
    G().CurrentTable = 1;
    SetStampColumnSource([](bool date, int lookup) -> std::optional<std::string> {
        if (lookup != 1) return std::nullopt;
        return date ? "Stamped On" : "Stamped At";
    });
    // This title is text 194 followed by 1; it brings text 198 where the other titles get 199.
    EXPECT_FALSE(CheckDateProperty("T1941", 4, "x"));
    EXPECT_EQ(ui->messages.at(0).request.prompt, "Stamped OnT198T200T205");
    EXPECT_FALSE(CheckTimeProperty("Other", 4, "x"));
    EXPECT_EQ(ui->messages.at(1).request.prompt, "Stamped AtT199T201T211");
    // The fixture does not reset the source, so it is removed here for the tests that follow.
    SetStampColumnSource({});
}

} // namespace
} // namespace dbm
