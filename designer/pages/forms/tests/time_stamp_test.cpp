// The time-stamp format dialog opened by the form page's time-stamp button; each case checks the
// form's time-stamp block (form offsets 3-18) and the modified flag.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "designer/pages/forms/tests/form_page_fixture.h"
#include "designer/pages/forms/time_stamp.h"
#include "platform/core/codepage.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

namespace cp = platform::codepage;
using Block = std::array<std::uint8_t, 16>;
// Checks the time-stamp dialog from both sides: what it shows for a stored block, and what OK or
// Cancel leaves in that block. Tests write raw bytes into a form, bind it, act inside the modal
// handler, then compare bytes and flag. In this array byte 1 is the separate-fields box, 2 the
// year box, 3 the year-width entry, 4 and 5 month and day, 6 the date separator box, 7 its
// character (47 is /), 9 the date order, 10 to 12 hour, minute and second, 13 the time separator
// box and 14 its character (58 is :).
constexpr Block kDefaults{0, 1, 1, 0, 1, 1, 1, 47, 0, 0, 1, 1, 1, 1, 58, 0};

class TimeStamp : public FormPage {
protected:
    // Copies the raw bytes at offsets 3 to 18 instead of reading fields, so a comparison also
    // covers bytes that no control shows.
    Block Stored(int form = 0) {
        Block b{};
        std::memcpy(b.data(), reinterpret_cast<std::uint8_t*>(&F(form)) + 3, 16);
        return b;
    }
    // Writing raw bytes lets a case store values the dialog's own controls could not produce, such
    // as a year-width entry of 4 in a list of two.
    void SetStored(const Block& b, int form = 0) { std::memcpy(reinterpret_cast<std::uint8_t*>(&F(form)) + 3, b.data(), 16); }

    // Form 1 with block `b`, bound; the time-stamp button runs `act` in the dialog.
    void Run(const Block& b, const std::function<void(dlgTimeStamp&)>& act) {
        Open(kTypeS);
        // The block must be in the form before Bind, and the flag is cleared after it, so what the
        // test sees in the flag comes from the dialog.
        SetStored(b);
        Bind(0);
        s.PjtModified = 0;
        services.modalForms.clear();
        services.onModal("dlgTimeStamp", [act](forms::Form& f) { act(static_cast<dlgTimeStamp&>(f)); });
        ft::click(page->cmdTimestamp);
        ASSERT_EQ(services.modalForms, std::vector<std::string>{"dlgTimeStamp"});
    }
    // The base block is taken by value, so kDefaults stays as it is: With({{7, 0}}) is the
    // defaults with byte 7 cleared. Indices must stay within 0 to 15, since operator[] does not
    // check them.
    static Block With(std::initializer_list<std::pair<int, std::uint8_t>> changes, Block b = kDefaults) {
        for (auto [i, v] : changes) b[i] = v;
        return b;
    }
};

