// The batch type conversion on the record: widths, refitted texts, port menus and port codes.
#include "designer/shell/conversion.h"

#include "designer/project/state.h"
#include "platform/core/codepage.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace designer;
using corvane::test::TempDir;

namespace {

std::string nuls(std::size_t n) { return std::string(n, '\0'); }
std::string bytes(std::string_view text, std::size_t length) {
    std::string r(text);
    r.resize(length, '\0');
    return r;
}
// A port menu line: the text padded with blanks to the width, then NULs to 21; no text is NULs only.
std::string menuLine(std::string_view text, std::size_t width) {
    if (text.empty()) return nuls(21);
    // A text longer than width is cut, a shorter one gets blanks: "2.IrDA" at width 16 becomes 6
    // characters, 10 blanks and 5 NULs.
    std::string r(text);
    r.resize(width, ' ');
    r.resize(21, '\0');
    return r;
}

// Writes raw bytes into the field, NULs inside the text included, and clears the rest first; text
// beyond N bytes is dropped. A literal with a NUL inside needs an explicit length at the caller.
template <std::size_t N>
void put(FixStr<N>& f, std::string_view raw) {
    std::memset(f.bytes, 0, N);
    std::memcpy(f.bytes, raw.data(), std::min(N, raw.size()));
}
template <std::size_t N>
std::string raw(const FixStr<N>& f) {
    return std::string(f.raw());
}

// Every line of the prompts area but the port menus, with its stored length.
struct LineRef {
    char* bytes;
    std::size_t n;
};
// Collects lines of differing FixStr lengths behind one type, so tests can treat them in one loop.
// The port menus are left out because their texts are replaced, not refitted, and Reserved because
// it must stay untouched. ExtendedSettingLines lie in Startup but follow the same width rule.
std::vector<LineRef> refittedLines(DesignerState& s) {
    std::vector<LineRef> lines;
    auto add = [&](auto& group) {
        for (auto& l : group) lines.push_back({l.bytes, l.size()});
    };
    SXPromptsArea& p = s.SX.Prompts;
    add(p.MainMenu), add(p.Util), add(p.DelData), add(p.Confirm), add(p.MemPower), add(p.LoadLookup);
    add(p.Settings), add(p.BaudRate), add(p.Backlight), add(p.DataDel), add(p.EntOpt), add(p.ViewSettings);
    add(p.SysFault), add(p.Upload), add(p.SetPhoneNum), add(p.SaveRec), add(p.DelRec), add(p.AutoDelData);
    add(p.SetPWD), add(p.Connecting), add(p.ModemConn), add(p.ErrMsg), add(p.Misc), add(p.MiscCont);
    add(s.SX.Startup.ExtendedSettingLines);
    return lines;
}

class Conversion : public ::testing::Test {
protected:
    ScopedState scoped;
    DesignerState& s = scoped.get();

