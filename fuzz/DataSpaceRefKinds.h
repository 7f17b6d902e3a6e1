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
};

template <class Record>
std::unique_ptr<LinkRefSaveInfo> MakeDataSpaceRefRecord(uint32_t code) {
    return std::make_unique<Record>(code);
}

inline constexpr DataSpaceRefKind kDataSpaceRefKinds[] = {
    {"subvi", kLinkRefDSToDS, DSToDSLinkRef::UnFlatten, MakeDataSpaceRefRecord<OffsetLinkSaveInfo>},
    {"static-vi", kLinkRefDSToStaticVI, DSToStaticVILinkRef::UnFlatten, MakeDataSpaceRefRecord<OffsetLinkSaveInfo>},
    {"extfunc", kLinkRefDSToExtFunc, DSToExtFuncLinkRef::UnFlatten, MakeDataSpaceRefRecord<ExtFuncLinkSaveInfo>},
    {"cin", kLinkRefDSToCIN, DSToCINLinkRef::UnFlatten, MakeDataSpaceRefRecord<DSToCINLinkSaveInfo>},
    {"script", kLinkRefDSToScript, DSToScriptLinkRef::UnFlatten, MakeDataSpaceRefRecord<OffsetLinkSaveInfo>},
    {"call-by-ref", kLinkRefDSToCallByRef, DSToCallByRefLinkRef::UnFlatten,
     MakeDataSpaceRefRecord<OffsetLinkSaveInfo>},
};
inline constexpr size_t kDataSpaceRefKindCount = sizeof kDataSpaceRefKinds / sizeof kDataSpaceRefKinds[0];

// The version words where the records' layouts change.
inline constexpr uint32_t kDataSpaceRefVersions[] = {0x06002037, 0x08002183, 0x08006007, 0x08006008,
                                                     0x08102021, 0x08102022, 0x10001000};
inline constexpr size_t kDataSpaceRefVersionCount = sizeof kDataSpaceRefVersions / sizeof kDataSpaceRefVersions[0];

// The bytes of the refer's data area, after its header.
inline constexpr uint32_t kDataSpaceRefDataBytes = 512;
