// The event-log CSV reader: a file it takes is written back to a file that reads as the
// same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/eventlog/EventLogCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr::eventlog;
    std::string error;
    const auto table =
        readEventLogCsv(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!table) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto again = readEventLogCsv(writeEventLogCsv(table->entries, table->format), error);
    if (!again || again->entries != table->entries) std::abort();
    return 0;
}
