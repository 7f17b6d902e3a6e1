// The saved record of a VI's local-configuration item: the container-item
// record, a third text and a Boolean, which 'EiVr' records carry only from
// kFirstEIOBoolVersion.
#pragma once

#include <cstdint>

#include "linker/refs/CItemSaveInfo.h"
#include "manager/report/FourCharCode.h"

inline constexpr uint32_t kLinkRefVIToEIO = FourCharCode("EiVr");
inline constexpr uint32_t kFirstEIOBoolVersion = 0x08006099;

class EIOCItemSaveInfo : public BaseToCItemSaveInfo {
public:
    explicit EIOCItemSaveInfo(uint32_t typeCode) : BaseToCItemSaveInfo(typeCode) {}
    ~EIOCItemSaveInfo() override;
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    LStrHandle m_thirdText = nullptr;  // owned
    uint8_t m_flag = 0;

private:
    bool HasFlag(uint32_t version) const { return m_typeCode != kLinkRefVIToEIO || version >= kFirstEIOBoolVersion; }
};
