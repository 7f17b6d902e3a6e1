#include "linker/refs/EIOSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/MemoryManager.h"

EIOCItemSaveInfo::~EIOCItemSaveInfo() {
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&m_thirdText));
}

MgErr EIOCItemSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = BaseToCItemSaveInfo::Flatten(writer))
        return err;
    writer->WriteLStr(m_thirdText ? *m_thirdText : nullptr);
    if (HasFlag(writer->GetVersion()))
        writer->WriteBool(m_flag);
    return writer->GetError();
}

MgErr EIOCItemSaveInfo::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = BaseToCItemSaveInfo::UnFlatten(reader))
        return err;
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&m_thirdText));
    m_thirdText = ReadSavedLStr(reader);
    if (HasFlag(reader->GetVersion()))
        m_flag = reader->ReadBool();
    return reader->GetError();
}

LinkRefSaveInfo* EIOCItemSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<EIOCItemSaveInfo>(err, typeCode, reader);
}
