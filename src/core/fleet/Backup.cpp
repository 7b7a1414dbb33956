/*
 * Copies a connected device's contents into a folder of files and reads such a folder back.
 * Writing runs in a fixed order: an earlier whole backup steps aside, a first manifest marks the
 * folder unfinished, the parts read go through one writer that records their check sums, and a
 * last manifest lists the result. Reading starts from that manifest and checks the files it will
 * use before decoding them. The helpers that find folders or judge a backup rely on the manifest
 * alone, so its two writes must stay first and last.
 */
#include "core/fleet/Backup.h"

#include <algorithm>
#include <cstdio>

#include "core/app/Language.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardFileNames.h"
#include "core/cards/CardListFile.h"
#include "core/eventlog/EventLogCsv.h"
#include "core/eventlog/EventLogDownload.h"
#include "core/fleet/BackupFiles.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "core/platform/Sha256.h"

namespace zr::fleet {

using app::tr2;
namespace fs = std::filesystem;

namespace {

// Every name a backup folder may hold, for taking out what an earlier backup left.
std::vector<std::string> knownFileNames() {
    // Card file names for two type codes are listed, so the sweep in backUpDevice needs no look at
    // the device's type. The manifest is left out because that function overwrites it; a new kind
    // of backup file has to be added here, or a stale copy would stay in the folder.
    return {kConfigFileName,
            kIdentifierFileName,
            kProtectionFileName,
            kPasswordFileName,
            cards::cardListFileNames(link::kTypeDoze).defaultName,
            cards::cardListFileNames(link::kTypeVaza).defaultName,
            eventlog::kEventLogFileName,
            eventlog::kEventLogTableFileName};
}

std::string isoTime(platform::WallTime time) {
    // Fractions of a second are dropped. No zone shift is added here, and the literal Z in the
    // format marks the text as UTC.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return platform::civilTimeText(seconds, "%Y-%m-%dT%H:%M:%SZ");
}

// Writes the files of one backup and keeps their check sums.
class FolderWriter {
  public:
    FolderWriter(fs::path folder, app::Log& log) : folder_(std::move(folder)), log_(log) {}

    // The entry is added only after the write succeeded, so `files` never lists a file that
    // failed. The check sum and size come from the bytes in memory, not from reading the file
    // back. A failure is logged here, so callers need not log it again.
    bool put(const std::string& name, const std::string& bytes,
             platform::FileAccess access = platform::FileAccess::Shared) {
        std::string error;
        const fs::path file = folder_ / platform::pathFromUtf8(name);
        if (!platform::writeFileAtomically(file, bytes, &error, access)) {
            log_.error(tr2("Не удалось записать файл ", "Cannot write file ") +
                       platform::utf8Of(file) + ": " + error);
            return false;
        }
        files.push_back({name, platform::sha256Hex(bytes), bytes.size()});
        return true;
    }

    std::vector<BackupFileEntry> files;

