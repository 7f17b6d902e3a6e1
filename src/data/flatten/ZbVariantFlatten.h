// The flattened form of a variant: a word (the writer's version, or at old
// versions the form's byte length), the type, the datum and the attribute
// list, each through the binary flattened-data writer and reader.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class BinDataReader;
class ZBContext;
class ZBDataReader;
class ZBDataWriter;
class ZbVariant;

// The version the fields are read at when the word is a length, and that
// older writers write them at.
inline constexpr uint32_t kVariantLengthFormVersion = 0x07108001;
// An unknown application reference.
inline constexpr MgErr kNoSuchApplication = 1025;

// Writes one variant (null as the empty one); the bytes produced, 0 for a
// null writer or one already in error. With sizing the type of a
// type-list version is counted, not written.
int32_t ZbVariantFlattenInternal(ZbVariant const* variant, ZBDataWriter* writer, int32_t sizing);
// With a writer, writes the variant; without, its flattened size.
int32_t VariantFlattenToWriter(ZbVariant const* variant, ZBDataWriter* writer);
// The flattened size, counted through the writer or, without one, at the
// current version in big-endian order.
int32_t VariantFlatSize(ZbVariant const* variant, ZBDataWriter* writer);

// Reads one flattened variant into the variant the slot holds, made when it
// holds none (a null slot reads into a temporary one). An empty result
// leaves null in the slot. 74 for a length word below 4 or one that
// differs from the bytes read, or nesting beyond the nesting limit.
MgErr UnFlattenZbVariant(BinDataReader* reader, ZbVariant** slot);

// The context layer's resolution of an application reference to the
// application's context (null: none), and the local machine's default
// context. Without them no reference resolves and the context is null.
void SetZbVariantContextHooks(ZBContext* (*resolveAppRef)(uint32_t appRef), ZBContext* (*myComputer)());

extern "C" {

// Flattens the variant at the version, big-endian, into a new string that
// replaces the one *dst holds; on failure *dst is left as it was.
MgErr ZbVariantFlattenExp(ZbVariant* variant, LStr*** dst, uint32_t version);
// Reads a variant from size bytes at data written at the version, for the
// application of appRef (0: the local machine's default context).
MgErr ZbVariantUnFlattenExp(ZbVariant** slot, int32_t size, void const* data, uint32_t version, uint32_t appRef);

}  // extern "C"
