// The registration file reader, on any file; then keys and values set from the input. What the
// reader takes, and what the setters accept, must be written so that it reads back the same.
//
// Input: the file (long piece), then operations, each an operation byte and pieces:
//   0 createKey(key)  1 setValue(key, name, data)  2 removeTree(key)  3 subkeys(key)
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "platform/com/registry.h"

namespace {

// Every key below `key`, and their values, as far as the walk goes.
void walk(const com::Registry& r, const std::string& key, int depth) {
    if (depth > 8) return;
    for (const std::string& sub : r.subkeys(key)) {
        CORVANE_FUZZ_CHECK(!sub.empty() && sub.find('\\') == std::string::npos);
        const std::string path = key.empty() ? sub : key + "\\" + sub;
        (void)r.value(path);
        walk(r, path, depth + 1);
    }
}

void checkWrittenReadsBack(const com::Registry& r) {
    const std::string text = r.serialize();
    com::Registry back;
    std::string error;
    CORVANE_FUZZ_CHECK(back.parse(text, error));
    CORVANE_FUZZ_CHECK(back.serialize() == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    const std::string_view file = in.longPiece();

    com::Registry r;
    std::string error;
    const bool parsed = r.parse(file, error);
    CORVANE_FUZZ_CHECK(parsed || (!error.empty() && r.empty()));

    // The file through load gives what the text gave.
    const auto path = corvane::fuzz::freshScratchFolder() / "com-registry.ini";
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
    com::Registry loaded;
    std::string loadError;
    CORVANE_FUZZ_CHECK(loaded.load(path, loadError) == parsed);
    CORVANE_FUZZ_CHECK(loaded.serialize() == r.serialize());

    checkWrittenReadsBack(r);
    walk(r, "", 0);

    while (!in.empty()) {
        const int op = in.byte() % 4;
        const std::string key(in.piece());
        try {
            switch (op) {
            case 0:
                r.createKey(key);
                CORVANE_FUZZ_CHECK(r.hasKey(key));
                break;
            case 1: {
                const std::string name(in.piece()), value(in.piece());
                r.setValue(key, name, value);
                CORVANE_FUZZ_CHECK(r.value(key, name) == value);
                com::Registry back;
                std::string why;
                CORVANE_FUZZ_CHECK(back.parse(r.serialize(), why) && back.value(key, name) == value);
                break;
            }
            case 2:
                r.removeTree(key);
                CORVANE_FUZZ_CHECK(!r.hasKey(key));
                break;
            default:
                walk(r, key, 7);
                break;
            }
        } catch (const std::invalid_argument&) {
            // A key or text the file cannot hold is refused.
        }
        checkWrittenReadsBack(r);
    }
    return 0;
}