  private:
    fs::path folder_;
    app::Log& log_;
};

// The device's password, checked by presenting it; nullopt (logged) when there is none
// the device takes.
std::optional<std::string> checkedPassword(link::ModbusLink& link, platform::Clock& clock,
                                           app::Log& log, const protection::PasswordContext& c) {
    const auto unlocked = protection::unlock(link, clock, log, protection::UnlockKind::Settings, c);
    if (unlocked.failed() || unlocked.currentPassword.empty()) return std::nullopt;
    // backUpDevice makes no later call that would restore protection, so it is done here, before
    // the password is handed back.
    if (unlocked.mustRestore()) protection::restoreProtection(link, clock);
    return unlocked.currentPassword;
}

// Whether the folder holds a backup whose manifest says it is whole.
bool holdsWholeBackup(const fs::path& folder) {
    std::string text, error;
    // A folder with no manifest, or one that does not parse, simply counts as not whole, and the
    // parse error is dropped. Only the manifest's flag is looked at; the files' check sums are not
    // compared.
    if (!platform::readWholeFile(folder / kManifestFileName, text)) return false;
    const auto manifest = readManifest(text, error);
    return manifest && manifest->complete;
}

// An earlier whole backup of the device waits beside the new one until the new one is
// whole: a backup cut short (a pulled cable, a full disk) never costs the last good one.
class EarlierBackup {
  public:
    // The constructor already moves the folder, so the object must exist before anything new is
    // written there. `concat` adds to the last name without a separator: "63-00123456" becomes its
    // sibling "63-00123456.previous", not a folder inside it.
    explicit EarlierBackup(const fs::path& folder)
        : folder_(folder), aside_(fs::path(folder).concat(".previous")) {
        // An unfinished or incomplete folder is not moved, so it cannot push out a good copy that
        // already waits under the ".previous" name.
        if (!holdsWholeBackup(folder_)) return;
        std::error_code ec;
        // A folder cannot be renamed onto one that has content, so an older set-aside copy goes
        // first. The folder being moved is itself whole, so a whole backup still exists between
        // the two steps.
        fs::remove_all(aside_, ec);
        fs::rename(folder_, aside_, ec);
        // The rename overwrites `ec`, so this reflects the move alone. When it failed, the earlier
        // backup still sits in its own folder, and putBack and ended do nothing.
        kept_ = !ec;
    }
    // The new backup did not begin: the earlier one goes back in its place.
    void putBack() {
        if (!kept_) return;
        std::error_code ec;
        // The barely started new folder has to go before the rename, which would fail on a folder
        // with content.
        fs::remove_all(folder_, ec);
        fs::rename(aside_, folder_, ec);
        kept_ = false;
    }
    void ended(bool whole, app::Log& log) {
        if (!kept_) return;
        // The set-aside copy is deleted only for a whole new backup; otherwise it stays and the
        // log tells the user where it is.
        std::error_code ec;
        if (whole)
            fs::remove_all(aside_, ec);
        else
            log.info(tr2("Прежняя полная копия сохранена в ",
                         "The earlier whole backup is kept in ") +
                     platform::utf8Of(aside_));
    }

