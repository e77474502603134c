#pragma once
// ucBarcode: the barcode reader page of all four terminal types. It edits the reader time-out
// (byte 87) and the read redundancy (byte 68) of the BarcodeOptions block of the project's family
// and offers the tree of symbology groups; a group shows its symbology page, or for the root and
// the 2-of-5 group the list of members, in the frame `Barcode`.
#include <array>
#include <cstdint>
#include <string>

#include "designer/pages/barcode/symbology_pages.h"
#include "designer/pages/page.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/controls.h"

namespace designer {

class ucBarcode : public Page {
public:
    ucBarcode();

    void BindValue() override;
    void Bind_Language();
    void BindLanguage() override { Bind_Language(); }
    // The page in front runs its minimum-length rule when its maximum box has the focus.
    bool CommitOpenEdit() override;

    static constexpr int kTimeOutByte = 87;
    static constexpr int kRedundancyByte = 68;
    // Pictures of ilListView the member list shows: symbology groups and 2-of-5 variants.
    static constexpr int kGroupPicture = 6;
    static constexpr int kVariantPicture = 7;

    forms::Frame& fra = add<forms::Frame>("fra", {0, 0, 8775, 1815});
    forms::Label& lblTimeOut = add<forms::Label>("lblTimeOut", {480, 360, 900, 255}, fra);
    forms::TextBox& txtTime = add<forms::TextBox>("txtTime", {1440, 360, 735, 315}, fra);
    forms::UpDown& udTime = add<forms::UpDown>("udTime", {2160, 360, 255, 315}, fra);
    forms::Label& lblseconds = add<forms::Label>("lblseconds", {2520, 360, 1200, 255}, fra);
    forms::Frame& fraReadRedundancy = add<forms::Frame>("fraReadRedundancy", {360, 840, 8175, 855}, fra);
    forms::ControlArray<forms::OptionButton> opRead{
        *this, "opRead",
        {{240, 360, 1680, 300}, {2040, 360, 1560, 300}, {3720, 360, 1800, 300}, {5640, 360, 2280, 300}},
        fraReadRedundancy};
    forms::TreeView& tvBarcode = add<forms::TreeView>("tvBarcode", {0, 2040, 2460, 4455});
    forms::Frame& Barcode = add<forms::Frame>("Barcode", {2520, 1920, 6255, 4575});
    forms::ListView& lv1 = add<forms::ListView>("lv1", kStackRect, Barcode);

    uc12of5& I2of5Page;
    ucCodabar& CodabarPage;
    ucCode& CodePage;
    ucEAN& EANPage;
    ucWEAN& WEANPage;
    ucMSI& MSIPage;
    ucPharmacode& PharmacodePage;
    ucPlesseyTelepen& PlesseyTelepenPage;
    ucRSS& RSSPage;
    ucUPCE& UPCEPage;
    ucUPCA& UPCAPage;

    // The control brought to the front last (lv1 or a symbology page).
    forms::Control* ShownPage = nullptr;

    // Handlers, as the controls run them.
    void tvBarcode_NodeClick(forms::Node& Node);
    void lv1_DblClick();
    void lv1_KeyPress(int& KeyAscii);
    void txtTime_Change();
    void udTime_Change();
    void opRead_Click(int Index);

private:
    static constexpr forms::Rect kStackRect{120, 240, 6015, 4250};
    template <class P> P& host(const char* name);
    void ShowNode(forms::Node& node);
    void FillGroupList(int group);
    void BringToFront(forms::Control& c);
    // Byte `offset` of the block of the project's family.
    static std::uint8_t& Option(int offset);
    bool binding_ = false; // BindValue is filling the time-out controls
};

} // namespace designer
