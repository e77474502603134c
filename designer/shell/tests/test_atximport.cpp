// The older-family template import: a hand-made template converted into a new batch project,
// checked at the file offsets of both layouts, and the dialog that chooses the batch type.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>
#include <fstream>
#include <iterator>

#include "designer/project/construction.h"
#include "designer/project/state.h"
#include "designer/shell/atximport.h"
#include "designer/shell/dlgTessadoConvert.h"
#include "platform/forms/test.h"
#include "shell_fixture.h"
#include "tests/support/Files.h"

namespace designer {
namespace {

using Bytes = std::vector<std::uint8_t>;
using corvane::test::readBytes;

// File offsets of the template.
constexpr std::size_t kAtxPacked = 11, kAtxMenus = 35, kAtxForms = 2535, kAtxLookups = 8545, kAtxDelims = 8602,
                      kAtxPrompts = 8604, kAtxSystem = 10466, kAtxPassword = 10486, kAtxExt = 10496;
// File offsets of the batch project.
constexpr std::size_t kSxMenus = 35, kSxForms = 3535, kSxLookups = 15685, kSxPrompts = 16051, kSxWedge = 18519,
                      kSxStartup = 18574;

// A template of random bytes with the tag, the extension marker and a valid idle time.
Bytes templateBytes(unsigned seed) {
    // convert() copies sizeof(ATXTemplateRecord) bytes out of this buffer, so its length must not
    // fall below that record. The highest extension byte the tests use is kAtxExt + 11 = 10507,
    // which still lies inside the 10510 bytes.
    Bytes b(10510);
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> d(0, 255);
    for (auto& x : b) x = std::uint8_t(d(gen));
    std::memcpy(b.data(), "7xx-2.00", 8);
    // A random byte here would seldom be a digit from '1' to '9', and the conversion would then
    // keep the default 2. Checks that expect 3 at kSxStartup + 30 depend on this digit.
    b[kAtxSystem + 4] = '3';
    b[kAtxExt] = 64;
    return b;
}

template <class R>
Bytes bytesOf(const R& r) {
    // Copies the object as it lies in memory, padding included, so an index into the result is an
    // offset into the record. R has to be trivially copyable for this.
    Bytes v(sizeof r);
    std::memcpy(v.data(), &r, sizeof r);
    return v;
}

// Holds copies, not references, so the values stay comparable after the state is changed again.
// before is taken between PjtInit and the conversion, which makes a difference between before and
// after the work of the conversion alone.
struct Converted {
    Bytes before;           // the new project's record
    Bytes after;            // after the conversion
    SXBarcodeOptions optionsBefore{}, options{};
    WedgeOptionsBlock wedge{};
};

// A new project of `type`, then the template converted into it.
Converted convert(DesignerState& s, const char* type, const Bytes& atxBytes) {
    // The type is set first because the result depends on it: upload code 2 ends as 1 for kTypeS
    // and stays 2 for kTypeR.
    s.TerminalType = type;
    PjtInit(s, nullptr);
    Converted c;
    c.before = bytesOf(s.SX);
    c.optionsBefore = s.SXBarcode;
    auto atx = std::make_unique<ATXTemplateRecord>();
    std::memcpy(static_cast<void*>(atx.get()), atxBytes.data(), sizeof *atx);
    TessadoOptionsBlock older{};
    UnpackTessadoFlags(*atx, older);
    CopyTessadoProject(s, *atx, older, c.wedge);
    c.after = bytesOf(s.SX);
    c.options = s.SXBarcode;
    return c;
}

// A second copy of the translation table, kept apart from TessadoDataType so that the record test
// does not measure that function against itself. Codes from 16 up pass unchanged: 5 gives 7, 200
// gives 200.
std::uint8_t translated(std::uint8_t t) {
    static const std::uint8_t map[16] = {0, 1, 2, 3, 1, 7, 8, 6, 11, 5, 9, 10, 12, 13, 14, 15};
    return t < 16 ? map[t] : t;
}

// Starts from the record PjtInit made and overlays just the bytes the conversion should write.
// What is not overlaid must still hold its default, so a stray write fails as surely as a missing
// one; a menu, for example, takes 250 bytes and its last 100 of 350 stay as they were.
TEST(TemplateImport, EveryByteOfTheRecordAsPrescribed) {
    ScopedState scope;
    DesignerState& s = scope.get();
    const Bytes atx = templateBytes(7);
    const Converted c = convert(s, kTypeS, atx);

    Bytes expected = c.before;
    std::set<std::size_t> timeStampBytes;  // checked by their own table below
    auto copy = [&](std::size_t to, std::size_t from, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) expected[to + i] = atx[from + i];
    };
    copy(10, 8, 2);
    for (std::size_t m = 0; m < 10; ++m) copy(kSxMenus + 350 * m, kAtxMenus + 250 * m, 250);
    for (std::size_t f = 0; f < 10; ++f) {
        // For form 1, sx is 4750 and ax is 3136. The older form keeps its date and time codes in
        // bytes 3 and 4, where the batch form has 16 bytes from 3 to 18. From there on the batch
        // offset runs 14 ahead: 5 goes to 19, 15 to 29 and 23 to 37.
        const std::size_t sx = kSxForms + 1215 * f, ax = kAtxForms + 601 * f;
        copy(sx, ax, 3);
        // Twelve of these bytes depend on the two random codes and are left to the time stamp
        // test. The separators at 10, 11, 17 and 18 do not vary with the codes, so they are
        // checked here.
        for (std::size_t k = 3; k <= 16; ++k)
            if (k != 10 && k != 11) timeStampBytes.insert(sx + k);
        expected[sx + 10] = 47;
        expected[sx + 11] = 0;
        expected[sx + 17] = 58;
        expected[sx + 18] = 0;
        copy(sx + 19, ax + 5, 10);
        for (std::size_t l = 0; l < 8; ++l) expected[sx + 29 + l] = translated(atx[ax + 15 + l]);
        copy(sx + 37, ax + 23, 613 - 37);
        copy(sx + 1013, ax + 599, 2);
    }
    for (std::size_t t = 0; t < 3; ++t) {
        const std::size_t sx = kSxLookups + 122 * t;
        copy(sx, kAtxLookups + 19 * t, 19);
        // The extension block groups its bytes by field, not by table. Table 1 therefore takes
        // 10499, 10502 and 10505 for its bytes 19, 20 and 22; byte 21 has no source and keeps its
        // default.
        expected[sx + 19] = atx[kAtxExt + 2 + t];
        expected[sx + 20] = atx[kAtxExt + 5 + t];
        expected[sx + 22] = atx[kAtxExt + 8 + t];
    }
    // The older wedge options lie in packed byte 4 exactly as the batch wedge option byte holds them.
    expected[kSxWedge + 0] = atx[kAtxPacked + 3];
    expected[kSxWedge + 1] = atx[kAtxPacked + 4];
    expected[kSxWedge + 2] = atx[kAtxPacked + 8];
    expected[kSxWedge + 3] = atx[kAtxPacked + 22];
    expected[kSxWedge + 4] = atx[kAtxExt + 1];
    expected[kSxStartup + 1] = atx[10];
    copy(kSxStartup + 2, kAtxDelims, 2);
    expected[kSxStartup + 4] = atx[kAtxExt + 11];
    expected[kSxStartup + 5] = atx[kAtxSystem + 0] == 2 ? 1 : 0;
    expected[kSxStartup + 27] = atx[kAtxSystem + 1] == 2 ? 1 : 0;
    copy(kSxStartup + 28, kAtxSystem + 2, 2);
    expected[kSxStartup + 30] = 3;
    expected[kSxStartup + 31] = atx[kAtxSystem + 5];
    expected[kSxStartup + 32] = atx[kAtxSystem + 6] == 1 ? 0 : 1;
    copy(kSxStartup + 34, kAtxSystem + 8, 12);
    copy(kSxStartup + 46, kAtxPassword, 10);
    expected[kSxStartup + 56] = ' ';
    expected[kSxStartup + 57] = ' ';
    // EntOpt lines 4 and 5 from lines 2 and 3 of the older prompt group at 1329.
    copy(kSxPrompts + 1282 + 4 * 21, kAtxPrompts + 1329 + 2 * 21, 2 * 21);

    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (timeStampBytes.count(i)) continue;
        ASSERT_EQ(int(c.after[i]), int(expected[i])) << "file offset " << i;
    }

