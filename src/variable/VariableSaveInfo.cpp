/*
 * Reads and writes the saved record of a variable reference, whose layout depends on the stream's
 * version. The container-item part comes first, then the third text, then the state flags in newer
 * streams. Writer and reader must keep this order and the same version test for the flags, or the
 * fields after them shift.
 */
#include "variable/VariableSaveInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/MemoryManager.h"

namespace VariableLinkRef {

namespace {

void DisposeText(LStrHandle* h) {
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(h));
}

}  // namespace

MgErr VariableStateInfo::Flatten(ZBDataWriter* writer) const {
    for (uint8_t flag : flags)
        writer->WriteBool(flag);
    return writer->GetError();
}

MgErr VariableStateInfo::UnFlatten(ZBDataReader* reader) {
    for (uint8_t& flag : flags)
        flag = reader->ReadBool();
    read = true;
    return reader->GetError();
}

VariableSaveInfoImpl::~VariableSaveInfoImpl() {
    DisposeText(&m_thirdText);
}

MgErr VariableSaveInfoImpl::Flatten(ZBDataWriter* writer) const {
    if (MgErr const err = BaseToCItemSaveInfo::Flatten(writer))
        return err;
    writer->WriteLStr(m_thirdText ? *m_thirdText : nullptr);
    if (writer->GetVersion() > kLastStatelessVariableVersion)
        return m_state.Flatten(writer);
    return writer->GetError();
}

MgErr VariableSaveInfoImpl::UnFlatten(ZBDataReader* reader) {
    if (MgErr const err = BaseToCItemSaveInfo::UnFlatten(reader))
        return err;
    // The base record has been read by now, so clearing the GUID does not move the stream
    // position.
    if (reader->GetVersion() <= kLastGuidlessVariableVersion)
        m_itemGuid = _TDGUID();
    return UnFlattenInternal(reader);
}

MgErr VariableSaveInfoImpl::UnFlattenInternal(ZBDataReader* reader) {
    uint32_t const version = reader->GetVersion();
    // A record may be read into twice; the text it owns goes first so that it does not leak.
    DisposeText(&m_thirdText);
    m_thirdText = ReadSavedLStr(reader);
    // Versions 0x08102008 to 0x08102018 store the flags but have their third text dropped here,
    // after it was read to get past it.
    if (version < kFirstThirdTextVariableVersion)
        DisposeText(&m_thirdText);
    if (version > kLastStatelessVariableVersion)
        m_state.UnFlatten(reader);
    return reader->GetError();
}

LinkRefSaveInfo* VariableSaveInfoImpl::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<VariableSaveInfoImpl>(err, typeCode, reader);
}

MgErr UnFlattenVariableRef(ZBDataReader* reader, LinkObj*, LoadState*) {
    // The local record frees its text when it leaves scope, on errors too.
    VariableSaveInfoImpl record(kLinkRefVIToVariable);
    return record.UnFlatten(reader);
}

}  // namespace VariableLinkRef
