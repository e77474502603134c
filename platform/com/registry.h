#pragma once
// The registration file that stands in for the system registry: one per user, shared by every
// client and server. Keys are paths of names separated by "\" ("CLSID\{...}\InprocServer32"),
// compared without regard to ASCII case; each key holds named text values, "" being the key's
// own (default) value.
//
// File format, line based (UTF-8):
//
//   ; corvane com registration 1
//   [CLSID\{0E3B...}]
//   @=QuornKit Class
//   [CLSID\{0E3B...}\InprocServer32]
//   @=/opt/corvane/lib/libquorn.so
//   ThreadingModel=Apartment
//
// The first line is the header; "[key]" starts a key; "name=value" sets a value of the key
// above it ("@" is the default value); empty lines and lines starting with ";" are ignored.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"

namespace com {

class COM_CXX_API Registry {
public:
    static constexpr std::string_view kHeader = "; corvane com registration 1";

    // CORVANE_COM_REGISTRY when set, else $XDG_CONFIG_HOME (or ~/.config)/corvane/com-registry.ini.
    static std::filesystem::path defaultPath();

    // A missing file is an empty registry. False with a reason (file and line) when the file is
    // damaged or cannot be read; the registry is then empty.
    bool load(const std::filesystem::path& path, std::string& error);
    // Written to a temporary file beside `path` and renamed over it.
    bool save(const std::filesystem::path& path, std::string& error) const;
    // Parses text in the file format (load without the file).
    bool parse(std::string_view text, std::string& error);
    std::string serialize() const;

    // Read, change and write the file under an exclusive lock (path + ".lock"), so that two
    // registering processes do not lose each other's keys. `change` returns false to write nothing.
    static bool update(const std::filesystem::path& path, const std::function<bool(Registry&)>& change,
                       std::string& error);

    bool hasKey(std::string_view key) const;
    std::optional<std::string> value(std::string_view key, std::string_view name = {}) const;
    // Creates the key when missing (a key stands on its own: its parents are not created).
    // Throws std::invalid_argument for a key or text the file cannot hold (line breaks, NUL, "]").
    void createKey(std::string_view key);
    void setValue(std::string_view key, std::string_view name, std::string_view data);
    // Removes the key and every key below it.
    void removeTree(std::string_view key);
    // The names of the keys directly below `key` ("" for the top level), sorted.
    std::vector<std::string> subkeys(std::string_view key) const;
    bool empty() const { return keys_.empty(); }

private:
    struct Less {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    struct Key {
        std::vector<std::pair<std::string, std::string>> values;
    };
    std::map<std::string, Key, Less> keys_;
};

} // namespace com
