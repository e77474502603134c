#pragma once
// The windows of DataLoomcraft's main window: mdiMain with its menus, toolbars and status bar, and
// the work area frmRFManager in its central area. They show what the controller and the work-area
// model hold and hand the user's clicks to them; they decide nothing themselves.
#include "dbmanager/tables/work_area.h"
#include "dbmanager/window/main_controller.h"
#include "dbmanager/window/server_link.h"
#include "platform/forms/forms.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbm {

// The work area's layout in twips (exact divisions, as the layout formulas give them).
struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};
struct WorkAreaLayout {
    bool databasePage = false, rfPage = false;
    Box listDB, adocDB, dgrdDB, lblReceive, lblRecord, txtRecord;
    std::array<Box, 2> lblDatabaseTitle, lblRFReadingTitle;
};
// W and H: the tab control's size. Title widths below 0 (a window narrower than 1200 twips) are 0.
WorkAreaLayout LayoutWorkArea(double W, double H, bool lookups, bool rfReading);

// The slots of the terminal link as the terminal toolbar shows them.
class SlotsView {
public:
    virtual ~SlotsView() = default;
    virtual int count() const = 0;               // slots 1 to count exist
    virtual bool connected(int slot) const = 0;
    virtual std::string address(int slot) const = 0;
    virtual int port(int slot) const = 0;
    // Differs from its last value whenever the count or a slot's state changed since.
    virtual std::uint64_t changes() const = 0;
};

class Recordset;

// The work area's shown recordset as the grid's rows, read through the work area each time: it
// owns the recordset, and the grid keeps no pointer of its own into it.
class RecordsetRows : public forms::RowSource {
public:
    int rowCount() const override;
    int columnCount() const override;
    std::string columnName(int col) const override;
    std::string cellText(int row, int col) const override;
};

// frmRFManager: the work area (two pages) over the work-area model.
class RFManagerView : public forms::UserControl {
public:
    RFManagerView();
    ~RFManagerView() override;
    // Shows the model's state; `resize` runs the layout for the current size.
    void sync();
    void Form_Resize();
    // Twips from the tab control's top to its page area.
    static double TabStripHeight();
    // A user action changed the model (the main window syncs itself then).
    std::function<void()> Changed;

    forms::TabControl& sstRF = add<forms::TabControl>("sstRF");
    forms::ControlArray<forms::Label> lblDatabaseTitle{*this, "lblDatabaseTitle", 2, sstRF};
    forms::ControlArray<forms::Label> lblRFReadingTitle{*this, "lblRFReadingTitle", 2, sstRF};
    forms::ListBox& listDB = add<forms::ListBox>("listDB", {}, sstRF);
    forms::Label& adocDB = add<forms::Label>("adocDB", {}, sstRF);
    forms::DataGrid& dgrdDB = add<forms::DataGrid>("dgrdDB", {}, sstRF);
    forms::Label& lblReceive = add<forms::Label>("lblReceive", {0, 0, 1200, 330}, sstRF);
    forms::Label& lblRecord = add<forms::Label>("lblRecord", {0, 0, 3000, 330}, sstRF);
    forms::TextBox& txtRecord = add<forms::TextBox>("txtRecord", {}, sstRF);
    // Brings the RF Reading lines held back while they come faster than the box is read.
    forms::Timer& tmrRecord = add<forms::Timer>("tmrRecord");
    // What txtRecord takes at once in characters (a tenth of what it holds), and how long a larger
    // show waits after the last one.
    static constexpr std::size_t kRecordLinesPerShow = WorkArea::kRFReadingTextLimit / 10;
    static constexpr int kRecordFloodMs = 1000;

    // The position caption of the data control: " 3 / 25" and UI text 193.
    static std::string PositionCaption(const Recordset* rs);

private:
    void place(forms::Control& c, const Box& b);
    void showPage(int page);
    void showRecordLines(bool due);
    RecordsetRows rows_;
    const Recordset* shownRows_ = nullptr;   // the recordset the grid last read (compared, never read)
    std::uint64_t shownGeneration_ = 0;
    // How much of the work area's RF Reading text txtRecord shows, and since which emptying.
    std::size_t rfShown_ = 0;        // bytes of its UTF-8
    std::size_t rfShownChars_ = 0;   // characters, as the box's limit counts them
    std::uint64_t rfEmptied_ = 0;
    bool syncing_ = false;
};

// The dialogs the commands show, as windows. Those of later work are stand-ins.
class WindowDialogs : public DialogHost {
public:
    void frmPassword() override;
    void frmPreferences() override;
    void frmRFReading(bool firstSetUp) override;
    void frmWinsockProperties() override;
    int DataLinkProperties() override;
    void frmMapLookupFile() override;
    void recordDialog(RecordCommand command) override;
    void SaveDatabaseAs() override;
    void frmPrintAdoDB() override;
    void frmAtfFileProperties() override;
    void frmAbout() override;
    // The main window's progress bar, which the mapping dialog advances while it fills itself.
    forms::ProgressBar* progressBar = nullptr;
    // Runs when a record dialog made another recordset the shown one.
    std::function<void()> tableShown;
};

