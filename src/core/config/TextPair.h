#pragma once

#include "core/app/TextPair.h"

namespace zr::config {

// List entries of the settings page are the program's ordinary text pairs.
using app::TextPair;

}  // namespace zr::config
