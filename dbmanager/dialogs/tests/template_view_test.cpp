// The template properties view, the field data window and the About box, read-only views of the
// template model.
#include "dbmanager/dialogs/template_view.h"

#include "dbmanager/core/tests/DbmFixture.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"

namespace dbm {
namespace {

// Both helpers test the enabled state and the colour together, so a box that changed only one of
// them is neither greyed nor white and fails either check.
bool greyed(const forms::Control& c) { return !c.Enabled() && c.BackColor() == forms::color::ButtonFace; }
bool whiteBox(const forms::Control& c) { return c.Enabled() && c.BackColor() == forms::RGB(255, 255, 255); }

class TemplateView : public test::DbmTest {
protected:
    // Fills the model by hand instead of reading a template. Form 1 has different line types and a
    // table, form 2 contrasts with it, and the two lookups differ in having a delimiter or none.
    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        ResetModel();
        InitialAtfProperty();
        InitialFormProperty();
        InitialDatabasePropery();
        auto& a = M().Atf;
        a.AtfPath = "/home/u/app.crw";
        a.AtfTag = "CrwS-1.12";
        auto& f1 = M().Form[1];
        f1.Table = 1;
        f1.Font = 1;
        f1.DataType[1] = 1, f1.DataType[2] = 6, f1.DataType[3] = 7, f1.DataType[4] = 0, f1.DataType[5] = 2;
        f1.UpdateAction[1] = 2, f1.LookupField[1] = 3;
        f1.Prompt[1] = "Code";
        // The partial setting is off and its numbers are zero, so the More window has to show
        // substitutes: 1 for the start and 50 for the length.
        f1.PartialOn[1] = 0, f1.PartialStart[1] = 0, f1.PartialLength[1] = 0;
        f1.InitialOn[1] = 1, f1.InitialValue[1] = "X";
        auto& f2 = M().Form[2];
        f2.Table = 4;
        f2.DataType[1] = 1;
        auto& l1 = M().Lookup[1];
        l1.FieldCount = 3, l1.KeyField = 2, l1.Delimiter = 44, l1.TableName = "Stock";
        auto& l2 = M().Lookup[2];
        l2.FieldCount = 1, l2.KeyField = 1, l2.Delimiter = 0;
    }
    void TearDown() override {
        forms::resetInstances();
        DbmTest::TearDown();
    }
};

// The view is checked on form 1, then form 2, then lookups 1 and 2. Each choice must redo the
// greying completely, or boxes would keep the state of the entry shown before.
TEST_F(TemplateView, FormsAndLookups) {
    auto& v = forms::instance<frmAtfFileProperties>();
    EXPECT_EQ(v.Caption(), "T377");
    EXPECT_EQ(v.txtATFname.Text(), "/home/u/app.crw");
    EXPECT_EQ(v.txtATFversion.Text(), "CrwS-1.12");
    EXPECT_EQ(v.sstATF.Tab(), 0);
    EXPECT_EQ(v.cboFormID.ListCount(), 5);
    // Form 1: line types, the lookup field text, the font-1 greying of lines 5 to 8.
    EXPECT_EQ(v.txtLookupField(1).Text(), G().UpdateActionNames[2] + "3");
    EXPECT_EQ(v.txtLookupField(4).Text(), G().UpdateActionNames[0]);
    EXPECT_TRUE(whiteBox(v.txtPrompt(1)) && whiteBox(v.txtInputSource(1)) && v.cmdMore(1).Enabled());
    EXPECT_TRUE(whiteBox(v.txtPrompt(2)) && greyed(v.txtInputSource(2)) && whiteBox(v.txtLookupField(2)));
    EXPECT_TRUE(whiteBox(v.txtPrompt(3)) && greyed(v.txtLookupField(3)) && !v.cmdMore(3).Enabled());
    EXPECT_TRUE(greyed(v.txtPrompt(4)) && !v.cmdMore(4).Enabled());
    EXPECT_TRUE(whiteBox(v.txtFormType(4)));
    EXPECT_TRUE(greyed(v.txtFormType(5)));
    EXPECT_TRUE(whiteBox(v.txtNoMatch));
    // Form 2 has no table: its lookup file is the fourth table name; no-match and lookup fields greyed;
    // font 0 makes every type box white again.
    forms::test::choose(v.cboFormID, 1);
    EXPECT_EQ(v.currentForm, 2);
    EXPECT_EQ(v.txtLookupFile.Text(), G().FormTableNames[4]);
    EXPECT_TRUE(greyed(v.txtNoMatch));
    EXPECT_TRUE(greyed(v.txtLookupField(1)));
    EXPECT_TRUE(whiteBox(v.txtFormType(8)));

    // Lookup 1: delimited by 44, three fields, key field 2.
    forms::test::click(v.lblFormTitle(1));
    EXPECT_EQ(v.sstATF.Tab(), 1);
    EXPECT_EQ(v.txtLookupName.Text(), "Stock");
    EXPECT_TRUE(v.optField(1).Value());
    // The option that does not apply is disabled, not just unselected, because the view is
    // read-only.
    EXPECT_FALSE(v.optField(0).Enabled());
    EXPECT_EQ(v.txtDelimiter.Text(), "44");
    // Three fields are defined, so box 3 is white and box 4 is the first grey one.
    EXPECT_TRUE(whiteBox(v.txtFieldName(3)));
    EXPECT_TRUE(greyed(v.txtFieldName(4)));
    EXPECT_TRUE(v.optKeyField(2).Value() && v.optKeyField(2).Enabled());
    EXPECT_FALSE(v.optKeyField(1).Enabled());
    // Lookup 2: fixed-length.
    forms::test::choose(v.cboLookupID, 1);
    // A delimiter of 0 selects the fixed-length option, and the delimiter box and its label are
    // switched off with it.
    EXPECT_TRUE(v.optField(0).Value());
    EXPECT_TRUE(greyed(v.txtDelimiter));
    EXPECT_FALSE(v.lblDelimiter.Enabled());
    forms::test::click(v.lblLookupTitle(0));
    EXPECT_EQ(v.sstATF.Tab(), 0);
}

// Two scripts are queued under the same form name and are used up in order, one for each click on
// More.
TEST_F(TemplateView, MoreShowsItsOwnFormAndLine) {
    auto& v = forms::instance<frmAtfFileProperties>();
    std::vector<std::string> seen;
    ui->onModal("frmAtfFilePropertiesMore", [&](forms::Form& f) {
        auto& m = static_cast<frmAtfFilePropertiesMore&>(f);
        seen.push_back(m.lblForm.Caption() + "|" + m.lblLine.Caption());
        EXPECT_TRUE(m.chkInitialize.Value() == 1 && whiteBox(m.txtInitialize));
        EXPECT_EQ(m.txtInitialize.Text(), "X");
        EXPECT_FALSE(m.chkExtractBarcode.Enabled());
        EXPECT_TRUE(greyed(m.txtBarcodeStart) && greyed(m.txtBarcodeLength));
        EXPECT_EQ(m.txtBarcodeStart.Text(), "1");
        EXPECT_EQ(m.txtBarcodeLength.Text(), "50");
        // The script has to close the modal form itself before the test can go on to the next
        // click.
        forms::test::click(m.cmdOK);
    });
    ui->onModal("frmAtfFilePropertiesMore", [&](forms::Form& f) {
        auto& m = static_cast<frmAtfFilePropertiesMore&>(f);
        seen.push_back(m.lblForm.Caption() + "|" + m.lblLine.Caption());
        forms::test::click(m.cmdOK);
    });
    forms::test::click(v.cmdMore(1));
    M().Form[1].DataType[2] = 1;
    forms::test::choose(v.cboFormID, 0);
    forms::test::click(v.cmdMore(2));
    EXPECT_EQ(seen, (std::vector<std::string>{"T4151|T4161", "T4151|T4162"}));
}

TEST_F(TemplateView, AboutBox) {
    auto& a = forms::instance<frmAbout>();
    EXPECT_EQ(a.Caption(), "T75");
    EXPECT_EQ(a.lblProgram.Caption(), "T76");
    EXPECT_EQ(a.lblVersion.Caption(), "T77" + BuiltProgramVersion());
    // The second and third numbers are padded to two digits and the first is not, so 1, 3, 2 gives
    // "1.03.02".
    EXPECT_EQ(FormatProgramVersion(1, 3, 2), "1.03.02");
}

} // namespace
} // namespace dbm