    // The wedge dialog's six working bytes.
    const std::uint8_t p4 = atx[kAtxPacked + 4];
    // The byte splits from the low end into fields of 1, 2, 2, 1, 1 and 1 bits. 0x4D, binary
    // 01001101, would give 1, 2, 1, 0, 1, 0.
    EXPECT_EQ(c.wedge, (WedgeOptionsBlock{std::uint8_t(p4 & 1), std::uint8_t((p4 >> 1) & 3),
                                          std::uint8_t((p4 >> 3) & 3), std::uint8_t((p4 >> 5) & 1),
                                          std::uint8_t((p4 >> 6) & 1), std::uint8_t((p4 >> 7) & 1)}));
}

TEST(TemplateImport, BarcodeOptionsFromTheOlderOnes) {
    ScopedState scope;
    DesignerState& s = scope.get();
    Bytes atx = templateBytes(11);
    atx[kAtxPacked + 22] = 200;  // older options 85 and 86: wider than batch option 88's field
    const Converted c = convert(s, kTypeR, atx);

    TessadoOptionsBlock older{};
    {
        auto rec = std::make_unique<ATXTemplateRecord>();
        std::memcpy(static_cast<void*>(rec.get()), atx.data(), sizeof *rec);
        UnpackTessadoFlags(*rec, older);
    }
    struct Run { int batch, older, count; };
    // Each run maps count consecutive options. The last, {53, 50, 36}, takes batch options 53 to
    // 88 from older options 50 to 85. The batch numbers between the runs, 16, 24 to 33, 48 and 52,
    // have no older source and fall to the second loop.
    const Run runs[] = {{0, 0, 16}, {17, 17, 7}, {34, 31, 14}, {49, 46, 3}, {53, 50, 36}};
    std::set<int> written;
    for (const Run& r : runs)
        for (int i = 0; i < r.count; ++i) {
            EXPECT_EQ(c.options[r.batch + i], older[r.older + i]) << "batch option " << r.batch + i;
            written.insert(r.batch + i);
        }
    for (int o = 0; o < kSXBarcodeOptionCount; ++o)
        if (!written.count(o)) {
            EXPECT_EQ(c.options[o], c.optionsBefore[o]) << "batch option " << o;
        }
    EXPECT_EQ(c.options[88], 200);
    EXPECT_EQ(c.after[kSxWedge + 3], 200);  // the same byte as the transmission time-out

    // Saved, option 88 fits its five bits without touching the EAN-128 options 89 and 90.
    PackSXFlags(s.SXBarcode, s.SX);
    // 200 is binary 11001000, so masking to five bits would leave 8. The expected 31 means the
    // value is capped at the field's maximum; bits 5 to 7 must still come from options 89 and 90
    // as they were before the conversion.
    EXPECT_EQ(s.SX.BarcodeBits[22], std::uint8_t(31 | (c.optionsBefore[89] & 1) << 5 | (c.optionsBefore[90] & 3) << 6));
}

