// The hierarchy report of a context's applications that the host asks for
// (1121): every library and every top-level VI of the context marked with
// the objects below it, then one entry per marked object, written with the
// data writer of version 0x08208002.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"

class ZBContext;

inline constexpr uint32_t kRTHierInfoVersion = 0x08208002;

// The report's bytes: the start-up-application flag (cleared first when
// nothing is marked), the count of marked objects and their entries. An
// object neither VI nor library is reported and ends the report with 1;
// a writer error ends it with that error.
MgErr WriteHierInfo(ZBContext* context, int32_t* startupApp, std::vector<uint8_t>* bytes);
