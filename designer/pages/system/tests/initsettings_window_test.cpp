// The system settings pages in the main window: a new S project bound, the saved Bluetooth upload
// (4 in the file, 3 again when bound), an X file with upload Modem, the conversion both ways, the
// wedge dialog behind its button, and a phone number saved while its box still has the focus.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "designer/pages/registry.h"
#include "designer/pages/system/dlgwedgeset.h"
#include "designer/pages/system/tests/initsettings_fixture.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/project/record_io.h"

namespace designer::systempage_tests {
namespace {

// Drives both settings pages through the main window's tree and menus and compares three views of
// one setting: the record in memory, the option buttons, and bytes read back from a saved file. A
// test starts a terminal type, chooses the Init node, clicks, then saves or opens. File and
// message answers are queued before the menu command that uses them, because the command runs to
// its end inside userChoose. FileBytes gives an empty string when the file is too short or can't
// be read, so a bad save shows up as a failed comparison.
std::string FileBytes(const std::filesystem::path& path, std::size_t offset, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return offset + n <= all.size() ? all.substr(offset, n) : std::string();
}

template <class P, PageId Id>
class HostedSettings : public pagetest::HostedPageFixture<P, Id> {
protected:
    // The start-up slot holds a page that counts SetTransPrompt.
    ScopedPageFactory startup{PageId::ucStartup, [] { return std::make_unique<CountingStartup>(); }};
    // The cast is to a reference, so a start-up slot holding some other page throws std::bad_cast
    // instead of returning a false count.
    int TransPrompts() { return dynamic_cast<CountingStartup&>(this->win->page(PageId::ucStartup)).transPrompts; }
    // Gives a reference into the live record, so a test can set a byte as well as read it. The
    // index is the file offset, which works only while the record's memory layout equals the
    // file's.
    std::uint8_t& Byte(std::size_t offset) { return reinterpret_cast<std::uint8_t*>(&this->s.SX)[offset]; }
    std::string Bytes(std::size_t offset, std::size_t n) {
        return {reinterpret_cast<const char*>(&this->s.SX) + offset, n};
    }
    std::string SaveAs(const std::string& name) {
        const auto file = this->tmp / name;
        this->services.answerFile(file.string());
        this->win->menuSaveas.userChoose();
        return file.string();
    }
    // With unsaved changes in the project, queue a message answer before calling this, as the
    // Bluetooth test does.
    void OpenFile(const std::string& file) {
        this->services.answerFile(file);
        this->win->menuOpen.userChoose();
    }
};
using HostedS = HostedSettings<ucInitSettings, PageId::ucInitSettings>;
using HostedX = HostedSettings<ucXInitSettings, PageId::ucXInitSettings>;

TEST_F(HostedS, ANewProjectIsBoundWithBothModemLinesAndAGreyNode) {
    Start(kTypeS);
    ASSERT_NE(dynamic_cast<ucInitSettings*>(&win->page(PageId::ucInitSettings)), nullptr);
    EXPECT_EQ(TransPrompts(), 2);
    // The menu line is a 21-byte field: 8 characters of text, blanks up to 16, then 5 NULs. "3.
    // Bluetooth SPP" is exactly 16 characters, which is why it needs no blanks further down.
    EXPECT_EQ(Bytes(kUploadLineSmall, 21), "3. Modem" + Blanks(8) + Nuls(5));
    EXPECT_EQ(Bytes(kDownloadLineSmall, 21), "3. Modem" + Blanks(8) + Nuls(5));
    ChooseNode("Init");
    EXPECT_FALSE(Bold(TreeNode("Init")));
    EXPECT_EQ(s.PjtModified, 0);
    // Showing the page must leave the project unmarked; the first real edit is what turns the node
    // bold and sets the used flag.
    ft::click(Page().optKey(4));
    EXPECT_TRUE(Bold(TreeNode("Init")));
    EXPECT_EQ(s.SettingsUsed[0], 1);
}

TEST_F(HostedS, ASavedBluetoothUploadIsFourInTheFileAndThreeWhenBound) {
    Start(kTypeS);
    ChooseNode("Init");
    ft::click(Page().optUpPort(3));
    ASSERT_EQ(Byte(kBluetoothUse), 1);
    const std::string file = SaveAs("Bt.crv");
    EXPECT_EQ(FileBytes(file, kUploadPort, 1), "\x04");
    EXPECT_EQ(FileBytes(file, kUploadLineSmall, 21), "3. Bluetooth SPP" + Nuls(5));

    // IrDA right after the save, with 4 still in memory: the Modem line comes back.
    ft::click(Page().optUpPort(1));
    // The click has to cope with a port byte of 4, which the S page has no button for after a
    // save, and must also clear the Bluetooth flag and rewrite the menu line.
    EXPECT_EQ(Byte(kUploadPort), 1);
    EXPECT_EQ(Byte(kBluetoothUse), 0);
    EXPECT_EQ(Bytes(kUploadLineSmall, 21), "3. Modem" + Blanks(8) + Nuls(5));

    services.answerMessage(forms::mb::No); // the IrDA choice is not saved
    OpenFile(file);
    // The file's 4 comes back as 3, the index of the Bluetooth button, and this remapping doesn't
    // count as an edit: PjtModified stays 0.
    EXPECT_EQ(Byte(kUploadPort), 3);
    EXPECT_TRUE(Page().optUpPort(3).Value());
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(HostedS, APhoneNumberSavedWhileItsBoxHasTheFocusIsInTheFile) {
    Start(kTypeS);
    ChooseNode("Init");
    ft::click(Page().optUpPort(2));
    // Choosing Modem moves the focus to the phone box, so the typing below needs no focus call.
    // Nothing leaves the box before the save, so the save itself must fetch the pending text.
    ASSERT_EQ(win->ActiveControl(), &Page().txtUpPhone);
    ft::type(*win, " 0123 456 ");
    const std::string file = SaveAs("Phone.crv");
    // The outer blanks are dropped and the inner one is kept: 8 characters plus 13 NULs fill the
    // 21 bytes from 18580 up to the download port at 18601.
    EXPECT_EQ(FileBytes(file, kUploadPhone, 21), "0123 456" + Nuls(13));
}

TEST_F(HostedS, TheConversionBindsThePageOfTheNewTypeWithTheRemappedCodes) {
    Start(kTypeS);
    ChooseNode("Init");
    ft::click(Page().optUpPort(2));
    ft::click(Page().optDwPort(2));
    SaveAs("Modem.crv");
    win->menuTypeCon.userChoose();
    ASSERT_EQ(s.TerminalType, kTypeR);
    // Modem has a different code on each type: upload 2 on S is 4 on R, and download 2 on S is 3
    // on R. Converting back must restore 2 and 2.
    EXPECT_EQ(Byte(kUploadPort), 4);
    EXPECT_EQ(Byte(kDownloadPort), 3);
    // Page() is typed for the S page in this fixture, so the R page is fetched from the window by
    // its own id.
    auto& x = dynamic_cast<ucXInitSettings&>(win->page(PageId::ucXInitSettings));
    EXPECT_TRUE(x.optUpPort(4).Value());
    EXPECT_TRUE(x.optDwPort(3).Value());
    EXPECT_TRUE(x.uploadIsModem());
    EXPECT_TRUE(x.txtUpPhone.Enabled());

    // Saves if the conversion left the project marked, so the way back doesn't start with unsaved
    // changes.
    if (s.PjtModified) SaveAs("ModemX.crv");
    win->menuTypeCon.userChoose();
    ASSERT_EQ(s.TerminalType, kTypeS);
    EXPECT_EQ(Byte(kUploadPort), 2);
    EXPECT_EQ(Byte(kDownloadPort), 2);
    EXPECT_TRUE(Page().optUpPort(2).Value());
    EXPECT_TRUE(Page().optDwPort(2).Value());
}

TEST_F(HostedX, AnXFileWithUploadModemOpensWithModemShown) {
    Start(kTypeR);
    ChooseNode("Init");
    ft::click(Page().optUpPort(4));
    const std::string file = SaveAs("X.crv");
    EXPECT_EQ(FileBytes(file, kUploadPort, 1), "\x04");
    // Moves the record away from 4 and saves that under another name, so the 4 seen after opening
    // can only come from X.crv and no unsaved change is pending.
    ft::click(Page().optUpPort(1));
    SaveAs("Other.crv");
    OpenFile(file);
    EXPECT_EQ(Byte(kUploadPort), 4);
    EXPECT_TRUE(Page().optUpPort(4).Value());
    EXPECT_EQ(TransPrompts(), 0) << "the X page never calls the start-up page";
}

TEST_F(HostedX, TheWedgeButtonOpensTheDialogWhoseOkChangesOnlyTheWedgeBlock) {
    Start(kTypeR);
    ChooseNode("Init");
    ft::click(Page().optUpPort(3));
    ASSERT_TRUE(Page().cmdWedge->Enabled());
    // Cleared after the port click, so the 1 expected at the end comes from the dialog's OK.
    s.PjtModified = 0;
    const std::string before(reinterpret_cast<const char*>(&s.SX), sizeof s.SX);
    // The handler is registered before the click, because the modal dialog runs inside it.
    services.onModal("dlgWedgeSet", [](forms::Form& f) {
        auto& d = dynamic_cast<dlgWedgeSet&>(f);
        ft::choose(d.cmbType, 5);
        ft::click(d.btnOK);
    });
    ft::click(*Page().cmdWedge);
    ASSERT_EQ(services.modalForms.size(), 1u);
    const std::string after(reinterpret_cast<const char*>(&s.SX), sizeof s.SX);
    // The wedge block is 55 bytes, 18519 to 18573; a difference at 18518 or 18574 already fails.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i < 18519 || i >= 18519 + 55) ASSERT_EQ(after[i], before[i]) << "offset " << i;
    EXPECT_EQ(Byte(18519), 5);
    EXPECT_EQ(s.PjtModified, 1);
}

} // namespace
} // namespace designer::systempage_tests
