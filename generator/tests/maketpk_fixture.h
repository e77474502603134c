/*
 * Gives each MakeTPK test its own folder tree, registration file and empty project. A test fills
 * kit(), for instance with inputForm, calls run(), then compares the files and recorded calls
 * through main(), package() and calls(). The project and the call record are process-wide, so
 * SetUp resets both and tests cannot run side by side in one process.
 */
#pragma once
// A generator's folders in a temporary folder, the recording table-file component registered, and
// the project back to empty: the ground of every MakeTPK test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TempDir.h"
#include "generator/maketpk.h"
#include "generator/project.h"
#include "generator/tests/kelsodb_double.h"

namespace generator::test {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a test that cares about existence must check it
// separately.
inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Binary mode keeps line endings exactly as given.
inline void spit(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A form in use: one input line of Max_Len `len` (Data_Type 1).
inline void inputForm(int f, const std::string& name, int len, int record = 0) {
    KitForm& form = kit().Forms[f];
    form.FormName = name;
    form.Record = static_cast<int16_t>(record);
    form.Lines[0].Data_Type = 1;
    form.Lines[0].Max_Len = static_cast<int16_t>(len);
}

class MakeTpkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before ScopedKelsoDb is made, since that writes to the file named here.
        registry_ = std::make_unique<corvane::test::ScopedEnv>("CORVANE_COM_REGISTRY", (dir_.path() / "reg.ini").string());
        fs::create_directories(app() / "wrk" / "proj");
        fs::create_directories(app() / "wrk" / "xdb");
        fs::create_directories(out() / "packages");
        fs::create_directories(simulator());
        kelso_ = std::make_unique<ScopedKelsoDb>();
        kelsoRecord() = KelsoDbRecord{};
        // Paths are recorded relative to the temporary folder, so expected calls can be written as
        // "$/Quorn/..." whatever its real name.
        kelsoRecord().root = dir_.path();
        kit() = KitProject{};
        kit().AppPath = app().string();
    }
    void TearDown() override {
        kelso_.reset();
        kit() = KitProject{};
    }

    fs::path app() const { return dir_.path() / "Quorn"; }
    fs::path simulator() const { return dir_.path() / "Halverdun Simulator"; }
    fs::path out() const { return dir_.path() / "out"; }
    fs::path mainFile() const { return out() / "main.tpk"; }
    fs::path package(const std::string& name) const { return out() / "packages" / (name + ".tpk"); }
    fs::path header(const std::string& db) const { return app() / "wrk" / "proj" / (db + ".hdr"); }
    fs::path ini() const { return app() / "Quornwork.ini"; }

    bool run() { return makeTpk(mainFile().string()); }
    std::string main() const { return slurp(mainFile()); }
    // Each call is followed by a newline, the last one too.
    std::string calls() const {
        std::string all;
        for (const auto& c : kelsoRecord().calls) all += c + "\n";
        return all;
    }

    // Members are destroyed in reverse order, so the folder goes last, after the environment is
    // restored.
    corvane::test::TempDir dir_;
    std::unique_ptr<corvane::test::ScopedEnv> registry_;
    std::unique_ptr<ScopedKelsoDb> kelso_;
};

} // namespace generator::test
