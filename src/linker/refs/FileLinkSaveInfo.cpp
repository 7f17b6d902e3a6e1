#include "linker/refs/FileLinkSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/SaveInfoFields.h"

namespace {

bool HasWord(uint32_t version) {
    return version > kLastWordlessFilePathVersion;
}

}  // namespace

MgErr BaseToFileSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = BasicLinkSaveInfo::Flatten(writer))
        return err;
    writer->WriteI32(int32_t(m_linkageName.size()));
    if (!m_linkageName.empty())
        writer->WriteBytes(m_linkageName.data(), uint32_t(m_linkageName.size()));
    writer->Align(4);
    writer->WriteU32(m_modDate);
    return writer->GetError();
}

MgErr BaseToFileSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = BasicLinkSaveInfo::UnFlatten(reader))
        return err;
    int32_t const count = reader->ReadI32();
    if (!SavedCountFits(reader, count, 1))
        return reader->GetError();
    m_linkageName.assign(size_t(count), '\0');
    if (count)
        reader->ReadBytes(m_linkageName.data(), uint32_t(count));
    reader->Align(4);
    m_modDate = reader->ReadU32();
    return reader->GetError();
}

LinkRefSaveInfo* BaseToFileSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<BaseToFileSaveInfo>(err, typeCode, reader);
}

MgErr FileLinkSaveInfo::FlattenFields(ZBDataWriter* writer, bool withWord) const {
    writer->Write4Char(int32_t(m_typeCode));
    if (withWord)
        writer->WriteU32(m_word);
    writer->WritePath(m_path);
    writer->Align(4);
    return writer->GetError();
}

MgErr FileLinkSaveInfo::UnFlattenFields(ZBDataReader* reader, bool withWord) {
    if (withWord)
        m_word = reader->ReadU32();
    FDestroyPath(&m_path);
    m_path = reader->ReadPath();
    reader->Align(4);
    return reader->GetError();
}

MgErr FileLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    return FlattenFields(writer, true);
}

MgErr FileLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    return UnFlattenFields(reader, true);
}

LinkRefSaveInfo* FileLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<FileLinkSaveInfo>(err, typeCode, reader);
}

MgErr OffsetFileLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = FlattenFields(writer, HasWord(writer->GetVersion())))
        return err;
    WriteInt32List(writer, m_offsets);
    return writer->GetError();
}

MgErr OffsetFileLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = UnFlattenFields(reader, HasWord(reader->GetVersion())))
        return err;
    if (MgErr const err = ReadInt32List(reader, &m_offsets))
        return err;
    return reader->GetError();
}

LinkRefSaveInfo* OffsetFileLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<OffsetFileLinkSaveInfo>(err, typeCode, reader);
}
