// Object ids: the flat blocks of identities (a 16-bit kind, then a body by
// kind). Every accessor takes the bytes the block has (avail) and neither
// reads nor writes past them; one of the wrong kind is reported and still
// reads or writes the bytes it addresses when they lie within the block.
#pragma once

#include <cstdint>

#include "data/core/TDStandardize.h"
#include "manager/report/MgErr.h"
#include "objmgr/objectids/ObjectIdSizing.h"

class TDROMId;

// The kind word; 0 without room for it.
int32_t RIDoKindOf(unsigned char const* flat, uint32_t avail);
// The body (offset 2); null when the block has no byte there.
unsigned char* RIDoClass(unsigned char* flat, uint32_t avail);
unsigned char const* RIDoClass(unsigned char const* flat, uint32_t avail);

// The byte at 2 (0 when there is none); kinds 8 and 24 are reported.
int32_t RIDoClassLen(unsigned char const* flat, uint32_t avail);
void RIDoSetClassLen(unsigned char* flat, uint32_t avail, int32_t length);
// Offset 3 (null past the block); kinds without a Pascal-string class are reported.
unsigned char* RIDoPStrClassName(unsigned char* flat, uint32_t avail);
// The contained type: offset 2 of kinds 1, 17, 18, 25, 33; of kind 8 offset
// 4 for a version at most 0x08002126, else 6 with a strict type, else null;
// other kinds are reported and get offset 2. Null past the block.
unsigned char* RIDoContainerPart(unsigned char* flat, uint32_t avail, int32_t version);

// The kind-8 fields: class id at 2, flags at 4. Another kind is reported;
// a field past the block reads 0 and is not written.
int32_t RIDoZBObjClassID(unsigned char const* flat, uint32_t avail);
uint32_t RIDoZBObjFlags(unsigned char const* flat, uint32_t avail);
void RIDoSetZBObjFlags(unsigned char* flat, uint32_t avail, uint32_t flags);
void RIDoSetZBObjClassId(unsigned char* flat, uint32_t avail, int32_t classId);
unsigned char* RIDoZBObjFlagsPtr(unsigned char* flat, uint32_t avail);
// The strict type at 6 when flag 0 is set and its size word lies whole
// within the block; otherwise reported and null.
unsigned char* RIDoZBObjStrictType(unsigned char* flat, uint32_t avail);
unsigned char const* RIDoZBObjStrictType(unsigned char const* flat, uint32_t avail);
// The class-name list when flag 1 is set and it lies within the block;
// otherwise reported (level 3) and null.
unsigned char* RIDoZBClassName(unsigned char* flat, uint32_t avail);

// The padded sizes of the two Pascal strings of a user-defined block (0 for
// one missing or past the block) and the second one's address (null past it).
uint32_t RIDoUDFirstSize(unsigned char const* flat, uint32_t avail);
uint32_t RIDoUDSecondSize(unsigned char const* flat, uint32_t avail);
unsigned char* RIDoUDSecondPStr(unsigned char* flat, uint32_t avail);

// New pointer blocks (the caller's); null without memory or for a block
// that does not lie whole within avail.
unsigned char* RIDoDup(unsigned char const* flat, uint32_t avail);
unsigned char* RIDoNew(unsigned char const* body, int32_t bodyLength, int32_t kind);
unsigned char* RIDoNewUD(unsigned char const* second, int32_t secondSize, unsigned char const* first,
                         int32_t firstSize, int32_t kind);

// The item of a kind-7 block (its u16) and its nested id (item + 2); null
// when index is not below the count byte or the item lies past the block.
unsigned char* RIDoAutoItem(unsigned char* flat, uint32_t avail, int32_t index);
unsigned char* RIDoAutoItemId(unsigned char* flat, uint32_t avail, int32_t index);

bool IsUDOMIdFlat(unsigned char const* flat, uint32_t avail);
bool IsIVIOMIdKind(int32_t kind);
bool IsZBObjRIDoKind(int32_t kind);
// Whether the first Pascal string of the block is "DIDOZ".
bool IsDIDOZFlatRIDo(unsigned char const* flat, uint32_t avail);

// Queries on identities.
bool IsUDOMId(TDROMId const& id);
bool IsZBObjRIDo(TDROMId const& id);
int32_t RIDoGetZBObjClass(TDROMId const& id);
// A user-defined identity whose kind name is "DIDOZ", byte for byte.
bool IsQLDAQOMId(TDROMId const& id);
bool RIDoEventsNotByClass(TDROMId const& id, int32_t eventCode);

// The object class id written as 16469 into data older than 0x08206014.
inline constexpr int32_t kRenumberedZBObjClass = 122;
inline constexpr int32_t kOldRenumberedZBObjClass = 16469;

// The version whose form a kind-8 block that comes with data of that version has.
uint32_t RIDoZBObjFormatVersion(unsigned char const* flat, uint32_t avail, uint32_t version);

// Rewrites the block in place: direction 0 from that version's form to the
// current one, nonzero the other way; every field read lies within avail.
// 0, or 1 for a block without its kind word.
MgErr RIDoStandardize(unsigned char* flat, uint32_t avail, int32_t direction, uint32_t version);
// RIDoStandardize at this thread's previous version; reports at level 0 when
// whether that version is at most 0x05106015 or early 6.0 differs from oldAuto.
MgErr RIDoStandardizePrevVersion(unsigned char* flat, uint32_t avail, int32_t direction, int32_t oldAuto);
