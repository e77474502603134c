// The About box: its texts in every language, closing it, and the system information tool.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "designer/shell/about.h"
#include "shell_fixture.h"

namespace designer::testing {
namespace {

namespace fs = std::filesystem;
using corvane::test::ScopedEnv;

struct AboutTexts {
    std::string caption, title, version, ok, sysInfo;
    bool operator==(const AboutTexts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const AboutTexts& t) {
    return os << "{" << t.caption << " | " << t.title << " | " << t.version << " | " << t.ok << " | " << t.sysInfo
              << "}";
}

AboutTexts textsOf(const frmAbout& f) {
    return {f.Caption(), f.lblTitle.Caption(), f.lblVersion.Caption(), f.cmdOK.Caption(), f.cmdSysInfo.Caption()};
}

class AboutTest : public ShellTest {
protected:
    // Opens the box from the Help menu; `script` runs while it is shown.
    void openAbout(std::function<void(frmAbout&)> script) {
        services_.onModal("frmAbout", [script](forms::Form& f) { script(dynamic_cast<frmAbout&>(f)); });
        w().menuAbout.userChoose();
    }

    // A program that writes its argument count to `record` when it runs.
    static void recorder(const fs::path& path, const fs::path& record) {
        std::ofstream(path, std::ios::binary) << "#!/bin/sh\necho $# > '" << record.string() << "'\n";
        fs::permissions(path, fs::perms(0755));
    }
    // Started tools run beside the test: wait (briefly, bounded) for the record they leave.
    static bool appears(const fs::path& record) {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(record) && fs::file_size(record) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// The texts come from the language file each time the box opens; the title never changes.
TEST_F(AboutTest, TextsFollowTheLanguageFile) {
    start();
    const fs::path lng = programDir() / "de.lng";
    struct Case {
        const char* what;
        std::string lngText; // empty: no language file at all
        AboutTexts expected;
    };
    const Case cases[] = {
        {"no language file", "", {"About Loomcraft", "- Loomcraft", "Version 1.27.1", "OK", "&System Info..."}},
        {"file without the keys", "[Quornwork]\nOther=1\n",
         {"About Loomcraft", "- Loomcraft", "Version 1.27.1", "OK", "&System Info..."}},
        {"translated (ANSI bytes)",
         "[Quornwork]\nForm About=\xDC" "ber Loomcraft\nForm About Label Version=Fassung\nButton OK=Gut\n"
         "Form About CommandButton SysInfo=&Systeminfo...\n",
         {"\u00dcber Loomcraft", "- Loomcraft", "Fassung 1.27.1", "Gut", "&Systeminfo..."}},
        {"empty values", "[Quornwork]\nForm About Label Version=\nButton OK=\n",
         {"About Loomcraft", "- Loomcraft", " 1.27.1", "", "&System Info..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(lng);
        if (!c.lngText.empty()) std::ofstream(lng, std::ios::binary) << c.lngText;
        State().LangFile = lng.string();
        AboutTexts seen;
        bool unloaded = false;
        openAbout([&](frmAbout& f) {
            seen = textsOf(f);
            forms::test::click(f.cmdOK);
            unloaded = !f.Loaded();
        });
        EXPECT_EQ(seen, c.expected);
        EXPECT_TRUE(unloaded);
    }
    EXPECT_EQ(services_.modalForms, std::vector<std::string>(std::size(cases), "frmAbout"));
}

// OK, Enter and Esc each close the box.
TEST_F(AboutTest, OkEnterAndEscClose) {
    start();
    const std::pair<const char*, std::function<void(frmAbout&)>> ways[] = {
        {"OK", [](frmAbout& f) { forms::test::click(f.cmdOK); }},
        {"Enter", [](frmAbout& f) { forms::test::pressKey(f, forms::key::Return); }},
        {"Esc", [](frmAbout& f) { forms::test::pressKey(f, forms::key::Escape); }},
    };
    for (const auto& [what, close] : ways) {
        SCOPED_TRACE(what);
        bool closed = false;
        openAbout([&, close = close](frmAbout& f) {
            close(f);
            closed = !f.Visible() && !f.Loaded();
        });
        EXPECT_TRUE(closed);
    }
}

// The tool is the one CORVANE_SYSINFO names, else the first known tool that is an executable file
// in an absolute PATH folder; none: the "unavailable" message, and the box stays open.
TEST_F(AboutTest, SystemInformationTool) {
    const fs::path bin = tmp_ / "bin";
    const fs::path other = tmp_ / "other";
    fs::create_directories(bin);
    fs::create_directories(other);
    const fs::path named = tmp_ / "my sysinfo";
    const fs::path missing = tmp_ / "missing";
    recorder(named, tmp_ / "named.ran");
    recorder(bin / "hardinfo", tmp_ / "hardinfo.ran");
    std::ofstream(other / "kinfocenter") << "not a program"; // not executable: passed over
    recorder(tmp_ / "kinfocenter", tmp_ / "relative.ran");   // only a relative PATH entry finds it

    struct Case {
        const char* what;
        const char* sysinfo; // nullptr: unset
        std::string path;
        const char* ran;     // the record the started tool leaves; nullptr: nothing starts
    };
    const std::string relative = fs::relative(tmp_.path(), fs::current_path()).string();
    const Case cases[] = {
        {"named by the environment", named.c_str(), bin.string(), "named.ran"},
        {"first executable on the PATH", nullptr, ":" + relative + ":" + other.string() + ":" + bin.string(),
         "hardinfo.ran"},
        {"empty variable falls back to the PATH", "", bin.string(), "hardinfo.ran"},
        {"none found", nullptr, other.string() + ":" + relative, nullptr},
        {"named tool missing", missing.c_str(), bin.string(), nullptr},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* r : {"named.ran", "hardinfo.ran", "relative.ran"}) fs::remove(tmp_ / r);
        services_.messages.clear();
        std::optional<ScopedEnv> sysinfo;
        if (c.sysinfo) sysinfo.emplace("CORVANE_SYSINFO", c.sysinfo);
        else unsetenv("CORVANE_SYSINFO");
        ScopedEnv path("PATH", c.path);

        bool openAfter = false;
        openAbout([&](frmAbout& f) {
            forms::test::click(f.cmdSysInfo);
            openAfter = f.Visible();
            forms::test::click(f.cmdOK);
        });
        EXPECT_TRUE(openAfter);
        if (c.ran) {
            EXPECT_TRUE(appears(tmp_ / c.ran));
            EXPECT_TRUE(services_.messages.empty());
        } else {
            ASSERT_EQ(services_.messages.size(), 1u);
            EXPECT_EQ(services_.messages[0].request.prompt, "System Information Is Unavailable At This Time");
            EXPECT_EQ(services_.messages[0].request.buttons, forms::mb::OKOnly);
            EXPECT_EQ(services_.messages[0].request.title, forms::AppTitle());
        }
        EXPECT_FALSE(fs::exists(tmp_ / "relative.ran"));
    }
}

} // namespace
} // namespace designer::testing
