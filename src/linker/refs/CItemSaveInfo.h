// The saved records of references to items inside a container: the basic
// record, the item's two texts and its GUID as text, all long strings; the
// heap kind adds its data-space offsets.
#pragma once

#include <cstdint>

#include "linker/records/LinkRefSaveInfo.h"
#include "manager/report/LStr.h"
#include "manager/text/GenericList.h"
#include "typedesc/refnum/TDGUID.h"

class BaseToCItemSaveInfo : public BasicLinkSaveInfo {
public:
    explicit BaseToCItemSaveInfo(uint32_t typeCode) : BasicLinkSaveInfo(typeCode) {}
    ~BaseToCItemSaveInfo() override;
    // Writes every field the reader reads, the GUID in its text form.
    MgErr Flatten(ZBDataWriter* writer) const override;
    // An absent or malformed GUID text leaves the GUID as it was.
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    LStrHandle m_firstText = nullptr;   // owned
    LStrHandle m_secondText = nullptr;  // owned
    _TDGUID m_itemGuid;
};

// The container-item record, an int32 count and that many int32 offsets; a
// count of 0 or below reads none.
class HeapToCItemSaveInfo : public BaseToCItemSaveInfo {
public:
    explicit HeapToCItemSaveInfo(uint32_t typeCode) : BaseToCItemSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    GenericList<int32_t> m_offsets;
};

// A long string whose count is checked against the bytes left first; null
// for the empty one and after an error.
LStrHandle ReadSavedLStr(ZBDataReader* reader);
