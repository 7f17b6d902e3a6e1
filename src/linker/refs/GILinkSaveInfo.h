// The saved record of a VI's reference to the interface of an extension
// control or an extension node: the basic record, then the interface's
// version words and its interface word. Older streams carry a typed or an
// offset record in front of the block (and the oldest no block at all).
// These references are not made here: their records are read and dropped.
#pragma once

#include <cstdint>

#include "linker/records/LibVersion.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "manager/report/FourCharCode.h"

class LinkObj;
class LoadState;

inline constexpr uint32_t kLinkRefVIToXCtlInterface = FourCharCode("VIXC");
inline constexpr uint32_t kLinkRefVIToZIdevInterface = FourCharCode("VIXN");
// Up to this version the record starts with an offset record; above it and
// up to kLastLegacyTypedVersion with a typed one.
inline constexpr uint32_t kLastOffsetGIVersion = 0x08002157;
// The oldest offset form has no interface block.
inline constexpr uint32_t kLastBlocklessGIVersion = 0x08002146;

class GILinkSaveInfo : public BasicLinkSaveInfo {
public:
    explicit GILinkSaveInfo(uint32_t typeCode) : BasicLinkSaveInfo(typeCode) {}
    // The basic record and the block; the older forms are never written.
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    LibVersion m_version{0, 0, 0, 0};
    uint32_t m_interfaceWord = 0;

private:
    // The older forms: the record of the class read into a temporary whose
    // names and path this one takes over.
    template <class Older>
    MgErr UnFlattenOlder(ZBDataReader* reader, uint32_t tempCode, bool withBlock);
    void ReadBlock(ZBDataReader* reader);
};

// Both read one record into a temporary and drop it: 0 or its error.
namespace VIToXCtlInterfaceRef {
MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
}
namespace VIToZIdevInterfaceRef {
MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
}
