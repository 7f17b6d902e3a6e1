/*
 * Writes and reads the saved record of an interface reference, whose layout depends on the
 * stream's version. Flatten produces the newest layout only, while UnFlatten picks one of the
 * layouts by version and ends with the stream's own error state. The two UnFlatten functions of
 * the reference kinds use the same record class just to move the reader past their data.
 */
#include "linker/refs/GILinkSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/TypedLinkSaveInfo.h"

namespace {

// The record is read in full even though nothing is kept, because the next record in the stream
// starts where this one ends.
MgErr ReadAndDrop(ZBDataReader* reader) {
    GILinkSaveInfo record(0);
    return record.UnFlatten(reader);
}

}  // namespace

MgErr GILinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = BasicLinkSaveInfo::Flatten(writer))
        return err;
    m_version.Flatten(writer);
    writer->WriteU32(m_interfaceWord);
    return writer->GetError();
}

// Reads the fields in the order Flatten writes them. It returns nothing; a failed read is picked
// up by the GetError call at the end of UnFlatten.
void GILinkSaveInfo::ReadBlock(ZBDataReader* reader) {
    m_version.UnFlatten(reader);
    m_interfaceWord = reader->ReadU32();
}

template <class Older>
MgErr GILinkSaveInfo::UnFlattenOlder(ZBDataReader* reader, uint32_t tempCode, bool withBlock) {
    Older temp(tempCode);
    MgErr err = temp.UnFlatten(reader);
    // The path moves over even when the read failed. Clearing temp.m_path afterwards leaves this
    // record as the sole owner; the names, in contrast, are copied, and only after a clean read.
    FDestroyPath(&m_path);
    m_path = temp.m_path;
    temp.m_path = nullptr;
    if (!err)
        err = m_name.CopyFrom(temp.m_name);
    if (!err && withBlock)
        ReadBlock(reader);
    return err;
}

// A short block shows as the stream's error, so that the records after it
// are not read from the wrong place.
MgErr GILinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    uint32_t const version = reader->GetVersion();
    MgErr err = mgNoErr;
    if (version > kLastLegacyTypedVersion) {
        err = BasicLinkSaveInfo::UnFlatten(reader);
        if (!err)
            ReadBlock(reader);
    } else if (version > kLastOffsetGIVersion) {
        err = UnFlattenOlder<TypedLinkSaveInfo>(reader, m_typeCode, true);
    } else {
        // Version 0x08002146 gives an offset record with no block, 0x08002147 to 0x08002157 an
        // offset record with the block, and 0x08002158 already takes the typed branch above.
        err = UnFlattenOlder<OffsetLinkSaveInfo>(reader, 0, version > kLastBlocklessGIVersion);
    }
    return err ? err : reader->GetError();
}

LinkRefSaveInfo* GILinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<GILinkSaveInfo>(err, typeCode, reader);
}

MgErr VIToXCtlInterfaceRef::UnFlatten(ZBDataReader* reader, LinkObj*, LoadState*) {
    return ReadAndDrop(reader);
}

MgErr VIToZIdevInterfaceRef::UnFlatten(ZBDataReader* reader, LinkObj*, LoadState*) {
    return ReadAndDrop(reader);
}
