/*
 * Checks what PjtInit and SetPjtItems do to a DesignerState and in what order they call the
 * window. The byte tests fill both records with a marker, run PjtInit and compare every offset
 * with an Expected map, so a missing default and a stray write both fail. The maps are built from
 * literal file offsets for each family and terminal type. A fake window logs its calls as strings,
 * which lets the other tests compare whole sequences. The last test checks the node lists of the
 * two project trees by index.
 */
#include "designer/project/construction.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>

using namespace designer;
using corvane::test::TempDir;

namespace {

// No default listed in the maps below equals this value, so a byte that still holds it was not
// given its default.
constexpr std::uint8_t kMarker = 0xA5;

// Expected bytes of a record, by file offset; offsets not listed must still hold the marker.
class Expected {
public:
    // A later call replaces an earlier one for the same offset. The builders depend on this: they
    // zero a whole block first and then set its exceptions.
    void set(std::size_t off, std::uint8_t v) { bytes_[off] = v; }
    void fill(std::size_t off, std::size_t n, std::uint8_t v) {
        for (std::size_t i = 0; i < n; ++i) set(off + i, v);
    }
    // Consecutive bytes from off on, one for each list entry.
    void values(std::size_t off, std::initializer_list<int> vs) {
        for (int v : vs) set(off++, static_cast<std::uint8_t>(v));
    }
    // `text` then NULs to the field's end.
    void text(std::size_t off, std::size_t n, std::string_view t) {
        // The text must be no longer than n, or it would run into the next field's expected bytes.
        fill(off, n, 0);
        for (std::size_t i = 0; i < t.size(); ++i) set(off + i, static_cast<std::uint8_t>(t[i]));
    }
    // Region written by the prompt defaults: checked by the prompt tests, here only "not marker".
    void rewritten(std::size_t off, std::size_t n) { rewritten_.emplace_back(off, n); }

