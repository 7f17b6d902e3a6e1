/*
 * Writes and reads a VI reference's scope, library version and three words, with one version test
 * deciding in both directions whether the first two are present.
 */
#include "linker/records/VILinkRefInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"

MgErr VILinkRefInfo::Flatten(ZBDataWriter* writer) const {
    if (writer->GetVersion() > kLastUnscopedVIInfoVersion) {
        writer->WriteU32(m_scope);
        m_libVersion.Flatten(writer);
    }
    writer->Write4Char(int32_t(m_viCode1));
    writer->Write4Char(int32_t(m_viCode2));
    writer->WriteI32(m_viWord);
    return writer->GetError();
}

MgErr VILinkRefInfo::UnFlatten(ZBDataReader* reader) {
    if (reader->GetVersion() > kLastUnscopedVIInfoVersion) {
        m_scope = reader->ReadU32();
        m_libVersion.UnFlatten(reader);
    } else {
        // Setting both fields keeps values from an earlier read, or the default kScopeUnknown,
        // from surviving an older stream.
        m_scope = kInScope;
        m_libVersion = LibVersion{};
    }
    m_viCode1 = uint32_t(reader->Read4Char());
    m_viCode2 = uint32_t(reader->Read4Char());
    m_viWord = reader->ReadI32();
    return reader->GetError();
}
