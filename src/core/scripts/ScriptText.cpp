/*
 * Collects a command script line by line and joins the lines only when the file is asked for.
 * Comments pass through the text pair's language choice, while commands are put together from the
 * one address given at construction.
 */
#include "core/scripts/ScriptText.h"

#include <cstdio>

#include "core/platform/Cp1251.h"
#include "core/platform/HexText.h"

namespace zr::scripts {

// Two digits and the terminating zero fit the buffer, as a byte ends at ff; 7 gives "07".
std::string hexByte(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

void ScriptText::separator() {
    lines_.push_back("//" + std::string(80, '-'));
}

void ScriptText::heading(const app::TextPair& text) {
    lines_.push_back("//    " + text.text());
}

void ScriptText::section(const app::TextPair& text) {
    separator();
    heading(text);
    separator();
}

void ScriptText::comment(const app::TextPair& text) {
    lines_.push_back("//--- " + text.text());
}

void ScriptText::line(const app::TextPair& text) {
    lines_.push_back(text.text());
}

void ScriptText::line(std::string text) {
    lines_.push_back(std::move(text));
}

// The count is in bytes, not registers: address F0, register "0050", data 00 01 and 400 ms give
// "MODBUSOUT=f0,0050,2,400,0001;".
void ScriptText::write(std::string_view reg, std::span<const std::uint8_t> data, int timeoutMs) {
    lines_.push_back("MODBUSOUT=" + hexByte(address_) + "," + std::string(reg) + "," +
                     std::to_string(data.size()) + "," + std::to_string(timeoutMs) + "," +
                     platform::toHex(data) + ";");
}

void ScriptText::read(std::string_view reg, int byteCount) {
    lines_.push_back("MODBUSIN=" + hexByte(address_) + "," + std::string(reg) + "," +
                     std::to_string(byteCount) + ";");
}

std::string ScriptText::fileBytes() const {
    std::string text;
    for (const std::string& l : lines_) text += l + "\r\n";
    return platform::utf8ToCp1251(text);
}

}  // namespace zr::scripts
