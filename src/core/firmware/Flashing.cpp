/*
 * Drives one upload to a device through its loader in a fixed sequence: header, payload blocks,
 * restart, then a version read over Modbus. flashImage owns the sequence and the outcome; its
 * helpers report success or failure, so a failed stage keeps the later ones from starting. One
 * LoaderExchange on the link's own transport carries the loader traffic, and the link itself is
 * used again after the restart. The shared link state is both read and written here: linkIdle is
 * cleared before anything is sent, while shuttingDown and deviceConnected steer the flow.
 */
#include "core/firmware/Flashing.h"

#include <algorithm>
#include <string>

#include "core/app/Language.h"
#include "core/firmware/LoaderExchange.h"
#include "core/firmware/LoaderPayloads.h"
#include "core/link/DeviceType.h"
#include "core/link/Identification.h"
#include "core/link/LoaderConstants.h"

namespace zr::firmware {

using app::tr2;
using namespace std::chrono_literals;
using Outcome = FlashResult::Outcome;

namespace {

constexpr auto kAnswerTimeout = 400ms;
constexpr std::size_t kHeaderAnswer = 10;
constexpr std::size_t kBlockAnswer = 9;
constexpr int kVersionTries = 10;

// The number shown to the user is the enumerator's value, so reordering LoaderFailure changes the
// logged codes. Both texts must end in a space.
std::string numbered(const char* ru, const char* en, LoaderFailure failure) {
    return tr2(ru, en) + std::to_string(static_cast<int>(failure));
}

// Blocks and the restart need this stricter test: a valid answer whose first data byte is the
// accept code. The empty check must come before data[0] is read.
bool accepted(const LoaderReply& reply) {
    return reply.failure == LoaderFailure::None && !reply.answer.data.empty() &&
           reply.answer.data[0] == link::kLoaderAccepted;
}

bool sendHeader(LoaderExchange& loader, std::uint8_t address, const SelectedImage& image,
                app::Log& log) {
    // An image without a readable compile date still gets a header, because packCompileTime turns
    // the missing value into its fixed default.
    const link::Bytes header =
        buildImageHeader(image.versionText, image.payload, packCompileTime(image.compileTime));
    const LoaderReply reply =
        loader.exchange(address, link::kLoaderCmdHeader, header, kHeaderAnswer, kAnswerTimeout);
    // Whatever data a header answer of the right command carries, it accepts the header.
    if (reply.failure == LoaderFailure::None) return true;
    log.error(numbered("Ошибка отправки заголовка ", "Header send error ", reply.failure));
    return false;
}

// Sends the payload in order, waiting for each block to be accepted before the next. With 504-byte
// blocks, a 1200-byte payload goes out as 504, 504 and 192 bytes at offsets 0, 504 and 1008. A
// refused or unanswered block ends the upload without a retry.
bool sendBlocks(LoaderExchange& loader, std::uint8_t address, const SelectedImage& image,
                platform::Clock& clock, FlashProgress& progress, const link::LinkState& state) {
    const std::size_t length = image.payload.size();
    for (std::size_t offset = 0; offset < length; offset += kMaxBlock) {
        // A shutdown is noticed between blocks, not during an exchange, and the caller treats it
        // as a failed upload.
        if (state.shuttingDown) return false;
        // The position is what was accepted so far, so the last step stays below the maximum and
        // end() has to finish the display.
        progress.step(static_cast<int>(offset));
        clock.sleepFor(5ms);
        const std::size_t n = std::min(kMaxBlock, length - offset);
        const link::Bytes block =
            buildImageBlock(image.versionText, static_cast<std::uint32_t>(offset),
                            std::span(image.payload).subspan(offset, n));
        if (!accepted(loader.exchange(address, link::kLoaderCmdBlock, block, kBlockAnswer,
                                      kAnswerTimeout)))
            return false;
    }
    return true;
}

bool sendRestart(LoaderExchange& loader, std::uint8_t address, app::Log& log) {
    // An expected length of 0 makes the exchange take the answer's size from its own length field.
    LoaderReply reply = loader.exchange(address, link::kLoaderCmdRestart, link::kLoaderRestartCode,
                                        0, kAnswerTimeout);
    // A well-formed answer that does not accept the restart has no failure set yet; without this
    // it would pass as success below.
    if (reply.failure == LoaderFailure::None && !accepted(reply))
        reply.failure = LoaderFailure::WrongAnswer;
    if (reply.failure != LoaderFailure::None) {
        log.error(numbered("Ошибка отправки команды на перезагрузку ", "Reboot command send error ",
                           reply.failure));
        return false;
    }
    log.info(tr2("Команда на перезагрузку отправлена", "Reboot command sent"));
    return true;
}

// Sleeps before each read, so a device that restarts slowly has at least 5 seconds in total to
// answer. The first good read ends the loop.
std::optional<std::string> readNewVersion(link::ModbusLink& link, platform::Clock& clock) {
    for (int i = 0; i < kVersionTries; ++i) {
        clock.sleepFor(500ms);
        const link::Exchange ex = link.readExact(link::kRegVersion, 5, kAnswerTimeout);
        if (ex.ok()) return link::versionTextFromBytes(ex.data);
    }
    return std::nullopt;
}

void reconnectAdvice(app::Log& log) {
    log.success(tr2("Выключите прибор вместе с адаптером и снова подключите",
                    "Turn off the device with the adapter and reconnect it"));
}

// A device whose upload or restart failed may stay in its loader, where it no longer
// answers Modbus: the faulty-controller search is the way to find it again.
void loaderAdvice(app::Log& log) {
    log.info(
        tr2("Если прибор не отвечает, найдите его кнопкой \"Включить поиск\" на странице "
            "\"Обновление прошивки\"",
            "If the device does not answer, find it with \"Start search\" on the "
            "\"Update firmware\" page"));
}

}  // namespace

FlashResult flashImage(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                       FlashProgress& progress, link::LinkState& state,
                       const SelectedImage* image) {
    FlashResult result;
    if (!image) {
        log.info(tr2("Выберите прошивку", "Select firmware"));
        return result;
    }
    // Comes after the missing-image return, so a call with nothing selected leaves the link state
    // untouched.
    state.linkIdle = false;
    log.info(
        tr2("Загрузка прошивки от 10 до 60 сек ...", "Firmware upload takes 10 to 60 sec ..."));
    log.error(tr2("Ждите сигнала завершения прошивки", "Wait for firmware completion signal"));
    if (image->payload.empty()) {
        // Nothing went to the device: it still runs as before, and so may the polls.
        log.error(tr2("Ошибка загрузки прошивки", "Firmware upload error"));
        state.linkIdle = true;
        result.outcome = Outcome::NotSent;
        return result;
    }

    LoaderExchange loader(link.transport(), clock);
    const std::uint8_t address = link.address();
    bool restarted = false;
    clock.sleepFor(5ms);
    if (!sendHeader(loader, address, *image, log)) {
        result.outcome = Outcome::HeaderFailed;
    } else {
        progress.start(static_cast<int>(image->payload.size()));
        clock.sleepFor(500ms);
        const bool uploaded = sendBlocks(loader, address, *image, clock, progress, state);
        // Runs for a failed upload as well, so each start() is paired with an end().
        progress.end();
        if (!uploaded) {
            log.error(tr2("Ошибка загрузки прошивки", "Firmware upload error"));
            result.outcome = Outcome::UploadFailed;
        } else {
            restarted = sendRestart(loader, address, log);
            // Unconfirmed is provisional: for a connected device it is replaced below by Updated
            // or NotConfirmed.
            result.outcome = restarted ? Outcome::Unconfirmed : Outcome::RestartFailed;
        }
    }

    // Without a known connection no version is read, so the outcome set above stands, even when it
    // is a failure.
    if (!state.deviceConnected) {
        reconnectAdvice(log);
        if (!restarted) loaderAdvice(log);
        result.reidentify = true;
        return result;
    }
    if (restarted) result.newVersion = readNewVersion(link, clock);
    // newVersion can be set only after an accepted restart, so a failed upload cannot end as
    // Updated.
    if (result.newVersion) {
        log.success(tr2("Прошивка обновлена успешно", "Firmware updated successfully"));
        result.outcome = Outcome::Updated;
        result.reidentify = true;
        return result;
    }
    // A header, upload or restart failure keeps its own outcome here.
    if (restarted) result.outcome = Outcome::NotConfirmed;
    reconnectAdvice(log);
    loaderAdvice(log);
    return result;
}

}  // namespace zr::firmware
