#include "linker/records/HeapLinkSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/SaveInfoFields.h"

MgErr HeapLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = OffsetLinkSaveInfo::UnFlatten(reader))
        return err;
    if (reader->GetVersion() <= kLastNamedHeapPathVersion && !m_path && m_name.Count() > 0) {
        m_path = FMakePath(nullptr, fAbsPath, m_name.Get(0), nullptr);
        if (!m_path)
            return mFullErr;
    }
    return mgNoErr;
}

LinkRefSaveInfo* HeapLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<HeapLinkSaveInfo>(err, typeCode, reader);
}

HeapToVILinkSaveInfo::~HeapToVILinkSaveInfo() {
    FDestroyPath(&m_secondPath);
}

MgErr HeapToVILinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = HeapLinkSaveInfo::Flatten(writer))
        return err;
    if (writer->GetVersion() >= kFirstSecondPathVersion)
        writer->WritePath(m_secondPath);
    return writer->GetError();
}

MgErr HeapToVILinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = HeapLinkSaveInfo::UnFlatten(reader))
        return err;
    if (reader->GetVersion() >= kFirstSecondPathVersion) {
        FDestroyPath(&m_secondPath);
        m_secondPath = reader->ReadPath();
    }
    return reader->GetError();
}

LinkRefSaveInfo* HeapToVILinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<HeapToVILinkSaveInfo>(err, typeCode, reader);
}

MgErr AliasedLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    MgErr const err = writer->GetVersion() < kFirstAliasSecondPathVersion ? HeapLinkSaveInfo::Flatten(writer)
                                                                         : HeapToVILinkSaveInfo::Flatten(writer);
    if (err)
        return err;
    if (writer->GetVersion() >= kFirstAliasVersion)
        WritePaddedPStr(writer, m_alias);
    return writer->GetError();
}

MgErr AliasedLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    MgErr const err = reader->GetVersion() < kFirstAliasSecondPathVersion ? HeapLinkSaveInfo::UnFlatten(reader)
                                                                         : HeapToVILinkSaveInfo::UnFlatten(reader);
    if (err)
        return err;
    if (reader->GetVersion() >= kFirstAliasVersion)
        ReadPaddedPStr(reader, m_alias);
    return reader->GetError();
}

LinkRefSaveInfo* AliasedLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<AliasedLinkSaveInfo>(err, typeCode, reader);
}
