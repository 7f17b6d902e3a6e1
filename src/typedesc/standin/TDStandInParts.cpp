#include "typedesc/standin/TDStandInParts.h"

#include "manager/text/ZbString.h"
#include "typedesc/core/TDCompare.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/core/TDFactory.h"
#include "typedesc/core/TDHandles.h"
#include "typedesc/core/TDUtility.h"
#include "typedesc/core/TypeManagerObjects.h"

namespace standin {

namespace {

TDImpPtr CheckInPart(TDImpPtr const& p) {
    return p ? CheckInTD(p.get()) : TDImpPtr();
}

TDImpPtr ClonePart(TDImpPtr const& p) {
    return p ? CloneTD(p.get()) : TDImpPtr();
}

}  // namespace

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

TDImpPtr CopyPart(TDImpPtr const& p, TDStandInCopy how) {
    return how == TDStandInCopy::kClone ? ClonePart(p) : CheckInPart(p);
}

bool SamePart(TDImpPtr const& a, TDImpPtr const& b) {
    if (a == b)
        return true;
    return a && b && a->IsSameAs(*b);
}

uint32_t PartHash(TDImpPtr const& p) {
    return p ? p->GetHashValue() : 0;
}

int32_t PartOrder(TDImpPtr const& a, TDImpPtr const& b) {
    return CompareTDAttributes(a.get(), b.get());
}

int32_t PartCmp(TDImpPtr const& a, TDImpPtr const& b, int32_t options) {
    int32_t partOptions = options & ~kCmpTypedefsHandled;
    if (!(options & kCmpPartNames))
        partOptions &= ~kCmpNames;
    return CmpTDs(a.get(), b.get(), partOptions);
}

TDImpPtr BuildPart(TDIter d, uint32_t off, uint32_t options, uint32_t version) {
    TDIter at = d.Advance(off);
    TDImpPtr part;
    if (FlatTDWhole(at))
        ConstructEltTD(part, &at, options, version);
    return part;
}

MgErr WritePartFirst(TDImpPtr const& part, TDDataWriter* writer) {
    if (!part || writer->FindTDIndex(part.get()) >= 0)
        return mgNoErr;
    return TDR(part, 1).FlattenTDForSaving(writer, nullptr);
}

MgErr WritePartIndex(TDImpPtr const& part, TDDataWriter* writer) {
    return part && part->FlattenIndexForSaving(writer) ? mgNoErr : bogusError;
}

MgErr SizePart(TDImpPtr const& part, TDDataWriter* writer, int32_t* record, int32_t* others) {
    int32_t index = writer->FindTDIndex(part.get());
    if (index < 0) {
        int32_t own = 0;
        if (MgErr err = part->GetFlatSizeForSaving(&own, writer, nullptr))
            return err;
        *others += own;
        if (MgErr err = writer->RegisterTD(part, &index))
            return err;
    }
    *record += TDIndexFieldSize(index);
    return mgNoErr;
}

MgErr FinishSavedSize(TDImp const* td, int32_t record, int32_t others, int32_t* size, TDDataWriter* writer,
                      int32_t* index) {
    if (MgErr err = td->TDImp::GetFlatSizeForSaving(&record, writer, index))
        return err;
    *size += record + others;
    return mgNoErr;
}

bool KnownToWriter(TDImp const* td, TDDataWriter* writer, int32_t* index) {
    int32_t const known = writer->FindTDIndex(td);
    if (index)
        *index = known;
    return known >= 0;
}

int32_t LayoutSize(std::vector<TDImpPtr> const& parts, int32_t n, int32_t* alignment) {
    int32_t offset = 0;
    int32_t align = 1;
    for (TDImpPtr const& p : parts) {
        if (!p)
            continue;
        offset = p->AlignDatumCore(offset, n) + p->DataSizeCore(n);
        align = std::max(align, std::min(8, std::max(1, p->GetAlignment(n))));
    }
    if (alignment)
        *alignment = align;
    return AlignOffset(align, offset, 8);
}

int32_t TraverseWithPart(TDImp* td, TDImpPtr const& part, TDVisitor visit, void* context,
                         TDRecursePredicate recurse) {
    int32_t r = visit(td, context);
    if (r == 0 && part && recurse(td))
        r = part->Traverse(visit, context, recurse);
    return r == -1 ? 0 : r;
}

}  // namespace standin