  private:
    fs::path folder_;
    fs::path aside_;
    bool kept_ = false;
};

}  // namespace

// The serial is padded to at least eight digits and a longer one is printed in full. Type 63 with
// serial 123456 gives "63-00123456". backupFolderFor builds the same name to find the folder
// again, so changing the pattern would hide existing backups from it.
std::string backupFolderName(const link::DeviceIdentity& device) {
    char name[32];
    std::snprintf(name, sizeof name, "%u-%08lu", unsigned{device.typeCode},
                  static_cast<unsigned long>(device.serial));
    return name;
}

// Failures come in two kinds. Before the first manifest is in place the function gives up with
// `error` set and `folder` empty; after that a part that fails is only added to `missing` and the
// work goes on, so one bad part does not cost the others.
BackupResult backUpDevice(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                          cards::TransferProgress& progress, const IdentifiedDevice& device,
                          const BackupInput& in) {
    BackupResult r;
    // Set early so that the returns before the device is read still say which device was meant.
    r.contents.identity = device.identity;
    // Checked before the disk is touched: without a serial the folder name would not identify the
    // device.
    if (!device.serialRead) {
        r.error = tr2("Серийный номер не считан: по нему называется папка копии",
                      "The serial number was not read: it names the backup's folder");
        log.error(r.error);
        return r;
    }
    const fs::path folder = in.root / platform::pathFromUtf8(backupFolderName(device.identity));
    // Must come before create_directories, because it may rename this very folder away.
    EarlierBackup earlier(folder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    BackupManifest manifest;
    manifest.created = isoTime(clock.wallNow());
    manifest.program = in.program;
    manifest.port = in.port;
    manifest.address = in.address;
    manifest.baud = in.baud;
    manifest.frameFormat = in.frameFormat;
    manifest.device = device.identity;
    FolderWriter writer(folder, log);
    // Until the last file is in, the folder says it is not a whole backup.
    if (ec || !writer.put(kManifestFileName, writeManifest(manifest))) {
        r.error = tr2("Не удалось создать копию в папке ", "Cannot make the backup in folder ") +
                  platform::utf8Of(folder) + (ec ? ": " + ec.message() : std::string());
        // Only the folder error is logged here; a failed manifest write was already logged by put.
        if (ec) log.error(r.error);
        earlier.putBack();
        return r;
    }
    // Drops the entry of the first manifest. The manifest is rewritten at the end, so a check sum
    // of it listed inside itself could never match.
    writer.files.clear();
    r.folder = folder;

    const std::uint8_t type = device.identity.typeCode;
    const bool fuel = blockFamilyOf(type) == BlockFamily::Fuel;
    ReadContentsResult read =
        readContents(link, clock, log, progress, device, {in.speedIndex, true});
    r.contents = read.contents;
    r.missing = read.notRead;
    const DeviceContents& c = read.contents;
    // Writes one file and, on failure, marks its part as missing. The search keeps a part from
    // being named twice, which could happen with the event log, as it has two files.
    const auto keep = [&](Part part, const std::string& name, const std::string& bytes,
                          platform::FileAccess access = platform::FileAccess::Shared) {
        if (!writer.put(name, bytes, access) &&
            std::find(r.missing.begin(), r.missing.end(), part) == r.missing.end())
            r.missing.push_back(part);
    };
    if (c.config) keep(Part::Config, kConfigFileName, writeConfigFile(*c.config));
    if (c.identifier) keep(Part::Identifier, kIdentifierFileName, *c.identifier);
    if (c.protectionLevel) {
        keep(Part::Protection, kProtectionFileName, writeProtectionFile(*c.protectionLevel));
        // At level 0 no password is looked for, and its absence does not make the backup
        // incomplete.
        if (in.withPasswords && *c.protectionLevel != 0) {
            // The input is const, so a copy is completed with the serial of the device at hand.
            protection::PasswordContext password = in.password;
            password.serial = device.identity.serial;
            password.protectionSupported = true;
            // If the password cannot be confirmed, the part counts as missing and the backup as
            // incomplete, yet restoreBlocker does not hold that against a restore.
            if (const auto p = checkedPassword(link, clock, log, password))
                keep(Part::Password, kPasswordFileName, *p, platform::FileAccess::OwnerOnly);
            else
                r.missing.push_back(Part::Password);
        }
    }
    // A list that was read but is empty still gets a file; only a list that was not read gets
    // none.
    if (c.cards)
        keep(Part::Cards, cards::cardListFileNames(type).defaultName,
             cards::writeCardListFile(cards::cardColumnTitles(), *c.cards));
    manifest.surnameMode = c.surnameMode;

    if (fuel && in.eventLog) {
        eventlog::ReadLogInput log_in;
        log_in.typeCode = type;
        log_in.firmwareVersion = device.identity.firmwareVersion;
        log_in.versionRead = device.versionRead;
        // An unknown surname mode is treated as off for decoding the log, while the manifest keeps
        // it as unknown.
        log_in.surnameMode = c.surnameMode.value_or(false);
        if (c.config) log_in.oldFormatChecked = config::cardsOf(*c.config).oldVrfc;
        log_in.speedIndex = in.speedIndex;
        const eventlog::EventLogRead events = eventlog::downloadEventLog(link, log, progress, log_in);
        // A log that broke off part way is still saved with the records it has. It is then also
        // named as missing, so the event log can be both in the files and in the missing list.
        if (events.recordBytes != 0) {
            keep(Part::EventLog, eventlog::kEventLogFileName, eventlog::eventLogFileBytes(events));
            keep(Part::EventLog, eventlog::kEventLogTableFileName,
                 eventlog::writeEventLogCsv(events.entries, events.format));
        }
        if (events.recordBytes == 0 || !events.complete) {
            if (std::find(r.missing.begin(), r.missing.end(), Part::EventLog) == r.missing.end())
                r.missing.push_back(Part::EventLog);
            // The summary speaks of a saved file, so it is logged only when there were records to
            // save.
            if (events.recordBytes != 0)
                log.error(eventlog::saveLogSummary(events, eventlog::kEventLogFileName).text);
        }
    }

    // What an earlier backup of the device left and this one did not write.
    for (const std::string& name : knownFileNames()) {
        // Matters when the folder was not moved aside, for example after an unfinished run. A
        // password.txt from that run is deleted if this one was made without passwords.
        const bool written = std::any_of(writer.files.begin(), writer.files.end(),
                                         [&](const BackupFileEntry& f) { return f.name == name; });
        if (!written) fs::remove(folder / platform::pathFromUtf8(name), ec);
    }

    manifest.files = writer.files;
    for (const Part part : r.missing) manifest.missing.push_back(partName(part));
    // Any missing part, including a password or the event log, makes the backup incomplete, so the
    // set-aside copy is then kept.
    manifest.complete = r.missing.empty();
    r.files = writer.files;
    // This write turns the folder from unfinished into a described backup, so it has to follow all
    // other writes and removals. If it fails, the first manifest still stands and the earlier
    // backup is kept.
    if (!writer.put(kManifestFileName, writeManifest(manifest))) {
        r.complete = false;
        if (r.missing.empty()) r.error = tr2("Опись копии не записана", "The backup's manifest was not written");
        earlier.ended(false, log);
        return r;
    }
    r.complete = manifest.complete;
    earlier.ended(r.complete, log);
    return r;
}

// The event log is looked up in the manifest because loadBackup does not load it into `contents`;
// the other parts are judged by what was loaded.
bool LoadedBackup::has(Part part) const {
    switch (part) {
        case Part::Config:
            return contents.config.has_value();
        case Part::Identifier:
            return contents.identifier.has_value();
        case Part::Protection:
            return contents.protectionLevel.has_value();
        case Part::Cards:
            return contents.cards.has_value();
        case Part::Password:
            return password.has_value();
        case Part::EventLog:
            return manifest.file(eventlog::kEventLogFileName) != nullptr;
    }
    return false;
}

// Works in two passes: first the listed files are checked, then the known ones are read again and
// decoded. One damaged file therefore refuses the whole backup before any part is decoded.
std::optional<LoadedBackup> loadBackup(const fs::path& folder, std::string& error) {
    std::string text;
    const fs::path manifestFile = folder / kManifestFileName;
    if (!platform::readWholeFile(manifestFile, text)) {
        error = tr2("Нет описи копии ", "No backup manifest ") + platform::utf8Of(manifestFile);
        return std::nullopt;
    }
    auto manifest = readManifest(text, error);
    if (!manifest) return std::nullopt;
    LoadedBackup b;
    b.folder = folder;
    b.contents.identity = manifest->device;
    b.contents.surnameMode = manifest->surnameMode;

    // The bytes of a listed file, once its check sum agrees.
    const auto checked = [&](const std::string& name) -> std::optional<std::string> {
        // Nullopt has two meanings: an unlisted name leaves `error` alone, while a missing or
        // changed file sets it.
        const BackupFileEntry* entry = manifest->file(name);
        if (!entry) return std::nullopt;
        std::string bytes;
        if (!platform::readWholeFile(folder / platform::pathFromUtf8(name), bytes)) {
            error = tr2("Нет файла копии ", "Backup file missing: ") + name;
            return std::nullopt;
        }
        if (platform::sha256Hex(bytes) != entry->sha256) {
            error = name + tr2(": файл изменён после создания копии (SHA-256 не совпадает)",
                               ": the file changed after the backup was made (SHA-256 differs)");
            return std::nullopt;
        }
        return bytes;
    };
    for (const auto& entry : manifest->files) {
        if (entry.name == eventlog::kEventLogFileName || entry.name == eventlog::kEventLogTableFileName)
            continue;  // the history of the device, not what is written back
        // Tests the optional, not the text, so an empty file with a matching check sum passes.
        if (!checked(entry.name)) {
            if (error.empty())
                error = tr2("Нет файла копии ", "Backup file missing: ") + entry.name;
            return std::nullopt;
        }
    }
    // A configuration the manifest does not list is no failure here: the part just stays empty.
    // The same holds for the identifier, protection level, password and cards below.
    if (const auto bytes = checked(kConfigFileName)) {
        b.contents.config = readConfigFile(*bytes, error);
        if (!b.contents.config) return std::nullopt;
    }
    if (const auto bytes = checked(kIdentifierFileName)) b.contents.identifier = *bytes;
    if (const auto bytes = checked(kProtectionFileName)) {
        b.contents.protectionLevel = readProtectionFile(*bytes, error);
        if (!b.contents.protectionLevel) return std::nullopt;
    }
    if (const auto bytes = checked(kPasswordFileName)) b.password = *bytes;
    const std::uint8_t type = manifest->device.typeCode;
    // The card file's name depends on the type, which comes from the manifest and not from a
    // connected device.
    const std::string cardFile = cards::cardListFileNames(type).defaultName;
    if (const auto bytes = checked(cardFile)) {
        const bool fuel = blockFamilyOf(type) == BlockFamily::Fuel;
        const auto file = cards::readCardListFile(*bytes);
        cards::CardList list;
        if (file) {
            const cards::ImportedCards imported = cards::recordsFromFile(*file, fuel);
            // One row without a card number refuses the whole backup, so a card is not dropped
            // silently.
            if (!imported.skipped.empty()) {
                error = cardFile + tr2(": строки без номера карты", ": rows without a card number");
                return std::nullopt;
            }
            list = imported.cards;
        }
        cards::sortByNumber(list);
        b.contents.cards = std::move(list);
    }
    // Moved last, because `checked` and the type lookup above still read the manifest.
    b.manifest = std::move(*manifest);
    return b;
}

// Only the presence of the manifest counts, so unfinished backups qualify too. A file system error
// reads as no.
bool isBackupFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / kManifestFileName, ec);
}

