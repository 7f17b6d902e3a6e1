#include "typedesc/standin/TDStandInParts.h"

#include "manager/text/ZbString.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/core/TDUtility.h"

namespace standin {

TDIter ValidInner(TDIter flat, uint32_t version) {
    TDIter const inner = SkipTypedefWrappers(flat);
    return inner && FlatTDPartsEnd(inner, version) >= 0 ? inner : TDIter();
}

uint32_t PaddedSize(TDStandInPStr const& s) {
    return s.empty() ? 2 : (static_cast<uint32_t>(s[0]) + 2u) & ~1u;
}

uint32_t ReadFlatPadded(TDIter d, uint32_t off, TDStandInPStr* out) {
    uint32_t const n = d.Ptr()[off];
    out->clear();
    if (n)
        out->assign(d.Ptr() + off, d.Ptr() + off + 1 + n);
    return off + ((n + 2u) & ~1u);
}

uint32_t WriteFlatPadded(TDIter d, uint32_t off, TDStandInPStr const& s) {
    if (!s.empty())
        PStrCpyPadToEven(d.Ptr() + off, s.data());
    return off + PaddedSize(s);
}

void WriteSavedPadded(TDDataWriter* writer, TDStandInPStr const& s) {
    static unsigned char const kEmpty[1] = {0};
    writer->WritePStr(s.empty() ? kEmpty : s.data(), 2);
}

void ReadSavedPadded(TDDataReader* reader, TDStandInPStr* out) {
    unsigned char text[256];
    reader->ReadPStr(text, 2);
    out->clear();
    if (!reader->GetError() && text[0])
        out->assign(text, text + 1 + text[0]);
}

uint32_t PStrHash(TDStandInPStr const& s) {
    return s.empty() ? 0 : HashPString(s.data());
}

int32_t PStrOrder(TDStandInPStr const& a, TDStandInPStr const& b) {
    if (a.empty() || b.empty())
        return static_cast<int32_t>(!a.empty()) - static_cast<int32_t>(!b.empty());
    return PStrCmp(a.data(), b.data());
}

MgErr FinishSavedSize(TDImp const* td, int32_t record, int32_t* size, TDDataWriter* writer, int32_t* index) {
    if (MgErr err = td->TDImp::GetFlatSizeForSaving(&record, writer, index))
        return err;
    *size += record;
    return mgNoErr;
}

bool KnownToWriter(TDImp const* td, TDDataWriter* writer, int32_t* index) {
    int32_t const known = writer->FindTDIndex(td);
    if (index)
        *index = known;
    return known >= 0;
}

}  // namespace standin
