// The main window through the forms model, driven as a user would: menus, toolbars, panels and
// terminal buttons follow the controller; the work area's layout and position caption; the RF Link
// properties dialog.
#include "ControllerFixture.h"

#include "dbmanager/tables/recordset.h"
#include "dbmanager/window/main_window.h"

namespace dbm {
namespace {

struct FakeSlots : SlotsView {
    int slotCount = 0;
    std::map<int, std::string> addresses;
    int count() const override { return slotCount; }
    bool connected(int s) const override { return addresses.count(s) != 0; }
    std::string address(int s) const override { return connected(s) ? addresses.at(s) : ""; }
    int port(int s) const override { return 40000 + s; }
    // The tests change the fields above directly: every call says "changed".
    std::uint64_t changes() const override { return ++calls; }
    mutable std::uint64_t calls = 0;
};

class Windows : public test::ControllerTest {
protected:
    FakeSlots terminals;
    std::unique_ptr<mdiMain> w;

    void SetUp() override {
        ControllerTest::SetUp();
        w = std::make_unique<mdiMain>(*c, &terminals);
        forms::Load(*w);
        load();
        w->sync();
    }
    void TearDown() override {
        w.reset();
        forms::resetInstances();
        ControllerTest::TearDown();
    }
    const forms::Toolbar::Button& button(const std::string& key) { return w->tlbCmdBtn.Buttons(w->tlbCmdBtn.IndexOf(key)); }
    // Every toolbar button's visibility and every menu entry's state, as the controller holds them.
    void expectWindowFollowsController() {
        for (int i = 1; i <= w->tlbCmdBtn.Count(); ++i) {
            const auto& b = w->tlbCmdBtn.Buttons(i);
            EXPECT_EQ(b.visible, c->commands.at("tlbCmdBtn." + b.key).visible) << b.key;
        }
        for (const auto& m : MainMenus()) {
            if (!m.uiText) continue;
            EXPECT_EQ(w->menu(m.name).Enabled(), c->commands.at(m.name).enabled) << m.name;
            EXPECT_EQ(w->menu(m.name).Checked(), c->commands.at(m.name).checked) << m.name;
        }
    }
};

TEST_F(Windows, CaptionsFromTheUiTexts) {
    EXPECT_EQ(w->Caption(), "T75");
    EXPECT_EQ(w->menu("mnuFile").Caption(), "T80");
    EXPECT_EQ(w->menu("mnuFileConvertDB(2)").Caption(), "T88");
    EXPECT_TRUE(w->menu("mnuFileBar1").isSeparator());
    EXPECT_EQ(button("OpenFile").caption, "        T101        ");
    EXPECT_EQ(button("OpenFile").toolTip, "T101");
    EXPECT_EQ(button("OpenFile").menus[1].text, "T103");
    EXPECT_EQ(button("Convert").menus[2].text, "T110");
    EXPECT_EQ(button("Exit").caption, "        T122        ");
    EXPECT_EQ(w->staRFLink.Panels(3).text, "T126");
    EXPECT_FALSE(w->tlbRFLink.Visible());
    EXPECT_FALSE(w->prgProcess.Visible());
    expectWindowFollowsController();
}

TEST_F(Windows, AUsersPathThroughMenusAndToolbar) {
    // File > Open template, through the scripted file dialog.
    ui->answerFile(writeTemplate("app.crw", {1, 2}, true).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    EXPECT_TRUE(MainController::TemplateOpen());
    EXPECT_EQ(w->menu("mnuFileClose").Caption(), "T85" + (userDir / "app.crw").string());
    expectWindowFollowsController();
    EXPECT_TRUE(button("Convert").visible);
    EXPECT_TRUE(button("Stop").visible);

    // Lookup 2 from the Convert drop-down.
    test::writeFile(user("Parts.txt"), "P1,3\r\n");
    ui->answerFile(user("Parts.txt").string());
    forms::test::chooseButtonMenu(w->tlbCmdBtn, "Convert", "ConvertDB2");
    EXPECT_TRUE(w->menu("mnuFileConvertDB(2)").Checked());
    EXPECT_FALSE(w->tlbCmdBtn.ButtonMenus(w->tlbCmdBtn.IndexOf("Convert"), 2).enabled);
    EXPECT_TRUE(w->tlbCmdBtn.ButtonMenus(w->tlbCmdBtn.IndexOf("Convert"), 1).enabled);
    expectWindowFollowsController();
    // The table shows in the work area.
    auto& v = w->work;
    EXPECT_TRUE(v.Visible());
    EXPECT_EQ(v.listDB.ListCount(), 1);
    EXPECT_EQ(v.listDB.List(0), "Parts");
    EXPECT_EQ(v.dgrdDB.Rows(), 1);
    EXPECT_EQ(v.dgrdDB.Text(0, 0), "P1");
    EXPECT_EQ(v.dgrdDB.ColumnName(0), "Code");

    // A disabled entry runs nothing.
    forms::test::chooseButtonMenu(w->tlbCmdBtn, "Convert", "ConvertDB2");
    EXPECT_TRUE(ui->fileDialogs.size() == 2u);
    // The refresh timer follows the work area's.
    EXPECT_EQ(w->tmrRFManager.Interval(), frmRFManager().timer.Interval);

    forms::test::clickButton(w->tlbCmdBtn, "Exit");
    EXPECT_TRUE(c->ended);
}

TEST_F(Windows, DisplayFontOfTheSystemLanguageOnTheStatusBarAndTheDataControl) {
    // A former run imported a lookup: its settings name the database.
    ui->answerFile(writeTemplate("app.crw", {1}, false).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    test::writeFile(user("Parts.txt"), "P1,3\r\n");
    ui->answerFile(user("Parts.txt").string());
    forms::test::chooseButtonMenu(w->tlbCmdBtn, "Convert", "ConvertDB1");
    forms::test::clickButton(w->tlbCmdBtn, "Exit");
    struct Case {
        std::string name;
        int charset;
    } cases[] = {{"Microsoft Sans Serif", 0}, {"MS UI Gothic", 128}};
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        // The next run: the start-up chose the font for the system language.
        w.reset();
        forms::resetInstances();
        fresh();
        G().DisplayFontName = f.name;
        G().DisplayFontCharset = f.charset;
        w = std::make_unique<mdiMain>(*c, &terminals);
        forms::Load(*w);
        load();
        w->sync();
        EXPECT_EQ(w->staRFLink.FontName(), f.name);
        EXPECT_EQ(w->staRFLink.FontCharset(), f.charset);
        forms::test::click(w->menu("mnuFileOpenDatabase"));
        ASSERT_EQ(w->work.listDB.ListCount(), 1);
        EXPECT_EQ(w->work.adocDB.FontName(), f.name);
        EXPECT_EQ(w->work.adocDB.FontCharset(), f.charset);
        // Closed: the data control has its own font again.
        forms::test::click(w->menu("mnuFileClose"));
        EXPECT_EQ(w->work.adocDB.FontName(), "");
        EXPECT_EQ(w->work.adocDB.FontCharset(), 0);
    }
}

TEST_F(Windows, TerminalButtonsAndPanels) {
    G().WinsockSettingsLoaded = true;
    M().Winsock = {7001, 100};
    terminals.slotCount = 100;
    for (int s = 1; s <= 100; s += 3) terminals.addresses[s] = "127.0.0." + std::to_string(s + 1);
    terminals.addresses[100] = "127.0.0.101";
    forms::test::clickButton(w->tlbCmdBtn, "ConnectRF");
    EXPECT_TRUE(c->rfLinkVisible);
    EXPECT_EQ(ui->errors, std::vector<std::string>{});
    EXPECT_TRUE(w->tlbRFLink.Visible());
    ASSERT_EQ(w->tlbRFLink.Count(), 100);
    EXPECT_EQ(w->tlbRFLink.Buttons(1).key, "T01");
    EXPECT_EQ(w->tlbRFLink.Buttons(9).key, "T09");
    EXPECT_EQ(w->tlbRFLink.Buttons(100).key, "T100");
    EXPECT_EQ(w->tlbRFLink.Buttons(100).toolTip, "127.0.0.101");
    EXPECT_TRUE(w->tlbRFLink.Buttons(100).enabled);
    EXPECT_FALSE(w->tlbRFLink.Buttons(2).enabled);
    EXPECT_EQ(w->tlbRFLink.Buttons(2).toolTip, "");
    EXPECT_EQ(w->staRFLink.Panels(3).text, "T1277001");
    EXPECT_FALSE(button("ConnectRF").visible);
    EXPECT_TRUE(button("DisconnectRF").visible);

    // T100 shows slot 100's address and port.
    std::string shownIp, shownPort;
    ui->onModal("frmClientProperties", [&](forms::Form& f) {
        shownIp = static_cast<forms::TextBox*>(f.control("txtIP"))->Text();
        shownPort = static_cast<forms::TextBox*>(f.control("txtPort"))->Text();
        EXPECT_EQ(f.Caption(), "T441");
        forms::test::click(*f.control("cmdOK"));
    });
    forms::test::clickButton(w->tlbRFLink, "T100");
    EXPECT_EQ(shownIp, "127.0.0.101");
    EXPECT_EQ(shownPort, "40100");

    c->setReceived("Q11A1");
    c->setSent("D11A1,5");
    w->sync();
    EXPECT_EQ(w->staRFLink.Panels(1).text, "Q11A1");
    EXPECT_EQ(w->staRFLink.Panels(2).text, "D11A1,5");
    forms::test::click(w->menu("mnuRFLinkDisconnect"));
    EXPECT_FALSE(w->tlbRFLink.Visible());
    EXPECT_EQ(w->staRFLink.Panels(1).text, "");
    EXPECT_EQ(w->staRFLink.Panels(2).text, "");
    EXPECT_EQ(w->staRFLink.Panels(3).text, "T126");
}

// The window is synced many times a second while terminals send: a sync after which nothing
// changed sets nothing (no control hears of it), and what did change is shown, the panels with
// the latest request and reply.
TEST_F(Windows, ASyncSetsOnlyWhatChanged) {
    G().WinsockSettingsLoaded = true;
    M().Winsock = {7001, 100};
    terminals.slotCount = 100;
    terminals.addresses[1] = "127.0.0.2";
    forms::test::clickButton(w->tlbCmdBtn, "ConnectRF");
    ASSERT_TRUE(c->rfLinkVisible);
    w->sync();

    struct Heard : forms::ControlView {
        std::map<std::string, int> changes;
        void changed(forms::Control& control, forms::Prop) override { ++changes[control.Name()]; }
    } heard;
    std::vector<forms::Control*> all(w->controls());
    all.insert(all.end(), w->work.controls().begin(), w->work.controls().end());
    for (forms::Control* control : all) control->setView(&heard);
    struct Unhear {
        std::vector<forms::Control*>& all;
        ~Unhear() {
            for (forms::Control* control : all) control->setView(nullptr);
        }
    } unhear{all};

    for (int pass = 0; pass < 3; ++pass) w->sync();
    EXPECT_EQ(heard.changes, (std::map<std::string, int>{}));

    // A terminal on slot 2, a button the controller shows, two requests and their replies.
    terminals.addresses[2] = "127.0.0.3";
    c->commands.button("Add").visible = true;
    c->setReceived("Q11A1");
    c->setSent("D11A1,5");
    c->setReceived("Q11B2");
    c->setSent("D11B2,6");
    w->sync();
    EXPECT_TRUE(w->tlbRFLink.Buttons(2).enabled);
    EXPECT_EQ(w->tlbRFLink.Buttons(2).toolTip, "127.0.0.3");
    EXPECT_TRUE(button("Add").visible);
    EXPECT_EQ(w->staRFLink.Panels(1).text, "Q11B2");
    EXPECT_EQ(w->staRFLink.Panels(2).text, "D11B2,6");
    EXPECT_EQ(heard.changes.count("tlbRFLink"), 1u);
    EXPECT_EQ(heard.changes.count("tlbCmdBtn"), 1u);
    EXPECT_EQ(heard.changes.count("staRFLink"), 1u);
    expectWindowFollowsController();

    // The terminal goes: its button is free again.
    terminals.addresses.erase(2);
    w->sync();
    EXPECT_FALSE(w->tlbRFLink.Buttons(2).enabled);
    EXPECT_EQ(w->tlbRFLink.Buttons(2).toolTip, "");
}

// The RF Reading box takes each show's new lines at its end, with the caret after them; it is
// emptied only when the next line would take it past 40,000 characters, and its whole text is
// never set anew. A show of more than a tenth of the box within a second of the last such show
// waits for the box's timer.
TEST_F(Windows, RFReadingLinesGoAtTheEndOfTheBoxWhichIsEmptiedOnlyAtItsLimit) {
    auto& work = frmRFManager();
    work.FormLoaded = 1;
    forms::TextBox& box = w->work.txtRecord;
    forms::Timer& timer = w->work.tmrRecord;
    struct Heard : forms::ControlView {
        std::map<forms::Prop, int> props;
        void changed(forms::Control&, forms::Prop p) override { ++props[p]; }
    } heard;
    box.setView(&heard);
    struct Unhear {
        forms::TextBox& box;
        ~Unhear() { box.setView(nullptr); }
    } unhear{box};
    // Line n of `size` characters: "L", n, the filler, CR LF.
    auto line = [](int n, std::size_t size, const std::string& fill) {
        std::string l = "L" + std::to_string(n);
        for (std::size_t chars = l.size(); chars < size - 2; ++chars) l += fill;
        return l + "\r\n";
    };
    auto chars = [](const std::string& utf8) {
        std::size_t n = 0;
        for (unsigned char b : utf8) n += (b & 0xC0) != 0x80;
        return n;
    };
    const struct {
        const char* name;
        std::vector<int> linesPerShow;   // each show's lines, in turn
        std::size_t size;                // of each line, in characters
        std::string fill;                // the character that fills a line
        std::size_t boxAfter;            // the box's text in characters after the last show
        int emptied;                     // times the box was emptied
        int held;                        // shows that waited for the timer
    } cases[] = {
        {"a line a show", std::vector<int>(60, 1), 10, ".", 600, 0, 0},
        {"many lines a show", {25, 25, 10}, 10, ".", 600, 0, 0},
        {"up to the limit exactly", {3999, 1}, 10, ".", 40000, 0, 0},
        {"one line past it", {3999, 1, 1}, 10, ".", 10, 1, 0},
        {"past it twice within a show", {100, 8000}, 10, ".", 1000, 1, 0},
        {"39,990 characters and a line of 30", {1333, 1}, 30, ".", 30, 1, 0},
        {"a flood every show", {3000, 3000, 3000}, 10, ".", 10000, 2, 2},
        // 3,000 characters a show are no flood, though their UTF-8 takes twice the tenth.
        {"kanji lines below the tenth", {300, 300, 300}, 10, "\xE8\xA1\xA8", 9000, 0, 0},
        {"a flood of kanji", {3000, 3000, 3000}, 10, "\xE8\xA1\xA8", 10000, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        work.clearRFReading();
        w->sync();
        timer.advance(RFManagerView::kRecordFloodMs);
        heard.props.clear();
        int n = 0, held = 0;
        for (int lines : c.linesPerShow) {
            for (int i = 0; i < lines; ++i) {
                ++n;
                this->c->addRFReadingLine(line(n, c.size, c.fill), n);
            }
            w->sync();
            if (box.Text() != work.rfReadingText) {
                ++held;
                EXPECT_TRUE(timer.Enabled());
                timer.advance(RFManagerView::kRecordFloodMs);
            }
            EXPECT_EQ(box.Text(), work.rfReadingText);
            EXPECT_EQ(box.SelStart(), static_cast<int>(chars(box.Text())));
        }
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(chars(box.Text()), c.boxAfter);
        EXPECT_EQ(M().RFReading.RecordCount, n);
        EXPECT_EQ(heard.props[forms::Prop::Text], c.emptied);
        EXPECT_EQ(heard.props[forms::Prop::TextAppended], static_cast<int>(c.linesPerShow.size()));
        // Shows without new lines change nothing.
        heard.props.clear();
        w->sync();
        EXPECT_EQ(heard.props, (std::map<forms::Prop, int>{}));
    }
}

TEST_F(Windows, ANoticeDuringAModalDialogOnlyChangesItsPanel) {
    ui->onModal("frmWinsockProperties", [&](forms::Form& f) {
        Notices().post({"T434", "T438", 7});
        // Shown later: the panel keeps the time the notice was raised.
        SetClock([] { return rfline::DateTime{2026, 3, 5, 9, 0, 0}; });
        forms::test::click(*f.control("txtLocalPort"));
        static_cast<forms::TextBox*>(f.control("txtLocalPort"))->setText("7002");
        static_cast<forms::TextBox*>(f.control("txtClientQty"))->setText("3");
        forms::test::click(*f.control("cmdOK"));
    });
    WindowDialogs dialogs;
    test::FakeLink link2;
    MainController c2(link2, dialogs);
    mdiMain w2(c2, &terminals);
    forms::Load(w2);
    c2.post = [](std::function<void()> f) { f(); };
    c2.MDIForm_Load("");
    forms::test::click(w2.menu("mnuRFLinkProperties"));
    EXPECT_EQ(M().Winsock, (WinsockSettingsRecord{7002, 3}));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(w2.staRFLink.Panels(4).text, "07:08:09 T07 T434: T438");
}

TEST(NoticePanel, TimeTerminalTitleAndText) {
    struct Case {
        Notice notice;
        std::string shown;
    } cases[] = {
        {{"T428", "T432", 0, {2026, 3, 5, 7, 8, 9}}, "07:08:09 T428: T432"},
        {{"T434", "T438", 7, {2026, 3, 5, 23, 59, 0}}, "23:59:00 T07 T434: T438"},
        {{"T437", "T439", 100, {2026, 3, 5, 0, 0, 5}}, "00:00:05 T100 T437: T439"},
    };
    for (const auto& c : cases) EXPECT_EQ(NoticePanelText(c.notice), c.shown);
}

TEST(WinsockProperties, OKChecks) {
    struct Case {
        std::string port, count;
        std::vector<std::string> messages;
        const char* focus;
        WinsockSettingsRecord stored;
    } cases[] = {
        {"7001", "4", {}, nullptr, {7001, 4}},
        {"1", "1", {}, nullptr, {1, 1}},
        {"32766", "100", {}, nullptr, {32766, 100}},
        {"80.5", "2.5", {}, nullptr, {80, 2}}, // fractions rounded half to even
        {" 81 ", "3", {}, nullptr, {81, 3}},
        {"0", "4", {"T432"}, "txtLocalPort", {}},
        {"32767", "4", {"T432"}, "txtLocalPort", {}},
        {"-5", "4", {"T432"}, "txtLocalPort", {}},
        {"port", "4", {"T432"}, "txtLocalPort", {}},
        {"", "4", {"T432"}, "txtLocalPort", {}},
        {"7001", "0", {"T433"}, "txtClientQty", {}},
        {"7001", "101", {"T433"}, "txtClientQty", {}},
        {"7001", "x1", {"T433"}, "txtClientQty", {}},
    };
    corvane::test::TempDir programDir, userDir;
    corvane::test::ScopedEnv programEnv{"CORVANE_PROGRAM_DIR", programDir.str()};
    corvane::test::ScopedEnv userEnv{"CORVANE_USER_DIR", userDir.str()};
    forms::test::ScriptedServices ui;
    ResetGlobals();
    test::writeFile(programDir / "Resource.mst", test::numberedResource(500));
    InitialIniFile();
    InitialParameter();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.port + "|" + k.count);
        ui.messages.clear();
        M().Winsock = {};
        frmWinsockProperties f;
        forms::Load(f);
        EXPECT_EQ(f.Caption(), "T428");
        EXPECT_EQ(f.lblLocalPort.Caption(), "T429");
        EXPECT_EQ(f.txtLocalPort.MaxLength(), 5);
        EXPECT_EQ(f.txtClientQty.MaxLength(), 3);
        f.txtLocalPort.setText(k.port);
        f.txtClientQty.setText(k.count);
        forms::test::click(f.cmdOK);
        std::vector<std::string> shown;
        for (const auto& m : ui.messages) {
            shown.push_back(m.request.prompt);
            EXPECT_EQ(m.request.title, "T428");
        }
        EXPECT_EQ(shown, k.messages);
        if (k.focus) {
            EXPECT_TRUE(f.Loaded());
            ASSERT_NE(f.ActiveControl(), nullptr);
            EXPECT_EQ(f.ActiveControl()->Name(), k.focus);
        } else {
            EXPECT_FALSE(f.Loaded());
        }
        EXPECT_EQ(M().Winsock, k.stored);
    }
}

TEST_F(Windows, PropertiesShownAgainWhileOutOfRange) {
    // The dialog closed by its frame with the values of a missing Winsock.ini: shown again.
    int shows = 0;
    ui->onModal("frmWinsockProperties", [&](forms::Form& f) {
        ++shows;
        forms::test::close(f);
    });
    ui->onModal("frmWinsockProperties", [&](forms::Form& f) {
        ++shows;
        forms::test::close(f);
    });
    ui->onModal("frmWinsockProperties", [&](forms::Form& f) {
        ++shows;
        static_cast<forms::TextBox*>(f.control("txtClientQty"))->setText("5");
        forms::test::click(*f.control("cmdOK"));
    });
    WindowDialogs dialogs;
    MainController c2(link, dialogs);
    c2.mnuRFLinkProperties_Click();
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(M().Winsock, (WinsockSettingsRecord{1024, 5}));
}

// ---- Work area --------------------------------------------------------------------------------

TEST(WorkAreaLayout, FormulasForAGivenSize) {
    const auto both = LayoutWorkArea(10500, 6600, true, true);
    EXPECT_EQ(both.listDB, (Box{350, 600, 1500, 5700}));
    EXPECT_EQ(both.adocDB, (Box{2130, 6000, 8050, 300}));
    EXPECT_EQ(both.dgrdDB, (Box{2150, 600, 8000, 5100}));
    EXPECT_EQ(both.lblDatabaseTitle[0], (Box{200, 50, 3100, 300}));
    EXPECT_EQ(both.lblDatabaseTitle[1], (Box{3700, 50, 3100, 255}));
    EXPECT_EQ(both.lblReceive, (Box{350, 600, 1200, 330}));
    EXPECT_EQ(both.lblRecord.left, 1700);
    EXPECT_EQ(both.txtRecord, (Box{350, 1120, 9750, 5160}));
    EXPECT_EQ(both.lblRFReadingTitle[0], (Box{200, 50, 3100, 255}));
    EXPECT_EQ(both.lblRFReadingTitle[1], (Box{3700, 50, 3100, 300}));

    const auto dbOnly = LayoutWorkArea(10500, 6600, true, false);
    EXPECT_EQ(dbOnly.listDB, both.listDB);
    EXPECT_EQ(dbOnly.lblDatabaseTitle[1].width, 0);
    EXPECT_EQ(dbOnly.txtRecord, Box{});

    const auto rfOnly = LayoutWorkArea(10500, 6600, false, true);
    EXPECT_EQ(rfOnly.listDB, Box{});
    EXPECT_EQ(rfOnly.lblRFReadingTitle[1].left, 200);

    const auto none = LayoutWorkArea(10500, 6600, false, false);
    EXPECT_FALSE(none.databasePage || none.rfPage);

    // Exact divisions are passed on; a narrow window clamps the titles at 0.
    const auto odd = LayoutWorkArea(1000, 700, true, true);
    EXPECT_DOUBLE_EQ(odd.listDB.width, 1000.0 / 7);
    EXPECT_DOUBLE_EQ(odd.adocDB.height, 700.0 / 22);
    EXPECT_EQ(odd.lblDatabaseTitle[0].width, 0);
    EXPECT_EQ(odd.lblRFReadingTitle[1].width, 0);
}

TEST_F(Windows, PositionCaptionAndARefreshKeepingWidthsAndPosition) {
    EXPECT_EQ(RFManagerView::PositionCaption(nullptr), " T191 / 0T193");
    // A table of ten columns, nine records.
    Database db;
    ASSERT_TRUE(db.open(SqliteConnectionString(user("wide.db"))));
    QString create = "CREATE TABLE \"Wide\" (";
    for (int i = 0; i < 10; ++i) create += QString(i ? ", " : "") + "\"c" + QString::number(i) + "\" TEXT";
    db.exec(create + ")");
    for (int r = 1; r <= 9; ++r) db.exec("INSERT INTO \"Wide\" (\"c0\") VALUES (?)", {QString::number(r)});
    db.close();
    M().Atf.ConnectionString = SqliteConnectionString(user("wide.db"));
    M().Atf.AtfLookupCount = 1;
    M().Atf.AtfLookupEnabled[1] = true;
    M().Lookup[1].TableName = "Wide";
    M().Lookup[1].SelectList = SelectSpec::everything();
    G().DatabaseReady = true;
    auto& model = frmRFManager();
    model.Form_Load();
    w->sync();
    auto& v = w->work;
    ASSERT_EQ(v.dgrdDB.Cols(), 10);
    EXPECT_EQ(v.adocDB.Caption(), " 1 / 9T193");
    for (int i = 0; i < 10; ++i) v.dgrdDB.userSetColWidth(i, 500 + 100 * i);
    forms::test::clickRow(v.dgrdDB, 6);
    EXPECT_EQ(model.shown()->absolutePosition(), 7);
    EXPECT_EQ(v.adocDB.Caption(), " 7 / 9T193");
    // The refresh timer's tick.
    forms::test::advanceClock(5000);
    EXPECT_EQ(model.shown()->absolutePosition(), 7);
    EXPECT_EQ(v.dgrdDB.Row(), 6);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(v.dgrdDB.ColWidth(i), 500 + 100 * i) << i;
    // An emptied table.
    ASSERT_TRUE(db.open(SqliteConnectionString(user("wide.db"))));
    db.exec("DELETE FROM \"Wide\"");
    db.close();
    model.RefreshDataBase();
    w->sync();
    EXPECT_EQ(v.adocDB.Caption(), " T191 / 0T193");
    EXPECT_EQ(v.dgrdDB.Row(), -1);

    // Page switches by the titles: the timer's effects.
    v.Form_Resize();
    M().Atf.AtfRFReadingForm = true;
    w->sync();
    forms::test::click(v.lblRFReadingTitle(1));
    EXPECT_EQ(model.page, 1);
    EXPECT_FALSE(w->tmrRFManager.Enabled());
    forms::test::click(v.lblDatabaseTitle(0));
    EXPECT_EQ(model.page, 0);
    EXPECT_TRUE(w->tmrRFManager.Enabled());
    EXPECT_EQ(w->tmrRFManager.Interval(), 500);
}

// The grid lets go of the recordset it shows before the work area frees it: what reads the grid
// then (the view's headings as the window hides at Exit, a paint) finds no rows, never freed ones.
TEST_F(Windows, TheGridLetsGoOfTheShownTableBeforeItIsFreed) {
    ui->answerFile(writeTemplate("app.crw", {1}, false).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    test::writeFile(user("Stock.txt"), "A1,5\r\nB2,6\r\n");
    ui->answerFile(user("Stock.txt").string());
    forms::test::clickButton(w->tlbCmdBtn, "Convert");
    auto& v = w->work;
    ASSERT_EQ(v.dgrdDB.Cols(), 2);
    ASSERT_EQ(v.dgrdDB.Text(1, 0), "B2");

    // Another table, a lost connection: the recordset goes, the grid is empty until the next sync.
    frmRFManager().dropShown();
    EXPECT_EQ(v.dgrdDB.Cols(), 0);
    EXPECT_EQ(v.dgrdDB.Rows(), 0);
    EXPECT_EQ(v.dgrdDB.ColumnName(0), "");
    EXPECT_EQ(v.dgrdDB.Text(1, 0), "");
    frmRFManager().selectRow(0);
    w->sync();
    ASSERT_EQ(v.dgrdDB.Text(1, 0), "B2");

    // Exit: the window hides at the end, after the database was closed.
    std::string readAtEnd;
    const auto hide = c->endProgram;
    c->endProgram = [&] {
        for (int i = 0; i < v.dgrdDB.Cols(); ++i) readAtEnd += v.dgrdDB.ColumnName(i) + v.dgrdDB.Text(0, i);
        hide();
    };
    forms::test::clickButton(w->tlbCmdBtn, "Exit");
    EXPECT_TRUE(c->ended);
    EXPECT_EQ(readAtEnd, "");
    EXPECT_EQ(v.dgrdDB.Cols(), 0);
}

} // namespace
} // namespace dbm
