#include "core/platform/IniFile.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"

namespace zr::platform {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare and hash without regard to the letter case of ASCII letters.
std::size_t nameHash(std::string_view name, std::uint64_t seed = 0) {
    std::uint64_t h = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (char c : name) h = (h ^ static_cast<unsigned char>(lower(c))) * 1099511628211ull;
    // Spread every bit over the low ones, which pick the slot.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Keys are the offsets of their lines in the loaded text, or this bit and their place
// among the keys added since: the text is kept below it.
constexpr std::uint32_t kAddedKey = 0x80000000u;

// A hash table of 32-bit ids whose names live elsewhere (open addressing, linear
// probing): eight bytes a name, where a map of strings would take ten times that.
class IdTable {
  public:
    struct Slot {
        std::uint32_t id = kNone;
        std::uint32_t hash = 0;  // the name's hash: most names that differ stop here
    };

    void reserve(std::size_t names) {
        std::size_t size = 16;
        while (size * 4 < names * 5) size *= 2;
        if (size > slots_.size()) slots_.assign(size, Slot{});
    }

    // The id whose name has this hash and matches; kNone when there is none.
    template <class Match>
    std::uint32_t find(std::size_t hash, Match match) const {
        if (slots_.empty()) return kNone;
        const std::size_t mask = slots_.size() - 1;
        const auto tag = static_cast<std::uint32_t>(hash);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            if (slots_[i].id == kNone) return kNone;
            if (slots_[i].hash == tag && match(slots_[i].id)) return slots_[i].id;
        }
    }

    void insert(std::size_t hash, std::uint32_t id) {
        if ((used_ + 1) * 5 > slots_.size() * 4) {
            std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
            old.swap(slots_);
            for (const Slot& s : old)
                if (s.id != kNone) place(s);
        }
        place({id, static_cast<std::uint32_t>(hash)});
        ++used_;
    }

    // Asks the memory for a name's slot ahead of its use: a large table is mostly outside
    // the cache, and loading names one after another would wait for each slot in turn.
    void prefetch(std::size_t hash) const {
#if defined(__GNUC__)
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
#else
        (void)hash;
#endif
    }

  private:
    // Placed by the 32 bits kept: a table never grows past them.
    void place(Slot slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].id != kNone) i = (i + 1) & mask;
        slots_[i] = slot;
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace

struct IniFile::State {
    struct Section {
        std::string_view name;
        std::uint32_t header = 0;  // where its header line starts in `source`
        // Where a key added to this section is written: at the start of the line after its
        // last line that is not blank (an offset into `source`).
        std::uint32_t insertAt = 0;
        bool isNew = false;  // not in the loaded text: written at the end with its header
    };
    struct AddedKey {
        std::uint32_t section;
        std::string_view name;
    };

    std::string source;               // the loaded text, without a byte-order mark
    std::deque<std::string> storage;  // names and values set since; a deque never moves them
    // In file order, the first holding what precedes any header; the sections added since
    // come after the loaded ones.
    std::vector<Section> sections;
    std::size_t loadedSections = 1;
    IdTable sectionTable;                                        // ids: places in `sections`
    IdTable keyTable;                                            // ids: keys as above
    std::vector<AddedKey> added;                                 // keys added by set(), in order
    std::unordered_map<std::uint32_t, std::string_view> values;  // values set since, by key

    std::string_view keep(std::string_view text) { return storage.emplace_back(text); }

    // The trimmed line that starts at `at`.
    std::string_view lineAt(std::uint32_t at) const {
        const std::string_view text(source);
        const std::size_t end = text.find('\n', at);
        return trim(text.substr(at, end == std::string_view::npos ? end : end - at));
    }
    static std::string_view nameOfPair(std::string_view line) {
        return trim(line.substr(0, line.find('=')));
    }
    std::string_view keyName(std::uint32_t key) const {
        if (key & kAddedKey) return added[key & ~kAddedKey].name;
        return nameOfPair(lineAt(key));
    }
    std::string_view value(std::uint32_t key) const {
        if (const auto it = values.find(key); it != values.end()) return it->second;
        const std::string_view line = lineAt(key);
        return trim(line.substr(line.find('=') + 1));
    }
    // A loaded key belongs to the last section whose header comes before it.
    std::uint32_t sectionOf(std::uint32_t key) const {
        if (key & kAddedKey) return added[key & ~kAddedKey].section;
        const auto loaded = sections.begin() + static_cast<std::ptrdiff_t>(loadedSections);
        const auto after =
            std::upper_bound(sections.begin() + 1, loaded, key,
                             [](std::uint32_t at, const Section& s) { return at < s.header; });
        return static_cast<std::uint32_t>(after - sections.begin() - 1);
    }

