/*
 * Pins down how a Settings value travels between memory, the 29-line settings file and the command
 * line. Most file tests write with toIni or alter one line of a known file, read the bytes back
 * with readIni over a chosen starting value, and compare whole Settings objects, so one field that
 * is lost or shifted fails the test. The command line tests go through applyCommandLine directly,
 * or through startup, which takes the saved file first and lays the arguments over it. Lines have
 * no keys and count by position alone, which is why many checks look at fields near the end.
 */
#include "tools/wlanread/settings.h"

#include <fstream>
#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

using ostrel::FileMode;
using ostrel::Settings;

// Must stay above kDefaultsIni, whose initializer reads it: namespace-scope objects in one file
// are initialized in the order they are written.
const std::string kDir = "/home/u/.config/corvane/ostrel";

// The defaults as the settings table gives them, one value per CR LF line.
const std::string kDefaultsIni =
    kDir + "\r\n"   // 1 directory
    "\r\n"          // 2 file name
    "1\r\n"         // 3 Overwrite
    "1\r\n"         // 4 CR
    "1\r\n"         // 5 LF
    "1\r\n"         // 6 messages
    "1\r\n"         // 7 view at the end
    "1\r\n"         // 8 always show the dialog
    "0\r\n"         // 9 replacement
    ",\r\n"         // 10
    ";\r\n"         // 11
    "0\r\n"         // 12 stamps
    "0\r\n"         // 13 top
    "1\r\n"         // 14 separate
    "0\r\n"         // 15 comma
    "1\r\n"         // 16 year
    "0\r\n"         // 17 four digits
    "1\r\n"         // 18 month
    "1\r\n"         // 19 day
    "1\r\n"         // 20 date separator on
    "/\r\n"         // 21
    "0\r\n"         // 22 Year.Month.Day
    "1\r\n"         // 23 hour
    "1\r\n"         // 24 minute
    "1\r\n"         // 25 second
    "1\r\n"         // 26 time separator on
    ":\r\n"         // 27
    "3000\r\n"      // 28
    "5\r\n";        // 29

// The start value matters because readIni changes only what the bytes supply and leaves the other
// fields as they were. Working on a copy lets a test use the same start for several reads.
Settings read(const std::string& bytes, const Settings& start = ostrel::defaults(kDir)) {
    Settings s = start;
    ostrel::readIni(bytes, s);
    return s;
}

// The defaults file with line `number` (1-based) replaced by `value`.
std::string withLine(int number, const std::string& value) {
    std::string out;
    std::size_t pos = 0;
    // Walks the 29 lines by their CR LF ends, so the loop bound must match the line count of
    // kDefaultsIni. The value goes in unescaped, and the CR LF is added after it, so an empty
    // value still leaves a line in place.
    for (int n = 1; n <= 29; ++n) {
        std::size_t end = kDefaultsIni.find("\r\n", pos);
        out += (n == number ? value : kDefaultsIni.substr(pos, end - pos)) + "\r\n";
        pos = end + 2;
    }
    return out;
}

TEST(OstrelIni, DefaultsFileByteForByte) {
    EXPECT_EQ(ostrel::toIni(ostrel::defaults(kDir)), kDefaultsIni);
    // Starts from values that differ from the file in the folder, port, client count and CR flag,
    // so the comparison fails if readIni skips one of those lines instead of storing it.
    Settings other = ostrel::defaults("/elsewhere");
    other.localPort = 1;
    other.supportedClients = 99;
    other.addReturn = false;
    EXPECT_EQ(read(kDefaultsIni, other), ostrel::defaults(kDir));
}

TEST(OstrelIni, RoundTrips) {
    std::vector<Settings> cases;
    Settings a = ostrel::defaults(kDir);
    a.delimiterIndex = 0;   // Comma
    a.dateStyle = 2;        // Day.Month.Year
    cases.push_back(a);
    Settings b = ostrel::defaults("");   // an empty directory is a value too
    b.fileName = "out file.TXT";
    b.fileMode = FileMode::NewName;
    b.addReturn = false;
    b.showMessages = false;
    b.replace = true;
    b.replaceFrom = '\r';   // raw CR and LF bytes as characters
    b.replaceTo = '\n';
    b.addStamps = true;
    b.stampPosition = 1;
    b.separateStamps = false;
    b.delimiterIndex = 4;
    b.yearDigits = 1;
    b.dateSeparator = '\n';
    b.timeSeparator = '\r';
    b.dateStyle = 1;
    b.localPort = 65535;
    b.supportedClients = 512;
    cases.push_back(b);
    // 255 characters is the longest folder that is kept whole; a longer one is cut, as the table
    // of ill-fitting values shows.
    Settings c = ostrel::defaults(std::string(255, 'd'));
    c.fileMode = FileMode::Append;
    // A byte with the top bit set is negative where char is signed, and it must still come back as
    // the same char.
    c.replaceFrom = '\xff';
    c.replaceTo = '\0';    // code 0 is a replacement the dialog allows
    c.localPort = 1;
    c.supportedClients = 1;
    cases.push_back(c);
    for (const Settings& s : cases) {
        // The folder is cut to 20 characters because one case has a folder of 255.
        SCOPED_TRACE(s.directory.substr(0, 20) + "|" + s.fileName);
        EXPECT_EQ(read(ostrel::toIni(s), Settings{}), s);
    }
}

