// The Add dialog of a three-column table through the Qt bridge, offscreen, with the program's own
// texts: <build>/pictures/dataloomcraft/frmAddAdoDB.png.
#include "RecordFixture.h"

#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <fstream>
#include <sstream>

namespace dbm {
namespace {

namespace fs = std::filesystem;

// Shows the Add dialog over a real three-column table and checks the picture it leaves. The
// resource file is read as raw bytes and given to the fixture in SetUp before a form exists; the
// names of the stamp columns are then taken from the texts just loaded, so that order matters. The
// test makes the table, opens the work area, types a key and reads the saved picture back.
std::string programTexts() {
    std::ifstream in(DBM_RESOURCE_FILE, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class QtRecordDialogs : public test::RecordTest {
protected:
    forms::qt::QtDesktop desktop;
    void SetUp() override {
        RecordTest::SetUp();
        startWithTexts(programTexts());
        G().DefaultDateColumnName = UiText(1);
        G().DefaultTimeColumnName = UiText(2);
    }
    void TearDown() override {
        forms::qt::closeWindows();
        RecordTest::TearDown();
    }
};

TEST_F(QtRecordDialogs, AddDialogOfAThreeColumnTable) {
    useLookup(1, "Stock", {{"Code", 0, 6}, {"Name", 0, 10}, {"Qty", 1, 5}});
    sql("CREATE TABLE Stock (Code VARCHAR(6), Name VARCHAR(10), Qty INTEGER)");
    sql("INSERT INTO Stock VALUES ('A1', 'Apple', 5)");
    openWorkArea();
    auto& f = forms::instance<frmAddAdoDB>();
    f.Show();
    forms::test::focus(f.txtField(0));
    forms::test::type(f, "B2");
    // Handling one event can post others, such as layout and paint, so a few rounds run before the
    // picture is taken.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    const fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "dataloomcraft";
    fs::create_directories(dir);
    const fs::path png = dir / "frmAddAdoDB.png";
    ASSERT_TRUE(forms::qt::grabToPng(f, QString::fromStdString(png.string())));
    const QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    // The window is fitted to three rows: wider than high.
    EXPECT_GT(image.width(), image.height());
    EXPECT_EQ(forms::qt::windowFor(f)->windowTitle(), "Add Record");
    // txtField counts from 0: the three columns use 0 to 2, so index 3 is the first unused row.
    EXPECT_FALSE(forms::qt::widgetFor(f.txtField(3))->isVisible());
    f.Hide();
}

} // namespace
} // namespace dbm
