// Fills the whole project from the input (counts, codes, fonts and texts out of range included)
// and runs MakeTPK into a temporary folder with the recording table-file component. No crash,
// no sanitizer report, and no table file named outside the folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "generator/maketpk.h"
#include "generator/project.h"
#include "generator/tests/kelsodb_double.h"
#include "generator/tests/program_checker.h"

namespace {

namespace fs = std::filesystem;
using generator::KitProject;

// Turns one fuzz input into a complete project and checks what MakeTPK makes of it. Input hands
// out the bytes front to back, and fill() spends them on the fields of the shared kit() object in
// a fixed order, so moving a read changes the meaning of every later byte. The entry point then
// prepares fresh folders, runs makeTpk, and aborts if a recorded table path, an input flag or the
// generated program breaks a rule. Once the bytes run out byte() gives 0, so i16() yields -2,
// i32() yields -8 and text() an empty string.
struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    int16_t i16() {
        // Mostly small values near the tables' bounds, sometimes any 16-bit value.
        const uint8_t b = byte();
        // The small range is -2 to 21: a byte of 199 gives 199 % 24 = 7, so 5. Bytes from 200 up
        // take two more bytes for the value.
        if (b < 200) return static_cast<int16_t>(b % 24) - 2;
        return static_cast<int16_t>(byte() | byte() << 8);
    }
    int32_t i32() {
        const uint8_t b = byte();
        // One byte covers -8 to 119; from 128 up four more bytes make the value.
        if (b < 128) return static_cast<int32_t>(b) - 8;
        return static_cast<int32_t>(static_cast<uint32_t>(byte()) | static_cast<uint32_t>(byte()) << 8 |
                                    static_cast<uint32_t>(byte()) << 16 | static_cast<uint32_t>(byte()) << 24);
    }
    std::string text() {
        std::string s;
        // The length is at most 23, and shorter if the input ends first or holds NULs.
        for (size_t len = byte() % 24; len && n; --len) {
            const char c = static_cast<char>(byte());
            if (c) s += c;   // texts are cut at a NUL when they are put
        }
        return s;
    }
    template <class T>
    void codes(T* out, int count) {
        for (int i = 0; i < count; ++i) out[i] = i16();
    }
};

const fs::path& root() {
    static const fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "quorn-maketpk-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        // This must be set before the first ScopedKelsoDb is made, because its constructor writes
        // to the registration file named here.
        setenv("CORVANE_COM_REGISTRY", (fs::path(tmpl) / "registry.ini").c_str(), 1);
        return fs::path(tmpl);
    }();
    // Built after dir and therefore destroyed before it, so the path is still alive when the
    // destructor uses it. The error_code keeps a failed removal from throwing out of a destructor.
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup;
    return dir;
}

