/*
 * Loads a settings file into the configurator state and turns that state back into file bytes. A
 * load picks the source edition from the first byte, cuts out the record, refuses or converts it,
 * and only then replaces the state's record and screens. Fix-ups for converted or older documents
 * follow, then the current tag, the key assignments and the working copies. A save first copies
 * the working copies in, then writes record and screens as one block.
 */
#include "emucfg/core/document.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "platform/core/atomic_file.h"

namespace emucfg {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr unsigned kDocumentMode = 0600;   // documents hold passwords and keys

// Copies one field from a record of edition `from` into a record of edition `to`.
void moveField(const Edition& from, const Bytes& src, const Edition& to, Bytes& dst, Field f) {
    // A width of zero marks a field the edition lacks. Otherwise the smaller width counts: a
    // narrower target loses the tail, a wider one keeps what dst already holds behind the copied
    // bytes.
    const FieldSpec& a = from.field(f);
    const FieldSpec& b = to.field(f);
    if (a.width == 0 || b.width == 0) return;
    const std::size_t n = std::min(a.width, b.width);
    std::copy_n(src.begin() + a.offset, n, dst.begin() + b.offset);
}

void zeroField(const Edition& e, Bytes& rec, Field f) {
    const FieldSpec& spec = e.field(f);
    std::fill_n(rec.begin() + spec.offset, spec.width, std::uint8_t{0});
}

// The record of edition `to` made from the whole record `src` of the other edition `from`: bytes at
// equal offsets are kept, the fields that move are moved, and what the other edition's own fields
// leave in this edition's reserved ranges is zero.
Bytes convertRecord(const Edition& from, const Bytes& src, const Edition& to) {
    Bytes dst(to.recordSize, 0);
    const std::size_t common = std::min(from.recordSize, to.recordSize);
    std::copy_n(src.begin(), common, dst.begin());
    // Fields of the other edition only, and the bytes of fields that move, start from zero.
    for (int i = 0; i < kFieldCount; ++i) {
        const Field f = static_cast<Field>(i);
        // The bulk copy left stale bytes at the old offset of each such field. They are cleared
        // before any field moves, because an old range may overlap another field's new place and
        // would wipe it afterwards.
        if (from.has(f) && (!to.has(f) || from.field(f).offset != to.field(f).offset)) {
            const FieldSpec& spec = from.field(f);
            const std::size_t end = std::min<std::size_t>(spec.offset + spec.width, to.recordSize);
            if (spec.offset < end) std::fill(dst.begin() + spec.offset, dst.begin() + static_cast<std::ptrdiff_t>(end), 0);
        }
    }
    for (int i = 0; i < kFieldCount; ++i) {
        const Field f = static_cast<Field>(i);
        if (from.has(f) && to.has(f) && from.field(f).offset != to.field(f).offset) moveField(from, src, to, dst, f);
    }
    // This edition's own fields that the other edition lacks start from zero too.
    for (int i = 0; i < kFieldCount; ++i) {
        const Field f = static_cast<Field>(i);
        if (to.has(f) && !from.has(f)) zeroField(to, dst, f);
    }
    return dst;
}

bool readFile(const std::filesystem::path& path, std::size_t max, Bytes& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open \"" + path.string() + "\": " + std::strerror(errno);
        return false;
    }
    out.resize(max);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(max));
    // Only bad() counts as an error: a file shorter than max sets eofbit and failbit, which is
    // normal here, and gcount then trims the buffer.
    if (in.bad()) {
        error = "Cannot read \"" + path.string() + "\"";
        return false;
    }
    out.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

void setTag(const Edition& e, Bytes& rec) {
    const FieldSpec& tag = e.field(Field::VersionTag);
    std::fill_n(rec.begin() + tag.offset, tag.width, std::uint8_t{0});
    std::copy(e.tag.begin(), e.tag.end(), rec.begin() + tag.offset);
}

} // namespace

std::size_t DocumentSize(const Edition& e) { return e.recordSize + kHostScreenSlots * e.screenSlotSize; }

int TagNumber(std::span<const std::uint8_t> record) {
    if (record.empty() || (record[0] != 'V' && record[0] != 'I')) return 0;
    int n = 0;
    // Takes at most four digits, so the result stays below 10000. For "V106" n goes 1, 10, 106; a
    // letter without digits gives 0.
    for (std::size_t i = 1; i < std::min<std::size_t>(record.size(), 5); ++i) {
        if (!std::isdigit(record[i])) break;
        n = n * 10 + (record[i] - '0');
    }
    return n;
}

