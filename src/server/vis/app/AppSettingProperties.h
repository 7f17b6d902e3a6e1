// The application properties that are one Boolean engine setting each:
// read as 0 or 1, stored as the row says, some written to the
// configuration as well.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// Whether the selector is a setting row (for get or for set).
bool IsAppSettingProperty(uint32_t selector);
// The Boolean byte into data.
MgErr GetAppSettingProperty(uint32_t selector, void* data);
// Stores the Boolean byte of data.
MgErr SetAppSettingProperty(uint32_t selector, void const* data);
