/*
 * Converts a backup's manifest between its struct and JSON text, and holds the rules for what may
 * stand in it. Writing takes the struct as it is; reading checks each value it takes for kind and,
 * for numbers, range, and stops at the first bad key with an error naming it. The small take
 * helpers do these checks and leave their target untouched on failure. A new key has to be added
 * to the writer and the reader together.
 */
#include "core/fleet/BackupManifest.h"

#include <nlohmann/json.hpp>

#include "core/app/Language.h"
#include "core/config/TextFields.h"

namespace zr::fleet {

using app::tr2;
using nlohmann::json;
using Ordered = nlohmann::ordered_json;

namespace {

constexpr const char* kFormatName = "zrconf-backup";

// Capital digits are refused. loadBackup compares check sums as text, so the same sum in another
// case would not match.
bool isSha256(const std::string& text) {
    return text.size() == 64 &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Reads what a key holds when it is of the kind asked; false otherwise.
bool take(const json& o, const char* key, std::string& out) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// The range is tested on the 64-bit value before it is narrowed: 256 for a field limited to 255 is
// refused instead of becoming 0. Unsigned values too large for the signed type turn negative and
// fall below `min`, which is 0 or 1 in the calls here.
template <class T>
bool takeNumber(const json& o, const char* key, T& out, std::int64_t min, std::int64_t max) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return false;
    const auto v = it->get<std::int64_t>();
    if (v < min || v > max) return false;
    out = static_cast<T>(v);
    return true;
}

bool takeBool(const json& o, const char* key, bool& out) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

std::string badKey(const std::string& key) {
    return tr2("manifest.json: нет ключа или неверное значение: ",
               "manifest.json: missing key or wrong value: ") +
           key;
}

}  // namespace

// The pointer leads into `files`, so it is valid only while that vector is neither changed nor
// destroyed. An unlisted name gives null.
const BackupFileEntry* BackupManifest::file(std::string_view name) const {
    for (const auto& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

// loadBackup joins these names to the backup folder, so a name must not be able to lead elsewhere:
// "../x" fails on the slash and "C:x" on the colon. The cast to unsigned lets UTF-8 letters
// through, whose bytes could be negative as plain char and look like control characters.
bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string writeManifest(const BackupManifest& m) {
    Ordered files = Ordered::object();
    // Files are keyed by name, so two entries with one name would leave only the later.
    for (const auto& f : m.files) files[f.name] = {{"sha256", f.sha256}, {"bytes", f.bytes}};
    Ordered device = {{"type", m.device.typeCode},
                   {"caps", m.device.caps},
                   {"title", link::typeTitle(m.device.typeCode, m.device.caps)},
                   {"serial", m.device.serial},
                   {"version", m.device.versionText},
                   {"firmware", m.device.firmwareVersion}};
    // Null records that the mode is unknown, which is different from false.
    device["surname_mode"] = m.surnameMode ? Ordered(*m.surnameMode) : Ordered(nullptr);
    const Ordered doc = {
        {"format", kFormatName},
        {"format_version", m.formatVersion},
        {"complete", m.complete},
        {"created", m.created},
        {"program", m.program},
        {"line",
         {{"port", m.port},
          {"address", config::addressText(m.address)},
          {"baud", m.baud},
          {"format", m.frameFormat}}},
        {"device", device},
        {"files", files},
        {"missing", m.missing},
    };
    return doc.dump(2, ' ', false, Ordered::error_handler_t::replace) + "\n";
}

// The format name and version are checked before the other keys, so a foreign file or a newer
// layout gets its own message and not a complaint about some key.
std::optional<BackupManifest> readManifest(std::string_view text, std::string& error) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = tr2("manifest.json: это не JSON", "manifest.json: not JSON");
        return std::nullopt;
    }
    BackupManifest m;
    std::string format;
    if (!take(doc, "format", format) || format != kFormatName) {
        error = tr2("manifest.json: это не опись резервной копии",
                    "manifest.json: not the manifest of a backup");
        return std::nullopt;
    }
    if (!takeNumber(doc, "format_version", m.formatVersion, 1, 1000000)) {
        error = badKey("format_version");
        return std::nullopt;
    }
    // Older versions pass and are read by the same rules; only a higher number than this program
    // writes is refused.
    if (m.formatVersion > BackupManifest::kFormatVersion) {
        error = tr2("manifest.json: копия сделана более новой программой (формат ",
                    "manifest.json: the backup was made by a newer program (format ") +
                std::to_string(m.formatVersion) + ")";
        return std::nullopt;
    }
    // The comma expression first stores the message and then returns nullopt; the same form is
    // used for the keys below.
    if (!takeBool(doc, "complete", m.complete)) return error = badKey("complete"), std::nullopt;
    if (!take(doc, "created", m.created)) return error = badKey("created"), std::nullopt;
    if (!take(doc, "program", m.program)) return error = badKey("program"), std::nullopt;

    const auto line = doc.find("line");
    if (line == doc.end() || !line->is_object()) return error = badKey("line"), std::nullopt;
    std::string address;
    if (!take(*line, "port", m.port)) return error = badKey("line.port"), std::nullopt;
    // The address has to be exactly two characters long before it is parsed. A missing key,
    // another length and unreadable text all end in the same error.
    const auto parsed = take(*line, "address", address) && address.size() == 2
                            ? config::addressFromText(address, 0)
                            : std::nullopt;
    if (!parsed) return error = badKey("line.address"), std::nullopt;
    m.address = *parsed;
    if (!takeNumber(*line, "baud", m.baud, 1, 10000000)) return error = badKey("line.baud"), std::nullopt;
    if (!take(*line, "format", m.frameFormat)) return error = badKey("line.format"), std::nullopt;

    const auto device = doc.find("device");
    if (device == doc.end() || !device->is_object()) return error = badKey("device"), std::nullopt;
    if (!takeNumber(*device, "type", m.device.typeCode, 0, 255))
        return error = badKey("device.type"), std::nullopt;
    if (!takeNumber(*device, "caps", m.device.caps, 0, 255))
        return error = badKey("device.caps"), std::nullopt;
    if (!takeNumber(*device, "serial", m.device.serial, 0, 0xFFFFFFFF))
        return error = badKey("device.serial"), std::nullopt;
    if (!take(*device, "version", m.device.versionText))
        return error = badKey("device.version"), std::nullopt;
    if (!takeNumber(*device, "firmware", m.device.firmwareVersion, 0, 1000000))
        return error = badKey("device.firmware"), std::nullopt;
    // A missing key or null leaves the mode unset, so both read as unknown; anything else that is
    // not true or false is an error.
    const auto surnames = device->find("surname_mode");
    if (surnames != device->end() && surnames->is_boolean())
        m.surnameMode = surnames->get<bool>();
    else if (surnames != device->end() && !surnames->is_null())
        return error = badKey("device.surname_mode"), std::nullopt;

    const auto files = doc.find("files");
    if (files == doc.end() || !files->is_object()) return error = badKey("files"), std::nullopt;
    // This JSON type sorts its keys, so the files come back in name order, not in the order they
    // were written.
    for (const auto& [name, entry] : files->items()) {
        BackupFileEntry f;
        f.name = name;
        if (!isPlainFileName(name)) {
            error = tr2("manifest.json: имя файла вне папки копии: ",
                        "manifest.json: a file name outside the backup folder: ") +
                    name;
            return std::nullopt;
        }
        // The size limit is 2 to the power 40, which is 1,099,511,627,776 bytes.
        if (!entry.is_object() || !take(entry, "sha256", f.sha256) || !isSha256(f.sha256) ||
            !takeNumber(entry, "bytes", f.bytes, 0, std::int64_t{1} << 40))
            return error = badKey("files." + name), std::nullopt;
        m.files.push_back(std::move(f));
    }
    const auto missing = doc.find("missing");
    if (missing == doc.end() || !missing->is_array()) return error = badKey("missing"), std::nullopt;
    // Part names are kept as text and not compared with the known parts; restoreBlocker later
    // treats an unfamiliar one as a reason not to restore.
    for (const auto& part : *missing) {
        if (!part.is_string()) return error = badKey("missing"), std::nullopt;
        m.missing.push_back(part.get<std::string>());
    }
    return m;
}

}  // namespace zr::fleet