DocumentRead ReadSettingsDocument(ConfiguratorState& s, const std::filesystem::path& path, std::string& error) {
    const Edition& self = s.edition;
    const Edition& other = self.kind == EditionKind::TN5250 ? VtEdition() : Tn5250Edition();
    Bytes file;
    if (!readFile(path, std::max(DocumentSize(self), DocumentSize(other)), file, error)) return DocumentRead::Failed;

    const std::uint8_t letter = file.empty() ? 0 : file[0];
    const Edition* source = letter == self.tagLetter() ? &self : letter == other.tagLetter() ? &other : nullptr;
    const int n = TagNumber(file);

    // The document of the edition its tag names: its record, then whatever screens follow.
    Bytes record;
    // A file too short for a whole record leaves `record` empty, which the check below refuses.
    if (source && file.size() >= source->recordSize) record.assign(file.begin(), file.begin() + source->recordSize);

    // The offset is this edition's although the record may still have the other layout, so
    // TerminalModel must sit at the same place in both. For VT, a model such as 0 or 7 becomes 2;
    // for TN5250, 0 passes unchanged.
    const std::size_t modelAt = self.field(Field::TerminalModel).offset;
    if (!record.empty() && self.kind == EditionKind::VT && (record[modelAt] < 1 || record[modelAt] > 3))
        record[modelAt] = 2;

    // A refusal leaves `error` untouched, so the caller words its own message. "V099" is refused
    // for its number, "V100" is not.
    if (record.empty() || n < 100 || record[modelAt] > ModelCount(s)) {
        ResetSettingsToDefaults(s, 1);
        ApplyKeyAssignments(s);
        CopyWorkingCopiesOut(s);
        return DocumentRead::Refused;
    }

    Bytes screens(kHostScreenSlots * self.screenSlotSize, 0);
    const bool sameEdition = source == &self;
    if (sameEdition) {
        // Cannot wrap: a non-empty `record` means the file holds at least recordSize bytes.
        // Screens the file does not reach stay zero.
        const std::size_t avail = file.size() - self.recordSize;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(self.recordSize), std::min(avail, screens.size()),
                    screens.begin());
    } else {
        record = convertRecord(*source, record, self);
    }

    // Everything was read: the document replaces the current one.
    s.Record = std::move(record);
    s.HostScreens = std::move(screens);
    ResetHostKeyCodeTable(s);
    if (!sameEdition) {
        // A document of the other edition: empty screen page and the default key map.
        s.byte(Field::CapturedScreensLoaded) = 0;
        s.byte(Field::ScreenPageCount) = 0;
        ResetKeyMapDefaults(s);
        if (self.kind == EditionKind::TN5250) {
            s.byte(Field::ScanControl) = s.Record[3763] != 0 ? 1 : 0;
            s.fill(Field::ScanEnableCommand, 0);
            s.fill(Field::ScanDisableCommand, 0);
            s.fill(Field::ScanAutoEnterCommand, 0);
            // This field and the two message fields below exist only for TN5250; convertRecord
            // left them zero, so they need starting values.
            s.setText(Field::ExcludeString, "COPYRIGHT");
            s.byte(Field::MessageTimeOut) = 3;
            s.byte(Field::MessageLineNumber) = 23;
        }
    } else if (self.kind == EditionKind::VT && n < 106) {
        auto cmds = s.field(Field::AdvancedBarcodeCommands);
        const std::size_t base = self.field(Field::AdvancedBarcodeCommands).offset;
        const auto put = [&](std::size_t at, std::initializer_list<std::uint8_t> b) {
            std::copy(b.begin(), b.end(), cmds.begin() + static_cast<std::ptrdiff_t>(at - base));
        };
        put(4510, {0x0E, 0x05});
        put(4520, {0x1E, 0x07, 0x00, 0x05, 0x1E, 0x07});
        put(4530, {0x0E, 0x05});
        if (n < 103) {
            // Must come before the fills, which zero the field it is derived from.
            s.byte(Field::ScanControl) = s.byte(Field::ScanDisableCommand, 3) != 0 ? 1 : 0;
            s.fill(Field::ScanEnableCommand, 0);
            s.fill(Field::ScanDisableCommand, 0);
            s.fill(Field::ScanAutoEnterCommand, 0);
        }
    }
    // A V102 document becomes V106 here, so once saved it is not upgraded again on the next load.
    setTag(self, s.Record);
    ApplyKeyAssignments(s);
    CopyWorkingCopiesOut(s);
    return DocumentRead::Read;
}

std::string SettingsDocumentBytes(ConfiguratorState& s) {
    CopyWorkingCopiesIn(s);
    std::string bytes;
    bytes.reserve(DocumentSize(s.edition));
    bytes.append(reinterpret_cast<const char*>(s.Record.data()), s.Record.size());
    bytes.append(reinterpret_cast<const char*>(s.HostScreens.data()), s.HostScreens.size());
    return bytes;
}

bool WriteSettingsDocumentFile(ConfiguratorState& s, const std::filesystem::path& path, std::string& error) {
    // The atomic writer keeps an existing file's mode: narrow an older, wider one first.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0) {
        // Drops the group and other bits and keeps the owner's: 0644 becomes 0600. A failure
        // returns before the write, so the old content stays.
        if (::chmod(path.c_str(), st.st_mode & 0700) != 0) {
            error = "Cannot write \"" + path.string() + "\": " + std::strerror(errno);
            return false;
        }
    }
    const auto result = platform::writeFileAtomically(path, SettingsDocumentBytes(s), kDocumentMode);
    if (!result) {
        error = result.error;
        return false;
    }
    return true;
}

std::string WithDocumentExtension(std::string path) {
    if (path.size() > kDocumentExtension.size()) {
        const std::string_view tail = std::string_view(path).substr(path.size() - kDocumentExtension.size());
        // Only the path's side is upper-cased, so kDocumentExtension must itself be upper case.
        // "a.tvn" is kept, while a bare ".tvn" fails the length test and becomes ".tvn.TVN".
        if (std::equal(tail.begin(), tail.end(), kDocumentExtension.begin(), kDocumentExtension.end(),
                       [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            return path;
    }
    return path + std::string(kDocumentExtension);
}

} // namespace emucfg
