#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr::platform {

// A settings file of "[Section]" headers and "key=value" lines, UTF-8 inside.
// Section and key names compare without regard to letter case (as users of such files
// expect); values lose surrounding blanks. Lines that are neither a header nor a
// key=value pair (comments, blank lines) are kept and written back where they stood; so
// are the pairs that were not changed, exactly as they were typed.
//
// The loaded text is kept once and every key is found through a map into it: a settings
// file of many megabytes loads in one pass and takes a small multiple of its own size.
class IniFile {
  public:
    IniFile();
    IniFile(const IniFile& other);
    IniFile& operator=(const IniFile& other);
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    ~IniFile();

    // A missing or unreadable file gives an empty settings file: every read then takes
    // its default. A file that is not valid UTF-8 is read as Windows-1251.
    static IniFile load(const std::filesystem::path& path);
    static IniFile parse(std::string_view text);

    bool has(std::string_view section, std::string_view key) const;
    std::string get(std::string_view section, std::string_view key,
                    std::string_view fallback = {}) const;
    // A missing key or a text that is not a whole decimal number gives the fallback.
    int getInt(std::string_view section, std::string_view key, int fallback) const;
    // Adds the section and the key when they are missing; an existing key keeps its place.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // The file's text with CR LF line ends.
    std::string text() const;
    // Written to a temporary file and renamed, so a failure never leaves half a file.
    bool save(const std::filesystem::path& path, std::string* error = nullptr) const;

  private:
    static IniFile fromText(std::string text);

    struct State;
    // Behind a pointer: the maps point into the text, which must not move with the object.
    std::unique_ptr<State> state_;
};

}  // namespace zr::platform
