// Instance VIs: VIs that an owner VI holds, each stored whole as a resource
// file in resource 'VINS' n of the owner's file (n its instance number).
// They load with their owner under fresh unique instance names.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class LinkIdentity;
class LinkObj;
class LoadState;
class VirtualInstrument;
struct RsrcFile_t;

// The load flags of an instance VI, and the bit of the caller's it keeps.
inline constexpr uint32_t kInstanceVILoadFlags = 0x800a8000;
inline constexpr uint32_t kInstanceVIKeptLoadFlag = 0x100000;

// Opens instance n of the owner's file read-only over a copy of its bytes:
// 7 without an owner file, else the look-up's or the opening's error.
MgErr OpenInstanceVIResFile(RsrcFile_t* owner, int32_t n, RsrcFile_t** out);
// Loads the instance from the bytes of its resource file (the handle stays
// the caller's) under the load state or a temporary one: its path is the
// identity's path followed by its simple name. A VI of the identity already
// in memory is returned as it is, *err untouched.
VirtualInstrument* ExtractAndLoadInstanceVI(MgErr* err, LinkIdentity const& instance, UHandle fileBytes,
                                            LoadState* ls);
// Loads instance n of the owner's file, renames it to a unique instance
// name after the owner's "Saved" name and enters it in the owner's table.
VirtualInstrument* LoadHeldInstanceVI(MgErr* err, LinkIdentity const& instance, RsrcFile_t* file, int32_t n,
                                      LoadState* ls, VirtualInstrument* owner);
// Loads each instance of the owner file's index that the owner's link object
// refers to; an instance that fails stays out. Always 0.
MgErr LoadHeldInstanceVIs(LinkObj* owner, RsrcFile_t* file, LoadState* ls);
