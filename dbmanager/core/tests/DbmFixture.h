#pragma once
// A database manager in a temporary world: program and user folders of its own, a Resource.mst
// whose texts say their own number ("T65"), scripted message boxes and dialogs, a fixed clock.
#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/core/startup.h"
#include "platform/core/codepage.h"
#include "platform/forms/test.h"

#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace dbm::test {

inline rfline::DateTime fixedTime() { return {2026, 3, 5, 7, 8, 9}; }

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `lines` lines of `k "T<k>"` (CR LF ended).
inline std::string numberedResource(int lines) {
    std::string s;
    for (int k = 1; k <= lines; ++k) s += std::to_string(k) + " \"T" + std::to_string(k) + "\"\r\n";
    return s;
}

class DbmTest : public ::testing::Test {
protected:
    corvane::test::TempDir programDir, userDir;
    corvane::test::ScopedEnv programEnv{"CORVANE_PROGRAM_DIR", programDir.str()};
    corvane::test::ScopedEnv userEnv{"CORVANE_USER_DIR", userDir.str()};
    std::unique_ptr<forms::test::ScriptedServices> ui = std::make_unique<forms::test::ScriptedServices>();

    void SetUp() override {
        ResetGlobals();
        SetAsideAtStart() = {};
        Notices().take();
        SetStartupPhase(false);
        SetClock([] { return fixedTime(); });
        platform::codepage::setCurrent("cp1252");
    }
    void TearDown() override {
        SetClock({});
        SetStartupPhase(false);
        ReleaseSingleInstance();
        platform::codepage::setCurrent("");
    }

    // Start-up up to the texts, with the numbered Resource.mst (or `resource` when given).
    void startWithTexts(const std::string& resource = numberedResource(500)) {
        writeFile(programDir / "Resource.mst", resource);
        InitialIniFile();
        InitialParameter();
    }
    std::filesystem::path user(const std::string& name) const { return userDir / name; }
};

} // namespace dbm::test