// `ini` with every CR LF replaced by `end`.
std::string withLineEnds(const std::string& ini, const std::string& end) {
    std::string out;
    std::size_t pos = 0;
    // The loop condition both searches and stores the position in at, and the step then skips the
    // two bytes of the CR LF. Text after the last CR LF is appended unchanged.
    for (std::size_t at; (at = ini.find("\r\n", pos)) != std::string::npos; pos = at + 2) out += ini.substr(pos, at - pos) + end;
    return out + ini.substr(pos);
}

TEST(OstrelIni, FilesWithCrLfLfOrCrLineEndsReadTheSame) {
    // Not the defaults, so that a value that is not read shows; an empty file name on line 2
    // stays a value, so nothing after it shifts.
    Settings s = ostrel::defaults("/srv/readings");
    s.fileMode = FileMode::Append;
    s.addReturn = false;
    s.showMessages = false;
    s.replace = true;
    s.replaceFrom = '#';
    s.addStamps = true;
    s.stampPosition = 1;
    s.delimiterIndex = 2;
    s.dateStyle = 2;
    s.timeSeparator = '.';
    s.localPort = 4100;
    s.supportedClients = 40;
    const std::string crlf = ostrel::toIni(s);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"CR LF", crlf},
        {"LF", withLineEnds(crlf, "\n")},
        {"CR", withLineEnds(crlf, "\r")},
        {"LF, no end on the last line", withLineEnds(crlf, "\n").substr(0, withLineEnds(crlf, "\n").size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.bytes, Settings{}), s);
    }
    // What the reader took as the whole folder before: nothing but the folder is on line 1.
    EXPECT_EQ(read(withLineEnds(crlf, "\n")).directory, "/srv/readings");

    // A CR LF file whose characters are CR or LF still reads back as written.
    Settings raw = s;
    // Tried with CR LF ends only: in a file whose lines end in a bare CR, a CR stored as a value
    // could not be told from a line end.
    raw.replaceFrom = '\r';
    raw.replaceTo = '\n';
    raw.dateSeparator = '\n';
    raw.timeSeparator = '\r';
    EXPECT_EQ(read(ostrel::toIni(raw), Settings{}), raw);
}

TEST(OstrelIni, LineBreaksInTextsAreWrittenAsBlanks) {
    // Written raw, a line break in the folder or file name would shift every later setting.
    struct Case {
        std::string directory, fileName, directoryBack, fileNameBack;
    };
    const Case cases[] = {
        {"/data", "out\r\nput.txt", "/data", "out  put.txt"},
        {"/da\nta", "a\rb", "/da ta", "a b"},
        {"\r\n", "\n", "  ", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directoryBack + "|" + c.fileNameBack);
        Settings s = ostrel::defaults(c.directory);
        s.fileName = c.fileName;
        s.localPort = 4000;
        s.supportedClients = 7;
        Settings expected = s;
        expected.directory = c.directoryBack;
        expected.fileName = c.fileNameBack;
        EXPECT_EQ(read(ostrel::toIni(s), Settings{}), expected);
    }
}

struct LineCase {
    int line;
    std::string value;
    // A plain function pointer, so the lambdas in the table cannot capture and each row has to
    // spell out the value it expects.
    bool (*check)(const Settings&);
};