TEST_F(TimeStamp, PreviewsFollowTheBoxes) {
    struct Case {
        const char* what;
        Block block;
        std::function<void(dlgTimeStamp&)> act;
        const char *date, *time;
    };
    // Separators appear just between the parts that remain: year and separator off gives MMDD, and
    // hour off gives MM:SS. A year width outside the list previews as YY, whereas an order outside
    // the list leaves the whole date pattern empty.
    const Case cases[] = {
        {"defaults", kDefaults, nullptr, "YYYY/MM/DD", "HH:MM:SS"},
        {"order 2, two-digit years, separator -", With({{3, 1}, {9, 2}, {7, '-'}}), nullptr, "DD-MM-YY", "HH:MM:SS"},
        {"order 1", With({{9, 1}}), nullptr, "MM/DD/YYYY", "HH:MM:SS"},
        {"year off, separator off", With({{2, 0}, {6, 0}}), nullptr, "MMDD", "HH:MM:SS"},
        {"hour off", With({{10, 0}}), nullptr, "YYYY/MM/DD", "MM:SS"},
        {"all date parts off", With({{2, 0}, {4, 0}, {5, 0}}), nullptr, "", "HH:MM:SS"},
        {"time separator off", With({{13, 0}}), nullptr, "YYYY/MM/DD", "HHMMSS"},
        {"no year width selected", With({{3, 5}}), nullptr, "YY/MM/DD", "HH:MM:SS"},
        {"an order outside the list", With({{9, 7}}), nullptr, "", "HH:MM:SS"},
        {"clicks", kDefaults,
         [](dlgTimeStamp& d) {
             // Month off, the two-digit entry and seconds off leave year and day, hence YY/DD, and
             // HH:MM.
             ft::click(d.chkMonth);
             ft::choose(d.cmbYear, 1);
             ft::click(d.chkSecond);
         },
         "YY/DD", "HH:MM"},
        {"typing - replaces /", kDefaults,
         [](dlgTimeStamp& d) {
             ft::focus(d.txtDateSep);
             ft::type(d, "-");
             // The typed character takes the place of the old one; the box must not end up holding
             // both.
             EXPECT_EQ(d.txtDateSep.Text(), "-");
         },
         "YYYY-MM-DD", "HH:MM:SS"},
        {"pasted ::", kDefaults,
         [](dlgTimeStamp& d) {
             ft::focus(d.txtTimeSep);
             // A paste can put two characters in the box, and the preview repeats both between the
             // parts; the store test below shows that a single code is kept.
             ft::paste(d, "::");
         },
         "YYYY/MM/DD", "HH::MM::SS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.block, [&](dlgTimeStamp& d) {
            // Cases given nullptr hold an empty std::function, and calling one would throw.
            if (c.act) c.act(d);
            EXPECT_EQ(d.fraDateFormat.Caption(), std::string("Date Format :") + c.date);
            EXPECT_EQ(d.fraTimeFormat.Caption(), std::string("Time Format :") + c.time);
            ft::click(d.cmdCancel);
        });
        EXPECT_EQ(s.PjtModified, 0);
        Close();
    }
}

