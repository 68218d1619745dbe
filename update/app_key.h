#pragma once

#include <string>

#include "device/supported_device.h"

namespace korvane::update {

// The key the update service knows a device (or the program) by:
// vendor_category_model_typeCode_flag, e.g. BRENTA_1_QX20M33B_MS_1, or "NULL" while the
// row's version is 0 (nothing installed is known).
std::string MakeAppKey(const device::UpdateIdentity& identity);

}  // namespace korvane::update
