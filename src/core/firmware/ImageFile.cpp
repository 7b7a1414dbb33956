/*
 * Builds, checksums and takes apart image files. parseImage judges a file against one device and,
 * if it passes, copies its payload into a SelectedImage; readImageLayout finds the texts and the
 * payload without a device and without checking the checksum. Both readers test a length with fits
 * before using it, because the lengths come from the file itself. buildImageFile writes the same
 * layout, filling in the checksum last.
 */
#include "core/firmware/ImageFile.h"
#include "core/firmware/LittleEndian.h"

#include <algorithm>
#include <cstdio>

#include "core/app/Language.h"
#include "core/link/DeviceType.h"
#include "core/platform/Cp1251.h"

namespace zr::firmware {

using app::tr2;

namespace {

constexpr const char* kForeignImage = "?????";
// Card readers of type 0x3F above this serial number need version 01.08 or later.
constexpr std::uint32_t kLastEarlyZovaSerial = 8143132;

// Text of `length` bytes at `at`, up to its first zero byte.
std::string terminated(std::span<const std::uint8_t> b, std::size_t at, std::size_t length) {
    // The stored length bounds the search, so a text without a zero byte keeps its full length and
    // the search never runs into the next field.
    const auto first = b.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = first + static_cast<std::ptrdiff_t>(length);
    return std::string(first, std::find(first, last, std::uint8_t{0}));
}

// Compares by subtraction because at + length could wrap around. In a 20-byte file, 12 bytes at
// offset 8 fit and 13 do not.
bool fits(std::span<const std::uint8_t> file, std::size_t at, std::size_t length) {
    return at <= file.size() && length <= file.size() - at;
}

// What the minimum versions of the device refuse, as a red line; empty when accepted.
std::string minimumVersionRefusal(const ImageTarget& target, const std::string& version) {
    // The number is compared on the scale major x 100 + minor: for a tag reader 213 is refused and
    // 214 passes. The other limit excludes its bounding serial, so number 8143132 itself may still
    // take an older version.
    const int number = link::parseFirmwareVersion(version);
    if (target.typeCode == link::kTypeTagReader && number <= 213)
        return tr2("Версия должна быть выше DIZO-02.13", "Version must be higher than ZOVA-02.13");
    if (target.typeCode == link::kTypeZova && target.serial > kLastEarlyZovaSerial && number < 108)
        return tr2("Версия должна быть выше DIZO-01.07", "Version must be higher than ZOVA-01.07");
    return {};
}

// Works on its own copy of the check and hands it back, so callers must return the result. Fields
// already filled, such as the version text, survive, and an earlier refusal text is kept over a
// later one.
ImageCheck refuse(ImageCheck check, app::Log& log, const std::string& text) {
    log.error(text);
    check.accepted = false;
    check.image.reset();
    if (check.refusal.empty()) check.refusal = text;
    return check;
}

std::string sizeError() {
    return tr2("Не верный размер файла прошивки", "Invalid firmware file size");
}

}  // namespace

std::uint16_t imageChecksum(std::span<const std::uint8_t> file) {
    // The remainder decides how much is summed: a 70000-byte file has its first 4464 bytes
    // counted.
    const std::size_t count = std::min<std::size_t>(file.size(), file.size() % 65536);
    auto byteAt = [&](std::size_t i) -> std::uint32_t { return i == 4 || i == 5 ? 0 : file[i]; };
    std::uint32_t sum = 0;
    auto add = [&sum](std::uint32_t word) {
        sum += word;
        // Folding after each addition keeps the sum within 16 bits: 0xFFFF + 0x0002 = 0x10001
        // becomes 0x0002. The largest case, 0xFFFF + 0xFFFF, folds to 0xFFFF, so one fold is
        // enough.
        if (sum > 0xFFFF) sum = (sum & 0xFFFF) + 1;
    };
    std::size_t i = 0;
    for (; i + 1 < count; i += 2) add(byteAt(i) | (byteAt(i + 1) << 8));
    if (i < count) add(byteAt(i));
    return static_cast<std::uint16_t>(sum);
}

link::Bytes buildImageFile(std::string_view version, std::optional<std::string_view> date,
                           std::span<const std::uint8_t> payload) {
    // The cut must come before the size is stored: a longer text would have its length reduced to
    // 16 bits, and a reader would then look for the payload in the wrong place.
    version = version.substr(0, 0xFFFF);
    if (date) date = date->substr(0, 0xFFFF);
    link::Bytes file(kImageFixedHeader, 0);
    storeLe16(file, 6, static_cast<std::uint16_t>(version.size()));
    file.insert(file.end(), version.begin(), version.end());
    if (date) {
        appendLe16(file, static_cast<std::uint16_t>(date->size()));
        file.insert(file.end(), date->begin(), date->end());
    }
    file.insert(file.end(), payload.begin(), payload.end());
    // The length counts the whole file, header included. A 10-byte version, a 19-byte date and 100
    // payload bytes give 8 + 10 + 2 + 19 + 100 = 139, so the word is 0x8000008B, stored as 8B 00
    // 00 80.
    const std::uint32_t word =
        static_cast<std::uint32_t>(file.size()) | (date ? kCompileDateFlag : 0);
    for (int k = 0; k < 4; ++k)
        file[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(word >> (8 * k));
    // The length word and both texts must be in place by now, since the sum covers them.
    storeLe16(file, 4, imageChecksum(file));
    return file;
}

std::optional<ImageLayout> readImageLayout(std::span<const std::uint8_t> file) {
    if (file.size() < kImageFixedHeader) return std::nullopt;
    const std::uint32_t word = le32(file, 0);
    // The flag is masked off first, or a file with a date block would never match its size.
    if ((word & ~kCompileDateFlag) != file.size()) return std::nullopt;
    const std::size_t versionLength = le16(file, 6);
    if (!fits(file, kImageFixedHeader, versionLength)) return std::nullopt;
    ImageLayout layout;
    layout.version = terminated(file, kImageFixedHeader, versionLength);
    layout.payloadOffset = kImageFixedHeader + versionLength;
    if (word & kCompileDateFlag) {
        if (!fits(file, layout.payloadOffset, 2)) return std::nullopt;
        const std::size_t dateLength = le16(file, layout.payloadOffset);
        if (!fits(file, layout.payloadOffset + 2, dateLength)) return std::nullopt;
        layout.date = terminated(file, layout.payloadOffset + 2, dateLength);
        // Advances by the stored length, not by the text cut at a zero byte, so padding after the
        // text is skipped too.
        layout.payloadOffset += 2 + dateLength;
    }
    return layout;
}

ImageCheck parseImage(std::span<const std::uint8_t> file, const ImageTarget& target,
                      app::Log& log) {
    ImageCheck check;
    // 1. Length word (a file too short to hold one has the wrong size as well).
    if (file.size() < kImageFixedHeader) return refuse(check, log, sizeError());
    const std::uint32_t word = le32(file, 0);
    if ((word & ~kCompileDateFlag) != file.size()) return refuse(check, log, sizeError());
    const bool hasDate = (word & kCompileDateFlag) != 0;
    // 2. Checksum.
    if (imageChecksum(file) != le16(file, 4))
        return refuse(
            check, log,
            tr2("Ошибка контрольной суммы файла прошивки", "Firmware file checksum error"));
    // 3. Version text; a length that points past the end of the file is a size error.
    const std::size_t versionLength = le16(file, 6);
    // The checksum has matched by now, but a matching sum does not prove that the lengths inside
    // are consistent.
    if (!fits(file, kImageFixedHeader, versionLength)) return refuse(check, log, sizeError());
    const std::string rawVersion = terminated(file, kImageFixedHeader, versionLength);
    const std::string version = platform::cp1251ToUtf8(rawVersion);
    char line[160];
    // A version text too long for the buffer is cut in this log line; the version field keeps it
    // whole.
    std::snprintf(line, sizeof line, tr2("Прошивка %s", "Firmware %s"), version.c_str());
    log.info(line);
    // 4. The image must be made for the connected type.
    const std::string prefix = std::string(link::versionPrefix(target.typeCode)) + "-";
    // A prefix that is not four characters plus the dash matches no image. The raw bytes are
    // compared, before any code page conversion.
    const bool typeMatches = prefix.size() == 5 && rawVersion.compare(0, 5, prefix) == 0;
    bool passed = typeMatches;
    std::size_t payloadOffset = kImageFixedHeader + versionLength;
    if (!typeMatches) {
        check.versionField = kForeignImage;
    } else {
        // 5. Minimum versions of the device.
        check.versionField = version;
        // Does not return yet: the payload size is still checked and may log a second line, while
        // the refusal text stays this one.
        if (const std::string refusal = minimumVersionRefusal(target, version); !refusal.empty()) {
            log.error(refusal);
            check.refusal = refusal;
            passed = false;
        }
    }
    // 6. Compile date.
    std::optional<CompileTime> compileTime;
    // The date block is skipped over only for an image that passed so far; otherwise payloadOffset
    // stays right behind the version text.
    if (passed && hasDate) {
        if (!fits(file, payloadOffset, 2)) return refuse(check, log, sizeError());
        const std::size_t dateLength = le16(file, payloadOffset);
        if (!fits(file, payloadOffset + 2, dateLength)) return refuse(check, log, sizeError());
        const std::string rawDate = terminated(file, payloadOffset + 2, dateLength);
        payloadOffset += 2 + dateLength;
        // An unreadable date does not refuse the image. compileTime stays empty, the date field
        // stays hidden, and flashing packs the default time.
        compileTime = parseCompileDate(rawDate);
        if (compileTime)
            check.dateField = platform::cp1251ToUtf8(rawDate);
        else
            log.error(tr2("Ошибка декодирования времени компиляции прошивки",
                          "Firmware compile time decode error"));
    }
    // 7. Payload.
    const std::size_t payloadLength = file.size() - payloadOffset;
    // Cannot wrap: payloadOffset moves only past ranges that fits has confirmed. Zero is accepted
    // here, and flashImage later ends such an image as NotSent.
    check.payloadLength = payloadLength;
    if (payloadLength > kMaxPayload)
        return refuse(check, log, tr2("Прошивка слишком большая", "Firmware is too large"));
    if (!passed) return check;
    check.accepted = true;
    // Copies the payload, so the selected image does not depend on the file buffer.
    check.image = SelectedImage{
        version, compileTime,
        link::Bytes(file.begin() + static_cast<std::ptrdiff_t>(payloadOffset), file.end())};
    return check;
}

}  // namespace zr::firmware