TEST(TemplateImport, TimeStampsFromTheOlderCodes) {
    // Form offsets 3 to 18 of the batch form for a template form's date code D and time code T.
    struct Row { int D, T; std::vector<int> bytes; };
    // Both codes 0 give mode 0 with date and time parts switched on, while a single code, such as
    // D=5 with T=0, switches on parts of its own half and clears the other half. In these rows sep
    // is 1 when both codes are set or both are 0, and 0 when one is missing.
    const Row rows[] = {
        //            mode sep  Y  YD  M  D  ds  '/'  0 style h  m  s  ts  ':'  0
        {0, 0, {0, 1, 1, 0, 1, 1, 1, 47, 0, 0, 1, 1, 1, 1, 58, 0}},
        {5, 0, {2, 0, 1, 0, 1, 1, 0, 47, 0, 1, 0, 0, 0, 0, 58, 0}},
        {3, 4, {2, 1, 1, 0, 1, 1, 1, 47, 0, 2, 1, 1, 0, 0, 58, 0}},
        {7, 5, {1, 1, 1, 0, 1, 1, 1, 47, 0, 0, 1, 1, 1, 1, 58, 0}},
        {0, 3, {2, 0, 0, 0, 0, 0, 0, 47, 0, 0, 1, 1, 1, 0, 58, 0}},
        {0, 6, {1, 0, 0, 0, 0, 0, 0, 47, 0, 0, 1, 1, 0, 1, 58, 0}},
        {6, 2, {2, 1, 1, 0, 1, 1, 0, 47, 0, 2, 1, 1, 0, 1, 58, 0}},
        {8, 0, {1, 0, 1, 0, 1, 1, 1, 47, 0, 1, 0, 0, 0, 0, 58, 0}},
    };
    for (const Row& r : rows) {
        ScopedState scope;
        DesignerState& s = scope.get();
        Bytes atx = templateBytes(3);
        // Form 4, not form 0, so that a wrong form stride shows: ax is 4939 and sx is 8395. The
        // other forms keep random codes, which this test does not look at.
        const std::size_t form = 4, ax = kAtxForms + 601 * form;
        atx[ax + 3] = std::uint8_t(r.D);
        atx[ax + 4] = std::uint8_t(r.T);
        const Converted c = convert(s, kTypeS, atx);
        const std::size_t sx = kSxForms + 1215 * form;
        std::vector<int> got(c.after.begin() + long(sx + 3), c.after.begin() + long(sx + 19));
        EXPECT_EQ(got, r.bytes) << "D=" << r.D << " T=" << r.T;
    }
}

