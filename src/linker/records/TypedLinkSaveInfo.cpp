/*
 * Saves and loads the link records that carry a type descriptor and VI information, choosing the
 * layout from the stream's version. Each class runs its base's part first and appends its own
 * fields, so writer and reader must keep the same order and the same version tests. FlattenCurrent
 * and UnFlattenCurrent hold the newer shared layout; older streams go through the legacy record
 * functions. The static Read methods build a record and fill it through UnFlatten.
 */
#include "linker/records/TypedLinkSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/LegacyLinkRecord.h"
#include "linker/records/SaveInfoFields.h"

MgErr TypedLinkSaveInfo::FlattenCurrent(ZBDataWriter* writer) const {
    if (MgErr const err = BasicLinkSaveInfo::Flatten(writer))
        return err;
    // The base part leaves the stream aligned for a path, and the descriptor follows it directly;
    // an error stops the record before the VI information.
    writer->WriteTD(m_descriptor);
    if (MgErr const err = writer->GetError())
        return err;
    return m_viInfo.Flatten(writer);
}

MgErr TypedLinkSaveInfo::UnFlattenCurrent(ZBDataReader* reader) {
    if (MgErr const err = BasicLinkSaveInfo::UnFlatten(reader))
        return err;
    m_descriptor = reader->ReadTD();
    if (MgErr const err = reader->GetError())
        return err;
    return m_viInfo.UnFlatten(reader);
}

MgErr TypedLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (writer->GetVersion() <= kLastLegacyTypedVersion)
        return FlattenLegacyRecord(writer, *this, nullptr);
    return FlattenCurrent(writer);
}

MgErr TypedLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (reader->GetVersion() <= kLastLegacyTypedVersion)
        return UnFlattenLegacyRecord(reader, *this, nullptr);
    return UnFlattenCurrent(reader);
}

LinkRefSaveInfo* TypedLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<TypedLinkSaveInfo>(err, typeCode, reader);
}

MgErr OffsetLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    // This switch comes later than the plain typed record's. At version 0x08004000, for example, a
    // typed record uses the current layout while an offset record still uses the legacy one, which
    // takes the offsets as its third argument.
    if (writer->GetVersion() < kFirstOffsetListVersion)
        return FlattenLegacyRecord(writer, *this, &m_offsets);
    if (MgErr const err = FlattenCurrent(writer))
        return err;
    WriteInt32List(writer, m_offsets);
    return writer->GetError();
}

MgErr OffsetLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (reader->GetVersion() < kFirstOffsetListVersion)
        return UnFlattenLegacyRecord(reader, *this, &m_offsets);
    if (MgErr const err = UnFlattenCurrent(reader))
        return err;
    // Two errors are possible: the list's own, returned here, and the reader's, such as a refused
    // count, picked up by the return below.
    if (MgErr const err = ReadInt32List(reader, &m_offsets))
        return err;
    return reader->GetError();
}

LinkRefSaveInfo* OffsetLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<OffsetLinkSaveInfo>(err, typeCode, reader);
}

MgErr DSToCINLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = OffsetLinkSaveInfo::Flatten(writer))
        return err;
    if (writer->GetVersion() > kLastCINFlaglessVersion)
        writer->WriteBool(m_cinFlag);
    return writer->GetError();
}

MgErr DSToCINLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    MgErr const err = OffsetLinkSaveInfo::UnFlatten(reader);
    // A failed base read and a stream too old for the flag both end in the else branch. There
    // m_cinFlagAbsent is 1, which tells a flag that was not read from one stored as 0.
    if (!err && reader->GetVersion() > kLastCINFlaglessVersion) {
        m_cinFlag = reader->ReadBool();
        m_cinFlagAbsent = 0;
    } else {
        m_cinFlag = 0;
        m_cinFlagAbsent = 1;
    }
    return err ? err : reader->GetError();
}

LinkRefSaveInfo* DSToCINLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<DSToCINLinkSaveInfo>(err, typeCode, reader);
}

MgErr StaticLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = TypedLinkSaveInfo::Flatten(writer))
        return err;
    // No version test guards this word, so it follows the legacy layout as well as the current
    // one.
    writer->WriteI32(m_staticWord);
    return writer->GetError();
}

MgErr StaticLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = TypedLinkSaveInfo::UnFlatten(reader))
        return err;
    m_staticWord = reader->ReadI32();
    return reader->GetError();
}

LinkRefSaveInfo* StaticLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<StaticLinkSaveInfo>(err, typeCode, reader);
}
