// The import of an older-family template (".atx") into a new batch project, as File > Open does
// it after the conversion dialog: the file read, its packed options expanded and copied over the
// new project's defaults. Whatever the template holds, the project's clamped accessors stay in
// range, its barcode options pack and unpack the same, and the project saves and reads back.
//
// Input: a byte choosing the batch type (bit 0: R, else S), then the file (rest).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>

#include "FuzzInput.h"
#include "designer/project/barcode.h"
#include "designer/project/construction.h"
#include "designer/project/fuzz/record_checks.h"
#include "designer/project/record_io.h"
#include "designer/shell/atximport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace designer;
    corvane::fuzz::Input in(data, size);
    const bool typeR = in.flag();
    const std::string_view file = in.rest();
    const auto folder = corvane::fuzz::freshScratchFolder();
    const auto path = folder / "older.atx";
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));

    auto atx = std::make_unique<ATXTemplateRecord>();
    if (!ReadTemplateFile(path, *atx).ok) return 0;

    ScopedState scoped;
    DesignerState& s = scoped.get();
    s.TerminalType = typeR ? kTypeR : kTypeS;
    PjtInit(s, nullptr);
    TessadoOptionsBlock older{};
    UnpackTessadoFlags(*atx, older);
    WedgeOptionsBlock wedge{};
    CopyTessadoProject(s, *atx, older, wedge);
    for (int form = -1; form <= kATXForms; ++form)
        for (int mode = -1; mode <= 3; ++mode) {
            ConvertTessadoDateStamp(s, *atx, form, mode);
            ConvertTessadoTimeStamp(s, *atx, form, mode);
        }

    designer::fuzz::sxAccessors(s.SX);
    SXBarcodeOptions again{};
    PackSXFlags(s.SXBarcode, s.SX);
    UnpackSXFlags(s.SX, again);
    SXBarcodeOptions packedOnce{};
    auto copy = std::make_unique<SXProjectRecord>(s.SX);
    PackSXFlags(again, *copy);
    UnpackSXFlags(*copy, packedOnce);
    CORVANE_FUZZ_CHECK(again == packedOnce);

    const auto saved = folder / "imported.crv";
    CORVANE_FUZZ_CHECK(WriteProjectFile(saved, s.SX).ok);
    auto back = std::make_unique<SXProjectRecord>();
    CORVANE_FUZZ_CHECK(ReadProjectFile(saved, *back).complete());
    CORVANE_FUZZ_CHECK(std::memcmp(back.get(), &s.SX, sizeof s.SX) == 0);
    return 0;
}