TEST(TemplateImport, StampConvertersIgnoreOtherModesAndForms) {
    ScopedState scope;
    DesignerState& s = scope.get();
    s.TerminalType = kTypeS;
    PjtInit(s, nullptr);
    auto atx = std::make_unique<ATXTemplateRecord>();
    const Bytes before = bytesOf(s.SX);
    for (int mode : {-1, 3, 200}) {
        ConvertTessadoDateStamp(s, *atx, 0, mode);
        ConvertTessadoTimeStamp(s, *atx, 0, mode);
    }
    for (int form : {-1, 10, 1000}) {
        // These modes differ from the rejected ones above, so here the form number alone has to
        // stop the write. Valid form numbers end at 9; -1 and 10 would reach outside the ten
        // forms.
        ConvertTessadoDateStamp(s, *atx, form, 2);
        ConvertTessadoTimeStamp(s, *atx, form, 0);
    }
    EXPECT_EQ(bytesOf(s.SX), before);

    // Without a date stamp of its own the date style keeps what the form held.
    for (int mode : {0, 1}) {
        s.SX.Form[2].TimeStamp.DateOrder = 2;
        ConvertTessadoDateStamp(s, *atx, 2, mode);
        EXPECT_EQ(s.SX.Form[2].TimeStamp.DateOrder, 2) << mode;
    }
}

TEST(TemplateImport, DataTypeTranslation) {
    // Codes 4 to 11 move or merge, as 1 and 4 both give 1, so the older code cannot be recovered
    // from the batch code. 255 stands for codes beyond the table and passes through.
    const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 7}, {6, 8}, {7, 6},
                                        {8, 11}, {9, 5}, {10, 9}, {11, 10}, {12, 12}, {13, 13}, {255, 255}};
    for (auto [older, batch] : rows) EXPECT_EQ(TessadoDataType(std::uint8_t(older)), batch) << older;
}

TEST(TemplateImport, PortsByChosenType) {
    struct Row { const char* type; int up, down, wantUp, wantDown; };
    const Row rows[] = {
        {kTypeS, 2, 1, 1, 0}, {kTypeS, 1, 2, 0, 1}, {kTypeS, 4, 0, 0, 0},
        {kTypeR, 2, 1, 2, 1}, {kTypeR, 4, 3, 4, 3},
    };
    for (const Row& r : rows) {
        ScopedState scope;
        Bytes atx = templateBytes(5);
        atx[kAtxSystem + 0] = std::uint8_t(r.up);
        atx[kAtxSystem + 1] = std::uint8_t(r.down);
        const Converted c = convert(scope.get(), r.type, atx);
        EXPECT_EQ(c.after[kSxStartup + 5], r.wantUp) << r.type << " " << r.up;
        EXPECT_EQ(c.after[kSxStartup + 27], r.wantDown) << r.type << " " << r.down;
    }
}

