// Captions of the barcode page and of every symbology page: the built-in texts with no language
// file, each key's own text from a file, and the captions that stay fixed.
#include "designer/pages/barcode/tests/barcode_fixture.h"

namespace designer::barcode_tests {
namespace {

using pagetest::CaptionOf;
using pagetest::KeyedText;
using pagetest::Shown;

// Checks the captions of the barcode page and its hosted pages against their language keys and
// built-in texts. Texts() gathers one entry for each keyed caption from the page that is open at
// that moment, and ExpectKeyedTexts gets it together with a way to open a project under a given
// language file. The first test also pins the captions that ignore the language, the second the
// exact spelling of keys and texts.
class BarcodeLanguage : public BarcodePage {
protected:
    // Each entry holds where the caption was read, the section and key it should come from, and
    // the built-in text. The call is not a pure read: its last steps click on the page, so it
    // needs a freshly opened project.
    std::vector<KeyedText> Texts() {
        ucBarcode& p = *page;
        std::vector<KeyedText> t{
            {CaptionOf(p.fra), "Symbology", "Frame Symbology", "Symbology"},
            {CaptionOf(p.lblTimeOut), "Bar Code", "Label Time Out", "Time out:"},
            {CaptionOf(p.lblseconds), "Bar Code", "Label Seconds", "seconds"},
            {CaptionOf(p.fraReadRedundancy), "Bar Code", "Frame Read Redundancy", "Read redundancy"},
            {CaptionOf(p.opRead(0)), "Bar Code", "OptionButton Read Redundancy0", "None"},
            {CaptionOf(p.opRead(1)), "Bar Code", "OptionButton Read Redundancy1", "Once"},
            {CaptionOf(p.opRead(2)), "Bar Code", "OptionButton Read Redundancy2", "Twice"},
            {CaptionOf(p.opRead(3)), "Bar Code", "OptionButton Read Redundancy3", "Three times"},
            {CaptionOf(p.Barcode), "Bar Code", "TreeView Code Types", "Code Types"},
            {{"lv1 item 6", p.lv1.ListItems(6).Text()}, "Bar Code", "TreeView Code Item9", "Italian/French Pharmacode"},
        };
        // Keys in node order. The list lv1 has the groups without the three 2-of-5 variants, which
        // is why its item 6 above shares the key of Item9: I2of5, Codabar, Code, EAN, MSI,
        // Pharmacode.
        const char* nodes[][2] = {{"TreeView Code Types", "Code Types"},
                                  {"TreeView Code Item1", "I2of5"},
                                  {"TreeView Code Item2", "Industrial 25"},
                                  {"TreeView Code Item3", "Interleave 25"},
                                  {"TreeView Code Item4", "Matrix 25"},
                                  {"TreeView Code Item5", "Codabar / Negative"},
                                  {"TreeView Code Item6", "Code 39/93/128"},
                                  {"TreeView Code Item7", "EAN"},
                                  {"TreeView Code Item8", "MSI"},
                                  {"TreeView Code Item9", "Italian/French Pharmacode"},
                                  {"TreeView Code Item10", "Plessey/Telepen"},
                                  {"TreeView Code Item11", "RSS"},
                                  {"TreeView Code Item12", "UPCE"},
                                  {"TreeView Code Item13", "UPCA"}};
        // Nodes counts from 1 and the array from 0, so entry 0, the root, is read from Nodes(1).
        for (int i = 0; i < 14; ++i)
            t.push_back({{"node " + std::to_string(i + 1), p.tvBarcode.Nodes(i + 1).Text()}, "Bar Code", nodes[i][0], nodes[i][1]});
        // Every keyed caption of every hosted page, as its page shows it.
        for (SymbologyPage* sp : std::initializer_list<SymbologyPage*>{&p.I2of5Page, &p.CodabarPage, &p.CodePage, &p.EANPage,
                                                                        &p.WEANPage, &p.MSIPage, &p.PharmacodePage,
                                                                        &p.PlesseyTelepenPage, &p.RSSPage, &p.UPCEPage,
                                                                        &p.UPCAPage}) {
            // Walking the page's own table means a row added there is tested without a change
            // here.
            for (const ControlRow& r : sp->table().controls) {
                for (std::size_t i = 0; i < r.captions.size(); ++i) {
                    // A caption without a key does not follow the language; KeyedCaptions checks
                    // those of the UPC-A page by their fixed text.
                    if (!r.captions[i].key) continue;
                    // An Options row is a group of buttons with one caption each, so the caption's
                    // index is also the button's. Other kinds are found by name alone.
                    const forms::Control& c = r.kind == Ctl::Options ? sp->get<forms::Control>(r.name, int(i))
                                                                     : sp->get<forms::Control>(r.name);
                    Shown shown = CaptionOf(c);
                    // Control names repeat between pages, chkVerify on both the 2-of-5 and the
                    // Code page for example, so a failure message needs the page's name too.
                    shown.where = sp->Name() + "." + shown.where;
                    t.push_back({shown, "Bar Code", r.captions[i].key, r.captions[i].text});
                }
            }
        }
        // These two captions depend on the page's state: the box on the variant, the label on the
        // length choice. They are read last, because the clicks that set the state would change
        // what the loop above finds in lblMin.
        ChooseNode("Int25");
        t.push_back({CaptionOf(p.I2of5Page.check("chk2of5")), "Bar Code", "Check Enable Interleave25", "Enable Interleave 25"});
        ft::click(p.I2of5Page.option("optQual", 0));
        t.push_back({CaptionOf(p.I2of5Page.label("lblMin")), "Bar Code", "Label I25 Fixed Length2", "Fixed Length 2:"});
        return t;
    }
};

TEST_F(BarcodeLanguage, KeyedCaptions) {
    for (const char* type : {kTypeR, kTypeSWlan}) {
        SCOPED_TRACE(type);
        // Both arguments are callbacks because opening builds the page anew; captions have to be
        // read again after every opening, not collected once in advance.
        pagetest::ExpectKeyedTexts([&](const std::string& lng) { Open(type, 0, lng); }, [&] { return Texts(); });
        // The fixed texts stay English in every language.
        ucUPCA& a = page->UPCAPage;
        EXPECT_EQ(a.check("chkEblUPCA").Caption(), "Enable UPCA");
        EXPECT_EQ(a.get<forms::Frame>("UPCAAddon").Caption(), "UPCA Addon");
        EXPECT_EQ(a.check("chkEblUPCAAddon2").Caption(), "Enable UPCA Addon 2");
        EXPECT_EQ(a.check("chkEblUPCAAddon5").Caption(), "Enable UPCA Addon 5");
        // The contrast to the fixed captions above: this one has a key and shows the text of the
        // language file, which proves that a file is in force while the others stay English.
        EXPECT_EQ(a.check("chkTranUPCANum").Caption(), "<Bar Code:Check Transmit UPCA System Number>");
    }
}

// The keys and texts as the pages spell them.
TEST_F(BarcodeLanguage, KeysSpelledAsThePagesHaveThem) {
    Open(kTypeS);
    EXPECT_EQ(page->MSIPage.get<forms::Frame>("fraVerfication").Caption(), "Checksum Verfication");
    EXPECT_EQ(page->MSIPage.option("optTransmission", 2).Caption(), "Last 2 digit not transmistted");
    EXPECT_EQ(page->MSIPage.label("lblMinLen").Caption(), "Mix Length :");
    EXPECT_EQ(page->EANPage.check("chkEAN13ISNN").Caption(), "ISNN Conversion");
    // The two EAN pages name this control alike but use different keys, so a language file needs
    // an entry for each.
    const ControlRow& wean = page->WEANPage.row("chkEAN13TranChk");
    // Keys are C strings, so the contents have to be compared; EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(wean.captions[0].key, "Check EAN13 Transmit Checksum");
    EXPECT_STREQ(page->EANPage.row("chkEAN13TranChk").captions[0].key, "Check Transmit Checksum");
    EXPECT_STREQ(page->CodabarPage.row("chkCodabar").captions[0].key, "Check Enable Codabar");
    EXPECT_EQ(page->fra.Caption(), "Symbology");
}

} // namespace
} // namespace designer::barcode_tests
