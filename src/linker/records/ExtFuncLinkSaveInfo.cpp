#include "linker/records/ExtFuncLinkSaveInfo.h"

#include <cstring>

#include "data/flatten/ZBDataReader.h"
#include "exec/extfunc/ExtFuncLinkerName.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/SaveInfoFields.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/app/LibExtensions.h"
#include "manager/text/ZbString.h"

namespace {

// The segments joined by ':', cut at 255 characters.
void JoinSegments(CPStrList const& name, unsigned char* out) {
    uint32_t n = 0;
    for (int32_t i = 0, count = name.Count(); i < count; ++i) {
        ConstPStr const s = name.Get(i);
        if (i > 0 && n < 255)
            out[1 + n++] = ':';
        uint32_t const take = s[0] < 255 - n ? s[0] : 255 - n;
        std::memcpy(out + 1 + n, s + 1, take);
        n += take;
    }
    out[0] = static_cast<unsigned char>(n);
}

}  // namespace

MgErr ExtFuncLinkSaveInfo::SetFromLinkerName(CPStrList const& name) {
    unsigned char joined[256];
    JoinSegments(name, joined);
    unsigned char library[256] = {0};
    m_funcName[0] = 0;
    m_wildcardLib = ParseExtFuncLinkerName(joined, library, m_funcName, &m_callConv) ? 1 : 0;
    m_name.Clear();
    return m_name.Insert(library, -1);
}

MgErr ExtFuncLinkSaveInfo::GetLinkerName(unsigned char* out) const {
    static unsigned char const kNone[1] = {0};
    ConstPStr const library = m_name.Count() > 0 ? m_name.Get(0) : kNone;
    return MakeExtFuncLinkerName(out, library, m_funcName, m_wildcardLib != 0, m_callConv ? 1 : 0);
}

MgErr ExtFuncLinkSaveInfo::FlattenLegacy(ZBDataWriter* writer) const {
    // The legacy record names the function inside the linker name, whose
    // reader refuses an empty one: such a record is not written at all
    // rather than read back as neither library nor function.
    if (m_funcName[0] == 0)
        return mgArgErr;
    OffsetLinkSaveInfo legacy(m_typeCode);
    unsigned char linkerName[256];
    if (MgErr const err = GetLinkerName(linkerName))
        return err;
    if (MgErr const err = legacy.m_name.Insert(linkerName, -1))
        return err;
    legacy.m_offsets = m_offsets;
    legacy.m_path = m_path;
    MgErr const err = m_path ? FPathToPath(&legacy.m_path) : mgNoErr;
    if (!m_path)
        legacy.m_path = FEmptyPath(nullptr);
    if (err || !legacy.m_path) {
        legacy.m_path = nullptr;
        return err ? err : mFullErr;
    }
    return legacy.Flatten(writer);
}

MgErr ExtFuncLinkSaveInfo::UnFlattenLegacy(ZBDataReader* reader) {
    OffsetLinkSaveInfo legacy(m_typeCode);
    if (MgErr const err = legacy.UnFlatten(reader))
        return err;
    if (MgErr const err = SetFromLinkerName(legacy.m_name))
        return err;
    m_offsets = legacy.m_offsets;
    FDestroyPath(&m_path);
    m_path = legacy.m_path;
    legacy.m_path = nullptr;
    uint32_t const version = reader->GetVersion();
    if (version <= kLastOldConventionVersion ||
        (version > kLastConventionVersionBeforeGap && version < kFirstConventionVersionAfterGap))
        m_callConv = 0;
    return mgNoErr;
}

MgErr ExtFuncLinkSaveInfo::PutPlatformExtension() {
    if (!m_wildcardLib || m_name.Count() != 1)
        return mgNoErr;
    unsigned char library[256];
    std::memcpy(library, m_name.Get(0), m_name.Get(0)[0] + 1u);
    if (MgErr const err = SetLibExtension(library, m_path, false))
        return err;
    if (PStrCaseCmp(library, m_name.Get(0)) == 0)
        return mgNoErr;
    m_name.Clear();
    return m_name.Insert(library, -1);
}

MgErr ExtFuncLinkSaveInfo::Flatten(ZBDataWriter* writer) const {
    if (writer->GetVersion() <= kLastLegacyExtFuncVersion)
        return FlattenLegacy(writer);
    if (MgErr const err = BasicLinkSaveInfo::Flatten(writer))
        return err;
    WriteInt32List(writer, m_offsets);
    WritePaddedPStr(writer, m_funcName);
    writer->WriteU8(m_wildcardLib ? 1 : 0);
    writer->WriteU8(m_callConv ? 1 : 0);
    return writer->GetError();
}

MgErr ExtFuncLinkSaveInfo::UnFlatten(ZBDataReader* reader) {
    MgErr err = mgNoErr;
    if (reader->GetVersion() <= kLastLegacyExtFuncVersion) {
        err = UnFlattenLegacy(reader);
    } else {
        err = BasicLinkSaveInfo::UnFlatten(reader);
        if (!err)
            err = ReadInt32List(reader, &m_offsets);
        if (!err) {
            ReadPaddedPStr(reader, m_funcName);
            m_wildcardLib = reader->ReadU8();
            m_callConv = reader->ReadU8();
            err = reader->GetError();
        }
    }
    if (err)
        return err;
    return PutPlatformExtension();
}

LinkRefSaveInfo* ExtFuncLinkSaveInfo::Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader) {
    return ReadSaveInfo<ExtFuncLinkSaveInfo>(err, typeCode, reader);
}
