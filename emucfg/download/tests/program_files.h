#pragma once
// Program files as users make them: srec_cat (Debian srecord) and objcopy (binutils) turn binary
// images with gaps into S-record files of the S19, S28 and S37 forms. With each file comes what a
// terminal's flash must hold after loading it: srec_cat's own binary output of the file, from its
// lowest address (gaps zero).
//
//   auto made = makeProgramFiles(dir);
//   if (!made.skipReason.empty()) GTEST_SKIP() << made.skipReason;
//   ASSERT_EQ(made.error, "");
//   for (const auto& f : made.files) ... load f.text ...; flashImage(terminal.flash(), f.base) == f.image
#include "platform/core/process.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace emucfg::download::test {

struct ProgramFile {
    std::string name;             // "srec_cat S28", "objcopy S37", ...
    std::filesystem::path path;   // the ".TMX" file
    std::string text;             // its bytes
    std::uint32_t base = 0;       // lowest load address
    std::string image;            // srec_cat's binary output of the file, from `base`
};

struct ProgramFiles {
    std::vector<ProgramFile> files;
    std::string skipReason;   // a tool is not installed: no files
    std::string error;        // a tool failed: no files
};

namespace detail {

inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::error_code ec;
        const auto p = std::filesystem::path(dir.empty() ? "." : dir) / program;
        if (std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Runs a tool in `dir`; empty on success, else what went wrong.
inline std::string run(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    platform::process::Child child;
    if (!child.start(argv, dir)) return argv[0] + " could not be started";
    const int code = child.wait();
    if (code != 0) return argv[0] + " " + argv[1] + "... exited with " + std::to_string(code);
    return {};
}

inline std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace detail

// The segments of every image: offset from the base and length. The gaps between them are not
// in the files; the last segment starts at an odd address.
struct Segment {
    std::uint32_t offset;
    std::size_t size;
};
inline const std::vector<Segment>& programSegments() {
    static const std::vector<Segment> segments{{0x0000, 300}, {0x0400, 200}, {0x1003, 77}};
    return segments;
}

inline ProgramFiles makeProgramFiles(const std::filesystem::path& dir) {
    ProgramFiles out;
    for (const char* tool : {"srec_cat", "objcopy"})
        if (!detail::onPath(tool)) {
            out.skipReason = std::string(tool) + " is not installed (Debian packages srecord and binutils)";
            return out;
        }
    // Segment contents, different in every byte position.
    std::vector<std::string> segmentFiles;
    for (std::size_t s = 0; s < programSegments().size(); ++s) {
        std::string bytes(programSegments()[s].size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 13 + s * 71 + 5) & 0xFF);
        const std::string name = "seg" + std::to_string(s) + ".bin";
        std::ofstream(dir / name, std::ios::binary) << bytes;
        segmentFiles.push_back(name);
    }

    const struct {
        const char* form;
        std::uint32_t base;
        const char* addressLength;
    } forms[] = {{"S19", 0x1000, "2"}, {"S28", 0x012000, "3"}, {"S37", 0x00400000, "4"}};

    std::string error;
    auto add = [&](const std::string& tool, const char* form, std::uint32_t base, const std::string& file) {
        ProgramFile f;
        f.name = tool + " " + form;
        f.path = dir / file;
        f.text = detail::readAll(f.path);
        f.base = base;
        const std::string bin = file + ".bin";
        error = detail::run({"srec_cat", file, "-motorola", "-offset", "-" + detail::hex(base), "-o", bin, "-binary"}, dir);
        f.image = detail::readAll(dir / bin);
        out.files.push_back(std::move(f));
    };

    for (const auto& form : forms) {
        // srec_cat: every segment at its address, an execution start address so that the file has
        // its end record, CR LF line ends as on the PCs that load these files.
        const std::string srecName = std::string("srec_cat_") + form.form + ".TMX";
        std::vector<std::string> argv{"srec_cat"};
        for (std::size_t s = 0; s < segmentFiles.size(); ++s)
            argv.insert(argv.end(), {segmentFiles[s], "-binary", "-offset", detail::hex(form.base + programSegments()[s].offset)});
        argv.insert(argv.end(), {"-execution-start-address=" + detail::hex(form.base), "-o", srecName, "-motorola",
                                 std::string("-address-length=") + form.addressLength, "-crlf"});
        if (!(error = detail::run(argv, dir)).empty()) break;
        add("srec_cat", form.form, form.base, srecName);
        if (!error.empty()) break;

        // objcopy: the segments as sections of an object file at their addresses, then S-records
        // (objcopy picks S1 or S2 by the addresses; S3 is asked for).
        const std::string objcopyName = std::string("objcopy_") + form.form + ".TMX";
        const std::string elf1 = std::string("image_") + form.form + ".o", elf2 = std::string("image2_") + form.form + ".o";
        std::vector<std::string> first{"objcopy", "-I", "binary", "-O", "elf32-little",
                                       "--rename-section", ".data=.seg0,alloc,load,contents", segmentFiles[0], elf1};
        std::vector<std::string> second{"objcopy", "-I", "elf32-little", "--change-section-address",
                                        ".seg0=" + detail::hex(form.base)};
        std::vector<std::string> third{"objcopy", "-I", "elf32-little", "-O", "srec"};
        for (std::size_t s = 1; s < segmentFiles.size(); ++s) {
            const std::string section = ".seg" + std::to_string(s);
            second.insert(second.end(), {"--add-section", section + "=" + segmentFiles[s], "--set-section-flags",
                                         section + "=alloc,load,contents"});
            third.insert(third.end(), {"--change-section-address",
                                       section + "=" + detail::hex(form.base + programSegments()[s].offset)});
        }
        second.insert(second.end(), {elf1, elf2});
        if (std::string(form.form) == "S37") third.push_back("--srec-forceS3");
        third.insert(third.end(), {elf2, objcopyName});
        for (const auto* step : {&first, &second, &third})
            if (!(error = detail::run(*step, dir)).empty()) break;
        if (!error.empty()) break;
        add("objcopy", form.form, form.base, objcopyName);
        if (!error.empty()) break;
    }
    if (!error.empty()) {
        out.files.clear();
        out.error = error;
    }
    return out;
}

// The flash laid out as srec_cat writes a binary: `size` bytes from `base`, bytes not loaded zero.
// Bytes loaded outside that range are reported by `outside`.
inline std::string flashImage(const std::map<std::uint32_t, std::uint8_t>& flash, std::uint32_t base, std::size_t size,
                              std::size_t* outside = nullptr) {
    std::string image(size, '\0');
    std::size_t stray = 0;
    for (const auto& [address, byte] : flash) {
        if (address >= base && address - base < size) {
            image[address - base] = static_cast<char>(byte);
        } else {
            ++stray;
        }
    }
    if (outside) *outside = stray;
    return image;
}

} // namespace emucfg::download::test