// An idle-time byte that is not a digit from "1" to "9" keeps the default (2) and the conversion
// carries on through the security flags, the password and the extension block.
TEST(TemplateImport, IdleTimeOtherThanADigitKeepsTheDefaultAndGoesOn) {
    // 47 is '/' and ':' is 58, the neighbours of '0' and '9', so both ends of the digit range are
    // tested. The raw number 1 is not the character '1' (49) and also gives the default.
    const std::pair<int, int> rows[] = {{'1', 1}, {'9', 9}, {0, 2}, {'0', 2}, {47, 2}, {1, 2}, {':', 2}, {255, 2}};
    for (auto [idle, want] : rows) {
        ScopedState scope;
        Bytes atx = templateBytes(9);
        atx[kAtxSystem + 4] = std::uint8_t(idle);
        const Converted c = convert(scope.get(), kTypeR, atx);
        EXPECT_EQ(c.after[kSxStartup + 30], want) << idle;
        EXPECT_EQ(c.after[kSxStartup + 34], atx[kAtxSystem + 8]) << idle;
        EXPECT_EQ(c.after[kSxStartup + 56], ' ') << idle;
        EXPECT_EQ(c.after[kSxStartup + 4], atx[kAtxExt + 11]) << idle;
        EXPECT_EQ(c.after[kSxPrompts + 1282 + 5 * 21], atx[kAtxPrompts + 1329 + 3 * 21]) << idle;
    }
}

TEST(TemplateImport, WithoutTheExtensionMarkerTheLaterFieldsKeepTheirDefaults) {
    ScopedState scope;
    Bytes atx = templateBytes(13);
    atx[kAtxExt] = 63;
    const Converted c = convert(scope.get(), kTypeS, atx);
    std::vector<std::size_t> kept = {kSxStartup + 4, kSxWedge + 4};
    for (std::size_t t = 0; t < 3; ++t)
        for (std::size_t k : {19, 20, 22}) kept.push_back(kSxLookups + 122 * t + k);
    for (std::size_t i = 0; i < 2 * 21; ++i) kept.push_back(kSxPrompts + 1282 + 4 * 21 + i);
    for (std::size_t off : kept) EXPECT_EQ(c.after[off], c.before[off]) << "file offset " << off;
    // Everything before the marker's step is converted.
    EXPECT_EQ(c.after[kSxStartup + 46], atx[kAtxPassword]);
    EXPECT_EQ(c.after[kSxStartup + 30], 3);
    EXPECT_EQ(c.after[kSxLookups + 1], atx[kAtxLookups + 1]);
}

// ---- the dialog ----------------------------------------------------------------------------------

class ConvertDialog : public ::testing::Test {
protected:
    // The dialog is a shared instance that outlives a showing, so it is dropped after each test.
    // TearDown runs before the fixture's members are destroyed, while scope and services still
    // exist.
    void TearDown() override { forms::resetInstances(); }
    ScopedState scope;
    forms::test::ScriptedServices services;
};

TEST_F(ConvertDialog, TextsOkStaysDisabledUntilAChoice) {
    // The script is registered before Show, since a modal Show returns only after the dialog has
    // closed. Checks on the open dialog therefore have to be made inside it.
    services.onModal("dlgTessadoConvert", [](forms::Form& f) {
        auto& d = static_cast<dlgTessadoConvert&>(f);
        EXPECT_EQ(d.Caption(), "Tessado format converter");
        EXPECT_EQ(d.frmATXConvert.Caption(), "Format converter");
        EXPECT_EQ(d.OptATXConvert[0].Caption(), "Convert Tessado to Corvane S format");
        EXPECT_EQ(d.OptATXConvert[1].Caption(), "Convert Tessado to Corvane R format");
        EXPECT_EQ(d.btnOK.Caption(), "OK");
        EXPECT_EQ(d.btnCancel.Caption(), "Cancel");
        EXPECT_FALSE(d.btnOK.Enabled());
        forms::test::click(d.btnOK);  // disabled: nothing happens
        EXPECT_TRUE(d.Visible());
        forms::test::click(d.OptATXConvert[1]);
        EXPECT_TRUE(d.btnOK.Enabled());
        forms::test::click(d.btnOK);
    });
    auto& dlg = forms::instance<dlgTessadoConvert>();
    dlg.Show(forms::Modal);
    EXPECT_EQ(dlg.ConvertType(), 2);
}

