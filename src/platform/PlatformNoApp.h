// Whether this target disables start-up applications. The host has no such
// switch: start-up applications are always allowed.
#pragma once

#include <cstdint>

extern "C" int32_t NoAppEnabled(void);
