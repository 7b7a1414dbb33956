/*
 * Reads the block in one exchange, decodes it and derives the page contents from the decoded
 * fields. Each failure returns early with its own status and leaves the optional parts empty, so
 * raw bytes, image and page are filled together or not at all.
 */
#include "core/config/ConfigReader.h"

#include "core/app/Language.h"
#include "core/config/ConfigToPage.h"
#include "core/link/ReplyTimeouts.h"
#include "core/config/UserString.h"

namespace zr::config {

using app::tr2;

ReadConfigResult readConfiguration(link::ModbusLink& link, app::Log& log,
                                   const ReadConfigInput& in) {
    ReadConfigResult r;
    const BlockLayout layout = blockLayoutOf(in.typeCode);
    // The status is still NoBlock here, and nothing is sent or logged.
    if (layout == BlockLayout::None) return r;
    const std::size_t n = blockLength(in.typeCode);

    if (in.withMessages) log.info(tr2("Чтение конфигурации", "Read configuration"));
    // The request counts 16-bit registers, hence half the byte length.
    const link::Exchange ex = link.readExact(kRegConfig, static_cast<std::uint16_t>(n / 2),
                                             link::readTimeout(in.speedIndex));
    if (!ex.answered()) {
        log.error(tr2("Конфигурация НЕ считана", "Configuration was not read"));
        r.status = ConfigReadStatus::NotRead;
        return r;
    }
    // A wrong length is let through on purpose: it yields no image below and is reported as a
    // packet error.
    if (ex.error != link::LinkError::WrongLength && !ex.ok()) {
        log.error(tr2("Конфигурация - ошибка в ответе", "Configuration: response error"));
        r.status = ConfigReadStatus::ResponseError;
        return r;
    }
    // Only a block of the family's length is decoded: anything else would fill the page
    // with values the device never sent.
    auto image = ex.ok() ? decodeConfig(layout, ex.data) : std::nullopt;
    if (!image) {
        log.error(tr2("Конфигурация - ошибка в пакете", "Configuration: packet error"));
        r.status = ConfigReadStatus::PacketError;
        return r;
    }

    r.status = ConfigReadStatus::Read;
    r.raw = ex.data;
    r.image = std::move(image);
    if (const auto* fuel = std::get_if<FuelConfig>(&*r.image)) {
        r.fuelPage = showFuelConfig(*fuel);
        r.pulseFactor = pulseFactorOf(fuel->conversionFactor);
    } else {
        r.readerPage = showReaderConfig(std::get<ReaderConfig>(*r.image));
    }
    if (in.withMessages) log.info(tr2("Конфигурация считана", "Configuration read"));
    // This runs after the status is set, so the outcome of the string read does not change ok().
    if (layout == BlockLayout::Fuel && in.hasUserString)
        r.userString =
            config::readUserString(link, log, config::UserStringReader::Configuration);
    return r;
}

}  // namespace zr::config
