/*
 * Routes each call to the serial or the network port, as `network_` says. open() sets that flag
 * from the name and close() leaves it alone, so calls on a closed port still go to the kind chosen
 * last.
 */
#include "core/platform/Port.h"

#include <variant>

namespace zr::platform {

OpenError Port::open(const std::string& name, const LineSettings& settings) {
    close();
    network_ = isNetworkPortName(name);
    if (!network_) {
        // The name is kept only after success, so name() is empty after a failed open.
        const OpenError e = serial_.open(name, settings);
        if (e == OpenError::None) name_ = name;
        return e;
    }
    const auto parsed = parseNetworkAddress(name);
    const auto* address = std::get_if<NetworkAddress>(&parsed);
    if (!address) return OpenError::BadAddress;
    const OpenError e = net_.open(*address, settings);
    // Asks isOpen() rather than `e`: a port still trying to connect reports an error but needs its
    // name.
    if (net_.isOpen()) name_ = name;
    return e;
}

void Port::close() {
    serial_.close();
    net_.close();
    name_.clear();
}

bool Port::apply(const LineSettings& settings) {
    // Chosen by hand because apply() is not part of Transport, which is what active() returns.
    return network_ ? net_.apply(settings) : serial_.apply(settings);
}

LineSettings Port::settings() const {
    return network_ ? net_.settings() : serial_.settings();
}

bool Port::connected() const {
    return network_ ? net_.connected() : serial_.isOpen();
}

bool Port::stillThere() const {
    return network_ ? net_.connected() : serial_.stillThere();
}

bool Port::isOpen() const {
    return active().isOpen();
}

void Port::purge() {
    active().purge();
}

bool Port::write(std::span<const std::uint8_t> bytes) {
    return active().write(bytes);
}

std::size_t Port::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    return active().read(buffer, timeout);
}

std::chrono::milliseconds Port::roundTrip() const {
    return active().roundTrip();
}

LineControl Port::lineControl() const {
    return active().lineControl();
}

}  // namespace zr::platform