TEST_F(ConvertDialog, CancelAndTheCloseBoxGiveNoConversion) {
    using Script = std::function<void(dlgTessadoConvert&)>;
    // Both scripts choose an option first, so 0 afterwards shows that giving up discards a choice
    // already made, not merely that none was made.
    const Script scripts[] = {
        [](dlgTessadoConvert& d) { forms::test::click(d.OptATXConvert[0]); forms::test::click(d.btnCancel); },
        [](dlgTessadoConvert& d) { forms::test::click(d.OptATXConvert[0]); forms::test::close(d); },
    };
    for (const Script& script : scripts) {
        services.onModal("dlgTessadoConvert", [&](forms::Form& f) { script(static_cast<dlgTessadoConvert&>(f)); });
        auto& dlg = forms::instance<dlgTessadoConvert>();
        dlg.Show(forms::Modal);
        EXPECT_EQ(dlg.ConvertType(), 0);
    }
    // The choice survives the closing; the next showing starts without one.
    services.onModal("dlgTessadoConvert", [](forms::Form& f) {
        auto& d = static_cast<dlgTessadoConvert&>(f);
        forms::test::click(d.OptATXConvert[0]);
        forms::test::click(d.btnOK);
    });
    auto& dlg = forms::instance<dlgTessadoConvert>();
    dlg.Show(forms::Modal);
    EXPECT_EQ(dlg.ConvertType(), 1);
    EXPECT_FALSE(dlg.Loaded());
    forms::instance<dlgTessadoConvert>().Show(forms::Modal);  // closed by its frame, no script
    EXPECT_EQ(dlg.ConvertType(), 0);
}

// ---- through the window ----------------------------------------------------------------------