    std::uint32_t findSection(std::string_view name) const {
        return sectionTable.find(
            nameHash(name), [&](std::uint32_t id) { return sameName(sections[id].name, name); });
    }
    std::uint32_t findKey(std::uint32_t section, std::string_view name, std::size_t hash) const {
        return keyTable.find(hash, [&](std::uint32_t key) {
            return sameName(keyName(key), name) && sectionOf(key) == section;
        });
    }
    std::uint32_t findKey(std::uint32_t section, std::string_view name) const {
        return findKey(section, name, nameHash(name, section));
    }
    std::uint32_t findKey(std::string_view section, std::string_view name) const {
        const std::uint32_t s = findSection(section);
        return s == kNone ? kNone : findKey(s, name);
    }

    // The first of a repeated section or key counts; the ones after it only stay in the text.
    void addSection(Section section) {
        const auto index = static_cast<std::uint32_t>(sections.size());
        sections.push_back(section);
        if (!section.name.empty() && findSection(section.name) == kNone)
            sectionTable.insert(nameHash(section.name), index);
    }
    void addKey(std::uint32_t section, std::uint32_t key, std::string_view name) {
        if (findKey(section, name) == kNone) keyTable.insert(nameHash(name, section), key);
    }

    void index();
};

// One pass over the text: headers open sections, pairs go into the key table, and every
// other line is only passed over. Pairs are taken in small batches, whose slots are asked
// for first.
void IniFile::State::index() {
    const std::string_view text(source);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    keyTable.reserve(lines);
    sections.push_back({});
    struct Pending {
        std::uint32_t section;
        std::uint32_t key;
        std::string_view name;
        std::size_t hash;
    };
    std::vector<Pending> batch;
    batch.reserve(32);
    auto flush = [&] {
        for (const Pending& p : batch)
            if (findKey(p.section, p.name, p.hash) == kNone) keyTable.insert(p.hash, p.key);
        batch.clear();
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        const std::string_view line = trim(text.substr(pos, next - pos));
        const auto at = static_cast<std::uint32_t>(pos);
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string_view::npos) {
            flush();
            addSection(
                {trim(line.substr(1, line.find(']') - 1)), at, static_cast<std::uint32_t>(next)});
        } else if (!line.empty()) {
            sections.back().insertAt = static_cast<std::uint32_t>(next);
            const std::size_t eq = line.find('=');
            if (eq != std::string_view::npos && eq != 0 && line.front() != ';') {
                const auto section = static_cast<std::uint32_t>(sections.size() - 1);
                const std::string_view name = nameOfPair(line);
                const std::size_t hash = nameHash(name, section);
                keyTable.prefetch(hash);
                batch.push_back({section, at, name, hash});
                if (batch.size() == batch.capacity()) flush();
            }
        }
        pos = next;
    }
    flush();
    loadedSections = sections.size();
}

IniFile::IniFile() : state_(std::make_unique<State>()) {
    state_->sections.push_back({});
}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;
IniFile::IniFile(const IniFile& other) : IniFile(parse(other.text())) {}
IniFile& IniFile::operator=(const IniFile& other) {
    if (this != &other) *this = parse(other.text());
    return *this;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    std::string text;
    if (!readWholeFile(path, text)) return {};
    // A file that is not UTF-8 comes from the Windows program, whose system functions
    // wrote it in the code page of a Russian Windows: its folder names stay readable.
    if (!isValidUtf8(text)) text = cp1251ToUtf8(text);
    return fromText(std::move(text));
}

IniFile IniFile::parse(std::string_view text) {
    return fromText(std::string(text));
}

IniFile IniFile::fromText(std::string text) {
    IniFile ini;
    // A text of 2 GB or more is no settings file: it reads as an empty one.
    if (text.size() >= kAddedKey) return ini;
    // A byte-order mark is not written back: every one at the start goes, or a file
    // with two would lose one at each save.
    std::size_t marks = 0;
    while (std::string_view(text).substr(marks).starts_with("\xEF\xBB\xBF")) marks += 3;
    text.erase(0, marks);
    auto state = std::make_unique<State>();
    state->source = std::move(text);
    state->index();
    ini.state_ = std::move(state);
    return ini;
}

