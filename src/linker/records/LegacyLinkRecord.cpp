#include "linker/records/LegacyLinkRecord.h"

#include <cstring>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/SaveInfoFields.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/text/ZBSubString.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "vi/LinkNameSegments.h"

namespace {

constexpr MgErr kBadDescriptor = 74;

// Above kLastLastSegmentNameVersion the segments joined by ':' (cut at 255
// characters), else the last one.
void LegacyName(CPStrList const& name, uint32_t version, unsigned char* out) {
    out[0] = 0;
    int32_t const count = name.Count();
    if (count == 0)
        return;
    if (version <= kLastLastSegmentNameVersion) {
        ConstPStr const last = name.Get(count - 1);
        std::memcpy(out, last, last[0] + 1u);
        return;
    }
    uint32_t n = 0;
    bool first = true;
    ForEachSegment(name, [&](ConstPStr s) {
        if (!first && n < 255)
            out[1 + n++] = ':';
        first = false;
        uint32_t const take = s[0] < 255 - n ? s[0] : 255 - n;
        std::memcpy(out + 1 + n, s + 1, take);
        n += take;
    });
    out[0] = static_cast<unsigned char>(n);
}

MgErr WriteLegacyDescriptor(ZBDataWriter* writer, TDR const& td) {
    if (td.IsEmpty()) {
        writer->WriteU16(0);
        return mgNoErr;
    }
    uint32_t const size = td.GetFlatTDSize(writer->GetVersion());
    if (size < 2)
        return mgArgErr;
    std::vector<uint8_t> flat(size, 0);
    if (!td.MakeFlatTD(flat.data(), writer->GetVersion()))
        return mgArgErr;
    return WriteLegacyFlatDescriptor(writer, flat.data(), size);
}

// N, then 2N bytes read behind the size word 2N + 2 as a flat descriptor of
// the reader's version.
MgErr ReadLegacyDescriptor(ZBDataReader* reader, TDR* out) {
    uint32_t const n = reader->ReadU16();
    if (n == 0 || !SavedCountFits(reader, n, 2))
        return mgNoErr;
    uint32_t const size = 2 * n + 2;
    std::vector<uint8_t> flat(size);
    flat[0] = uint8_t(size >> 8);
    flat[1] = uint8_t(size);
    reader->ReadBytes(flat.data() + 2, 2 * n);
    if (reader->GetError())
        return mgNoErr;
    *out = TDRFromFlatTD(flat.data(), size, 0, reader->GetVersion());
    return out->IsEmpty() ? kBadDescriptor : mgNoErr;
}

MgErr ReadLegacyName(ZBDataReader* reader, CPStrList* name) {
    unsigned char text[256];
    ReadPaddedPStr(reader, text);
    name->Clear();
    if (reader->GetError())
        return mgNoErr;
    if (reader->GetVersion() <= kLastLastSegmentNameVersion)
        return name->Insert(text, -1);
    return DelimitedNameToCPStrList(ZBSubString(text + 1, text[0]), name);
}

}  // namespace

MgErr WriteLegacyFlatDescriptor(ZBDataWriter* writer, uint8_t const* flat, uint32_t size) {
    if (size < 2 || size > 0x1FFFE)
        return mgArgErr;
    std::vector<uint8_t> padded(flat, flat + size);
    if (size % 2)
        padded.push_back(0);
    uint32_t const n = uint32_t(padded.size()) / 2 - 1;
    padded[0] = uint8_t(n >> 8);
    padded[1] = uint8_t(n);
    writer->WriteBytes(padded.data(), uint32_t(padded.size()));
    return mgNoErr;
}

MgErr FlattenLegacyRecord(ZBDataWriter* writer, TypedLinkSaveInfo const& record, GenericList<int32_t> const* offsets) {
    writer->Write4Char(int32_t(record.m_typeCode));
    unsigned char name[256];
    LegacyName(record.m_name, writer->GetVersion(), name);
    WritePaddedPStr(writer, name);
    if (offsets) {
        WriteInt32List(writer, *offsets);
    } else {
        writer->WriteI32(1);
        writer->WriteI32(-1);
    }
    if (MgErr const err = WriteLegacyDescriptor(writer, record.m_descriptor))
        return err;
    writer->WritePath(record.m_path);
    writer->Align(2);
    // Only where a reader looks for them.
    if (writer->GetVersion() > kLastCodelessVersion) {
        writer->Write4Char(int32_t(record.m_viInfo.m_viCode1));
        writer->Write4Char(int32_t(record.m_viInfo.m_viCode2));
        writer->WriteI32(record.m_viInfo.m_viWord);
    }
    return writer->GetError();
}

MgErr UnFlattenLegacyRecord(ZBDataReader* reader, TypedLinkSaveInfo& record, GenericList<int32_t>* offsets) {
    MgErr err = ReadLegacyName(reader, &record.m_name);
    MgErr const listErr = ReadInt32List(reader, offsets);
    if (!err)
        err = listErr;
    record.m_descriptor = TDR();
    MgErr const tdErr = ReadLegacyDescriptor(reader, &record.m_descriptor);
    if (!err)
        err = tdErr;
    FDestroyPath(&record.m_path);
    record.m_path = reader->ReadPath();
    reader->Align(2);
    uint32_t code1 = 0, code2 = 0;
    int32_t word = 0;
    if (!err && !reader->GetError() && reader->GetVersion() > kLastCodelessVersion) {
        code1 = uint32_t(reader->Read4Char());
        code2 = uint32_t(reader->Read4Char());
        word = reader->ReadI32();
    }
    record.m_viInfo = VILinkRefInfo(VILinkRefInfo::kInScope, 1, 0, 0, 0, code1, code2, word);
    return err ? err : reader->GetError();
}