class TemplateOpen : public testing::ShellTest {
protected:
    std::filesystem::path file(const std::string& name) const { return tmp_.path() / name; }
    void writeTemplate(const std::filesystem::path& p, const Bytes& b) {
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. Binary mode keeps bytes with the value 10 from being expanded on Windows.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    void open(const std::filesystem::path& p) {
        // The answer is queued before the menu command, which asks for the file while userChoose
        // is still running.
        services_.answerFile(p.string());
        w().menuOpen.userChoose();
    }
};

TEST_F(TemplateOpen, ConvertedIntoAnUnsavedProjectOfTheChosenType) {
    settingsType(kTypeSWlan);
    frmQuornwork& win = start();
    Bytes atx = templateBytes(21);
    for (std::size_t t = 0; t < 3; ++t) atx[kAtxExt + 2 + t] = 0;  // fixed-length lookup tables
    // 0x0A is 10 and fits the five bits of option 88, so the saved field can be compared directly;
    // a random byte above 31 would be capped.
    atx[kAtxPacked + 22] = 0x0A;
    writeTemplate(file("Shop.ATX"), atx);
    State().PjtPath = "/projects/before.crw";
    services_.onModal("dlgTessadoConvert", [](forms::Form& f) {
        auto& d = static_cast<dlgTessadoConvert&>(f);
        forms::test::click(d.OptATXConvert[1]);
        forms::test::click(d.btnOK);
    });
    mark();
    open(file("Shop.ATX"));
    EXPECT_TRUE(services_.messages.empty());
    DesignerState& s = State();
    EXPECT_EQ(s.TerminalType, kTypeR);
    EXPECT_TRUE(win.TerminalTypeX.Checked());
    EXPECT_FALSE(win.TerminalTypeSW.Checked());
    EXPECT_EQ(win.TreeView1.NodeCount(), 33);
    EXPECT_TRUE(win.menuLookup.Visible());
    EXPECT_EQ(s.PjtSaved, 0);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(s.PjtPath, "/projects/before.crw");
    EXPECT_EQ(s.PjtName, "Shop");
    EXPECT_EQ(s.HasFile, kTrue);
    EXPECT_EQ(win.Caption(), "Shop(Corvane R) - Loomcraft");
    const auto calls = callsSinceMark();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ucStartup.Init_tvPrompt"), calls.end());

    // Save asks for a file, proposing the template's name, and writes the converted record.
    services_.answerFile(file("Shop.crv").string());
    win.menuSave.userChoose();
    ASSERT_EQ(services_.fileDialogs.size(), 2u);
    EXPECT_EQ(services_.fileDialogs[1].fileName, "Shop");
    const Bytes b = readBytes(file("Shop.crv"));
    ASSERT_EQ(b.size(), 18942u);
    auto same = [&](std::size_t sx, std::size_t ax, std::size_t n) {
        return Bytes(b.begin() + long(sx), b.begin() + long(sx + n)) == Bytes(atx.begin() + long(ax), atx.begin() + long(ax + n));
    };
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 10), Bytes({'C', 'r', 'v', 'X', '-', '1', '.', '1', '2', ' '}));
    EXPECT_TRUE(same(10, 8, 2));
    EXPECT_TRUE(same(12, kAtxPacked, 2));          // BarcodeBits 0 and 1: options 0-15
    EXPECT_TRUE(same(12 + 5, kAtxPacked + 5, 2));  // bytes 5 and 6
    // The mask drops bits 5 to 7, which hold options 89 and 90 and do not come from the template.
    EXPECT_EQ(b[12 + 22] & 31, 0x0A);              // option 88 from packed byte 22
    EXPECT_TRUE(same(kSxMenus + 350 * 9, kAtxMenus + 250 * 9, 250));
    EXPECT_TRUE(same(kSxForms + 1215 * 9 + 37, kAtxForms + 601 * 9 + 23, 576));
    EXPECT_TRUE(same(kSxLookups + 122 * 2, kAtxLookups + 19 * 2, 19));
    EXPECT_EQ(b[kSxStartup + 5], atx[kAtxSystem + 0]);   // X ports pass unchanged
    EXPECT_EQ(b[kSxStartup + 27], atx[kAtxSystem + 1]);
    EXPECT_TRUE(same(kSxStartup + 46, kAtxPassword, 10));
    EXPECT_EQ(b[kSxWedge + 1], atx[kAtxPacked + 4]);
    EXPECT_EQ(State().WedgeOptions, UnpackWedgeOptions(b[kSxWedge + 1])); // what the wedge dialog starts from
    EXPECT_EQ(b[kSxWedge + 3], 0x0A);
    EXPECT_TRUE(same(kSxPrompts + 1282 + 4 * 21, kAtxPrompts + 1329 + 2 * 21, 42));
    EXPECT_EQ(State().PjtPath, file("Shop.crv").string());
}

TEST_F(TemplateOpen, CancelInTheDialogChangesNothing) {
    settingsType(kTypeSWlan);
    frmQuornwork& win = start();
    writeTemplate(file("Old.atx"), templateBytes(4));
    State().PjtName = "orders";
    const Bytes sx = bytesOf(State().SX), wl = bytesOf(State().W);
    using Script = std::function<void(forms::Form&)>;
    const Script scripts[] = {
        [](forms::Form& f) { forms::test::click(static_cast<dlgTessadoConvert&>(f).btnCancel); },
        [](forms::Form& f) {
            forms::test::click(static_cast<dlgTessadoConvert&>(f).OptATXConvert[0]);
            forms::test::close(f);
        },
    };
    for (const Script& script : scripts) {
        services_.onModal("dlgTessadoConvert", script);
        open(file("Old.atx"));
        EXPECT_EQ(State().TerminalType, kTypeSWlan);
        EXPECT_EQ(State().PjtName, "orders");
        EXPECT_EQ(bytesOf(State().SX), sx);
        EXPECT_EQ(bytesOf(State().W), wl);
        EXPECT_EQ(win.TreeView1.NodeCount(), 14);
        EXPECT_TRUE(win.TerminalTypeSW.Checked());
    }
    // Two showings for two scripts prove that each attempt reached the dialog and did not stop
    // earlier.
    EXPECT_EQ(services_.modalForms.size(), 2u);
    EXPECT_TRUE(services_.messages.empty());
}

} // namespace
} // namespace designer