TEST_F(TimeStamp, WhatOkStores) {
    struct Case {
        const char* what;
        Block block;
        std::function<void(dlgTimeStamp&)> act;
        Block after;
        int modified;
    };
    const Case cases[] = {
        {"OK without a change", With({{0, 2}}), nullptr, With({{0, 2}}), 0},
        {"- typed", With({{0, 1}}),
         [](dlgTimeStamp& d) {
             ft::focus(d.txtDateSep);
             ft::type(d, "-");
         },
         With({{0, 1}, {7, 45}}), 1},
        {"an emptied separator stores 0", kDefaults,
         [](dlgTimeStamp& d) {
             // Backspace empties the box. Byte 7 becomes 0 while byte 6, the separator box, stays
             // 1.
             ft::focus(d.txtDateSep);
             ft::type(d, "\b");
         },
         With({{7, 0}}), 1},
        {"year unticked keeps its width", With({{3, 1}}),
         [](dlgTimeStamp& d) {
             // Unticking the year greys the width list without clearing its choice, so byte 2 goes
             // to 0 and byte 3 keeps its 1.
             ft::click(d.chkYear);
             EXPECT_FALSE(d.cmbYear.Enabled());
             EXPECT_EQ(d.cmbYear.ListIndex(), 1);
         },
         With({{2, 0}, {3, 1}}), 1},
        {"pasted :: stores the code of :", With({{14, 0}}),
         [](dlgTimeStamp& d) {
             // The block starts with 0 in byte 14 so that storing 58 is a visible change; starting
             // from the defaults, the same paste would give back the same byte.
             ft::focus(d.txtTimeSep);
             ft::paste(d, "::");
         },
         kDefaults, 1},
        {"a separator stored while its box is off", With({{6, 0}}),
         [](dlgTimeStamp& d) {
             // The first click turns the separator box on for typing and the second turns it off
             // again. Byte 6 therefore ends at 0 as it began, yet byte 7 takes the new character
             // and the flag rises.
             ft::click(d.chkDateSep);
             ft::focus(d.txtDateSep);
             ft::type(d, ".");
             ft::click(d.chkDateSep);
         },
         With({{6, 0}, {7, '.'}}), 1},
        {"every box and list", kDefaults,
         [](dlgTimeStamp& d) {
             ft::choose(d.cmbYear, 1); // before its box greys it
             ft::choose(d.cmbDateStyle, 2);
             // All nine boxes start ticked in the defaults, so one click each clears bytes 1, 2, 4
             // to 6 and 10 to 13, while the separator codes 47 and 58 stay.
             for (auto* chk : {&d.chkYear, &d.chkMonth, &d.chkDay, &d.chkDateSep, &d.chkHour, &d.chkMinute,
                               &d.chkSecond, &d.chkTimeSep, &d.chkSepDateTime})
                 ft::click(*chk);
         },
         Block{0, 0, 0, 1, 0, 0, 0, 47, 0, 2, 0, 0, 0, 0, 58, 0}, 1},
        // A block from a file: high bytes that are not 0, bytes beyond the lists, check-box bytes
        // of neither 0 nor 1.
        {"a damaged block is kept", Block{2, 1, 3, 4, 1, 1, 1, 47, 9, 5, 1, 1, 1, 1, 58, 7},
         [](dlgTimeStamp& d) {
             // The slash comes from byte 7 alone, despite the 9 in byte 8. Entries 4 and 5 lie
             // beyond the lists and select nothing, and a year byte of 3 shows as ticked; OK must
             // still write none of these readings back.
             EXPECT_EQ(d.txtDateSep.Text(), "/");
             EXPECT_EQ(d.cmbYear.ListIndex(), -1);
             EXPECT_EQ(d.cmbDateStyle.ListIndex(), -1);
             EXPECT_EQ(d.chkYear.Value(), 1);
         },
         Block{2, 1, 3, 4, 1, 1, 1, 47, 9, 5, 1, 1, 1, 1, 58, 7}, 0},
        {"a pasted separator outside the code page keeps the byte", kDefaults,
         [](dlgTimeStamp& d) {
             ft::focus(d.txtDateSep);
             // These three bytes are one character in UTF-8. With no single byte to store for it,
             // the old 47 remains and the flag stays 0.
             ft::paste(d, "\xe6\x97\xa5");
         },
         kDefaults, 0},
        {"Cancel", kDefaults,
         [](dlgTimeStamp& d) {
             ft::click(d.chkYear);
             ft::click(d.cmdCancel);
         },
         kDefaults, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.block, [&](dlgTimeStamp& d) {
            if (c.act) c.act(d);
            // The Cancel case has already closed the dialog, so OK is pressed just where the
            // dialog is still open.
            if (d.Visible()) ft::click(d.cmdOK);
        });
        EXPECT_EQ(Stored(), c.after);
        EXPECT_EQ(s.PjtModified, c.modified);
        Close();
    }
}

TEST_F(TimeStamp, AnEmptiedSeparatorReopensEmpty) {
    Run(kDefaults, [](dlgTimeStamp& d) {
        ft::focus(d.txtDateSep);
        ft::type(d, "\b");
        ft::click(d.cmdOK);
    });
    // A new handler takes the reopened dialog, which has to load the 0 that the first run stored.
    services.onModal("dlgTimeStamp", [](forms::Form& f) {
        auto& d = static_cast<dlgTimeStamp&>(f);
        EXPECT_EQ(d.txtDateSep.Text(), "");
        // An empty separator is not the same as a separator switched off: the box stays ticked and
        // the pattern merely joins its parts.
        EXPECT_EQ(d.chkDateSep.Value(), 1);
        EXPECT_EQ(d.fraDateFormat.Caption(), "Date Format :YYYYMMDD");
        EXPECT_EQ(d.cmbYear.ListCount(), 2) << "a reload never duplicates entries";
        ft::click(d.cmdCancel);
    });
    ft::click(page->cmdTimestamp);
}

TEST_F(TimeStamp, ALeadByteSeparatorShowsEmptyAndIsKept) {
    // Set before the dialog loads, because the code page decides whether the stored byte can be
    // shown.
    cp::setCurrent("cp932");
    // In cp932 the byte 0x81 begins a two-byte character, so alone it has no text. OK on the empty
    // box must not turn it into the 0 that a user's own emptying stores.
    Run(With({{7, 0x81}}), [](dlgTimeStamp& d) {
        EXPECT_EQ(d.txtDateSep.Text(), "");
        ft::click(d.cmdOK);
    });
    EXPECT_EQ(Stored()[7], 0x81);
    EXPECT_EQ(s.PjtModified, 0);
    // The code page is not part of the fixture's form data and would otherwise stay cp932 after
    // this test.
    cp::setCurrent("");
}

