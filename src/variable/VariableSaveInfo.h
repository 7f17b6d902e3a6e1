// The saved record of a VI's reference to a shared variable: the
// container-item record, a third item text and, in newer streams, five
// state flags. Variable references are not made here: 'VIVr' records are
// read and dropped.
#pragma once

#include <cstdint>

#include "linker/refs/CItemSaveInfo.h"
#include "manager/report/FourCharCode.h"

class LinkObj;
class LoadState;

inline constexpr uint32_t kLinkRefVIToVariable = FourCharCode("VIVr");
// Up to this version the item GUID is not taken over.
inline constexpr uint32_t kLastGuidlessVariableVersion = 0x08006106;
// Above this version the state flags follow the third text.
inline constexpr uint32_t kLastStatelessVariableVersion = 0x08102007;
// From this version the third text is taken over (before, read and dropped).
inline constexpr uint32_t kFirstThirdTextVariableVersion = 0x08102019;

namespace VariableLinkRef {

struct VariableStateInfo {
    static constexpr int kFlagCount = 5;

    MgErr Flatten(ZBDataWriter* writer) const;
    // Five Booleans; the read flag is set.
    MgErr UnFlatten(ZBDataReader* reader);

    uint8_t flags[kFlagCount] = {};
    bool read = false;
};

class VariableSaveInfoImpl : public BaseToCItemSaveInfo {
public:
    explicit VariableSaveInfoImpl(uint32_t typeCode) : BaseToCItemSaveInfo(typeCode) {}
    ~VariableSaveInfoImpl() override;
    // Every field the reader reads at the writer's version.
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;
    // The part after the container-item record.
    virtual MgErr UnFlattenInternal(ZBDataReader* reader);

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    LStrHandle m_thirdText = nullptr;  // owned
    VariableStateInfo m_state;
};

// Reads one record and drops it: 0 or its first error. No reference is made.
MgErr UnFlattenVariableRef(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

}  // namespace VariableLinkRef
