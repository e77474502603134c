/*
 * Declares a page control whose fixed widgets are built by its member initializers, while the
 * controls repeated on the screen rows are reached through arrays of pointers. page_ and first_
 * can be read from outside and start at 0; width_ and lines_ start at 20 and 8. A refresh comes in
 * through showFields, which passes straight on to showPage.
 */
#pragma once
// The "Screen" page of both editions: the captured host screens kept as pages, the terminal
// screen size of each page and, per terminal line, its fixed text and the host position shown
// there (TN: a host field; VT: a host row and column).
#include <array>

#include "emucfg/ui/pages/kit.h"

namespace emucfg::ui {

class ScreenPage : public EmuPage {
public:
    ScreenPage();
    std::string caption() const override { return "Screen"; }
    void open() override;
    void activate() override;
    void showFields() override { showPage(); }
    void apply() override;

    int currentPage() const { return page_; }
    int firstLine() const { return first_; }

private:
    bool vt_;
    // lines_ starts at 8, equal to the length of the row arrays below.
    int page_ = 0, first_ = 0, width_ = 20, lines_ = 8;
    int filledFont_ = -1;

    // Members are initialized in the order they are declared, so the add calls run from here
    // downwards. Moving a declaration moves its control in that order. The reference members also
    // rule out assigning one page to another.
    forms::CommandButton& button501 = add<forms::CommandButton>("button501", {240, 120, 2760, 375});
    forms::Label& label101t = add<forms::Label>("label101t", {3240, 180, 1200, 255});
    forms::Label& label101 = add<forms::Label>("label101", {4440, 180, 600, 255});
    forms::CommandButton& button508 = add<forms::CommandButton>("button508", {5280, 120, 2400, 375});
    forms::Label& label102t = add<forms::Label>("label102t", {7920, 180, 1320, 255});
    forms::Label& label102 = add<forms::Label>("label102", {9240, 180, 600, 255});
    forms::TextBox& text201 = add<forms::TextBox>("text201", {240, 560, 10320, 1980});
    forms::Label& label104 = add<forms::Label>("label104", {240, 2640, 1440, 255});
    forms::CommandButton& button502 = add<forms::CommandButton>("button502", {6720, 2600, 900, 330});
    forms::CommandButton& button503 = add<forms::CommandButton>("button503", {7680, 2600, 900, 330});
    forms::CommandButton& button504 = add<forms::CommandButton>("button504", {8640, 2600, 900, 330});
    forms::CommandButton& button505 = add<forms::CommandButton>("button505", {9600, 2600, 900, 330});
    forms::Label& label103t = add<forms::Label>("label103t", {240, 3060, 1440, 255});
    forms::Label& label103 = add<forms::Label>("label103", {1680, 3060, 480, 255});
    forms::Label& label410 = add<forms::Label>("label410", {2400, 3060, 600, 255});
    forms::ComboBox& combo410 = add<forms::ComboBox>("combo410", {3000, 3000, 3000, 315});
    // The five arrays have the same length, one entry for a row in each. The braces set the
    // pointers to null, so they must be assigned before anything goes through them.
    std::array<forms::Label*, 8> number_{};
    std::array<forms::ComboBox*, 8> combo_{};
    std::array<forms::TextBox*, 8> x_{};
    std::array<forms::TextBox*, 8> y_{};
    std::array<forms::TextBox*, 8> text_{};
    forms::CommandButton& button506 = add<forms::CommandButton>("button506", {6720, 3000, 900, 330});
    forms::CommandButton& button507 = add<forms::CommandButton>("button507", {7680, 3000, 900, 330});
    forms::CommandButton& button500 = add<forms::CommandButton>("button500", {9360, 2960, 1200, 375});

    int pageCount() const;
    void fillSizes();
    void selectSize();
    void showPage();
    void showRows();
    void showCaret();
    void load();
    void deletePage();
    void fieldChosen(int k);
    void textEdited(int k);
};

} // namespace emucfg::ui