TEST_F(TimeStamp, TheButtonShowsTheFormOfThePageAfterAHiddenRebind) {
    Open(kTypeS);
    F(2).TimeStamp.DateOrder = 2;
    Bind(2); // the page binds form 3; the dialog follows, hidden
    // Form 1 changes while form 3 is bound, so the dialog can know these values just by following
    // the next Bind.
    F(0).TimeStamp.DateOrder = 1;
    F(0).TimeStamp.Stamp_Position = 2;
    Bind(0);
    s.PjtModified = 0;
    services.onModal("dlgTimeStamp", [](forms::Form& f) {
        auto& d = static_cast<dlgTimeStamp&>(f);
        // Order 1 gives month first; a dialog still holding form 3 would show the day first for
        // its order 2.
        EXPECT_EQ(d.fraDateFormat.Caption(), "Date Format :MM/DD/YYYY");
        ft::choose(d.cmbDateStyle, 0);
        ft::click(d.cmdOK);
    });
    ft::click(page->cmdTimestamp);
    EXPECT_EQ(F(0).TimeStamp.DateOrder, 0);
    // OK changes the order from 1 to 0 but must keep the position, and form 3 must not receive the
    // edit made for form 1.
    EXPECT_EQ(F(0).TimeStamp.Stamp_Position, 2);
    EXPECT_EQ(F(2).TimeStamp.DateOrder, 2);
}

TEST_F(TimeStamp, EveryTextIsBuiltInOrReadFromItsKey) {
    ExpectKeyedTexts([&](const std::string& lng) { Open(kTypeS, 0, lng); },
                     [&] {
                         // The dialog is read without a button click or a modal handler, so its
                         // texts must be in place once the page is open.
                         auto& d = forms::instance<dlgTimeStamp>();
                         // The previews are cut off: the label is the frame's caption before the pattern.
                         d.chkYear.setValue(0);
                         d.chkMonth.setValue(0);
                         d.chkDay.setValue(0);
                         d.chkHour.setValue(0);
                         d.chkMinute.setValue(0);
                         // With no part ticked both patterns are empty even though the separator
                         // boxes stay on, so the frame captions end at their labels.
                         d.chkSecond.setValue(0);
                         EXPECT_EQ(d.Caption(), "Date&Time Stamp Setting");
                         EXPECT_EQ(d.cmbYear.List(0), "4 Digits (YYYY)");
                         EXPECT_EQ(d.cmbDateStyle.List(2), "Day.Month.Year");
                         return std::vector<KeyedText>{
                             {CaptionOf(d.fraDateFormat), "Form", "Date Format", "Date Format :"},
                             {CaptionOf(d.chkYear), "Form", "Check Year", "Year"},
                             {CaptionOf(d.chkMonth), "Form", "Check Month", "Month"},
                             {CaptionOf(d.chkDay), "Form", "Check Day", "Day"},
                             {CaptionOf(d.chkDateSep), "Form", "Check Date Separator", "Separator"},
                             {CaptionOf(d.lblDateStyle), "Form", "Check Date Style", "Date Style :"},
                             {CaptionOf(d.fraTimeFormat), "Form", "Time Format", "Time Format :"},
                             {CaptionOf(d.chkHour), "Form", "Check Hour", "Hour"},
                             {CaptionOf(d.chkMinute), "Form", "Check Minute", "Minute"},
                             {CaptionOf(d.chkSecond), "Form", "Check Second", "Second"},
                             {CaptionOf(d.chkTimeSep), "Form", "Check Time Separator", "Separator"},
                             {CaptionOf(d.chkSepDateTime), "Form", "Check Separate DATE and TIME",
                              "Separate DATE stamp and TIME stamp to two fields"},
                             {CaptionOf(d.cmdOK), "Form", "Command OK", "OK"},
                             {CaptionOf(d.cmdCancel), "Form", "Command Cancel", "Cancel"},
                         };
                     });
}

} // namespace