    // An offset is looked up in three steps: an exact value wins, then a rewritten region, then
    // the marker. An exact value can therefore pin down single lines inside a region that is
    // otherwise checked loosely.
    void check(const void* record, std::size_t size) const {
        const auto* p = static_cast<const std::uint8_t*>(record);
        int reported = 0;
        // Stops after ten reports, since one shifted block could otherwise produce thousands.
        for (std::size_t i = 0; i < size && reported < 10; ++i) {
            std::uint8_t want = kMarker;
            if (auto it = bytes_.find(i); it != bytes_.end()) {
                want = it->second;
            } else if (inRewritten(i)) {
                if (p[i] == kMarker) {
                    ADD_FAILURE() << "prompt byte at offset " << i << " kept the marker";
                    ++reported;
                }
                continue;
            }
            if (p[i] != want) {
                ADD_FAILURE() << "offset " << i << ": " << int(p[i]) << ", expected " << int(want);
                ++reported;
            }
        }
    }

private:
    bool inRewritten(std::size_t i) const {
        // The end is exclusive, so adjoining regions do not share a byte.
        for (auto [off, n] : rewritten_)
            if (i >= off && i < off + n) return true;
        return false;
    }
    std::map<std::size_t, std::uint8_t> bytes_;
    std::vector<std::pair<std::size_t, std::size_t>> rewritten_;
};

// Defaults of the batch record. The blocks follow one another, so each start can be checked
// against the end before it: menus 35 + 3500 = 3535, forms 3535 + 12150 = 15685, tables 15685 +
// 366 = 16051.
Expected batchDefaults(bool typeR) {
    Expected e;
    // Nine characters and one NUL. Bytes 10 to 34 are not listed, so they must keep the marker;
    // that includes the BarcodeBits from byte 12 on, because PjtInit sets the option block without
    // packing it.
    e.text(0, 10, typeR ? "CrvX-1.12" : "CrvS-1.12");
    for (std::size_t m = 0; m < 10; ++m) e.fill(35 + 350 * m, 350, 0);
    for (std::size_t f = 0; f < 10; ++f) {
        const std::size_t b = 3535 + 1215 * f;
        e.fill(b, 1215, 0);
        // Forms are numbered from 1 in the record, while f counts from 0.
        e.set(b + 2, static_cast<std::uint8_t>(f + 1));
        e.values(b + 3, {0, 1, 1, 0, 1, 1, 1, 47, 0, 0, 1, 1, 1, 1, 58, 0});
        // Eight one-byte entries per array, one for each line of the form; these replace zeros
        // from the fill above.
        for (std::size_t l = 0; l < 8; ++l) {
            e.set(b + 205 + l, 2);   // Input_Type both
            e.set(b + 221 + l, 80);  // Max_Len
            e.set(b + 533 + l, 20);  // Maximum_Length
            e.set(b + 597 + l, 1);   // AutoEnter Scan+Enter
        }
    }
    for (std::size_t t = 0; t < 3; ++t) {
        const std::size_t b = 15685 + 122 * t;
        e.values(b, {0, 0, 0});
        e.fill(b + 3, 8, 1);
        e.fill(b + 11, 8, 1);
        e.values(b + 19, {0, 1, 0, 0, 0});
        // bytes 24 to 121 keep what they held
    }
    // The region ends at 16051 + 2455 = 18506; 13 zeros lead to 18519, five values to 18524 and 50
    // zeros to 18574, where the next block starts.
    e.rewritten(16051, 2455);
    e.fill(16051 + 2455, 13, 0);
    e.values(18519, {0, 0, 0, 0, 1});
    e.fill(18524, 50, 0);

    // From here offsets are relative to the start-up block. Its listed bytes run from 0 to 259
    // without a gap, so inserting a value means moving all that follow.
    const std::size_t s = 18574;
    e.values(s, {50, 0, 44, 0, 0, typeR ? 1 : 0});
    e.fill(s + 6, 21, 0);
    e.values(s + 27, {typeR ? 1 : 0, 0, 0, 2, 0, 1, 6});
    e.fill(s + 34, 12 + 12 + 10 + 1, 0);
    e.values(s + 69, {1, 0, 0, 1, 0, 2, 3, 0, 0, 0, 32, 23, 0});
    e.fill(s + 82, 1 + 1 + 1 + 30 + 1 + 21, 0);
    e.values(s + 137, {2, 1, 2});
    e.fill(s + 140, 10, 0);
    const char* sLines[5] = {"Set Date/Time", "Buzzer", "9.Key Click", "2.Barcode Read", "3.Warning Beep"};
    const char* xLines[5] = {"7. Set Date/Time", "Buzzer", "9.Key Click", "2.Barcode Good Read", "3.Warning Beep"};
    // Text is padded with spaces to the display width and the rest of the 21-byte slot is NUL:
    // "Buzzer" at width 16 is 6 letters, 10 spaces and 5 NULs, at width 20 it is 14 spaces and 1
    // NUL.
    const std::size_t width = typeR ? 20 : 16;
    for (std::size_t i = 0; i < 5; ++i) {
        std::string t = typeR ? xLines[i] : sLines[i];
        t.resize(width, ' ');
        e.text(s + 150 + 21 * i, 21, t);
    }
    e.values(s + 255, {0, 0, 1, 0, 0});
    // 260-267 and the record's last 100 bytes keep what they held
    return e;
}

// Defaults of the wireless record, with one menu block, five forms and three tables: 37 + 221 =
// 258, 258 + 2835 = 3093, 3093 + 603 = 3696. The terminal type changes nothing here but the tag.
Expected wirelessDefaults(bool typeR) {
    Expected e;
    e.text(0, 10, typeR ? "CrwX-1.12" : "CrwS-1.12");
    // 10, 11 (reserved), 12 (start from), 13-35 (BarcodeBits) and 36 keep what they held
    e.fill(37, 221, 0);
    e.set(37 + 200, 10);
    for (std::size_t f = 0; f < 5; ++f) {
        const std::size_t b = 258 + 567 * f;
        e.fill(b, 567, 0);
        e.set(b + 2, static_cast<std::uint8_t>(f + 1));
        e.set(b + 3, 3);
        for (std::size_t k = 0; k < 8; ++k) {
            e.set(b + 188 + k, 2);
            e.set(b + 204 + k, 50);
            e.set(b + 492 + k, 20);
            e.set(b + 556 + k, 1);
        }
    }
    for (std::size_t t = 0; t < 3; ++t) {
        e.fill(3093 + 201 * t, 201, 0);
        e.set(3093 + 201 * t + 2, 44);
    }
    // The region ends at 4767 and 14 zeros lead to 4781. The ten values after them end at 4791,
    // where the untouched tail begins.
    e.rewritten(3696, 1071);
    e.fill(3696 + 1071, 14, 0);
    e.values(4781, {1, 1, 50, 1, 0, 1, 0, 0, 0, 0});
    // the last 90 bytes keep what they held
    return e;
}

// Records the window's share of a construction.
class FakeWindow : public ProjectWindow {
public:
    std::vector<std::string> calls;
    // Stays at this text when SetTypeConvertCaption is not called, which tells a missing call from
    // an empty caption.
    std::string caption = "(unset)";
    std::vector<TreeNodeSpec> tree;

