#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/TextPair.h"

namespace zr::scripts {

// The lines of a command script as they are written: comments in the language of the
// run, commands the same in both. Kept as UTF-8 until the file is made.
class ScriptText {
  public:
    explicit ScriptText(std::uint8_t address) : address_(address) {}

    // "//" and 80 hyphens.
    void separator();
    // "//    " + text.
    void heading(const app::TextPair& text);
    // Separator, heading, separator.
    void section(const app::TextPair& text);
    // "//--- " + text.
    void comment(const app::TextPair& text);
    // A line as it stands, in the language of the run.
    void line(const app::TextPair& text);
    void line(std::string text);

    // "MODBUSOUT=aa,REG,COUNT,TIMEOUT,DATA;" with the address in lower case.
    void write(std::string_view reg, std::span<const std::uint8_t> data, int timeoutMs);
    // "MODBUSIN=aa,REG,COUNT;"
    void read(std::string_view reg, int byteCount);

    // The file: Windows-1251, every line ending with CR LF.
    std::string fileBytes() const;

  private:
    std::uint8_t address_;
    std::vector<std::string> lines_;
};

// "%02x" of the address, and of every byte back to back.
std::string hexByte(std::uint8_t value);

}  // namespace zr::scripts
