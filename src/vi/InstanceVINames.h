// Names of instance VIs: a VI that one owner VI holds carries the name
// "Instance " + the unique number in 11 places + the owner name's length in
// 3 places + the owner name + " .vi", so that the owner can be found again
// and no two instances of a context collide. Also the "Saved" names of VIs
// and the "rtd_" prefix of VI names.
//
// Pascal-string outputs need room for 256 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class VirtualInstrument;
class ZBContext;
struct Path_t;

// "Instance " and " .vi".
inline constexpr unsigned char kInstanceVINameUnique[] = "\x09Instance ";
inline constexpr unsigned char kInstanceVINameUniqueSuffix[] = "\x04 .vi";
// The owner name used when none is given: one blank.
inline constexpr unsigned char kTempCallerName[] = "\x01 ";
// The longest owner name a 255-byte instance name holds.
inline constexpr int32_t kMaxInstanceOwnerName = 255 - 9 - 11 - 3 - 4;
// The longest "Saved" name.
inline constexpr int32_t kMaxSavedVIName = 245;

// The instance name of the owner (cut to kMaxInstanceOwnerName; null gives
// kTempCallerName) and the number.
void MakeInstanceVIName(unsigned char const* ownerName, int32_t number, unsigned char* out);
// 1 for an instance name, storing the owner name and the number when asked
// for (either may be null); 0 for any other name (null included).
int32_t ParseInstanceVIName(unsigned char const* name, unsigned char* ownerName, int32_t* number);
// The counter of instance numbers shared by every context: 1, 2, ...,
// 2147483647, then 1 again.
int32_t GetUniqueInstanceID();
// Sets the number GetUniqueInstanceID gives next (below 1 gives 1).
void SetNextUniqueInstanceID(int32_t next);
// An instance name of the owner whose identity (without a path) names no
// link object in the context.
void MakeUniqueInstanceName(unsigned char const* ownerName, unsigned char* out, ZBContext* context);
// The VI of the instance's context that owns it: by the owner's file (the
// second-to-last path component) when the identity has a path, else by the
// owner name in the instance name compared with the VIs' "Saved" names (with
// the prefix when savedPrefix is nonzero). Null when none, with a report
// when the identity names no instance.
VirtualInstrument* FindInstanceOwnerVIFromInstanceIdentity(LinkIdentity const& instance, int32_t savedPrefix);
// "Saved   " (withPrefix nonzero), then the VI's simple name without a VI
// file extension, cut to kMaxSavedVIName; the number of extension
// characters removed.
int32_t MakeSavedVIName(VirtualInstrument const* vi, unsigned char* out, int32_t withPrefix);
// Puts "rtd_" (or prefix + "_rtd_" for a non-empty prefix) before the name
// unless it begins with it: 0; 1000 for a null name; 1 when the name would
// pass 255 bytes.
MgErr AddRTDPrefix(unsigned char* name, unsigned char const* prefix);
// The decimal number at the start of the text (blanks and a sign allowed),
// 0 when there is none.
int32_t DecimalTextToInt(char const* text);

// Whether a link object of any kind is registered under the identity; the
// linker installs the answer (none is in use until then).
using LinkObjExistsFn = bool (*)(LinkIdentity const& identity);
void InstallLinkObjExists(LinkObjExistsFn fn);

// Gives the VI a unique instance name of the owner (the blank name for
// null) in its context, with the path (RenameVI); the new name into newName
// when given (room for 256 bytes). A library member is reported and renamed
// all the same. 0, or the rename's error.
MgErr RenameToUniqueInstance(VirtualInstrument* vi, unsigned char* newName, Path_t** path,
                             unsigned char const* ownerName);
// Renames the instance VIs after the VI's "Saved" name, stopping at the first
// error. Mode 0 keeps the VI's table of held instances and rewrites its
// identities; another mode empties the table and enters each renamed
// instance with the number of its old name (1 for an old name that is no
// instance name).
MgErr RenameHeldInstanceVIs(VirtualInstrument* vi, std::vector<VirtualInstrument*> const& instances, int32_t mode);
