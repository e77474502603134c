// A page written the way the windows are: the edit rule (store only while the control has the
// focus), a digits-only box clamped in Validate, a label-less tab walk that hands the focus to the
// project tree from the last control. It exercises the pieces together as the pages use them.
#include "fixture.h"

#include "platform/forms/vb.h"

using namespace forms;

namespace {

struct Record {
    int minLen = 3;
    int font = 0;
    int modified = 0;
};

class ucSample : public UserControl {
public:
    explicit ucSample(Record& r) : rec(r) {
        txtMin.KeyPress = [](int& KeyAscii) {
            if (!((KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == 8 || KeyAscii == 3 || KeyAscii == 22 ||
                  KeyAscii == 24))
                KeyAscii = 0;
        };
        txtMin.setMaxLength(2);
        txtMin.GotFocus = [this] { FocusName = txtMin.Name(); };
        txtMin.Validate = [this](bool&) {
            if (Trim(txtMin.Text()).empty()) txtMin.setText(std::to_string(rec.minLen));
            const double v = Val(txtMin.Text());
            if (v > 80) txtMin.setText("80");
            if (FocusName == txtMin.Name() && CInt(Val(txtMin.Text())) != rec.minLen) {
                rec.minLen = CInt(Val(txtMin.Text()));
                rec.modified = 1;
            }
        };
        opFont.on(&OptionButton::GotFocus, [this](int) { FocusName = "opFont"; });
        opFont.on(&OptionButton::Click, [this](int Index) {
            if (FocusName == "opFont" && Index != rec.font) {
                rec.font = Index;
                rec.modified = 1;
            }
        });
        opFont.on(&OptionButton::LostFocus, [this](int) {
            if (GetKeyState(key::Tab) < 0 && tree) tree->SetFocus();
        });
    }
    void BindValue() {
        FocusName.clear();
        txtMin.setText(std::to_string(rec.minLen));
        opFont(rec.font).setValue(true);
    }
    TreeView* tree = nullptr;
    TextBox& txtMin = add<TextBox>("txtMin", {240, 360, 600, 315});
    ControlArray<OptionButton> opFont{*this, "opFont", std::vector<Rect>{{240, 800, 1200, 255}, {240, 1100, 1200, 255}}};

private:
    Record& rec;
    std::string FocusName;
};

struct MainWindow : Form {
    TreeView& PjtTree = add<TreeView>("PjtTree", {0, 0, 3000, 6000});
    Record rec;
    ucSample& page;
    MainWindow() : page(place(std::make_unique<ucSample>(rec), "ucSample1", {3100, 0, 8000, 6000})) {
        page.tree = &PjtTree;
        forms::Load(*this);
    }
};

TEST(FormsPage, BindingIsNotAnEdit) {
    MainWindow w;
    w.rec.font = 1;
    w.page.BindValue();
    EXPECT_EQ(w.page.txtMin.Text(), "3");
    EXPECT_TRUE(w.page.opFont(1).Value());
    EXPECT_EQ(w.rec.modified, 0);
}

TEST(FormsPage, TypedValueIsFilteredClampedAndStoredOnLeaving) {
    test::ScriptedServices s;
    MainWindow w;
    w.page.BindValue();
    test::click(w.page.txtMin);
    w.page.txtMin.setSelStart(0);
    w.page.txtMin.setSelLength(9);
    test::type(w, "9x9x9"); // letters dropped, the third digit past MaxLength
    EXPECT_EQ(w.page.txtMin.Text(), "99");
    test::tab(w);
    EXPECT_EQ(w.page.txtMin.Text(), "80");
    EXPECT_EQ(w.rec.minLen, 80);
    EXPECT_EQ(w.rec.modified, 1);
    EXPECT_EQ(w.ActiveControl(), &w.page.opFont(0));
    EXPECT_TRUE(s.errors.empty());
}

TEST(FormsPage, OptionClickStoresOnlyForTheUser) {
    MainWindow w;
    w.page.BindValue();
    w.page.opFont(1).setValue(true); // code
    EXPECT_EQ(w.rec.modified, 0);
    EXPECT_EQ(w.rec.font, 0);
    w.page.opFont(0).setValue(true);
    test::click(w.page.opFont(1));
    EXPECT_EQ(w.rec.modified, 1);
    EXPECT_EQ(w.rec.font, 1);
}

TEST(FormsPage, LastControlHandsTheFocusToTheTreeOnTabOnly) {
    MainWindow w;
    w.page.BindValue();
    w.page.opFont(0).SetFocus();
    test::tab(w);
    EXPECT_EQ(w.ActiveControl(), &w.PjtTree);
    test::tab(w); // from the tree into the page
    EXPECT_EQ(w.ActiveControl(), &w.page.txtMin);
    w.page.opFont(0).SetFocus();
    test::click(w.page.txtMin); // by mouse: the focus goes where it was clicked
    EXPECT_EQ(w.ActiveControl(), &w.page.txtMin);
}

} // namespace
