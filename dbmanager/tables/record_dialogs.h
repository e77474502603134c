#pragma once
// The record dialogs on the table the work area shows: Add, Edit and Delete (one row per column),
// Find and Sort. They show what RecordTable decides and hand it the user's texts.
#include "dbmanager/tables/record_rules.h"
#include "platform/forms/forms.h"

namespace dbm {

// Add, Edit and Delete: a frame of ten rows, a label and a text box each (row i at index i - 1),
// fitted to the table's columns.
class RowDialog : public forms::Form {
public:
    static constexpr int kFrameTop = 200;
    static constexpr int kFirstTextTop = 400;
    static constexpr int kButtonHeight = 470;

    forms::Frame& frame;
    forms::ControlArray<forms::Label> lblField;
    forms::ControlArray<forms::TextBox> txtField;
    forms::CommandButton& cmdAction; // cmdUpdate (Add, Edit) or cmdOK (Delete)
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {4400, 0, 1500, kButtonHeight});

    const RecordTable& table() const { return table_; }

protected:
    RowDialog(const char* name, const char* frameName, const char* actionName, RecordCommand kind);
    void Form_Load();
    std::vector<std::string> texts() const; // as the boxes hold them (UTF-8)
    RecordTable table_;

private:
    RecordCommand kind_;
    bool loading_ = false;
};

class frmAddAdoDB : public RowDialog {
public:
    frmAddAdoDB();
    forms::CommandButton& cmdUpdate = cmdAction;
    void cmdUpdate_Click();
};

class frmEditAdoDB : public RowDialog {
public:
    frmEditAdoDB();
    forms::CommandButton& cmdUpdate = cmdAction;
    void cmdUpdate_Click();
};

class frmDeleteAdoDB : public RowDialog {
public:
    frmDeleteAdoDB();
    forms::CommandButton& cmdOK = cmdAction;
    void cmdOK_Click();
};

class frmFindAdoDB : public forms::Form {
public:
    frmFindAdoDB();
    forms::Label& lblField = add<forms::Label>("lblField", {240, 300, 1455, 255});
    forms::ComboBox& cboField = add<forms::ComboBox>("cboField", {1800, 240, 3015, 315});
    forms::Label& lblData = add<forms::Label>("lblData", {240, 780, 1455, 255});
    forms::TextBox& txtData = add<forms::TextBox>("txtData", {1800, 720, 3015, 315});
    forms::CommandButton& cmdPrevious = add<forms::CommandButton>("cmdPrevious", {240, 1320, 1455, 470});
    forms::CommandButton& cmdNext = add<forms::CommandButton>("cmdNext", {1800, 1320, 1455, 470});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {3360, 1320, 1455, 470});

private:
    void Form_Load();
    void search(bool forward);
    RecordTable table_;
};

class frmSortAdoDB : public forms::Form {
public:
    frmSortAdoDB();
    forms::Label& lblField = add<forms::Label>("lblField", {240, 300, 1455, 255});
    forms::ComboBox& cboField = add<forms::ComboBox>("cboField", {1800, 240, 3015, 315});
    forms::OptionButton& optAscending = add<forms::OptionButton>("optAscending", {1800, 720, 1455, 255});
    forms::OptionButton& optDescending = add<forms::OptionButton>("optDescending", {3360, 720, 1455, 255});
    forms::CommandButton& cmdStart = add<forms::CommandButton>("cmdStart", {1800, 1200, 1455, 470});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {3360, 1200, 1455, 470});

private:
    void Form_Load();
    void cmdStart_Click();
    RecordTable table_;
};

// Shows the dialog of a record command modally over the main window; `tableShown` runs while it
// shows when it made another recordset the shown one.
void ShowRecordDialog(RecordCommand command, const std::function<void()>& tableShown = {});

} // namespace dbm
