// Binding shows a project; it never marks it modified. Projects whose every byte is at an extreme
// (0 or 255: every index, count and code out of range at once) are opened through the real main
// window with the real pages, every node is visited, and the project must stay unmodified; the
// record of zeros must stay as read, but for the few bytes named below with their reasons.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "designer/pages/barcode/ucbarcode.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/project/barcode.h"
#include "designer/project/records.h"
#include "designer/shell/dlgTessadoConvert.h"

namespace designer {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <class R>
Bytes bytesOf(const R& r) {
    Bytes v(sizeof r);
    std::memcpy(v.data(), &r, sizeof r);
    return v;
}

void writeFile(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

bool wireless(const std::string& type) { return type == kTypeSWlan || type == kTypeRWlan; }

// The offsets where `a` and `b` differ.
std::set<std::size_t> differences(const Bytes& a, const Bytes& b) {
    std::set<std::size_t> d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) d.insert(i);
    return d;
}

class BindUntouched : public pagetest::HostedPageFixture<ucBarcode, PageId::ucBarcode> {
protected:
    std::filesystem::path file(const std::string& name) const { return tmp / name; }

    void open(const std::filesystem::path& p) {
        services.answerFile(p.string());
        win->menuOpen.userChoose();
    }
    // Every node of the project tree, then every node of the barcode page's symbology tree (the
    // 2-of-5 page binds when its node is chosen).
    void visitEveryNode() {
        std::vector<std::string> keys;
        for (int i = 1; i <= win->TreeView1.NodeCount(); ++i) keys.push_back(win->TreeView1.Nodes(i).Key());
        for (const std::string& key : keys) {
            SCOPED_TRACE(key);
            s.PjtModified = 0; // each node answers for itself (opening is checked on its own)
            ChooseNode(key);
            EXPECT_EQ(s.PjtModified, 0);
        }
        ChooseNode("B");
        forms::TreeView& tv = Page().tvBarcode;
        std::vector<std::string> symbologies;
        for (int i = 1; i <= tv.NodeCount(); ++i) symbologies.push_back(tv.Nodes(i).Key());
        for (const std::string& key : symbologies) {
            SCOPED_TRACE(key);
            s.PjtModified = 0;
            if (forms::Node* parent = tv.Nodes(key).Parent()) parent->setExpanded(true);
            forms::test::clickNode(tv, key);
            EXPECT_EQ(s.PjtModified, 0);
        }
    }
};

// An older-family template whose option bytes are all 0 (its reader time-out too) converted on
// opening: the untouched project closes without the save question.
TEST_F(BindUntouched, ImportedTemplateClosesWithoutAQuestion) {
    Start(kTypeS);
    Bytes atx(sizeof(ATXTemplateRecord), 0);
    std::memcpy(atx.data(), "7xx-2.00", 8);
    atx[10466 + 4] = '3'; // a valid idle time
    atx[10496] = 64;      // the extension marker
    writeFile(file("Zeros.atx"), atx);
    services.onModal("dlgTessadoConvert", [](forms::Form& f) {
        auto& d = static_cast<dlgTessadoConvert&>(f);
        forms::test::click(d.OptATXConvert[0]);
        forms::test::click(d.btnOK);
    });
    open(file("Zeros.atx"));
    ASSERT_EQ(s.PjtName, "Zeros");
    EXPECT_EQ(s.SXBarcode[87], 0) << "the import itself is left as it is";
    EXPECT_EQ(s.PjtModified, 0);
    ChooseNode("B");
    EXPECT_EQ(Page().txtTime.Text(), "1"); // shown within range, not stored
    EXPECT_EQ(s.SXBarcode[87], 0);
    bool ended = false;
    win->EndProgram = [&] { ended = true; };
    win->menuExit.userChoose();
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(ended);
}

// The bytes of a record of zeros that change between reading the file and the last node, each
// with its reason; every other byte stays as read.
std::set<std::size_t> changedOnOpenOrBinding(const std::string& type) {
    std::set<std::size_t> named;
    // The tag's tenth byte: the file holds a blank after the tag, opening writes the tag again
    // with a NUL there (saving writes the blank back).
    if (!wireless(type)) named.insert(9);
    // The S page of the system settings rewrites the upload and the download method lines of the
    // prompts for the Bluetooth choice it shows (16 characters each in the small font).
    if (type == kTypeS) {
        const std::size_t prompts = offsetof(SXProjectRecord, Prompts);
        for (std::size_t line : {prompts + 841, prompts + 988})
            for (std::size_t i = 0; i < 16; ++i) named.insert(line + i);
    }
    return named;
}

TEST_F(BindUntouched, ExtremeBytesInEveryTypeStayAsRead) {
    for (const char* type : {kTypeS, kTypeR, kTypeSWlan, kTypeRWlan})
        for (const int fill : {0x00, 0xFF}) {
            SCOPED_TRACE(std::string(type) + (fill ? " 255" : " 0"));
            Start(type);
            const bool w = wireless(type);
            Bytes bytes(w ? sizeof(WProjectRecord) : sizeof(SXProjectRecord), std::uint8_t(fill));
            const std::string tag = std::string(w ? "Crw" : "Crv") + (std::string(type).find(" R") != std::string::npos ? "X" : "S") +
                                    "-1.12" + (w ? '\0' : ' ');
            std::memcpy(bytes.data(), tag.data(), tag.size());
            const auto path = file(w ? "extreme.crw" : "extreme.crv");
            writeFile(path, bytes);

            // What the file holds, read as the window reads it, before any page sees it.
            Bytes options;
            if (w) {
                WProjectRecord r{};
                std::memcpy(static_cast<void*>(&r), bytes.data(), bytes.size());
                WBarcodeOptions o{};
                UnpackWFlags(r, o);
                options = bytesOf(o);
            } else {
                SXProjectRecord r{};
                std::memcpy(static_cast<void*>(&r), bytes.data(), bytes.size());
                SXBarcodeOptions o{};
                UnpackSXFlags(r, o);
                options = bytesOf(o);
            }

            open(path);
            ASSERT_EQ(s.TerminalType, type);
            EXPECT_EQ(s.PjtModified, 0) << "after opening";
            visitEveryNode();
            EXPECT_EQ(s.PjtModified, 0);
            EXPECT_TRUE(services.messages.empty());

            // With every byte 255, many pages lower an index beyond its list into range, in the
            // record, as their binding does; only the modified flag is checked there.
            if (fill == 0) {
                const Bytes record = w ? bytesOf(s.W) : bytesOf(s.SX);
                const Bytes block = w ? bytesOf(s.WBarcode) : bytesOf(s.SXBarcode);
                const std::set<std::size_t> named = changedOnOpenOrBinding(type);
                for (std::size_t at : differences(bytes, record))
                    EXPECT_TRUE(named.count(at)) << "record byte " << at << ": " << int(bytes[at]) << " -> " << int(record[at]);
                for (std::size_t at : differences(options, block))
                    ADD_FAILURE() << "option byte " << at << ": " << int(options[at]) << " -> " << int(block[at]);
            }
            win.reset();
            forms::resetInstances();
        }
}

} // namespace
} // namespace designer
