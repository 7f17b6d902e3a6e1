// The version knowledge of flattened types and identities written by older
// versions: the version of the data being converted, kept per thread, and the
// conversion of older object identities, which is not built yet.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZBContext;

// The current version, which the previous version starts as on every thread.
inline constexpr int32_t kTypeMutationCurrentVersion = 0x08208002;

// This thread's version of the data being converted: set returns the one it
// replaces, for the caller to restore.
int32_t SetPreviousVersion(int32_t version);
int32_t GetPreviousVersion();

// Brings the flat identity in the pointer block *flat of *size bytes from the
// form of this thread's previous version to the current one; it may free the
// block and store another with its size. 1 without flat or size; 0, with
// nothing done, for an empty block. No conversion is built yet: any other
// identity gives 42, reported.
MgErr MutateOM(unsigned char** flat, uint32_t* size, ZBContext* context);

// Enters SetPreviousVersion and MutateOM in the descriptor services.
void InstallTypeMutationServices();