    void ShowTypeConvertItem(bool shown) override { calls.push_back(shown ? "convert shown" : "convert hidden"); }
    void SetTypeConvertCaption(const std::string& c) override {
        caption = c;
        // The log holds a fixed word and the text goes into caption, so call sequences compare
        // equal in any language.
        calls.push_back("convert caption");
    }
    void CheckTerminalType(TerminalTypeItem item) override {
        // Indexed by the enum's value, so the names must stand in the order of TerminalTypeItem,
        // starting at 0.
        static const char* names[] = {"TerminalTypeS", "TerminalTypeX", "TerminalTypeSW", "TerminalTypeW"};
        calls.push_back(std::string("check ") + names[static_cast<int>(item)]);
    }
    void BuildProjectTree(const std::vector<TreeNodeSpec>& nodes) override {
        tree = nodes;
        calls.push_back("tree " + std::to_string(nodes.size()));
    }
    void BindAppLanguage() override { calls.push_back("BindAppLanguage"); }
    void RefreshProjectView() override { calls.push_back("RefreshProjectView"); }
    void ShowProjectList(int n) override { calls.push_back("list " + std::to_string(n)); }
    void SetAskOnClose(int v) override { calls.push_back("AskOnClose " + std::to_string(v)); }
    // An address to recognise in PjtTree later. There is no TreeView behind it, so it must not be
    // dereferenced.
    forms::TreeView* ProjectTree() override { return reinterpret_cast<forms::TreeView*>(this); }
};

std::unique_ptr<DesignerState> markedState(const std::string& type) {
    auto s = std::make_unique<DesignerState>();
    // Only the two records are overwritten as raw memory; doing so to the whole state would
    // destroy its string members.
    std::memset(static_cast<void*>(&s->SX), kMarker, sizeof s->SX);
    std::memset(static_cast<void*>(&s->W), kMarker, sizeof s->W);
    s->SXBarcode.fill(kMarker);
    s->WBarcode.fill(kMarker);
    s->TerminalType = type;
    // No file is expected here, so the run does not depend on language texts.
    s->LangFile = "/nonexistent/English.lng";
    return s;
}

TEST(PjtInit, NewProjectOnAMarkedRecordHoldsTheDefaultsAndKeepsEveryOtherByte) {
    struct Case {
        const char* type;
        bool wireless;
        bool typeR;
    };
    for (const Case c : {Case{"Corvane S", false, false}, Case{"Corvane R", false, true},
                         Case{"Corvane S WLAN", true, false}, Case{"Corvane R WLAN", true, true}}) {
        SCOPED_TRACE(c.type);
        auto s = markedState(c.type);
        // A null window is allowed: the state is still filled in full.
        PjtInit(*s, nullptr);

        if (!c.wireless) {
            Expected e = batchDefaults(c.typeR);
            if (!c.typeR) {
                // The prompts are filled before the start-up block: with a Bluetooth byte that no
                // port setting explains (the marker), the two port lines keep what they held.
                e.fill(16051 + 757 + 4 * 21, 21, kMarker);
                e.fill(16051 + 883 + 5 * 21, 21, kMarker);
            }
            e.check(&s->SX, sizeof s->SX);
            // An empty map expects the marker everywhere, so the other family's record must not
            // have been touched at all.
            Expected untouched;
            untouched.check(&s->W, sizeof s->W);

            for (int o = 0; o < 91; ++o) {
                // These five batch options get no default and keep what they held; every other one
                // must have been written.
                if (o == 32 || o == 48 || o == 52 || o == 89 || o == 90)
                    EXPECT_EQ(s->SXBarcode[o], kMarker) << "option " << o;
                else
                    EXPECT_NE(s->SXBarcode[o], kMarker) << "option " << o;
            }
        } else {
            wirelessDefaults(c.typeR).check(&s->W, sizeof s->W);
            Expected untouched;
            untouched.check(&s->SX, sizeof s->SX);
            // The wireless block has no such exceptions: all 90 options are written, including 89,
            // which has no field in the packed bytes.
            for (int o = 0; o < 90; ++o) EXPECT_NE(s->WBarcode[o], kMarker) << "option " << o;
        }
    }
}

TEST(PjtInit, FirstProjectAfterStartHasZeroReservedBytes) {
    auto s = std::make_unique<DesignerState>();
    s->TerminalType = "Corvane S";
    PjtInit(*s, nullptr);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&s->SX);
    // The explicit length of 10 takes the closing NUL into the comparison; without it the string
    // would end after nine characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 10), std::string("CrvS-1.12\0", 10));
    for (std::size_t i = 18842; i < 18942; ++i) ASSERT_EQ(p[i], 0) << i;
    // With the Bluetooth byte at 0 both port lines are the modem lines.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 16051 + 757 + 84, 21),
              std::string("3. Modem        ") + std::string(5, '\0'));
    // The first prompt line: 11 characters padded to 16 with spaces, then 5 NULs to fill the 21
    // bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 16051, 21),
              std::string("1.Run Prog.     ") + std::string(5, '\0'));
}

