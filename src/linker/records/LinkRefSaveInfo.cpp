#include "linker/records/LinkRefSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/SaveInfoFields.h"

LinkRefSaveInfo::~LinkRefSaveInfo() {
    FDestroyPath(&m_path);
}

MgErr BasicLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    writer->Write4Char(int32_t(m_typeCode));
    writer->Align(4);
    if (MgErr const err = m_name.Flatten(writer))
        return err;
    writer->Align(2);
    writer->WritePath(m_path);
    return writer->GetError();
}

MgErr BasicLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    reader->Align(4);
    if (MgErr const err = ReadNameList(reader, &m_name))
        return err;
    reader->Align(2);
    FDestroyPath(&m_path);
    m_path = reader->ReadPath();
    return reader->GetError();
}

LinkRefSaveInfo* BasicLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<BasicLinkSaveInfo>(err, typeCode, reader);
}
