#pragma once
// frmMapLookupFile: ties each lookup in use to a table of the linked database and each of its rows
// (date stamp, time stamp, fields) to a column of that table. OK stores the mapping in the lookup
// records; Cancel, or a close that leaves a lookup without its table, clears it.
//
// Control arrays count from 0: row r of the dialog is element r - 1.
#include "dbmanager/tables/database.h"
#include "dbmanager/tables/map_lookup.h"
#include "platform/forms/forms.h"

#include <array>
#include <string>
#include <vector>

namespace dbm {

class frmMapLookupFile : public forms::Form {
public:
    frmMapLookupFile();
    // The main window's progress bar, advanced while the dialog fills itself at open (none: no bar).
    forms::ProgressBar* prgProcess = nullptr;

    void Form_Load();
    void InitialCaption();
    void ShowProgressBar(const std::string& firstTable);
    void FillLookupProperties(int lookup);
    void FillTableProperties(int lookup);
    void ShowTableFieldType(int adoType, forms::TextBox& box);
    void cboLookup_Click();
    void cboTable_Click();
    void cboMappingField_Click(int row);
    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_Unload();

    // The dialog's state, by lookup number (1-3).
    std::array<int, kLookups + 1> TableChoice{};
    std::array<RowChoices, kLookups + 1> MappingChoice{};
    bool ProgressOn = false, TableClickArmed = false, OkInProgress = false;
    // The lookup each entry of cboLookup stands for.
    std::vector<int> lookups;

    forms::Label& lblLookup = add<forms::Label>("lblLookup", {120, 180, 855, 255});
    forms::ComboBox& cboLookup = add<forms::ComboBox>("cboLookup", {1080, 120, 3840, 315});
    forms::Label& lblTable = add<forms::Label>("lblTable", {5520, 180, 855, 255});
    forms::ComboBox& cboTable = add<forms::ComboBox>("cboTable", {6480, 120, 3720, 315});
    forms::Frame& famLookup = add<forms::Frame>("famLookup", {120, 540, 4800, 4695});
    forms::Label& lblField = add<forms::Label>("lblField", {120, 240, 495, 255}, famLookup);
    forms::Label& lblPrompt = add<forms::Label>("lblPrompt", {660, 240, 2055, 255}, famLookup);
    forms::Label& lblLookupType = add<forms::Label>("lblLookupType", {2760, 240, 1935, 255}, famLookup);
    forms::ControlArray<forms::Label> lblFields{*this, "lblFields", rowRects(120, 495, 45, 255), famLookup};
    forms::ControlArray<forms::TextBox> txtPrompt{*this, "txtPrompt", rowRects(660, 2055, 0, 315), famLookup};
    forms::ControlArray<forms::TextBox> txtLookupType{*this, "txtLookupType", rowRects(2760, 1935, 0, 315), famLookup};
    forms::Label& lblReferTo = add<forms::Label>("lblReferTo", {5000, 2760, 435, 255});
    forms::Frame& famTable = add<forms::Frame>("famTable", {5520, 540, 4680, 4695});
    forms::Label& lblMappingField = add<forms::Label>("lblMappingField", {120, 240, 2415, 255}, famTable);
    forms::Label& lblTableType = add<forms::Label>("lblTableType", {2640, 240, 1935, 255}, famTable);
    forms::ControlArray<forms::ComboBox> cboMappingField{*this, "cboMappingField", rowRects(120, 2415, 0, 315), famTable};
    forms::ControlArray<forms::TextBox> txtTableType{*this, "txtTableType", rowRects(2640, 1935, 0, 315), famTable};
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {7680, 5400, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {8985, 5400, 1215, 375});

    // Row r's controls (r = 1-10).
    forms::TextBox& prompt(int r) const { return txtPrompt(r - 1); }
    forms::TextBox& lookupType(int r) const { return txtLookupType(r - 1); }
    forms::ComboBox& mappingField(int r) const { return cboMappingField(r - 1); }
    forms::TextBox& tableType(int r) const { return txtTableType(r - 1); }

private:
    static std::vector<forms::Rect> rowRects(int left, int width, int dy, int height);
    int selectedLookup() const;
    void openTable(int entry);
    void step();
    void rowInUse(int r, bool inUse);

    std::vector<std::string> tables_;      // cboTable's entries (ANSI bytes)
    std::vector<ColumnInfo> openColumns_;  // the columns of the table that adoLookup has open
};

} // namespace dbm
