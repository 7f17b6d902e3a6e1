// The record of an external-function reference: the library as its one
// name segment and its path, the offsets, the function's name and two
// flags. Old streams hold it as a legacy offset record named by the linker
// name "library:function:letter".
#pragma once

#include <cstdint>

#include "linker/records/LinkRefSaveInfo.h"
#include "manager/text/GenericList.h"

// Streams in which a convention letter 'D' did not yet mean what it means
// now: up to the first, and between the two others.
inline constexpr uint32_t kLastOldConventionVersion = 0x07106002;
inline constexpr uint32_t kLastConventionVersionBeforeGap = 0x08002013;
inline constexpr uint32_t kFirstConventionVersionAfterGap = 0x08002113;

class ExtFuncLinkSaveInfo : public BasicLinkSaveInfo {
public:
    explicit ExtFuncLinkSaveInfo(uint32_t typeCode) : BasicLinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    // SetIdentity, then the identity's name taken as a linker name.
    MgErr SetIdentityFromLinkerName(LinkIdentity const& id, Path_t** base);
    // Splits the joined segments into library (the new only segment),
    // function, convention and wildcard flag.
    MgErr SetFromLinkerName(CPStrList const& name);
    // The linker name of the first segment and the function (256 bytes);
    // 2 when it would exceed 255 characters.
    MgErr GetLinkerName(unsigned char* out) const;

    GenericList<int32_t> m_offsets;
    unsigned char m_funcName[256] = {0};
    int32_t m_wildcardLib = 0;
    int32_t m_callConv = 0;

private:
    MgErr FlattenLegacy(ZBDataWriter* writer) const;
    MgErr UnFlattenLegacy(ZBDataReader* reader);
    // A wildcarded library takes this platform's extension.
    MgErr PutPlatformExtension();
};