TEST(SetPjtItems, NormalisesTheTerminalType) {
    struct Case {
        const char* given;
        const char* type;
        const char* tag;
        std::int16_t small, large;
        const char* checked;
    };
    // Spaces around "Corvane R" are dropped, but the match is case-sensitive and anything
    // unrecognised becomes "Corvane S". That holds for wireless names too: "Corvane R WLAN " with
    // a trailing space ends as the batch type "Corvane S".
    const Case cases[] = {
        {"Corvane S", "Corvane S", "CrvS-1.12", 16, 12, "TerminalTypeS"},
        {"Corvane R", "Corvane R", "CrvX-1.12", 20, 15, "TerminalTypeX"},
        {"Corvane R ", "Corvane R", "CrvX-1.12", 20, 15, "TerminalTypeX"},
        {"  Corvane R", "Corvane R", "CrvX-1.12", 20, 15, "TerminalTypeX"},
        {"corvane s wlan", "Corvane S", "CrvS-1.12", 16, 12, "TerminalTypeS"},
        {"corvane r", "Corvane S", "CrvS-1.12", 16, 12, "TerminalTypeS"},
        {"", "Corvane S", "CrvS-1.12", 16, 12, "TerminalTypeS"},
        {"Corvane R WLAN ", "Corvane S", "CrvS-1.12", 16, 12, "TerminalTypeS"},
        {"Corvane S WLAN", "Corvane S WLAN", "CrwS-1.12", 16, 12, "TerminalTypeSW"},
        {"Corvane R WLAN", "Corvane R WLAN", "CrwX-1.12", 20, 15, "TerminalTypeW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.given + "'");
        auto s = std::make_unique<DesignerState>();
        s->TerminalType = c.given;
        FakeWindow w;
        SetPjtItems(*s, &w);
        EXPECT_EQ(s->TerminalType, c.type);
        EXPECT_EQ(s->PjtTag, c.tag);
        EXPECT_EQ(s->LineWidth[0], c.small);
        EXPECT_EQ(s->LineWidth[1], c.large);
        // Taken from the expected type and not from the given text, so a rejected WLAN name is
        // checked as batch.
        const bool wireless = std::string(c.type).ends_with("WLAN");
        if (wireless) {
            // The order differs by family: wireless checks the type before it hides the convert
            // item, batch shows and captions that item first.
            EXPECT_EQ(w.calls, (std::vector<std::string>{std::string("check ") + c.checked, "convert hidden",
                                                         "tree 14"}));
            EXPECT_EQ(w.caption, "(unset)");
        } else {
            EXPECT_EQ(w.calls, (std::vector<std::string>{"convert shown", "convert caption",
                                                         std::string("check ") + c.checked, "tree 33"}));
            // The caption offers the other batch type, the one a conversion would lead to.
            EXPECT_EQ(w.caption, std::string(c.type) == "Corvane R" ? "Convert to Corvane S" : "Convert to Corvane R");
            EXPECT_EQ(s->SX.Startup.SettingsMark, 50);
        }
    }
}

TEST(PjtInit, ResetsTheBookkeepingAndRunsTheWindowStepsInOrder) {
    TempDir tmp;
    const auto lng = tmp / "Deutsch.lng";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // PjtInit reads it.
    std::ofstream(lng) << "[Quornwork]\nDefault Project Name=neu\nMenu Type Convert=Umwandeln in\n"
                          "Type Corvane_R=Typ R\n[Form]\nDefault Form Name=Maske\n";
    for (const bool wireless : {false, true}) {
        SCOPED_TRACE(wireless ? "wireless" : "batch");
        auto s = std::make_unique<DesignerState>();
        s->TerminalType = wireless ? "Corvane S WLAN" : "Corvane S";
        s->LangFile = lng.string();
        // Every field set from here on starts at a value that differs from a reset one, so the
        // checks below can tell a reset from a field left alone.
        s->PjtModified = 1;
        s->PjtSaved = 1;
        s->HasFile = kTrue;
        s->PromptsImported = kTrue;
        s->PjtPath = "/projects/old.crv";
        s->PjtName = "old";
        s->LargeFontBackup = 1;
        s->SettingsUsed[0] = 1;
        s->FormUsed.fill(3);
        s->MenuUsed.fill(2);
        s->LookupUsed.fill(1);
        FakeWindow w;
        PjtInit(*s, &w);

        EXPECT_EQ(s->PjtModified, 0);
        EXPECT_EQ(s->PjtSaved, 0);
        EXPECT_EQ(s->HasFile, kFalse);
        EXPECT_EQ(s->PromptsImported, kFalse);
        EXPECT_EQ(s->PjtName, "neu");
        EXPECT_EQ(s->DefaultFormName, "Maske");
        // The path, LargeFontBackup and SettingsUsed are not part of the reset and must keep the
        // values set above.
        EXPECT_EQ(s->PjtPath, "/projects/old.crv");
        EXPECT_EQ(s->LargeFontBackup, 1);
        EXPECT_EQ(s->SettingsUsed[0], 1);
        EXPECT_EQ(s->FormUsed, (std::array<std::uint8_t, 10>{}));
        EXPECT_EQ(s->MenuUsed, (std::array<std::uint8_t, 10>{}));
        EXPECT_EQ(s->LookupUsed, (std::array<std::uint8_t, 3>{}));
        EXPECT_EQ(s->PjtTree, reinterpret_cast<forms::TreeView*>(&w));

        const std::vector<std::string> tail = {"BindAppLanguage", "RefreshProjectView",
                                               wireless ? "list 5" : "list 0", "AskOnClose 2"};
        // Must stop the test when it fails, because end() - 4 on a shorter vector is undefined.
        ASSERT_GE(w.calls.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(w.calls.end() - 4, w.calls.end()), tail);
        if (!wireless) {
            // Built from two language entries with a space between: "Umwandeln in" and the text
            // for Corvane R, since the project itself is Corvane S.
            EXPECT_EQ(w.caption, "Umwandeln in Typ R");
        }
    }
}

TEST(PjtInit, WithoutALanguageFileTheProjectIsUntitled) {
    auto s = std::make_unique<DesignerState>();
    // Neither a type nor a language file is set, so the name, the type and the form name all come
    // from fallbacks.
    PjtInit(*s, nullptr);
    EXPECT_EQ(s->PjtName, "untitled");
    EXPECT_EQ(s->TerminalType, "Corvane S");
    EXPECT_EQ(s->DefaultFormName, "Form");
}

TEST(PjtInit, WirelessStartFromSurvivesANewProject) {
    auto s = std::make_unique<DesignerState>();
    s->TerminalType = "Corvane R WLAN";
    PjtInit(*s, nullptr);
    // Byte 12 of the wireless record, which PjtInit leaves alone; the second call must not put it
    // back to 0.
    s->W.Start_From = 1; // the user menu
    PjtInit(*s, nullptr);
    EXPECT_EQ(s->W.Start_From, 1);
}

TEST(ProjectTree, NodesInTheirPositions) {
    const auto batch = BatchProjectTree();
    // Must hold before the indexing below, which goes up to 32. Positions in the comments count
    // from 1, indexes from 0.
    ASSERT_EQ(batch.size(), 33u);
    EXPECT_EQ(batch[0].key, "R");
    EXPECT_TRUE(batch[0].bold && batch[0].expanded && !batch[0].grey);
    EXPECT_EQ(batch[0].parent, "");
    EXPECT_EQ(batch[8].key, "Sec");           // position 9
    EXPECT_EQ(batch[8].text, "Security");
    EXPECT_EQ(batch[8].parent, "S");
    EXPECT_EQ(batch[8].image, 6);
    EXPECT_TRUE(batch[8].grey);
    EXPECT_EQ(batch[10].key, "Form1");        // position 11
    EXPECT_EQ(batch[10].text, "Form 1");
    EXPECT_EQ(batch[19].key, "Form10");
    EXPECT_EQ(batch[20].key, "Menu1");        // position 21
    EXPECT_EQ(batch[20].image, 4);
    EXPECT_EQ(batch[32].key, "Lookup3");      // position 33
    EXPECT_EQ(batch[32].text, "Tbl 3");
    EXPECT_EQ(batch[32].parent, "L");
    EXPECT_EQ(batch[32].image, 5);
    EXPECT_TRUE(batch[6].bold && !batch[6].grey); // "F"

    const auto wireless = WirelessProjectTree();
    ASSERT_EQ(wireless.size(), 14u);
    EXPECT_EQ(wireless[2].key, "B");
    EXPECT_EQ(wireless[6].key, "Form1");      // position 7
    // Form1 at 6 and Lookup1 at 11 leave room for exactly five forms, and the remaining three
    // places up to 13 for the tables.
    EXPECT_EQ(wireless[11].key, "Lookup1");   // position 12
    // "S" is the parent of "Sec" in the batch tree; the wireless tree has no node with that key.
    for (const auto& n : wireless) EXPECT_NE(n.key, "S");
}

} // namespace
