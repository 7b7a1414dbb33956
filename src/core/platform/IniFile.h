#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr::platform {

// A settings file of "[Section]" headers and "key=value" lines, UTF-8 inside.
// Section and key names compare without regard to letter case (as users of such files
// expect); values lose surrounding blanks. Lines that are neither a header nor a
// key=value pair (comments, blank lines) are kept and written back where they stood.
class IniFile {
  public:
    // A missing or unreadable file gives an empty settings file: every read then takes
    // its default.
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
    struct Line {
        std::string key;  // empty for a kept line that is not a pair
        std::string value;
    };
    struct Section {
        std::string name;  // empty for the lines before the first header
        std::vector<Line> lines;
    };
    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;

    std::vector<Section> sections_;
};

}  // namespace zr::platform
