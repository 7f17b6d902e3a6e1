/*
 * Saves and loads records of references to container items: the basic record, two texts and a GUID
 * in text form, with an offset list added for the heap kind. The texts are handles the record
 * owns, released in the destructor and before each reload. ReadSavedLStr tests each string's count
 * before the string is read.
 */
#include "linker/refs/CItemSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/SaveInfoFields.h"
#include "linker/refs/LStrHandleText.h"
#include "manager/memory/MemoryManager.h"

namespace {

void DisposeText(LStrHandle* h) {
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(h));
}

}  // namespace

LStrHandle ReadSavedLStr(ZBDataReader* reader) {
    uint8_t const* const count = reader->PeekBytes(4);
    // The count is peeked, not consumed, so ReadLStr still finds the whole string.
    if (count && !SavedCountFits(reader, reader->GetEndianizer().ReadALong(count), 1))
        return nullptr;
    return reader->ReadLStr();
}

BaseToCItemSaveInfo::~BaseToCItemSaveInfo() {
    DisposeText(&m_secondText);
    DisposeText(&m_firstText);
}

MgErr BaseToCItemSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = BasicLinkSaveInfo::Flatten(writer))
        return err;
    LStrHandle guidText = nullptr;
    MgErr const err = VrqGuidToLStrHandle(m_itemGuid, guidText);
    // The GUID is converted before any text is written, so a failed conversion leaves out all
    // three strings, not just the last.
    if (!err) {
        writer->WriteLStr(m_firstText ? *m_firstText : nullptr);
        writer->WriteLStr(m_secondText ? *m_secondText : nullptr);
        writer->WriteLStr(*guidText);
    }
    DisposeText(&guidText);
    return err ? err : writer->GetError();
}

MgErr BaseToCItemSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = BasicLinkSaveInfo::UnFlatten(reader))
        return err;
    // Releasing the old handle first lets the same record be read again without leaking its texts.
    DisposeText(&m_firstText);
    m_firstText = ReadSavedLStr(reader);
    DisposeText(&m_secondText);
    m_secondText = ReadSavedLStr(reader);
    LStrHandle guidText = ReadSavedLStr(reader);
    LStrHandleToVrqGuid(guidText, &m_itemGuid);
    DisposeText(&guidText);
    return reader->GetError();
}

LinkRefSaveInfo* BaseToCItemSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<BaseToCItemSaveInfo>(err, typeCode, reader);
}

MgErr HeapToCItemSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = BaseToCItemSaveInfo::Flatten(writer))
        return err;
    WriteInt32List(writer, m_offsets);
    return writer->GetError();
}

MgErr HeapToCItemSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = BaseToCItemSaveInfo::UnFlatten(reader))
        return err;
    // The branch for counts of 0 or below never reaches ReadInt32List, so the list has to be
    // emptied here.
    m_offsets.Clear();
    uint8_t const* const count = reader->PeekBytes(4);
    // A count of -1 is consumed and gives an empty list; ReadInt32List would refuse it with
    // kBadSavedCount.
    if (count && reader->GetEndianizer().ReadALong(count) <= 0)
        reader->ReadI32();
    else if (MgErr const err = ReadInt32List(reader, &m_offsets))
        return err;
    return reader->GetError();
}

LinkRefSaveInfo* HeapToCItemSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<HeapToCItemSaveInfo>(err, typeCode, reader);
}
