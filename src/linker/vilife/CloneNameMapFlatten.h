// The saved form of a clone name map ('CLNM', big-endian): the tag, an
// int32 count, then for each entry int32 cNum, int32 objId, int32
// callerCNum and the caller's qualified name (an int32 count and that many
// Pascal strings). A VI file holds it as a resource of type 'CLNM'.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class BinDataWriter;
class CloneNameMap;
class LinkIdentity;
class RFReader;
class TDDataReader;
class VirtualInstrument;

inline constexpr uint32_t kCloneNameMapTag = 0x434C4E4D;  // 'CLNM'
inline constexpr uint32_t kCloneNameMapVersion = 0x08208002;

// A new map in *out from the reader; callers are named in the context of
// identity (no path). Another tag gives an empty map. 1 for a missing slot or
// reader or a slot that holds a map, 2 when memory is short, 74 for a count
// that the bytes left cannot hold, else the reader's error; on failure
// nothing is made.
MgErr UnflattenCloneNameMap(CloneNameMap** out, TDDataReader* reader, LinkIdentity const& identity);
// The map in its saved form; the writer's error.
MgErr FlattenCloneNameMap(CloneNameMap const& map, BinDataWriter* writer);

// The VI's map from its file's 'CLNM' resource of the id: 0 and nothing
// when there is none, 1 for an empty one. A map the VI had goes; on
// failure the VI has none.
MgErr ReadCloneNameMap(VirtualInstrument* vi, int32_t id, RFReader* file);