    void SetUp() override {
        // With no language file to read, the port menus take their built-in texts, whatever
        // language files the machine has.
        s.LangFile = "/nonexistent/Language/English/English.lng";
    }
    void makeType(const char* type) {
        // Sets the type together with the two fields that must agree with it. LineWidth holds the
        // small-font width first and the large-font width second. The fields are written directly
        // instead of creating a new project, so the rest of the record stays as it is.
        s.TerminalType = type;
        s.LineWidth = std::string_view(type) == kTypeS ? std::array<std::int16_t, 2>{16, 12}
                                                        : std::array<std::int16_t, 2>{20, 15};
        s.PjtTag = std::string_view(type) == kTypeS ? "CrvS-1.12" : "CrvX-1.12";
    }
};

// Full-width texts in every line of the prompts area: the 21-character lines hold 20 bytes of
// text, the 16-character lines 15.
TEST_F(Conversion, PromptsAreaTakesTheWidthsOfTheNewTypeAndFont) {
    struct Case {
        const char* from;
        std::uint8_t largeFont;
        std::string line21;  // a full 21-character line afterwards
        std::string line16;  // a full 16-character line afterwards
    };
    // from names the old type; the widths are those of the new one. S to X gives 20 and 15, X to S
    // gives 16 and 12. A 16-character line keeps its last byte as NUL, so it holds at most 15
    // bytes of text: 15 for the widths 20, 15 and 16, but 12 for 12.
    const Case cases[] = {
        {kTypeS, 0, bytes("ABCDEFGHIJKLMNOPQRST", 21), bytes("ABCDEFGHIJKLMNO", 16)},
        {kTypeS, 1, bytes("ABCDEFGHIJKLMNO", 21), bytes("ABCDEFGHIJKLMNO", 16)},
        {kTypeR, 0, bytes("ABCDEFGHIJKLMNOP", 21), bytes("ABCDEFGHIJKLMNO", 16)},
        {kTypeR, 1, bytes("ABCDEFGHIJKL", 21), bytes("ABCDEFGHIJKL", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " large font " + std::to_string(c.largeFont));
        makeType(c.from);
        s.SX.Startup.LargeFontPrompts = c.largeFont;
        for (LineRef l : refittedLines(s)) {
            std::memset(l.bytes, 0, l.n);
            // n - 1 leaves a final NUL: 20 letters fill a 21-byte line, 15 a 16-byte line. Each
            // line is as full as it can be, so a new width below that shows as a cut.
            std::memcpy(l.bytes, "ABCDEFGHIJKLMNOPQRST", l.n - 1);
        }
        put(s.SX.Prompts.Reserved, "reserved\x01\x02\x03\x04");

        ConvertBatchProject(s);

        for (LineRef l : refittedLines(s))
            ASSERT_EQ(std::string(l.bytes, l.n), l.n == 21 ? c.line21 : c.line16);
        EXPECT_EQ(raw(s.SX.Prompts.Reserved), bytes("reserved\x01\x02\x03\x04", 13));
    }
}

TEST_F(Conversion, PromptsLinesWithNulsAndShortTexts) {
    struct Case {
        std::string before;
        std::string after;  // X to S, small font: width 16 for the 21-character line
    };
    // The explicit length 19 keeps the letters behind the NUL; without it the string would end at
    // AB and the case would not differ from a short text.
    const Case cases[] = {
        // a NUL in the kept part becomes a blank, and so does everything behind it
        {bytes(std::string("AB\0CDEFGHIJKLMNOPQR", 19), 21), bytes("AB              ", 21)},
        // no text: blanks to the width, then NULs
        {nuls(21), bytes("                ", 21)},
        // a short text is padded with blanks and keeps every character
        {bytes("Hello", 21), bytes("Hello           ", 21)},
    };
    for (const Case& c : cases) {
        makeType(kTypeR);
        put(s.SX.Prompts.MainMenu[0], c.before);
        // The shorter line gets the first 16 bytes of the same text. At width 16 it can keep 15 of
        // them, so "Hello" ends as the five letters, ten blanks and a NUL.
        put(s.SX.Prompts.MemPower[0], c.before.substr(0, 16));
        ConvertBatchProject(s);
        EXPECT_EQ(raw(s.SX.Prompts.MainMenu[0]), c.after);
        // the 16-character line keeps 15 bytes
        EXPECT_EQ(raw(s.SX.Prompts.MemPower[0]), c.after.substr(0, 15) + nuls(1));
    }
}

TEST_F(Conversion, TagWidthsAndTypeFollowTheNewType) {
    makeType(kTypeS);
    put(s.SX.Tag, bytes("CrvS-1.12", 10));
    ConvertBatchProject(s);
    EXPECT_EQ(s.TerminalType, "Corvane R");
    EXPECT_EQ(s.PjtTag, "CrvX-1.12");
    EXPECT_EQ(s.LineWidth, (std::array<std::int16_t, 2>{20, 15}));
    EXPECT_EQ(raw(s.SX.Tag), bytes("CrvS-1.12", 10)); // the next save writes the tag

    ConvertBatchProject(s);
    EXPECT_EQ(s.TerminalType, "Corvane S");
    EXPECT_EQ(s.PjtTag, "CrvS-1.12");
    EXPECT_EQ(s.LineWidth, (std::array<std::int16_t, 2>{16, 12}));
}

TEST_F(Conversion, PortMenusComeFromTheLanguageFileForTheNewType) {
    struct Case {
        const char* from;
        std::uint8_t largeFont;
        std::uint8_t bluetooth;
        std::vector<std::string> upload, download;
    };
    // Each port line starts as this text, so a line the conversion skips can be told from one it
    // clears to NULs.
    const std::string kept = bytes("kept", 21);
    // BluetoothUse matters when converting to S: 0 names the modem in both menus, 1 puts Bluetooth
    // in the upload menu, 2 in the download menu and 3 in both. Going to X it changes nothing, as
    // the case with 3 still lists the modem. In the large font the headings shrink to one line,
    // and lines left over become NULs.
    const Case cases[] = {
        {kTypeR, 0, 0,
         {menuLine("Send Data or", 16), menuLine("lookup file via:", 16), menuLine("1.Cradle-IR", 16),
          menuLine("2.IrDA", 16), menuLine("3. Modem", 16), menuLine("4. Acoustic Co.", 16)},
         {menuLine("Get Program", 16), menuLine("or Lookup file", 16), menuLine("via:", 16),
          menuLine("1.Cradle-IR", 16), menuLine("2.IrDA", 16), menuLine("3.Modem", 16)}},
        {kTypeR, 0, 3,
         {menuLine("Send Data or", 16), menuLine("lookup file via:", 16), menuLine("1.Cradle-IR", 16),
          menuLine("2.IrDA", 16), menuLine("3. Bluetooth SPP", 16), menuLine("4. Acoustic Co.", 16)},
         {menuLine("Get Program", 16), menuLine("or Lookup file", 16), menuLine("via:", 16),
          menuLine("1.Cradle-IR", 16), menuLine("2.IrDA", 16), menuLine("3.Bluetooth SPP", 16)}},
        {kTypeR, 1, 1,
         {menuLine("Send via:", 12), menuLine("1.Cradle-IR", 12), menuLine("2.IrDA", 12), menuLine("3.BT SPP", 12),
          menuLine("4.A/C", 12), nuls(21)},
         {menuLine("Get Prog via", 12), menuLine("1.Cradle-IR", 12), menuLine("2.IrDA", 12),
          menuLine("3.Modem", 12), nuls(21), nuls(21)}},
        {kTypeR, 1, 2,
         {menuLine("Send via:", 12), menuLine("1.Cradle-IR", 12), menuLine("2.IrDA", 12), menuLine("3.Modem", 12),
          menuLine("4.A/C", 12), nuls(21)},
         // "3.Bluetooth SPP" is cut to the 12 bytes of the line
         {menuLine("Get Prog via", 12), menuLine("1.Cradle-IR", 12), menuLine("2.IrDA", 12),
          menuLine("3.Bluetooth ", 12), nuls(21), nuls(21)}},
        // an unknown Bluetooth use leaves the two lines that follow it as they were
        {kTypeR, 0, 7,
         {menuLine("Send Data or", 16), menuLine("lookup file via:", 16), menuLine("1.Cradle-IR", 16),
          menuLine("2.IrDA", 16), kept, menuLine("4. Acoustic Co.", 16)},
         {menuLine("Get Program", 16), menuLine("or Lookup file", 16), menuLine("via:", 16),
          menuLine("1.Cradle-IR", 16), menuLine("2.IrDA", 16), kept}},
        {kTypeS, 0, 3,
         {menuLine("Send Data via:", 20), menuLine("1.Direct-RS232", 20), menuLine("2.Cradle-IR", 20),
          menuLine("3.IrDA", 20), menuLine("4.Keyboard Wedge", 20), menuLine("5.Modem", 20)},
         {menuLine("Get Program or", 20), menuLine("Lookup files via:", 20), menuLine("1.Direct-RS232", 20),
          menuLine("2.Cradle-IR", 20), menuLine("3.IrDA", 20), menuLine("4.Modem", 20)}},
        {kTypeS, 1, 0,
         {menuLine("Send via:", 15), menuLine("1.Direct-RS232", 15), menuLine("2.Cradle-IR", 15),
          menuLine("3.IrDA", 15), menuLine("4.KB Wedge", 15), menuLine("5.Modem", 15)},
         {menuLine("Get Prog via", 15), menuLine("1.Direct-RS232", 15), menuLine("2.Cradle-IR", 15),
          menuLine("3.IrDA", 15), menuLine("4.Modem", 15), nuls(21)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " large font " + std::to_string(c.largeFont) + " Bluetooth " +
                     std::to_string(c.bluetooth));
        makeType(c.from);
        s.SX.Startup.LargeFontPrompts = c.largeFont;
        s.SX.Startup.BluetoothUse = c.bluetooth;
        for (auto& l : s.SX.Prompts.UpldPort) put(l, kept);
        for (auto& l : s.SX.Prompts.DwldPort) put(l, kept);
        ConvertBatchProject(s);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(raw(s.SX.Prompts.UpldPort[i]), c.upload[std::size_t(i)]) << "upload line " << i;
            EXPECT_EQ(raw(s.SX.Prompts.DwldPort[i]), c.download[std::size_t(i)]) << "download line " << i;
        }
        EXPECT_EQ(s.SX.Startup.BluetoothUse, c.bluetooth);
    }
}

TEST_F(Conversion, PortMenusReadTheKeysOfTheNewTypesSection) {
    TempDir tmp;
    const auto lng = tmp / "Deutsch.lng";
    // The new type is S, so [SPrompts] counts and the different Item1 under [XPrompts] must not
    // appear. With BluetoothUse 1 the fifth upload line reads Item7 in place of a modem text.
    // Item2 is present but empty, while keys not listed fall back to built-in texts. The temporary
    // stream is closed before ConvertBatchProject reads the file.
    std::ofstream(lng) << "[SPrompts]\n"
                          "Default small UpldPort Item1=Senden ueber\n"
                          "Default small UpldPort Item7=3.Funk\n"
                          "Default small DwldPort Item2=\n"
                          "Default small DwldPort Item3=Ein sehr langer Menuetext\n"
                          "[XPrompts]\n"
                          "Default small UpldPort Item1=nur fuer X\n";
    s.LangFile = lng.string();
    makeType(kTypeR);
    s.SX.Startup.BluetoothUse = 1;
    ConvertBatchProject(s);
    EXPECT_EQ(raw(s.SX.Prompts.UpldPort[0]), menuLine("Senden ueber", 16));
    EXPECT_EQ(raw(s.SX.Prompts.UpldPort[4]), menuLine("3.Funk", 16));
    EXPECT_EQ(raw(s.SX.Prompts.DwldPort[1]), nuls(21));               // an empty text
    EXPECT_EQ(raw(s.SX.Prompts.DwldPort[2]), menuLine("Ein sehr langer ", 16)); // cut to the line
    EXPECT_EQ(raw(s.SX.Prompts.DwldPort[5]), menuLine("3.Modem", 16)); // missing key: built-in text
}

TEST_F(Conversion, FormPromptsAndMenuTextsFollowTheirOwnFont) {
    const std::string full = bytes("ABCDEFGHIJKLMNOPQRST", 21);
    const std::string withNul = bytes(std::string("AB\0DEFGHIJKLMNOPQRST", 20), 21);
    makeType(kTypeR);
    // Form prompts are refitted where FormUsed is not 0, so forms 0 and 1 are and form 2 is not.
    // Each form's own Font selects the width, not LargeFontPrompts: 16 for form 0, 12 for form 1.
    s.FormUsed = {1, 1, 0};
    s.SX.Form[0].Font = 0;
    s.SX.Form[1].Font = 1;
    s.SX.Form[2].Font = 0;
    for (int f = 0; f < 3; ++f)
        for (auto& p : s.SX.Form[f].Prompt) put(p, full);
    put(s.SX.Form[0].Prompt[1], withNul);
    put(s.SX.Form[0].Prompt[2], nuls(21));
    // 2 is not a count of items: Item_Caption[9] of this menu is refitted too. A value other than
    // 0 marks the menu as used.
    s.MenuUsed = {2, 0};
    s.SX.Menu[0].Font = 0;
    s.SX.Menu[1].Font = 2; // any value but 0 is the large font
    for (int m = 0; m < 2; ++m) {
        put(s.SX.Menu[m].Menu_Caption, full);
        for (auto& i : s.SX.Menu[m].Item_Caption) put(i, full);
    }

    ConvertBatchProject(s);

    // Prompts and captions are cut without blanks being added, unlike the lines of the prompts
    // area, so an empty prompt stays NULs and a NUL inside keeps its place.
    const std::string small = bytes("ABCDEFGHIJKLMNOP", 21);
    const std::string large = bytes("ABCDEFGHIJKL", 21);
    EXPECT_EQ(raw(s.SX.Form[0].Prompt[0]), small);
    EXPECT_EQ(raw(s.SX.Form[0].Prompt[1]), bytes(std::string("AB\0DEFGHIJKLMNOP", 16), 21)); // NUL kept
    EXPECT_EQ(raw(s.SX.Form[0].Prompt[2]), nuls(21));
    EXPECT_EQ(raw(s.SX.Form[0].Prompt[7]), small);
    EXPECT_EQ(raw(s.SX.Form[1].Prompt[0]), large);
    EXPECT_EQ(raw(s.SX.Form[2].Prompt[0]), full); // a form not in use keeps its prompts
    EXPECT_EQ(raw(s.SX.Menu[0].Menu_Caption), small);
    EXPECT_EQ(raw(s.SX.Menu[0].Item_Caption[9]), small);
    EXPECT_EQ(raw(s.SX.Menu[1].Menu_Caption), large); // every caption is refitted
    EXPECT_EQ(raw(s.SX.Menu[1].Item_Caption[0]), full); // the items only of menus in use

    // S to X widens: nothing is cut, and what was cut does not come back
    ConvertBatchProject(s);
    EXPECT_EQ(raw(s.SX.Form[0].Prompt[0]), small);
    EXPECT_EQ(raw(s.SX.Form[1].Prompt[0]), large);
    EXPECT_EQ(raw(s.SX.Menu[1].Menu_Caption), large);
}

TEST_F(Conversion, DoubleByteCharacterAcrossTheWidthGoesWhole) {
    platform::codepage::setCurrent("cp932");
    // 15 single bytes, then one double-byte character on bytes 15 and 16
    const std::string text = std::string("ABCDEFGHIJKLMNO") + "\x82\xA0" + "QR";
    // The width of S, 16, falls between the two bytes of the last character. Keeping the first
    // alone would leave half a character, so both go and 15 bytes remain. The prompts line is then
    // padded back to 16 with a blank; the form prompt and the menu caption are not.
    makeType(kTypeR);
    s.FormUsed = {1};
    put(s.SX.Prompts.MainMenu[0], text);
    put(s.SX.Form[0].Prompt[0], text);
    put(s.SX.Menu[0].Menu_Caption, text);
    ConvertBatchProject(s);
    // cp932 is needed only during the conversion. It is changed back before the checks, so that a
    // failing check cannot leave it set for later tests.
    platform::codepage::setCurrent("");
    EXPECT_EQ(raw(s.SX.Prompts.MainMenu[0]), bytes("ABCDEFGHIJKLMNO ", 21)); // one blank for the lost byte
    EXPECT_EQ(raw(s.SX.Form[0].Prompt[0]), bytes("ABCDEFGHIJKLMNO", 21));    // NUL at once
    EXPECT_EQ(raw(s.SX.Menu[0].Menu_Caption), bytes("ABCDEFGHIJKLMNO", 21));
}

TEST_F(Conversion, PortCodesKeepTheirMethod) {
    struct Case {
        bool toX;
        std::uint8_t upload, uploadAfter, download, downloadAfter;
    };
    // A code is the line's number in the port menu less one. X has Direct-RS232 in front, so
    // Cradle-IR moves from 0 to 1 and IrDA from 1 to 2. The modem moves from 2 to 4 for uploads
    // but to 3 for downloads, because just the upload menu of X lists Keyboard Wedge before it.
    // Codes without a counterpart, 255 or 200 for instance, fall to Cradle-IR.
    const Case cases[] = {
        // S to X: Cradle-IR, IrDA and Modem keep their names; Bluetooth SPP (3, or 4 as saved) becomes Cradle-IR
        {true, 0, 1, 0, 1},   {true, 1, 2, 1, 2},   {true, 2, 4, 2, 3},
        {true, 3, 1, 3, 1},   {true, 4, 1, 9, 1},   {true, 255, 1, 255, 1},
        // X to S: Direct-RS232 and Keyboard Wedge become Cradle-IR
        {false, 0, 0, 0, 0},  {false, 1, 0, 1, 0},  {false, 2, 1, 2, 1},
        {false, 3, 0, 3, 2},  {false, 4, 2, 4, 0},  {false, 200, 0, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.toX) + " " + std::to_string(c.upload) + " " + std::to_string(c.download));
        makeType(c.toX ? kTypeS : kTypeR);
        s.SX.Startup.UploadPort = c.upload;
        s.SX.Startup.DownloadPort = c.download;
        ConvertBatchProject(s);
        EXPECT_EQ(s.SX.Startup.UploadPort, c.uploadAfter);
        EXPECT_EQ(s.SX.Startup.DownloadPort, c.downloadAfter);
    }
}

// Everything the conversion does not name keeps its bytes.
TEST_F(Conversion, EverythingElseInTheRecordIsKept) {
    makeType(kTypeR);
    s.FormUsed.fill(1);
    s.MenuUsed.fill(1);
    auto* rec = reinterpret_cast<unsigned char*>(&s.SX);
    // The letters leave no zero byte in the record, and the font bytes become letters too, which
    // selects the large font. A cleared or blanked byte outside the named fields therefore stands
    // out.
    for (std::size_t i = 0; i < sizeof s.SX; ++i) rec[i] = static_cast<unsigned char>('a' + i % 26);
    const std::vector<unsigned char> before(rec, rec + sizeof s.SX);

    ConvertBatchProject(s);

    std::vector<bool> written(sizeof s.SX, false);
    // Marks bytes that may change, not bytes that must; the other tests check their contents. The
    // offset is counted from the start of the record, so field has to point into s.SX.
    auto mark = [&](const void* field, std::size_t n) {
        const std::size_t at = static_cast<const unsigned char*>(field) - rec;
        for (std::size_t i = 0; i < n; ++i) written[at + i] = true;
    };
    // Up to Reserved the prompts area is refitted or replaced as a whole, which relies on Reserved
    // lying behind the lines. Bytes from Reserved on stay unmarked and have to be unchanged.
    mark(&s.SX.Prompts, offsetof(SXPromptsArea, Reserved));
    mark(&s.SX.Startup.ExtendedSettingLines, sizeof s.SX.Startup.ExtendedSettingLines);
    mark(&s.SX.Startup.UploadPort, 1);
    mark(&s.SX.Startup.DownloadPort, 1);
    for (auto& f : s.SX.Form) mark(&f.Prompt, sizeof f.Prompt);
    for (auto& m : s.SX.Menu) {
        mark(&m.Menu_Caption, sizeof m.Menu_Caption);
        mark(&m.Item_Caption, sizeof m.Item_Caption);
    }
    for (std::size_t i = 0; i < sizeof s.SX; ++i) {
        if (!written[i]) {
            ASSERT_EQ(rec[i], before[i]) << "record byte " << i;
        }
    }
}

} // namespace

