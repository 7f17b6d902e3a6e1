// The room for a packet's tail after its 52-byte header.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// The packet sized to 52 + tail bytes: the tail's start, or null with err
// (2 for a size past a handle's).
uint8_t* FPGrowTail(UHandle packet, uint64_t tail, MgErr* err);
