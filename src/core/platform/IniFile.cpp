#include "core/platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/platform/AtomicFile.h"

namespace zr::platform {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

IniFile IniFile::load(const std::filesystem::path& path) {
    std::string text;
    if (!readWholeFile(path, text)) return {};
    return parse(text);
}

IniFile IniFile::parse(std::string_view text) {
    // Editors that add a byte-order mark to a file that has one leave two.
    while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    IniFile ini;
    ini.sections_.push_back({});
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string_view line = trim(raw);
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string_view::npos) {
            const std::string_view name = trim(line.substr(1, line.find(']') - 1));
            ini.sections_.push_back({std::string(name), {}});
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0 || line.front() == ';') {
            ini.sections_.back().lines.push_back({{}, std::string(raw)});
            continue;
        }
        ini.sections_.back().lines.push_back(
            {std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1)))});
    }
    return ini;
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    for (auto& s : sections_)
        if (!s.name.empty() && sameName(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

bool IniFile::has(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return false;
    return std::any_of(s->lines.begin(), s->lines.end(),
                       [&](const Line& l) { return !l.key.empty() && sameName(l.key, key); });
}

std::string IniFile::get(std::string_view section, std::string_view key,
                         std::string_view fallback) const {
    if (const Section* s = findSection(section))
        for (const auto& l : s->lines)
            if (!l.key.empty() && sameName(l.key, key)) return l.value;
    return std::string(fallback);
}

int IniFile::getInt(std::string_view section, std::string_view key, int fallback) const {
    if (!has(section, key)) return fallback;
    const std::string text = get(section, key);
    const char* first = text.data();
    if (!text.empty() && text[0] == '+') ++first;
    int value = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || first == end) return fallback;
    return value;
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = findSection(section);
    if (!s) {
        if (sections_.empty()) sections_.push_back({});
        sections_.push_back({std::string(section), {}});
        s = &sections_.back();
    }
    for (auto& l : s->lines)
        if (!l.key.empty() && sameName(l.key, key)) {
            l.value = std::string(value);
            return;
        }
    // A new key goes after the last pair of its section, before trailing blank lines.
    auto at = s->lines.end();
    while (at != s->lines.begin() && std::prev(at)->key.empty() &&
           trim(std::prev(at)->value).empty())
        --at;
    s->lines.insert(at, {std::string(key), std::string(value)});
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& s : sections_) {
        // Every section but the lines before the first header has its header, even an
        // empty "[]": without it, its lines would belong to the section above next time.
        if (&s != &sections_.front()) out += "[" + s.name + "]\r\n";
        for (const auto& l : s.lines)
            out += (l.key.empty() ? l.value : l.key + "=" + l.value) + "\r\n";
    }
    return out;
}

bool IniFile::save(const std::filesystem::path& path, std::string* error) const {
    return writeFileAtomically(path, text(), error);
}

}  // namespace zr::platform
