/*
 * Checks the settings text in both directions: readSettings turns it into a Settings, settingsText
 * writes it, and saveSettings and loadSettings take it through a file. The text holds the path,
 * the comm type, two values for the link and the file type, where the link values are COM port and
 * rate for serial or address and port for TCP / IP. Comm type and rate are one higher in the text
 * than in Settings. Values of the other kind of link are not written, so they come back as
 * defaults.
 */
#include "tools/download/app/settings.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quenby;

namespace {

Settings make(std::string path, int type, int com, int rate, std::string ip, int port, int file) {
    Settings s;
    s.programPath = std::move(path);
    s.commType = type;
    s.comPort = com;
    s.rateIndex = rate;
    s.targetIp = std::move(ip);
    s.port = port;
    s.fileType = file;
    return s;
}

// `n` times the character 表 (three bytes of UTF-8).
std::string kanji(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\xE8\xA1\xA8";
    return out;
}

} // namespace

// Bad values never make reading fail. A port out of range moves to the nearest limit, so 70000
// gives 65535, but a COM port out of range falls back to 1. An unknown comm type is read as
// serial. Commas separate values like line ends do, except in the path, and an empty value still
// takes up its place.
TEST(QuenbyIni, Reading) {
    const Settings d;
    const struct {
        const char* name;
        std::string text;
        Settings expected;
    } cases[] = {
        {"TCP / IP with a port above 65535", "/p/prog.TBO\r\n3\r\n10.0.0.9\r\n70000\r\n1\r\n",
         make("/p/prog.TBO", 2, 1, 0, "10.0.0.9", 65535, 1)},
        {"port 0 becomes 1", "x\r\n3\r\n1.2.3.4\r\n0\r\n0\r\n", make("x", 2, 1, 0, "1.2.3.4", 1, 0)},
        {"a negative port becomes 1", "x\r\n3\r\n1.2.3.4\r\n-7\r\n0\r\n", make("x", 2, 1, 0, "1.2.3.4", 1, 0)},
        {"an IP cut to 15", "x\r\n3\r\n1234567890123456789\r\n80\r\n", make("x", 2, 1, 0, "123456789012345", 80, 0)},
        {"COM 0 keeps the default", "x\r\n1\r\n0\r\n2\r\n1\r\n", make("x", 0, 1, 1, "", 3000, 1)},
        {"COM 300 keeps the default", "x\r\n2\r\n300\r\n5\r\n0\r\n", make("x", 1, 1, 4, "", 3000, 0)},
        {"COM 255", "x\r\n2\r\n255\r\n3\r\n0\r\n", make("x", 1, 255, 2, "", 3000, 0)},
        {"bad comm type", "x\r\n4\r\n7\r\n2\r\n1\r\n", make("x", 0, 7, 1, "", 3000, 1)},
        {"bad rate and file type", "x\r\n1\r\n7\r\n6\r\n2\r\n", make("x", 0, 7, 0, "", 3000, 0)},
        {"first characters decide", "x\r\n2x\r\n7\r\n4bps\r\n1st\r\n", make("x", 1, 7, 3, "", 3000, 1)},
        {"missing lines keep the defaults", "/q.TMX\r\n2\r\n", make("/q.TMX", 1, 1, 0, "", 3000, 0)},
        {"LF lines and commas", "/q.TMX\n1,9,4\n1", make("/q.TMX", 0, 9, 3, "", 3000, 1)},
        {"a path with a comma stays whole", "/data/a,b.TMX\r\n1\r\n2\r\n1\r\n0\r\n", make("/data/a,b.TMX", 0, 2, 0, "", 3000, 0)},
        {"an empty path line", "\r\n2\r\n5\r\n2\r\n0\r\n", make("", 1, 5, 1, "", 3000, 0)},
        {"an empty file", "", d},
        {"an empty IP keeps its line", "x\r\n3\r\n\r\n3000\r\n1\r\n", make("x", 2, 1, 0, "", 3000, 1)},
        {"an empty COM line keeps its place", "x\r\n1\r\n\r\n2\r\n1\r\n", make("x", 0, 1, 1, "", 3000, 1)},
        {"empty values between commas", "x\n3,,80,1", make("x", 2, 1, 0, "", 80, 1)},
        {"lone CRs end lines", "x\r3\r1.2.3.4\r81\r1\r", make("x", 2, 1, 0, "1.2.3.4", 81, 1)},
        // 255 characters, each of three bytes: the cut never splits one.
        {"a path cut to 255 characters", kanji(300) + "\r\n1\r\n2\r\n1\r\n0\r\n", make(kanji(255), 0, 2, 0, "", 3000, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readSettings(c.text), c.expected);
    }
}

// The serial cases keep the address empty and the port at 3000, because the text does not store
// them and any other value would be lost. The TCP / IP cases keep COM 1 and rate 0 for the same
// reason.
TEST(QuenbyIni, EverySettingReadsBack) {
    for (int type : {0, 1})
        for (int rate = 0; rate < 5; ++rate)
            for (int file : {0, 1}) {
                const Settings s = make("/home/u/p.TMX", type, 17, rate, "", 3000, file);
                EXPECT_EQ(readSettings(settingsText(s)), s) << type << rate << file;
            }
    // An empty path or address is written as an empty line. These cases check that the values
    // after it do not move up.
    const struct {
        const char* name;
        Settings s;
    } cases[] = {
        {"TCP / IP, the IP empty", make("/home/u/p.TMX", 2, 1, 0, "", 3000, 1)},
        {"TCP / IP, the IP empty, another port", make("/home/u/p.TBO", 2, 1, 0, "", 65535, 0)},
        {"TCP / IP, the IP full", make("/home/u/p.TBO", 2, 1, 0, "192.168.100.200", 1, 1)},
        {"TCP / IP, no path", make("", 2, 1, 0, "", 3000, 1)},
        {"serial, no path", make("", 0, 1, 0, "", 3000, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readSettings(settingsText(c.s)), c.s);
    }
}

// The serial text leaves out the address "ignored" and port 99, and the TCP / IP text leaves out
// COM 9 and rate 1. Rate 2 is written as 3, and default settings begin with an empty line for the
// path.
TEST(QuenbyIni, WrittenBytes) {
    EXPECT_EQ(settingsText(make("/home/u/prog.TMX", 0, 3, 2, "ignored", 99, 0)),
              "/home/u/prog.TMX\r\n1\r\n3\r\n3\r\n0\r\n");
    EXPECT_EQ(settingsText(make("/home/u/prog.TMX", 1, 255, 4, "", 3000, 1)),
              "/home/u/prog.TMX\r\n2\r\n255\r\n5\r\n1\r\n");
    EXPECT_EQ(settingsText(make("/x/p.TBO", 2, 9, 1, "10.0.0.1", 3000, 1)), "/x/p.TBO\r\n3\r\n10.0.0.1\r\n3000\r\n1\r\n");
    EXPECT_EQ(settingsText(Settings{}), "\r\n1\r\n1\r\n1\r\n0\r\n");
}

TEST(QuenbyIni, FileInTheUserFolder) {
    corvane::test::TempDir dir;
    // Set before settingsPath() is called, which builds its path from this variable.
    corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
    EXPECT_EQ(settingsPath(), dir.path() / "Quenby.ini");
    EXPECT_EQ(loadSettings(settingsPath()), Settings{});   // missing: the defaults
    const Settings s = make("/p.TBO", 2, 1, 0, "127.0.0.1", 4000, 1);
    ASSERT_TRUE(saveSettings(settingsPath(), s));
    EXPECT_EQ(loadSettings(settingsPath()), s);
    std::string error;
    // Saving does not create the missing folder. It returns false and puts a reason in error,
    // which callers can leave out, as the save above does.
    EXPECT_FALSE(saveSettings(dir.path() / "missing" / "Quenby.ini", s, &error));
    EXPECT_FALSE(error.empty());
}
