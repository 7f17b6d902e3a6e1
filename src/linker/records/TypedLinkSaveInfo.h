// The records that carry a type descriptor and the VI information, and
// those of them with data-space offsets, a static-VI word or the
// code-interface flag.
#pragma once

#include <cstdint>

#include "linker/records/LinkRefSaveInfo.h"
#include "linker/records/VILinkRefInfo.h"
#include "manager/text/GenericList.h"
#include "typedesc/core/descriptor/TDHandles.h"

// Streams above this version carry the code-interface flag.
inline constexpr uint32_t kLastCINFlaglessVersion = 0x08102021;

// Above kLastLegacyTypedVersion the basic record, the descriptor and the VI
// information; else the legacy layout.
class TypedLinkSaveInfo : public BasicLinkSaveInfo {
public:
    explicit TypedLinkSaveInfo(uint32_t typeCode) : BasicLinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    TDR m_descriptor;
    VILinkRefInfo m_viInfo;

protected:
    MgErr FlattenCurrent(ZBDataWriter* writer) const;
    MgErr UnFlattenCurrent(ZBDataReader* reader);
};

// From kFirstOffsetListVersion the typed record and the offset list; below,
// the legacy layout with the offsets.
class OffsetLinkSaveInfo : public TypedLinkSaveInfo {
public:
    explicit OffsetLinkSaveInfo(uint32_t typeCode) : TypedLinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    GenericList<int32_t> m_offsets;
};

// The offset record, then the flag above kLastCINFlaglessVersion.
class DSToCINLinkSaveInfo : public OffsetLinkSaveInfo {
public:
    explicit DSToCINLinkSaveInfo(uint32_t typeCode) : OffsetLinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    uint8_t m_cinFlag = 0;
    uint8_t m_cinFlagAbsent = 0;
};

// The typed record, then the word at every version.
class StaticLinkSaveInfo : public TypedLinkSaveInfo {
public:
    explicit StaticLinkSaveInfo(uint32_t typeCode) : TypedLinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    int32_t m_staticWord = 0;
};
