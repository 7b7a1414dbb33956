#include "core/eventlog/EventLogDownload.h"

#include <cstdio>

#include "core/app/Language.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"

namespace zr::eventlog {

using app::tr2;

namespace {

// Asks for a record whose answer arrived spoilt: the first time and twice more.
constexpr int kAttemptsPerRecord = 3;

struct ProgressEnd {
    cards::TransferProgress& progress;
    ~ProgressEnd() { progress.end(); }
};

std::string named(const char* ru, const char* en, const std::string& name) {
    char text[256];
    std::snprintf(text, sizeof text, tr2(ru, en), name.c_str());
    return text;
}

}  // namespace

EventLogRead downloadEventLog(link::ModbusLink& link, app::Log& log,
                              cards::TransferProgress& progress, const ReadLogInput& in) {
    EventLogRead read;
    read.format =
        eventLogFormat(in.typeCode, in.firmwareVersion, in.surnameMode, in.oldFormatChecked);
    read.recordBytes = eventLogRecordBytes(in.typeCode, in.firmwareVersion, in.surnameMode);
    const auto registers = static_cast<std::uint16_t>(read.recordBytes / 2);
    // 400 ms at 9600 and 19200 bit/s, 200 ms above.
    const auto timeout = link::readTimeout(in.speedIndex);

    ProgressEnd end{progress};
    progress.start(static_cast<int>(kEventLogRecords));
    for (std::size_t i = 0; i < kEventLogRecords; ++i) {
        if (progress.cancelled()) return read;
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
            return read;
        }
        if (!ex.ok()) continue;
        if (auto record = decodeEventLogRecord(ex.data))
            read.entries.push_back({static_cast<int>(i + 1), std::move(*record)});
    }
    read.complete = true;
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

SaveLogResult saveEventLog(link::ModbusLink& link, app::Log& log, cards::TransferProgress& progress,
                           const ReadLogInput& in, const std::filesystem::path& file) {
    SaveLogResult result;
    const std::string name = file.filename().string();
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
    if (result.read.complete) {
        result.outcome = SaveLogOutcome::Saved;
        log.info(named("Файл %s сохранен", "File %s saved", name));
    } else {
        // The lines read before the device went silent are kept, but the file must not
        // pass for the whole log.
        result.outcome = SaveLogOutcome::Incomplete;
        char text[256];
        std::snprintf(text, sizeof text,
                      tr2("Файл %s неполный, записей в нем - %zu",
                          "File %s is incomplete: it holds %zu records"),
                      name.c_str(), result.lines);
        log.error(text);
    }
    return result;
}

}  // namespace zr::eventlog