// ---- the command in the window -------------------------------------------------------------------

#include "shell_fixture.h"

namespace designer::testing {
namespace {

std::string fileHead(const std::filesystem::path& p, std::size_t n) {
    std::ifstream in(p, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), std::streamsize(n));
    // A file shorter than n, or one that cannot be opened, gives a string of just the bytes
    // actually read, so the caller checks the size before looking inside.
    head.resize(std::size_t(in.gcount()));
    return head;
}

TEST_F(ShellTest, ConversionOfAnUnmodifiedProjectRunsAtOnce) {
    frmQuornwork& win = start();
    DesignerState& s = State();
    s.PjtName = "orders";
    s.PjtSaved = 1;
    s.PjtPath = (tmp_ / "orders.crv").string();
    // Opens a page, so that the conversion has an edit to commit first; the expected calls below
    // begin with ucMenu.CommitOpenEdit for this reason.
    forms::test::clickNode(win.TreeView1, "Menu2");

    mark();
    win.menuTypeCon.userChoose();
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(s.TerminalType, "Corvane R");
    EXPECT_EQ(s.PjtTag, "CrvX-1.12");
    EXPECT_TRUE(win.TerminalTypeX.Checked());
    EXPECT_FALSE(win.TerminalTypeS.Checked());
    EXPECT_EQ(win.menuTypeCon.Caption(), "Convert to Corvane S format");
    EXPECT_EQ(win.Caption(), "untitled(Corvane R) - Loomcraft");
    EXPECT_EQ(s.PjtName, "orders"); // the name is proposed by the next save
    EXPECT_EQ(s.PjtSaved, 0);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(win.AskOnClose, 2);
    EXPECT_TRUE(isFront(win.lv1));
    EXPECT_EQ(win.lv1.Count(), 6);
    EXPECT_EQ(win.TreeView1.NodeCount(), 33); // the same tree and selection
    EXPECT_EQ(win.TreeView1.SelectedItem(), &win.TreeView1.Nodes("Menu2"));
    EXPECT_FALSE(win.pb1.Visible());
    EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{"ucMenu.CommitOpenEdit", "ucStartup.BindValue",
                                                          "ucXInitSettings.BindValue"}));

    mark();
    win.menuTypeCon.userChoose();
    EXPECT_EQ(s.TerminalType, "Corvane S");
    EXPECT_TRUE(win.TerminalTypeS.Checked());
    EXPECT_EQ(win.menuTypeCon.Caption(), "Convert to Corvane R format");
    EXPECT_EQ(win.Caption(), "untitled(Corvane S) - Loomcraft");
    // No CommitOpenEdit this time: the first conversion brought lv1 to the front, so no page is
    // open. The settings page bound follows the new type, ucInitSettings for S and ucXInitSettings
    // for R.
    EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{"ucStartup.BindValue", "ucInitSettings.BindValue"}));
}

