// The data-space reference kinds the data-space reference target and its
// seeds share: input byte 0 picks the kind, byte 1 the version word, and the
// offsets of the seeds lie in the refer's data area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/DSToCINLinkRef.h"
#include "linker/refs/DSToCallByRefLinkRef.h"
#include "linker/refs/DSToDSLinkRef.h"
#include "linker/refs/DSToExtFuncLinkRef.h"
#include "linker/refs/DSToScriptLinkRef.h"

struct DataSpaceRefKind {
    char const* name;
    uint32_t code;
    MgErr (*unflatten)(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    std::unique_ptr<LinkRefSaveInfo> (*make)(uint32_t code);
    // The kind's find-or-add of a reference at one offset.
    DataSpaceLinkRef* (*findOrAdd)(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset);
};

template <class Record>
std::unique_ptr<LinkRefSaveInfo> MakeDataSpaceRefRecord(uint32_t code) {
    return std::make_unique<Record>(code);
}

inline DataSpaceLinkRef* FindOrAddCINRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset) {
    return FindOrAddDSToCINLinkRef(err, refee, refer, offset, 1);
}

inline constexpr DataSpaceRefKind kDataSpaceRefKinds[] = {
    {"subvi", kLinkRefDSToDS, DSToDSLinkRef::UnFlatten, MakeDataSpaceRefRecord<OffsetLinkSaveInfo>,
     FindOrAddDSToDSLinkRef},
    {"static-vi", kLinkRefDSToStaticVI, DSToStaticVILinkRef::UnFlatten, MakeDataSpaceRefRecord<OffsetLinkSaveInfo>,
     FindOrAddDSToStaticVILinkRef},
    {"extfunc", kLinkRefDSToExtFunc, DSToExtFuncLinkRef::UnFlatten, MakeDataSpaceRefRecord<ExtFuncLinkSaveInfo>,
     FindOrAddDSToExtFuncLinkRef},
    {"cin", kLinkRefDSToCIN, DSToCINLinkRef::UnFlatten, MakeDataSpaceRefRecord<DSToCINLinkSaveInfo>,
     FindOrAddCINRef},
    {"script", kLinkRefDSToScript, DSToScriptLinkRef::UnFlatten, MakeDataSpaceRefRecord<OffsetLinkSaveInfo>,
     FindOrAddDSToScriptLinkRef},
    {"call-by-ref", kLinkRefDSToCallByRef, DSToCallByRefLinkRef::UnFlatten,
     MakeDataSpaceRefRecord<OffsetLinkSaveInfo>, FindOrAddDSToCallByRefLinkRef},
};
inline constexpr size_t kDataSpaceRefKindCount = sizeof kDataSpaceRefKinds / sizeof kDataSpaceRefKinds[0];

// The version words where the records' layouts change.
inline constexpr uint32_t kDataSpaceRefVersions[] = {0x06002037, 0x08002183, 0x08006007, 0x08006008,
                                                     0x08102021, 0x08102022, 0x10001000};
inline constexpr size_t kDataSpaceRefVersionCount = sizeof kDataSpaceRefVersions / sizeof kDataSpaceRefVersions[0];

// The bytes of the refer's data area, after its header.
inline constexpr uint32_t kDataSpaceRefDataBytes = 512;
