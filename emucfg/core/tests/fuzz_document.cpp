// Opens random files as settings documents in both editions, then reads every clamped accessor and
// runs the key map resets on what was read. When bit 1 of the first byte is set the input lands on a
// valid document instead (at an offset the next bytes choose), so the accepted paths are reached as
// well as the refusals.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "emucfg/core/accessors.h"
#include "emucfg/core/capture.h"
#include "emucfg/core/codenames.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/document.h"
#include "emucfg/core/keymap.h"

namespace {

using namespace emucfg;

const std::filesystem::path& scratch() {
    static const std::filesystem::path p = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "emucfg-fuzz-XXXXXX").string();
        const int fd = ::mkstemp(tmpl.data());
        if (fd >= 0) ::close(fd);
        return std::filesystem::path(tmpl);
    }();
    return p;
}

void writeFile(const std::string& bytes) {
    std::ofstream out(scratch(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

volatile int sink;

// A valid document of the defaults of model 1, made once per edition.
const std::string& defaultDocument(const Edition& e) {
    static const auto make = [](const Edition& ed) {
        ConfiguratorState d(ed);
        ResetSettingsToDefaults(d, 1);
        return SettingsDocumentBytes(d);
    };
    static const std::string tn = make(Tn5250Edition());
    static const std::string vt = make(VtEdition());
    return e.kind == EditionKind::VT ? vt : tn;
}

void readEverything(ConfiguratorState& s) {
    int sum = ModelIndex(s) + ActiveHost(s) + ScreenPageCount(s) + ScreenOption(s) + WepKeyLength(s) +
              WepKeyBytes(s) + ActiveWepKey(s) + EmulationType(s) + ViewScrollMode(s) + FontSize(s) +
              CaseConversion(s) + FieldLengthIfExceed(s) + DownloadPortCode(s) + DownloadBaudCode(s) + GoodBeep(s) +
              PowerOnMode(s) + CursorLocationBy(s) + TelnetPort(s) + AutoPowerOffSeconds(s);
    for (const auto& fn : s.edition.specialFunctions) {
        sum += KeyCode(s, fn.field);
        sum += static_cast<int>(TerminalKeyName(KeyCode(s, fn.field)).size());
    }
    for (int slot = 0; slot < kKeySlots; ++slot) {
        sum += SlotFunction(s, slot) + SlotModifier(s, slot) + SlotHostKey(s, slot);
        sum += HostKeyEntry(s, SlotModifier(s, slot), SlotHostKey(s, slot))[0];
        sum += static_cast<int>(s.edition.hostKeyNames[static_cast<std::size_t>(SlotHostKey(s, slot))].size());
        sum += static_cast<int>(ModifierName(SlotModifier(s, slot)).size());
    }
    for (int page = 1; page <= ScreenPageCount(s); ++page) sum += PageReformat(s, page, 3);
    sum += static_cast<int>(s.text(Field::HostNames).size() + s.text(Field::LoginName).size());
    std::string names;
    sum += CodesToNames(s.field(Field::PrefixCodes), 9, kGridChars, names);
    sum += KeyCodeLength(s.field(Field::RfidSettings).subspan(0, 10));
    sink = sum;
    // The key map operations stay inside the record on whatever was read.
    ResetKeyMapDefaults(s);
    ResetWlanDefaults(s);
    ResetEmulationDefaults(s);
    sink = static_cast<int>(s.Record[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        {
            std::string bytes = input;
            if (size > 0 && (data[0] & 2)) {
                // The input over a valid document of the other or the same edition.
                std::string doc = defaultDocument(size > 0 && (data[0] & 1) ? VtEdition() : Tn5250Edition());
                std::size_t at = size > 3 ? ((std::size_t(data[1]) << 16) | (std::size_t(data[2]) << 8) | data[3]) : 0;
                at %= doc.size();
                const std::string tail = size > 4 ? input.substr(4) : std::string();
                doc.replace(at, std::min(tail.size(), doc.size() - at), tail.substr(0, doc.size() - at));
                bytes = doc;
            }
            writeFile(bytes);
            ConfiguratorState s(*e);
            std::string error;
            ReadSettingsDocument(s, scratch(), error);
            readEverything(s);
            const CaptureReadResult r = ReadCaptureFile(scratch(), *e, 2);
            sink = r.count + static_cast<int>(r.screens.size());
        }
    }
    return 0;
}
