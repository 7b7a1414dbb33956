#include "core/eventlog/EventLogDownload.h"

#include <cstdio>

#include "core/app/Language.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"
#include "core/platform/Paths.h"

namespace zr::eventlog {

using app::tr2;

namespace {

// Asks for a record whose answer arrived spoilt: the first time and twice more.
constexpr int kAttemptsPerRecord = 3;
// A log of garbage could have a bad checksum in every slot: the line names the first ones.
constexpr std::size_t kEntriesNamed = 10;

struct ProgressEnd {
    cards::TransferProgress& progress;
    ~ProgressEnd() { progress.end(); }
};

// The text with `name` in place of its "%s": a path may be longer than any buffer.
std::string named(const char* ru, const char* en, const std::string& name) {
    std::string text = tr2(ru, en);
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

// A file as the user finds it: its full path.
std::string fullPathOf(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(file, ec);
    return platform::utf8Of(ec ? file : full.lexically_normal());
}

std::string badChecksumText(const std::vector<int>& entries) {
    std::string numbers;
    for (std::size_t i = 0; i < entries.size() && i < kEntriesNamed; ++i)
        numbers += (i ? ", " : "") + std::to_string(entries[i]);
    if (entries.size() > kEntriesNamed) numbers += ", ...";
    const std::string count = std::to_string(entries.size());
    if (app::language() == app::Language::English)
        return "; records left out for a bad checksum: " + count +
               (entries.size() == 1 ? " (entry " : " (entries ") + numbers + ")";
    return "; пропущено записей с неверной контрольной суммой - " + count + " (№ " + numbers + ")";
}

bool readVersionFirst(const ReadLogInput& in, app::Log& log) {
    if (in.versionRead) return true;
    log.error(
        tr2("Версия прошивки прибора не прочитана, размер записей журнала неизвестен: "
            "журнал не считан",
            "The device's firmware version was not read, so the size of its log "
            "records is not known: the log was not read"));
    return false;
}

}  // namespace

EventLogRead downloadEventLog(link::ModbusLink& link, app::Log& log,
                              cards::TransferProgress& progress, const ReadLogInput& in) {
    EventLogRead read;
    read.format =
        eventLogFormat(in.typeCode, in.firmwareVersion, in.surnameMode, in.oldFormatChecked);
    read.unreadSlots = kEventLogRecords;
    if (!readVersionFirst(in, log)) return read;
    read.recordBytes = eventLogRecordBytes(in.typeCode, in.firmwareVersion, in.surnameMode);
    const auto registers = static_cast<std::uint16_t>(read.recordBytes / 2);
    // 400 ms at 9600 and 19200 bit/s, 200 ms above.
    const auto timeout = link::readTimeout(in.speedIndex);

    ProgressEnd end{progress};
    progress.start(static_cast<int>(kEventLogRecords));
    std::size_t unread = 0;  // asked for and never had
    for (std::size_t i = 0; i < kEventLogRecords; ++i) {
        if (progress.cancelled()) break;
        progress.step(static_cast<int>(i));
        ++read.recordsAsked;
        link::Exchange ex;
        for (int attempt = 0; attempt < kAttemptsPerRecord; ++attempt) {
            ex = link.readRegisters(static_cast<std::uint16_t>(kRegEventLog + i), registers,
                                    timeout);
            // An answer spoilt on the line is asked for again: left out, its record would
            // be missing from a file that says it holds the whole log.
            if (!ex.answered() || ex.ok() || ex.error == link::LinkError::ExceptionAnswer) break;
        }
        if (!ex.answered()) {
            log.error(tr2("Ошибка передачи", "Transfer error"));
            ++unread;
            break;
        }
        const RecordState state = ex.ok() ? checkEventLogRecord(ex.data) : RecordState::TooShort;
        if (state == RecordState::Empty) {
            ++read.emptySlots;
        } else if (state == RecordState::BadCrc) {
            read.badChecksumEntries.push_back(static_cast<int>(i + 1));
        } else if (auto record =
                       state == RecordState::Valid ? decodeEventLogRecord(ex.data) : std::nullopt) {
            read.entries.push_back({static_cast<int>(i + 1), std::move(*record)});
        } else {
            ++unread;  // refused, spoilt every time, or short
        }
    }
    // What was never asked for could not be read either.
    read.unreadSlots = unread + (kEventLogRecords - read.recordsAsked);
    read.complete = read.unreadSlots == 0;
    return read;
}

std::string eventLogFileBytes(const EventLogRead& read, std::size_t* lines) {
    std::string text = eventLogHeader(read.format.surnameMode);
    std::size_t count = 0;
    for (const EventLogEntry& e : read.entries) {
        if (const auto line = eventLogLine(e, read.format)) {
            text += *line;
            ++count;
        }
    }
    text += eventLogSeparator(read.format.surnameMode);
    if (lines) *lines = count;
    return platform::utf8ToCp1251(text);
}

SaveLogSummary saveLogSummary(const EventLogRead& read, const std::string& file) {
    SaveLogSummary summary;
    if (read.complete) {
        summary.text = named("Файл %s сохранен", "File %s saved", file);
    } else {
        // The lines read are kept, but the file must not pass for the whole log.
        summary.error = true;
        char counts[128];
        std::snprintf(counts, sizeof counts,
                      tr2("записей считано - %zu, не удалось считать - %zu",
                          "%zu records read, %zu could not be read"),
                      read.entries.size(), read.unreadSlots);
        summary.text = named("Файл %s неполный: ", "File %s is incomplete: ", file) + counts;
    }
    if (!read.badChecksumEntries.empty()) summary.text += badChecksumText(read.badChecksumEntries);
    return summary;
}

SaveLogResult saveEventLog(link::ModbusLink& link, app::Log& log, cards::TransferProgress& progress,
                           const ReadLogInput& in, const std::filesystem::path& file) {
    SaveLogResult result;
    // An old file stays as it is: the records it holds are worth more than none.
    if (!readVersionFirst(in, log)) {
        result.outcome = SaveLogOutcome::NotRead;
        return result;
    }
    const std::string name = fullPathOf(file);
    log.info(named("Идет запись файла %s. Ждите...", "Writing file %s. Please wait...", name));
    // Known before the download: a file that cannot be made is not worth minutes of
    // reading.
    std::string error;
    if (!platform::canWriteFile(file, &error)) {
        log.error(named("Не удалось создать файл %s: ", "Cannot create file %s: ", name) + error);
        return result;
    }
    result.read = downloadEventLog(link, log, progress, in);
    const std::string bytes = eventLogFileBytes(result.read, &result.lines);
    if (!platform::writeFileAtomically(file, bytes, &error)) {
        log.error(named("Не удалось записать файл %s: ", "Cannot write file %s: ", name) + error);
        return result;
    }
    result.outcome = result.read.complete ? SaveLogOutcome::Saved : SaveLogOutcome::Incomplete;
    const SaveLogSummary summary = saveLogSummary(result.read, name);
    log.write(summary.text, summary.error ? app::kLogError : app::kLogInfo);
    return result;
}

}  // namespace zr::eventlog