void fill(KitProject& k, Input& in) {
    k.Major = in.i16();
    k.Minor = in.i16();
    k.Revision = in.i16();
    auto& s = k.Startup;
    s.Start_From = in.i16();
    s.AuthEnabled = in.i16();
    s.Delimiter = in.i16();
    in.codes(s.Delimiter_ASCII, generator::kDelimiters);
    s.Description = in.text();
    // Six writes alternate between rows 9 and 10. The column is reduced to the array's width,
    // since this index is used here and not by the code under test.
    for (int i = 0; i < 6; ++i) s.PromptsMessages[9 + i % 2][in.byte() % generator::kPromptColumns] = in.text();
    k.Setting.Password = in.text();
    k.Setting.W_Save_into_Different_Table = in.i16();
    k.Setting.Selection = in.i32();
    auto& b = k.Barcode;
    b.Scan_Mode = in.i16();
    b.Time_Out = in.i32();
    b.UPCEAN = in.i32();
    b.CodeSupplements = in.i32();
    for (int16_t* v : {&b.TimeToFindSupplement, &b.Code3993, &b.I2of5, &b.I2of5Lock1, &b.I2of5Lock2, &b.I2of5Min,
                       &b.S2of5Lock, &b.Code128, &b.Codabar, &b.MSIUKPlessey, &b.opMSIUKPlessey, &b.Code11Telepen,
                       &b.opCode11Telepen, &b.RSS})
        *v = in.i16();
    for (auto& f : k.Forms) {
        // Stopping at the end of input leaves the remaining forms at their defaults instead of
        // filling them with -2.
        if (!in.n) break;
        f.FormName = in.text();
        for (int16_t* v : {&f.Esc, &f.Next_Screen, &f.DateStamp, &f.TimeStamp, &f.Record, &f.Lookup}) *v = in.i16();
        // Fonts mostly valid, so that the writers run rather than refuse the project.
        f.Font = in.byte() % 16 == 15 ? in.i16() : static_cast<int16_t>(in.byte() % 3);
        f.FontType = in.byte() % 16 == 15 ? in.i16() : static_cast<int16_t>(in.byte() % 2);
        f.FormRecordLength = in.i32();
        for (auto& l : f.Lines) {
            if (!in.n) break;
            l.Data_Type = in.i16();
            l.Prompt = in.text();
            for (int16_t* v : {&l.Input_Type, &l.Min_Len, &l.Max_Len, &l.Lookup, &l.W_Initial_Value_or_Text,
                               &l.W_Read_Partial_Code, &l.Start_Position, &l.Maximum_Length, &l.W_Check_Leading_Code,
                               &l.AutoEnter})
                *v = in.i16();
            l.Value_or_Text = in.text();
            l.Leading_Code = in.text();
            in.codes(l.Prefix, generator::kCodes);
            in.codes(l.Suffix, generator::kCodes);
        }
    }
    for (auto& m : k.Menus) {
        if (!in.n) break;
        m.MenuName = in.text();
        m.Menu_Caption = in.text();
        for (int16_t* v : {&m.Esc, &m.W_Menu_Caption, &m.W_PassDownCaption, &m.W_PassDownSelectedItem}) *v = in.i16();
        m.Font = in.byte() % 16 == 15 ? in.i16() : static_cast<int16_t>(in.byte() % 3);
        m.FontType = in.byte() % 16 == 15 ? in.i16() : static_cast<int16_t>(in.byte() % 2);
        for (auto& i : m.Items) {
            i.Item_Caption = in.text();
            i.Goto_Widget = in.i16();
        }
    }
    // There is no early stop here, so with the input used up each number becomes -2 and each text
    // empty.
    for (auto& l : k.Lookups) {
        l.TableName = in.text();
        l.Number_of_Fields = in.i16();
        l.Primary_Key = in.i16();
        l.Delimiter = in.i16();
        l.SourceFilePath = in.text();
        in.codes(l.DelimiterASCII, generator::kDelimiters);
        for (auto& f : l.Fields) {
            f.FieldName = in.text();
            f.Size = in.i16();
        }
    }
    for (auto& font : k.FontArray) font = in.text();
    k.TestEnabled = in.i16();
    k.TestSchedule = in.i32();
    k.TestRepeat = in.i32();
    k.QuornworkVer = in.text();
    for (auto& row : k.InputFlag)
        for (auto& v : row) v = in.i16();
    k.MaxRecordLength = in.i32();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = root();
    // Made once, after root() has set the environment, and kept for the life of the process.
    static generator::test::ScopedKelsoDb* kelso = new generator::test::ScopedKelsoDb;
    (void)kelso;
    Input in{data, size};

    const fs::path work = dir / "run";
    std::error_code ec;
    // Output of the previous input must go first, or the checks below could read its files.
    fs::remove_all(work, ec);
    const fs::path app = work / "Quorn";
    fs::create_directories(app / "wrk" / "proj");
    fs::create_directories(app / "wrk" / "xdb");
    fs::create_directories(work / "out" / "packages");
    if (in.byte() & 1) fs::create_directories(work / "Halverdun Simulator");
    if (in.byte() & 1) {
        std::ofstream(app / "Quornwork.ini") << "[Build Option]\r\nDB Index=" << in.i32() << "\r\n";
    }

    auto& record = generator::test::kelsoRecord();
    // Clears the previous input's calls and its forced results.
    record = generator::test::KelsoDbRecord{};
    record.root = work;
    // One byte value in eight makes the table build report failure; an exhausted input does too,
    // as 0 % 8 is 0.
    if (in.byte() % 8 == 0) record.buildResult = -1;

    KitProject& k = generator::kit();
    k = KitProject{};
    fill(k, in);
    // Set after fill(), which leaves AppPath alone, and tried with and without a trailing slash.
    k.AppPath = app.string() + (in.byte() & 1 ? "/" : "");
    generator::makeTpk((work / "out" / "main.tpk").string());

    // A path below root is recorded as "$" plus the remainder, such as "$/Quorn/wrk/xdb/a.xdb".
    // One in a sibling folder "run2" would show as "$2/..." and fail the search for ",$/".
    for (const std::string& call : record.calls)
        if (call.rfind("build_xdb(", 0) == 0 && call.find(",$/") == std::string::npos) std::abort();
    // k refers to the object MakeTPK worked on, so this reads the state after the run: a form in
    // use must have a flag from 1 to 9 in column 8.
    for (int f = 0; f < generator::kForms; ++f)
        if (k.FormInUse[f] && (k.InputFlag[f][8] < 1 || k.InputFlag[f][8] > 9)) std::abort();
    // Whatever the project holds, the program written is sound.
    const auto problems = generator::test::check_program(generator::test::program_files(work / "out" / "main.tpk"));
    // This runs whatever makeTpk returned. A file that was not written is read as empty text,
    // which has no problems.
    if (!problems.empty()) {
        fprintf(stderr, "%s\n", problems.front().c_str());
        std::abort();
    }
    return 0;
}