TEST(OstrelIni, ValuesThatDoNotFitKeepTheCurrentOne) {
    const Settings d = ostrel::defaults(kDir);
    // Three outcomes are covered. Flags, choices and the port keep the current value when the text
    // is out of range or not a number: port 65536 or 80x leaves 3000. The client count is pulled
    // to the nearest limit instead, 0 to 1 and 513 to 512, and only non-numeric text leaves it at
    // 5. Long texts are cut to 255 characters, counted as characters and not bytes, so a two-byte
    // letter is never split; a separator takes the first character, x from xyz.
    const LineCase cases[] = {
        {3, "0", [](const Settings& s) { return s.fileMode == FileMode::Overwrite; }},
        {3, "4", [](const Settings& s) { return s.fileMode == FileMode::Overwrite; }},
        {3, "2", [](const Settings& s) { return s.fileMode == FileMode::Append; }},
        {4, "2", [](const Settings& s) { return s.addReturn; }},
        {4, "", [](const Settings& s) { return s.addReturn; }},
        {5, "0", [](const Settings& s) { return !s.addLineFeed; }},
        {10, "", [](const Settings& s) { return s.replaceFrom == ','; }},
        {10, "xyz", [](const Settings& s) { return s.replaceFrom == 'x'; }},
        {13, "2", [](const Settings& s) { return s.stampPosition == 0; }},
        {15, "5", [](const Settings& s) { return s.delimiterIndex == 0; }},
        {15, "4", [](const Settings& s) { return s.delimiterIndex == 4; }},
        {17, "1", [](const Settings& s) { return s.yearDigits == 1; }},
        {17, "2", [](const Settings& s) { return s.yearDigits == 0; }},
        {22, "3", [](const Settings& s) { return s.dateStyle == 0; }},
        {22, "-1", [](const Settings& s) { return s.dateStyle == 0; }},
        {28, "0", [](const Settings& s) { return s.localPort == 3000; }},
        {28, "65536", [](const Settings& s) { return s.localPort == 3000; }},
        {28, "80x", [](const Settings& s) { return s.localPort == 3000; }},
        {28, "-5", [](const Settings& s) { return s.localPort == 3000; }},
        {28, "99999999999999999999999", [](const Settings& s) { return s.localPort == 3000; }},
        {28, "8080", [](const Settings& s) { return s.localPort == 8080; }},
        {29, "0", [](const Settings& s) { return s.supportedClients == 1; }},
        {29, "513", [](const Settings& s) { return s.supportedClients == 512; }},
        {29, "99999999999999999999999", [](const Settings& s) { return s.supportedClients == 512; }},
        {29, "many", [](const Settings& s) { return s.supportedClients == 5; }},
        {1, std::string(300, 'x'), [](const Settings& s) { return s.directory == std::string(255, 'x'); }},
        {2, std::string(254, 'n') + "\xc3\xa9\xc3\xa9",   // 256 characters: the last one goes, whole
         [](const Settings& s) { return s.fileName == std::string(254, 'n') + "\xc3\xa9"; }},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + " = '" + c.value.substr(0, 20) + "'");
        const Settings s = read(withLine(c.line, c.value), d);
        EXPECT_TRUE(c.check(s));
        // The later lines were read in their places.
        if (c.line != 29) {
            EXPECT_EQ(s.supportedClients, 5);
        }
        EXPECT_EQ(s.timeSeparator, ':');
    }
}

TEST(OstrelIni, ShortOrEmptyFileKeepsTheRest) {
    const Settings d = ostrel::defaults(kDir);
    EXPECT_EQ(read("", d), d);
    Settings s = read("/data\r\nscan.txt\r\n2\r\n", d);
    EXPECT_EQ(s.directory, "/data");
    EXPECT_EQ(s.fileName, "scan.txt");
    EXPECT_EQ(s.fileMode, FileMode::Append);
    EXPECT_EQ(s.localPort, 3000);
    // A last line without its CR LF is still a value.
    EXPECT_EQ(read(withLine(29, "7").substr(0, kDefaultsIni.size() - 2), d).supportedClients, 7);
}

TEST(OstrelCommandLine, FileNameOnlyUsesDefaultsAndSkipsTheDialog) {
    corvane::test::TempDir dir;
    // The dialog stays closed although the defaults have alwaysShowDialog on: a file name on the
    // command line overrides that flag. The folder is cleared too, so the output path is the name
    // exactly as given.
    const ostrel::Startup st = ostrel::startup(dir.path(), {"readings.txt"});
    Settings expected = ostrel::defaults(dir.str());
    expected.directory.clear();
    expected.fileName = "readings.txt";
    EXPECT_EQ(st.settings, expected);
    EXPECT_FALSE(st.showPropertiesDialog);
    EXPECT_EQ(st.outputPath, "readings.txt");
}

