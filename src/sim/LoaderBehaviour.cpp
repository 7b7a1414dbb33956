/*
 * Takes a firmware upload frame by frame: an accepted header opens it, blocks append to the image
 * in order, and a restart that finds the image whole writes the new version text and leaves the
 * loader. Progress sits in one Upload, which a header frame or a successful restart empties.
 * Answers to header, block and restart pass through answer(), where one-shot faults can spoil
 * them; the search answer has its own fault.
 */
#include "sim/LoaderBehaviour.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/firmware/ImageFile.h"
#include "core/firmware/LoaderPayloads.h"
#include "core/link/Crc32.h"
#include "core/link/Crc8.h"
#include "core/link/Identification.h"
#include "core/link/LoaderConstants.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

namespace {

constexpr std::uint8_t kRefused = 0x01;
constexpr std::size_t kVersionBytes = 10;

// What the loader has taken in since the last header.
struct Upload {
    std::optional<firmware::ImageHeader> header;
    // Its size is also the offset the next block must have.
    link::Bytes image;
    int blocks = 0;
};

class Loader {
  public:
    explicit Loader(VirtualDevice& device) : device_(device) {}

    std::optional<link::Bytes> handle(const link::LoaderRequest& request) {
        // Tested before the address, because a search goes to the broadcast address and not to the
        // device's own.
        if (request.command == link::kLoaderCmdSearch) return searchAnswer(request);
        if (request.address != device_.address()) return std::nullopt;
        switch (request.command) {
            case link::kLoaderCmdHeader:
                return answer(request.command, header(request.payload));
            case link::kLoaderCmdBlock:
                return answer(request.command, block(request.payload));
            case link::kLoaderCmdRestart:
                return restart(request.payload);
            default:
                return std::nullopt;
        }
    }

  private:
    std::optional<link::Bytes> searchAnswer(const link::LoaderRequest& request) {
        if (request.address != link::kLoaderBroadcast || !device_.inLoader()) return std::nullopt;
        link::Bytes out = link::buildSearchAnswer(device_.address(), device_.typeCode());
        // The check byte is worked out again over the first eight bytes, so the frame still passes
        // its CRC and only the signature is wrong.
        if (device_.faults().loaderBadSignature) {
            out[7] ^= 0xFF;
            out[8] = link::crc8(std::span(out).first(8));
        }
        return out;
    }

    std::uint8_t header(std::span<const std::uint8_t> payload) {
        // Cleared before parsing, so even a refused header ends the upload in progress.
        upload_ = Upload{};
        const auto h = firmware::parseImageHeader(payload);
        if (!h || h->length > firmware::kMaxPayload) return kRefused;
        upload_.header = h;
        upload_.image.reserve(h->length);
        device_.setInLoader(true);
        return link::kLoaderAccepted;
    }

    std::uint8_t block(std::span<const std::uint8_t> payload) {
        // Counts from 0 and includes refused blocks: with loaderBadBlock at 3 the fourth block is
        // refused, but sent again it is number 4 and can pass.
        const int index = upload_.blocks++;
        const auto b = firmware::parseImageBlock(payload);
        if (!upload_.header || !b || device_.faults().loaderBadBlock == index) return kRefused;
        // With length 1000 and 960 bytes kept, a block at offset 960 fits with 40 bytes but not
        // with 41. The kept size never exceeds the length, so the subtraction cannot wrap.
        const bool fits = b->offset == upload_.image.size() &&
                          b->data.size() <= upload_.header->length - upload_.image.size();
        if (!fits || b->version != upload_.header->version || b->crc != link::crc32NoFinal(b->data))
            return kRefused;
        upload_.image.insert(upload_.image.end(), b->data.begin(), b->data.end());
        return link::kLoaderAccepted;
    }

    std::optional<link::Bytes> restart(std::span<const std::uint8_t> payload) {
        const bool codeRight =
            std::equal(payload.begin(), payload.end(), link::kLoaderRestartCode.begin(),
                       link::kLoaderRestartCode.end());
        // A refused restart leaves the upload as it is, so missing blocks can still follow.
        const bool complete = upload_.header && upload_.image.size() == upload_.header->length &&
                              link::crc32NoFinal(upload_.image) == upload_.header->crc;
        if (!codeRight || !complete) return answer(link::kLoaderCmdRestart, kRefused);
        // The version is a reference into the upload, which may therefore be emptied only
        // afterwards.
        startNewFirmware(upload_.header->version);
        upload_ = Upload{};
        if (device_.faults().loaderSilentRestart) return std::nullopt;
        return answer(link::kLoaderCmdRestart, link::kLoaderAccepted);
    }

    void startNewFirmware(const std::string& version) {
        link::Bytes text(kVersionBytes, 0);
        std::copy_n(version.begin(), std::min(version.size(), kVersionBytes), text.begin());
        device_.withMemory([&](RegisterMemory& m) { m.setBytes(link::kRegVersion, text); });
        device_.setInLoader(false);
    }

    link::Bytes answer(std::uint8_t command, std::uint8_t status) {
        Faults& f = device_.faults();
        // The header's answer carries two data bytes, the others one.
        link::Bytes data{status};
        if (command == link::kLoaderCmdHeader) data.push_back(0);
        const int faulted = f.loaderFaultCommand;
        // A negative loaderFaultCommand matches any command. Testing `due` first keeps a fault
        // armed until its command comes; exchange then lets it fire once.
        const bool due = faulted < 0 || faulted == command;
        std::uint8_t address = device_.address();
        if (due && f.loaderForeignAddressNext.exchange(false)) address ^= 0x01;
        if (due && f.loaderWrongCommandNext.exchange(false)) command ^= 0x01;
        link::Bytes out = link::buildLoaderAnswer(address, device_.typeCode(), command, data);
        if (due && f.loaderLongLengthNext.exchange(false)) {
            ++out[3];
            out.back() = link::crc8(std::span(out).first(out.size() - 1));
        }
        return out;
    }

    VirtualDevice& device_;
    Upload upload_;
};

}  // namespace

void installLoaderBehaviour(VirtualDevice& device) {
    auto loader = std::make_shared<Loader>(device);
    device.onLoaderFrame(
        [loader](const link::LoaderRequest& request) { return loader->handle(request); });
}

}  // namespace zr::sim