TEST_F(ShellTest, ConversionSaveQuestion) {
    struct Case {
        const char* name;
        int answer;
        bool saved;                        // the project had a file
        std::optional<std::string> chosen; // the save dialog's answer after Yes, when it is shown
        bool converted;
        std::uint8_t modifiedAfter;
    };
    const Case cases[] = {
        {"Cancel", forms::mb::Cancel, false, std::nullopt, false, 1},
        {"No", forms::mb::No, false, std::nullopt, true, 1},
        // Cancel in the save dialog after Yes keeps the project as it was, texts uncut.
        {"Yes, then Cancel in the save dialog", forms::mb::Yes, false, std::nullopt, false, 1},
        {"Yes, a file chosen", forms::mb::Yes, false, "Chosen.crv", true, 0},
        {"Yes, with a writable file", forms::mb::Yes, true, std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        services_.messages.clear();
        services_.fileDialogs.clear();
        frmQuornwork& win = start();
        DesignerState& s = State();
        const std::filesystem::path own = tmp_ / "Own.crv";
        std::filesystem::remove(own);
        if (c.saved) {
            s.PjtSaved = 1;
            s.PjtPath = own.string();
            s.PjtName = "Own";
        }
        // The large font makes the new width 15, so the 20-character line loses its last five.
        // That loss shows whether the text was cut, and whether the file was written before or
        // after the cut.
        s.SX.Startup.LargeFontPrompts = 1;
        s.SX.Prompts.MainMenu[0].set("A full line of text!");
        s.PjtModified = 1;
        const std::string filter = win.cdQuornX.Filter;

        services_.answerMessage(c.answer);
        // A file answer is queued only when the save dialog will open: Yes for a project without a
        // file. std::nullopt stands for Cancel in it.
        if (c.answer == forms::mb::Yes && !c.saved)
            services_.answerFile(c.chosen ? std::optional<std::string>((tmp_ / *c.chosen).string()) : std::nullopt);
        win.menuTypeCon.userChoose();

        ASSERT_EQ(services_.messages.size(), 1u);
        EXPECT_EQ(services_.messages[0].request.prompt, "The project has changed.\r\nDo you want to save the changes?");
        EXPECT_EQ(services_.messages[0].request.title, "Loomcraft for Corvane Halverdun");
        EXPECT_EQ(s.TerminalType, c.converted ? "Corvane R" : "Corvane S");
        EXPECT_EQ(s.PjtModified, c.modifiedAfter);
        EXPECT_EQ(std::string(s.SX.Prompts.MainMenu[0].raw()),
                  c.converted ? bytes("A full line of ", 21) : bytes("A full line of text!", 21));
        if (c.answer == forms::mb::Yes && !c.saved) {
            ASSERT_EQ(services_.fileDialogs.size(), 1u);
            EXPECT_TRUE(services_.fileDialogs[0].save);
            EXPECT_EQ(services_.fileDialogs[0].filter.rfind("Loomcraft Program (*.crv)", 0), 0u)
                << services_.fileDialogs[0].filter;
        }
        if (!c.converted) {
            EXPECT_EQ(win.cdQuornX.Filter, filter);
            EXPECT_TRUE(win.TerminalTypeS.Checked());
        }
        // What Yes saved is the project in its old type, before any text was cut.
        const std::filesystem::path written = c.saved ? own : c.chosen ? tmp_ / *c.chosen : std::filesystem::path();
        if (!written.empty()) {
            const std::string head = fileHead(written, kSXRecordSize);
            ASSERT_EQ(head.size(), kSXRecordSize);
            EXPECT_EQ(head.substr(0, 9), "CrvS-1.12");
            // The field's offset in the record is also its offset in the file, so the saved line
            // can be read without parsing. Tag and full text together show that saving came before
            // the conversion.
            EXPECT_EQ(head.substr(offsetof(SXProjectRecord, Prompts), 21), bytes("A full line of text!", 21));
            EXPECT_EQ(s.PjtSaved, 0); // the converted project has no file
        }
    }
}

TEST_F(ShellTest, ConversionWaitsForAnOpenEditAndBelongsToTheBatchTypes) {
    frmQuornwork& win = start();
    forms::test::clickNode(win.TreeView1, "Form1");
    // A page that refuses to commit its edit stops the conversion, and the type stays S.
    standin(PageId::ucForm).commitResult = false;
    win.menuTypeCon.userChoose();
    EXPECT_EQ(State().TerminalType, "Corvane S");

    standin(PageId::ucForm).commitResult = true;
    win.TerminalTypeSW.userChoose();
    // 1 is a code that either direction of the conversion would change, to 2 or to 0, so it shows
    // that nothing ran.
    State().SX.Startup.UploadPort = 1;
    // Calls the handler directly, past the menu's own state, to show that the handler checks the
    // type itself.
    win.menuTypeCon_Click(); // hidden and disabled for a wireless project; nothing to convert
    EXPECT_EQ(State().TerminalType, "Corvane S WLAN");
    EXPECT_EQ(State().SX.Startup.UploadPort, 1);
    EXPECT_EQ(win.Caption(), "untitled(Corvane S WLAN) - Loomcraft");
}

} // namespace
} // namespace designer::testing