class mdiMain : public forms::Form {
public:
    mdiMain(MainController& controller, const SlotsView* terminalSlots);
    ~mdiMain() override;
    // Shows the controller's state: menus, toolbars, panels, progress, timer, work area.
    void sync();
    // The menu entry, toolbar button or panel of a name.
    forms::MenuItem& menu(const std::string& name);

    forms::Toolbar& tlbCmdBtn = add<forms::Toolbar>("tlbCmdBtn", {0, 0, 0, 420});
    forms::Toolbar& tlbRFLink = add<forms::Toolbar>("tlbRFLink", {0, 420, 0, 420});
    forms::StatusBar& staRFLink = add<forms::StatusBar>("staRFLink", {0, 0, 0, 345});
    forms::ProgressBar& prgProcess = add<forms::ProgressBar>("prgProcess");
    forms::Timer& tmrRFManager = add<forms::Timer>("tmrRFManager");
    RFManagerView& work = add<RFManagerView>("frmRFManager");

    // The latest notice as its panel shows it.
    std::string noticeText;

private:
    void build();
    void layout();
    void syncTerminals();
    void showNotices();
    void terminalClicked(const std::string& key);
    void run(const std::function<void()>& command);

    void syncCommands();

    MainController& c_;
    const SlotsView* slots_;
    std::map<std::string, forms::MenuItem*> menus_;
    int shownSlots_ = -1;
    bool progressShown_ = false;
    // What the window shows now: a sync sets only what changed since.
    std::optional<std::map<std::string, CommandItem>> shownCommands_;
    struct ShownSlot {
        bool exists = false, connected = false;
        std::string address;
        bool operator==(const ShownSlot&) const = default;
    };
    std::vector<ShownSlot> shownSlotStates_;   // index slot - 1
    std::optional<bool> shownLinkVisible_;
    std::optional<std::uint64_t> shownSlotChanges_;
    // What the layout depends on: the client area, the bars above and below, the pages.
    struct LayoutKey {
        int width = 0, height = 0, top = 0, bottom = 0;
        bool lookups = false, rfReading = false;
        bool operator==(const LayoutKey&) const = default;
    };
    std::optional<LayoutKey> laidOut_;
};

// The notice panel's text: the time the notice was raised, the key of its terminal's button when it
// came from a terminal ("12:01:02 T07 "), its title and text.
std::string NoticePanelText(const Notice& n);

// frmClientProperties: the address and port of one connected terminal (display only).
class frmClientProperties : public forms::Form {
public:
    frmClientProperties();
    void Form_Load();
    forms::Frame& Frame1 = add<forms::Frame>("Frame1", {120, 60, 3975, 1215});
    forms::Label& lblIP = add<forms::Label>("lblIP", {240, 300, 1215, 255}, Frame1);
    forms::TextBox& txtIP = add<forms::TextBox>("txtIP", {1560, 240, 2175, 315}, Frame1);
    forms::Label& lblPort = add<forms::Label>("lblPort", {240, 780, 1215, 255}, Frame1);
    forms::TextBox& txtPort = add<forms::TextBox>("txtPort", {1560, 720, 1095, 315}, Frame1);
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {2880, 1440, 1215, 375});
};

// frmWinsockProperties: the local port and the number of slots. OK keeps only values in range; a
// text that is not a number is refused as one out of range.
class frmWinsockProperties : public forms::Form {
public:
    frmWinsockProperties();
    void Form_Load();
    void cmdOK_Click();
    forms::Frame& Frame1 = add<forms::Frame>("Frame1", {120, 60, 3495, 1215});
    forms::Label& lblLocalPort = add<forms::Label>("lblLocalPort", {240, 300, 1815, 255}, Frame1);
    forms::TextBox& txtLocalPort = add<forms::TextBox>("txtLocalPort", {2160, 240, 1095, 315}, Frame1);
    forms::Label& lblClientQty = add<forms::Label>("lblClientQty", {240, 780, 1815, 255}, Frame1);
    forms::TextBox& txtClientQty = add<forms::TextBox>("txtClientQty", {2160, 720, 1095, 315}, Frame1);
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {2400, 1440, 1215, 375});
};
// A whole number of the text (a decimal fraction rounded half to even); nothing when it is not a
// number.
std::optional<long> WholeNumberOf(const std::string& text);

// frmProgress: the start-up reload's progress (modeless).
class frmProgress : public forms::Form {
public:
    frmProgress();
    forms::Label& lblProgress = add<forms::Label>("lblProgress", {240, 120, 4215, 255});
    forms::ProgressBar& prgProgress = add<forms::ProgressBar>("prgProgress", {240, 480, 4215, 315});
};

// The program's pieces: the controller on the real link and its windows.
class DataLoomcraftApp : public SlotsView {
public:
    explicit DataLoomcraftApp(const std::string& commandLine);
    int count() const override;
    bool connected(int slot) const override;
    std::string address(int slot) const override;
    int port(int slot) const override;
    std::uint64_t changes() const override;

    ServerLink link;
    WindowDialogs dialogs;
    MainController controller;
    mdiMain window;
};
std::unique_ptr<DataLoomcraftApp> MakeApp(const std::string& commandLine);
forms::Form& AppWindow(DataLoomcraftApp& app);

} // namespace dbm
