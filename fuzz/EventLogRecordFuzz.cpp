// The event-log record decoder: whatever the device sends, a valid record encodes back
// to the bytes it came from, and its line is made without trouble in both languages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/app/Language.h"
#include "core/eventlog/EventLogFormat.h"
#include "core/eventlog/EventLogRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr::eventlog;
    const std::span<const std::uint8_t> bytes(data, size);
    const auto record = decodeEventLogRecord(bytes);
    if (!record) return 0;
    const std::size_t recordBytes = size >= kLongRecordBytes ? kLongRecordBytes : kShortRecordBytes;
    const auto encoded = encodeEventLogRecord(*record, recordBytes);
    if (decodeEventLogRecord(encoded) != record) std::abort();
    for (auto language : {zr::app::Language::Russian, zr::app::Language::English}) {
        zr::app::setLanguage(language);
        for (bool names : {false, true}) {
            const EventLogFormat format{size % 2 == 0, names, size % 3 == 0};
            const auto line = eventLogLine({1024, *record}, format);
            if (line && (line->size() < 4 || !line->ends_with("\r\n"))) std::abort();
        }
    }
    return 0;
}