std::vector<fs::path> backupFoldersIn(const fs::path& root) {
    std::vector<fs::path> folders;
    std::error_code ec;
    // The error code overloads keep a missing or unreadable root from throwing; the result is then
    // empty. Folders set aside as ".previous" hold a manifest and are listed as well.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && isBackupFolder(it->path())) folders.push_back(it->path());
    // Directory order is unspecified, so sorting makes the result stable. It compares text, not
    // numbers: "63-00000001" comes before "7-00000001".
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::optional<std::string> unfinishedBackup(const LoadedBackup& b) {
    // Cut short before its last manifest (the disk filled up, the program ended), it lists
    // neither its files nor what is missing: nothing of it is to be trusted.
    if (!b.manifest.complete && b.manifest.missing.empty())
        return tr2("копия не закончена: ", "the backup was never finished: ") +
               platform::utf8Of(b.folder);
    return std::nullopt;
}

std::optional<std::string> restoreBlocker(const LoadedBackup& b) {
    if (auto unfinished = unfinishedBackup(b)) return unfinished;
    std::string missing;
    // Names are compared as text, so a part name this program does not know also blocks the
    // restore.
    for (const std::string& part : b.manifest.missing)
        if (part != partName(Part::EventLog) && part != partName(Part::Password))
            missing += (missing.empty() ? "" : ", ") + part;
    if (missing.empty()) return std::nullopt;
    return tr2("копия не полная, нет: ", "the backup is incomplete, missing: ") + missing;
}

// The device serves only to name the inner folder; a chosen folder with a manifest is returned
// without comparing its identity.
std::optional<fs::path> backupFolderFor(const fs::path& chosen, const link::DeviceIdentity& device) {
    if (isBackupFolder(chosen)) return chosen;
    const fs::path inside = chosen / platform::pathFromUtf8(backupFolderName(device));
    if (isBackupFolder(inside)) return inside;
    return std::nullopt;
}

}  // namespace zr::fleet