bool IniFile::has(std::string_view section, std::string_view key) const {
    return state_->findKey(section, key) != kNone;
}

std::string IniFile::get(std::string_view section, std::string_view key,
                         std::string_view fallback) const {
    const std::uint32_t k = state_->findKey(section, key);
    return std::string(k == kNone ? fallback : state_->value(k));
}

int IniFile::getInt(std::string_view section, std::string_view key, int fallback) const {
    const std::uint32_t k = state_->findKey(section, key);
    if (k == kNone) return fallback;
    std::string_view text = state_->value(k);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return fallback;
    return value;
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    State& st = *state_;
    std::uint32_t s = st.findSection(section);
    if (s == kNone) {
        s = static_cast<std::uint32_t>(st.sections.size());
        st.addSection({st.keep(section), 0, 0, true});
    }
    std::uint32_t k = st.findKey(s, key);
    if (k == kNone) {
        k = kAddedKey | static_cast<std::uint32_t>(st.added.size());
        st.added.push_back({s, st.keep(key)});
        st.addKey(s, k, st.added.back().name);
    }
    st.values[k] = st.keep(value);
}

std::string IniFile::text() const {
    const State& st = *state_;
    const std::string_view source(st.source);
    // The lines whose value changed, in text order; the sections that got keys, by where
    // the keys go.
    std::vector<std::uint32_t> changed;
    for (const auto& [key, value] : st.values)
        if (!(key & kAddedKey)) changed.push_back(key);
    std::sort(changed.begin(), changed.end());
    std::vector<std::vector<std::uint32_t>> addedTo(st.sections.size());
    for (std::size_t i = 0; i < st.added.size(); ++i)
        addedTo[st.added[i].section].push_back(kAddedKey | static_cast<std::uint32_t>(i));
    std::vector<std::uint32_t> inserts;
    for (std::uint32_t s = 0; s < st.sections.size(); ++s)
        if (!st.sections[s].isNew && !addedTo[s].empty()) inserts.push_back(s);
    std::stable_sort(inserts.begin(), inserts.end(), [&](std::uint32_t a, std::uint32_t b) {
        return st.sections[a].insertAt < st.sections[b].insertAt;
    });

    std::string out;
    out.reserve(source.size() + source.size() / 16 + 64);
    auto pairsAddedTo = [&](std::uint32_t section) {
        for (const std::uint32_t key : addedTo[section]) {
            out += st.keyName(key);
            out += '=';
            out += st.value(key);
            out += "\r\n";
        }
    };
    auto change = changed.begin();
    auto insert = inserts.begin();
    std::size_t pos = 0;
    while (pos < source.size()) {
        for (; insert != inserts.end() && st.sections[*insert].insertAt <= pos; ++insert)
            pairsAddedTo(*insert);
        const std::size_t newline = source.find('\n', pos);
        const std::size_t end = newline == std::string_view::npos ? source.size() : newline;
        std::string_view line = source.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (change != changed.end() && *change == pos) {
            // The pair as it was typed up to its value, then the new value.
            const std::string_view old = st.lineAt(*change);
            const std::size_t eq =
                static_cast<std::size_t>(old.data() - source.data()) + old.find('=') + 1;
            std::size_t valueAt = eq;
            while (valueAt < end && (source[valueAt] == ' ' || source[valueAt] == '\t')) ++valueAt;
            out += source.substr(pos, valueAt - pos);
            out += st.value(*change);
            ++change;
        } else {
            out += line;
        }
        out += "\r\n";
        pos = newline == std::string_view::npos ? source.size() : newline + 1;
    }
    for (; insert != inserts.end(); ++insert) pairsAddedTo(*insert);
    for (std::uint32_t s = 0; s < st.sections.size(); ++s) {
        if (!st.sections[s].isNew) continue;
        if (!st.sections[s].name.empty()) {
            out += '[';
            out += st.sections[s].name;
            out += "]\r\n";
        }
        pairsAddedTo(s);
    }
    return out;
}

bool IniFile::save(const std::filesystem::path& path, std::string* error) const {
    return writeFileAtomically(path, text(), error);
}

}  // namespace zr::platform