TEST(OstrelCommandLine, AllTwentyEightFields) {
    Settings s = ostrel::defaults(kDir);
    // The fields follow the order of the settings file without its folder line, so field n matches
    // line n + 1: field 27 is the port and field 28 the client count. The 600 at the end is
    // limited to 512, as in the file.
    const auto effect = ostrel::applyCommandLine(
        "/tmp/out.TXT,2,0,0,0,0,0,1,x,y,1,1,0,3,0,1,0,0,0,-,1,0,0,0,0,.,4000,600", s);
    EXPECT_TRUE(effect.applied);
    Settings e = ostrel::defaults("");
    e.fileName = "/tmp/out.TXT";
    e.fileMode = FileMode::Append;
    e.addReturn = e.addLineFeed = e.showMessages = e.viewAtEnd = e.alwaysShowDialog = false;
    e.replace = true;
    e.replaceFrom = 'x';
    e.replaceTo = 'y';
    e.addStamps = true;
    e.stampPosition = 1;
    e.separateStamps = false;
    e.delimiterIndex = 3;
    e.year = false;
    e.yearDigits = 1;
    e.month = e.day = e.dateSeparatorOn = false;
    e.dateSeparator = '-';
    e.dateStyle = 1;
    e.hour = e.minute = e.second = e.timeSeparatorOn = false;
    e.timeSeparator = '.';
    e.localPort = 4000;
    e.supportedClients = 512;
    EXPECT_EQ(s, e);
    // With the folder cleared, a full path given as the file name is used unchanged.
    EXPECT_EQ(ostrel::outputPath(s), "/tmp/out.TXT");
}

TEST(OstrelCommandLine, EmptyFieldsKeepValuesAndEmptyFileNameCancels) {
    Settings s = ostrel::defaults(kDir);
    s.fileName = "from-ini.txt";
    // Field 1 is empty, field 2 is 3 and field 27 is 5000; field 28 is missing and counts as
    // empty. A false applied does not mean that s is untouched: the mode and port are stored all
    // the same, while folder and file name stay.
    const auto effect = ostrel::applyCommandLine(",3,,,,,,,,,,,,,,,,,,,,,,,,,5000", s);
    EXPECT_FALSE(effect.applied);
    EXPECT_EQ(s.directory, kDir);
    EXPECT_EQ(s.fileName, "from-ini.txt");
    EXPECT_EQ(s.fileMode, FileMode::NewName);
    EXPECT_EQ(s.localPort, 5000);
    EXPECT_EQ(s.supportedClients, 5);
    // Arguments are joined with blanks: a name with a blank may come in two pieces.
    EXPECT_EQ(ostrel::joinArguments({"my", "file.txt,2"}), "my file.txt,2");
}

TEST(OstrelCommandLine, StartsFromTheSettingsFileThenTheCommandLine) {
    corvane::test::TempDir dir;
    Settings saved = ostrel::defaults(dir.str());
    saved.fileName = "old.txt";
    saved.localPort = 4100;
    saved.addStamps = true;
    saved.supportedClients = 20;
    ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, saved));

    // The 9 is field 28. The empty fields between keep what the file gave, such as port 4100 and
    // the stamps, so the expected value starts from saved and not from the defaults.
    ostrel::Startup st = ostrel::startup(dir.path(), {"new.txt,2,,,,,,,,,,,,,,,,,,,,,,,,,,9"});
    Settings e = saved;
    e.directory.clear();
    e.fileName = "new.txt";
    e.fileMode = FileMode::Append;
    e.supportedClients = 9;
    EXPECT_EQ(st.settings, e);
    EXPECT_FALSE(st.showPropertiesDialog);

    // Without arguments the saved folder and file name are both kept, and alwaysShowDialog alone
    // decides about the dialog, as the second save below shows.
    st = ostrel::startup(dir.path(), {});
    EXPECT_EQ(st.settings, saved);
    EXPECT_TRUE(st.showPropertiesDialog);
    EXPECT_EQ(st.outputPath, dir.str() + "/old.txt");

    saved.alwaysShowDialog = false;
    ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, saved));
    EXPECT_FALSE(ostrel::startup(dir.path(), {}).showPropertiesDialog);
}

TEST(OstrelIni, SaveReplacesTheFileAndReportsFailure) {
    corvane::test::TempDir dir;
    const Settings s = ostrel::defaults(dir.str());
    ASSERT_TRUE(ostrel::saveIni(dir / "Ostrel.ini", s));
    // Binary mode keeps the CR LF pairs as they are on platforms that would otherwise translate
    // them.
    std::ifstream in(dir / "Ostrel.ini", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named bytes.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, ostrel::toIni(s));
    std::string error;
    // The parent folder does not exist, and saveIni reports this through its result and the error
    // text instead of creating the folder.
    EXPECT_FALSE(ostrel::saveIni(dir / "missing" / "Ostrel.ini", s, &error));
    EXPECT_FALSE(error.empty());
}

TEST(OstrelIni, OutputPathJoinsWithOneSlash) {
    Settings s;
    s.fileName = "a.txt";
    s.directory = "/data";
    EXPECT_EQ(ostrel::outputPath(s), "/data/a.txt");
    s.directory = "/data/";
    EXPECT_EQ(ostrel::outputPath(s), "/data/a.txt");
    // An empty folder adds no slash; /a.txt would point at the root instead of the working
    // directory.
    s.directory = "";
    EXPECT_EQ(ostrel::outputPath(s), "a.txt");
}

} // namespace
