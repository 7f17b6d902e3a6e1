// The saved records that are read and set aside, for their fuzz target and
// its seeds: input byte 0 picks the kind, byte 1 the version word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "linker/records/LinkRefSaveInfo.h"
#include "linker/refs/GILinkSaveInfo.h"
#include "linker/refs/ResourceLinkSaveInfo.h"
#include "linker/refs/ResourceLinks.h"
#include "variable/VariableSaveInfo.h"

struct SetAsideRecordClass {
    char const* name;
    uint32_t code;
    LinkRefSaveInfo* (*read)(MgErr*, uint32_t, ZBDataReader*);
    MgErr (*unflatten)(ZBDataReader*, LinkObj*, LoadState*);
    // Above this version the record's writer writes the form its reader reads.
    uint32_t firstWrittenVersion;
};

inline constexpr SetAsideRecordClass kSetAsideRecordClasses[] = {
    {"activex", kLinkRefActiveXVIToTypeLib, AXLinkSaveInfo::Read, ActiveXVIToTypeLibRef::UnFlatten, 0},
    {"dotnet", kLinkRefDotNetVIToAsm, DNLinkSaveInfo::Read, DotNetVIToAsmRef::UnFlatten, 0},
    {"xctl", kLinkRefVIToXCtlInterface, GILinkSaveInfo::Read, VIToXCtlInterfaceRef::UnFlatten, 0x08002183},
    {"zidev", kLinkRefVIToZIdevInterface, GILinkSaveInfo::Read, VIToZIdevInterfaceRef::UnFlatten, 0x08002183},
    {"variable", kLinkRefVIToVariable, VariableLinkRef::VariableSaveInfoImpl::Read,
     VariableLinkRef::UnFlattenVariableRef, 0},
};
inline constexpr size_t kSetAsideRecordClassCount = sizeof kSetAsideRecordClasses / sizeof kSetAsideRecordClasses[0];

// Each version word where one of the layouts changes and those beside it.
inline constexpr uint32_t kSetAsideRecordVersions[] = {
    0x08002145, 0x08002146, 0x08002147, 0x08002157, 0x08002158, 0x08002183, 0x08002184, 0x08006007,
    0x08006008, 0x08006106, 0x08006107, 0x08102007, 0x08102008, 0x08102018, 0x08102019, 0x10002000,
};
inline constexpr size_t kSetAsideRecordVersionCount =
    sizeof kSetAsideRecordVersions / sizeof kSetAsideRecordVersions[0];
