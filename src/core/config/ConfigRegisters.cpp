/*
 * Maps a device's type code to its block layout, and the layout to a length and a default address.
 */
#include "core/config/ConfigRegisters.h"

#include "core/link/DeviceType.h"

namespace zr::config {

BlockLayout blockLayoutOf(std::uint8_t typeCode) {
    switch (link::familyOf(typeCode)) {
        case link::Family::FuelController:
            return BlockLayout::Fuel;
        case link::Family::CardReader:
        case link::Family::TagReader:
            return BlockLayout::Reader;
        case link::Family::None:
            break;
    }
    return BlockLayout::None;
}

// Returns bytes; 0 means the type has no block, so test for that before requesting registers.
std::size_t blockLength(std::uint8_t typeCode) {
    switch (blockLayoutOf(typeCode)) {
        case BlockLayout::Fuel:
            return kFuelBlockBytes;
        case BlockLayout::Reader:
            return kReaderBlockBytes;
        case BlockLayout::None:
            break;
    }
    return 0;
}

// Every layout other than Fuel, None included, gets the reader address.
std::uint8_t defaultAddress(BlockLayout layout) {
    return layout == BlockLayout::Fuel ? kDefaultFuelAddress : kDefaultReaderAddress;
}

}  // namespace zr::config
