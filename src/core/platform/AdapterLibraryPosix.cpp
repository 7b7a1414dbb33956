#include "core/platform/AdapterLibrary.h"

namespace zr::platform {

// No such library exists for this system: it stays unloaded.
AdapterLibrary::~AdapterLibrary() = default;
void AdapterLibrary::load() {}
void AdapterLibrary::closeDevice() {}

}  // namespace zr::platform
