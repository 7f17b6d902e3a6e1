// The saved link records: one per link reference in a VI file. A record
// carries the reference's four-character code, the qualified name and path
// of what it refers to, and what its kind adds. Flatten writes the code and
// the rest; the code is read before UnFlatten, which reads the rest. Both
// follow the layout of the stream's version word.
#pragma once

#include <cstdint>
#include <new>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

class LinkIdentity;
class ZBDataReader;
class ZBDataWriter;

class LinkRefSaveInfo {
public:
    explicit LinkRefSaveInfo(uint32_t typeCode) : m_typeCode(typeCode) {}
    LinkRefSaveInfo(LinkRefSaveInfo const&) = delete;
    LinkRefSaveInfo& operator=(LinkRefSaveInfo const&) = delete;

    virtual MgErr Flatten(ZBDataWriter* writer) const = 0;
    virtual ~LinkRefSaveInfo();
    virtual MgErr UnFlatten(ZBDataReader* reader) = 0;

    // The identity's name segments and a copy of its path, an absolute one
    // kept as a pseudo path or relative to base (may be null); 2 and no
    // path when it cannot be encoded.
    MgErr SetIdentity(LinkIdentity const& id, Path_t** base);

    uint32_t m_typeCode;
    CPStrList m_name;
    Path_t** m_path = nullptr;  // owned
};

// The code, align 4, the name list, align 2, the path.
class BasicLinkSaveInfo : public LinkRefSaveInfo {
public:
    explicit BasicLinkSaveInfo(uint32_t typeCode) : LinkRefSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);
};

// Builds a record of the class with the code and reads it: null with the
// error when it cannot be made (2) or read.
template <class Record>
LinkRefSaveInfo* ReadSaveInfo(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    Record* const record = new (std::nothrow) Record(typeCode);
    if (!record) {
        *err = mFullErr;
        return nullptr;
    }
    *err = record->UnFlatten(reader);
    if (*err) {
        delete record;
        return nullptr;
    }
    return record;
}

// Version words at which the layouts change.
inline constexpr uint32_t kLastLegacyTypedVersion = 0x08002183;
inline constexpr uint32_t kFirstOffsetListVersion = 0x08006008;
inline constexpr uint32_t kLastLegacyExtFuncVersion = 0x08006007;
inline constexpr uint32_t kLastLastSegmentNameVersion = 0x08001FFF;
inline constexpr uint32_t kLastCodelessVersion = 0x06002037;
