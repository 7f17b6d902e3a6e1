// The records of heap-object references: written as offset records, with a
// second path and an alias in later streams.
#pragma once

#include <cstdint>

#include "linker/records/TypedLinkSaveInfo.h"

// Up to this version a heap record without a path is given one made of its
// first name segment.
inline constexpr uint32_t kLastNamedHeapPathVersion = 0x08206014;
// From this version the heap-to-VI record carries its second path.
inline constexpr uint32_t kFirstSecondPathVersion = 0x08206021;
// From this version the aliased record is a heap-to-VI record.
inline constexpr uint32_t kFirstAliasSecondPathVersion = 0x08206024;
// From this version the aliased record carries its alias.
inline constexpr uint32_t kFirstAliasVersion = 0x08002133;

class HeapLinkSaveInfo : public OffsetLinkSaveInfo {
public:
    explicit HeapLinkSaveInfo(uint32_t typeCode) : OffsetLinkSaveInfo(typeCode) {}
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);
};

class HeapToVILinkSaveInfo : public HeapLinkSaveInfo {
public:
    explicit HeapToVILinkSaveInfo(uint32_t typeCode) : HeapLinkSaveInfo(typeCode) {}
    ~HeapToVILinkSaveInfo() override;
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    Path_t** m_secondPath = nullptr;  // owned
};

class AliasedLinkSaveInfo : public HeapToVILinkSaveInfo {
public:
    explicit AliasedLinkSaveInfo(uint32_t typeCode) : HeapToVILinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    unsigned char m_alias[256] = {0};
};
