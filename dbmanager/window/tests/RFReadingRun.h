#pragma once
// The settings of an RF Reading run, saved by the program's own code, for tests that then start
// the real program on them.
#include "ControllerFixture.h"

#include <filesystem>
#include <string>

namespace dbm::test {

class RFReadingRunTest : public ControllerTest {
protected:
    int port = 0;

    // The template with its RF Reading form opened, `fileName` in the user folder appended to, the
    // terminals linked on `port`, the start-up reload asked for, then Exit.
    void saveSettingsOfAnRFReadingRun(const std::string& fileName) {
        dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), 4}; };
        dialogs.onRFReading = [this, fileName](bool) {
            M().RFReading.Directory = userDir.str();
            M().RFReading.FileName = fileName;
            M().RFReading.FileMode = 1;
        };
        load();
        openTemplate(writeTemplate("rf.crw", {}, true));
        ASSERT_TRUE(M().Atf.AtfRFReadingForm);
        c->mnuRFLinkConnect_Click();
        exitForTheProgram();
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(DBM_RESOURCE_FILE, programDir / "Resource.mst",
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

} // namespace dbm::test
