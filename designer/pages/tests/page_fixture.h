#pragma once
// What every page test needs: the page built alone beside a project tree, on a fresh project of a
// terminal type with a language file or none, bound to an item as the main window binds it, with
// its UsedChange and Reset events recorded; and one check of the page's language texts, from one
// list of (where shown, section, key, built-in text), with no language file and with a file that
// gives every key a text of its own.
//
//   class FormPage : public designer::pagetest::PageFixture<ucForm, PageId::ucForm> {
//       std::string ItemLabel(int item) const override { return Numbered("Form", item + 1); }
//   };
//   TEST_F(FormPage, ...) { Open(kTypeS, 2); ft::clickCell(page->MSHFgd, 1, 2); ... }
//
// The page hosted by the real main window is in hosted_page_fixture.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "designer/pages/kit.h"
#include "designer/pages/page.h"
#include "designer/project/construction.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

namespace designer::pagetest {

namespace ft = forms::test;

// The main window's share beside a page built alone: the project tree, and the page at its own
// size to the right of it.
template <class P>
struct TreeHost : forms::Form {
    forms::TreeView& TreeView1 = add<forms::TreeView>("TreeView1", {0, 0, 2500, 6480});
    P& page;
    explicit TreeHost(const char* name) : page(placed(*this, name)) {}

private:
    static P& placed(forms::Form& f, const char* name) {
        auto owned = std::make_unique<P>();
        const forms::Rect r{2600, 0, owned->Width(), owned->Height()};
        return f.place(std::move(owned), name, r);
    }
};

template <class P, PageId Id>
class PageFixture : public ::testing::Test {
protected:
    ft::ScriptedServices services;
    ScopedState scoped;
    DesignerState& s = scoped.get();
    std::unique_ptr<TreeHost<P>> host;
    P* page = nullptr;
    std::vector<std::int16_t> usedEvents; // every UsedChange, in order (-1 True, 0 False)
    int resets = 0;                       // Reset events

    // A fresh project of `type` with `langFile` ("" or a missing file: the built-in texts), the
    // page beside the tree, its language set and item `item` bound as the window does it.
    void Open(const char* type, int item = 0, const std::string& langFile = "") {
        Close();
        s.TerminalType = type;
        s.LangFile = langFile;
        PjtInit(s, nullptr);
        s.PjtModified = 0;
        host = std::make_unique<TreeHost<P>>(PageName(Id));
        page = &host->page;
        s.PjtTree = &host->TreeView1;
        page->UsedChange = [this](std::int16_t used) { usedEvents.push_back(used); };
        page->Reset = [this] { ++resets; };
        page->BindLanguage();
        Bind(item);
    }
    // Binds item `item` as the window does: the item variable, BindValue, the frame's caption.
    void Bind(int item) {
        if (std::int16_t* index = page->ItemIndex()) *index = static_cast<std::int16_t>(item);
        page->BindValue();
        page->LabelName(ItemLabel(item));
    }
    // The caption the window gives the page's frame for item `item` (the tree node's text).
    virtual std::string ItemLabel(int item) const { return Numbered(PageName(Id), item + 1); }

    // Drops the page and the dialogs it opened.
    void Close() {
        host.reset();
        page = nullptr;
        forms::resetInstances();
    }
    void TearDown() override { Close(); }

    forms::Form& Win() { return *host; }
    forms::Control* Focused() { return host->ActiveControl(); }
};

// ---- language texts -------------------------------------------------------------------------

// A text as the page shows it, and where (for the failure message).
struct Shown {
    std::string where;
    std::string text;
};
inline std::string NameOf(const forms::Control& c) {
    return c.Index() < 0 ? c.Name() : c.Name() + "(" + std::to_string(c.Index()) + ")";
}
inline Shown CaptionOf(const forms::Control& c) { return {NameOf(c), c.Caption()}; }
inline Shown CellOf(const forms::FlexGrid& grid, int row, int col) {
    return {NameOf(grid) + " cell " + std::to_string(row) + "," + std::to_string(col), grid.TextMatrix(row, col)};
}
inline Shown EntryOf(const forms::ListControl& list, int index) {
    return {NameOf(list) + " entry " + std::to_string(index), list.List(index)};
}

// One language text of a page: where it is shown, its key, the key's built-in text, and the
// number the page joins to it (Numbered) where it shows one.
struct KeyedText {
    Shown shown;
    std::string section, key;
    std::string builtIn;
    std::optional<int> number = std::nullopt;
};

// The text the checking language file gives [section] key: its own, so that a text read from
// another key or section, or not from the file at all, shows.
inline std::string MarkOf(const std::string& section, const std::string& key) { return "<" + section + ":" + key + ">"; }

// Checks every text twice: `open(langFile)` opens the page with no language file, and each text
// must be its built-in text; then with a file that gives every key listed its MarkOf text, and
// each must be that. `texts()` reads what the page shows after each opening (it may drive the
// page, to open a list the page fills later).
inline void ExpectKeyedTexts(const std::function<void(const std::string& langFile)>& open,
                             const std::function<std::vector<KeyedText>()>& texts) {
    corvane::test::TempDir dir;
    auto expected = [](const KeyedText& t, const std::string& text) {
        return t.number ? Numbered(text, *t.number) : text;
    };

    open((dir / "none.lng").string());
    const std::vector<KeyedText> builtIn = texts();
    for (const KeyedText& t : builtIn)
        EXPECT_EQ(t.shown.text, expected(t, t.builtIn)) << t.shown.where << ", no language file";

    const auto lng = dir / "Keys.lng";
    {
        std::set<std::pair<std::string, std::string>> keys;
        for (const KeyedText& t : builtIn) keys.emplace(t.section, t.key);
        std::ofstream out(lng);
        std::string section;
        for (const auto& [sec, key] : keys) { // sorted: each section once
            if (sec != section) out << "[" << (section = sec) << "]\n";
            out << key << "=" << MarkOf(sec, key) << "\n";
        }
    }
    open(lng.string());
    for (const KeyedText& t : texts())
        EXPECT_EQ(t.shown.text, expected(t, MarkOf(t.section, t.key))) << t.shown.where << ", [" << t.section << "] "
                                                                        << t.key;
}

} // namespace designer::pagetest
