// The decoder of command lines typed or pasted by a user. The first byte chooses the
// family and the language, the rest is the line. Whatever the line, the decoder either
// refuses it with one of its messages alone, or shows the heading of its kind first; a
// line of valid UTF-8 gives valid UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/app/Language.h"
#include "core/platform/Cp1251.h"
#include "core/scripts/CommandDecoder.h"
#include "support/FuzzCheck.h"

using namespace zr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int choice = data[0];
    const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
    app::setLanguage((choice & 4) ? app::Language::Russian : app::Language::English);
    const auto family = scripts::decoderFamilyOfItem((choice & 3) == 3 ? -1 : choice & 3);

    const scripts::DecodedLine d = scripts::decodeCommandLine(line, family);
    if (platform::isValidUtf8(line)) ZR_FUZZ_CHECK_TEXT(d.text);
    if (d.decoded) {
        const std::string write =
            app::tr2("Команда записи по адресу ", "Write command at address ");
        const std::string read = app::tr2("Команда чтения по адресу ", "Read command at address ");
        ZR_FUZZ_CHECK(d.text.starts_with(write) || d.text.starts_with(read));
        // Every line ends; only the card write format and the protection level leave
        // theirs open for a value without a name.
        ZR_FUZZ_CHECK(d.text.ends_with("\r\n") || d.text.back() == ' ');
    } else {
        const std::string messages[] = {
            app::tr2("Входная строка пустая !!!", "Input line is empty !!!"),
            app::tr2("Это не Modbus-команда", "This is not a Modbus command"),
            app::tr2("Неверный формат !!!", "Invalid format !!!"),
            app::tr2("Неверный формат !!!\r\n", "Invalid format !!!\r\n"),
            app::tr2("Неверный формат данных !!!\r\n", "Invalid data format !!!\r\n"),
        };
        ZR_FUZZ_CHECK(std::find(std::begin(messages), std::end(messages), d.text) !=
                      std::end(messages));
    }
    return 0;
}
