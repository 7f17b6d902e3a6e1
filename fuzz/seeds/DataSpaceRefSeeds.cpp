// Seeds of the data-space reference readers: a record of every kind at every
// version word of the target's table, its offsets in the refer's data area
// and at the proxy caller's header word.
#include <cstdio>
#include <cstring>
#include <string>

#include "DataSpaceRefKinds.h"
#include "FuzzSupport.h"
#include "SeedCorpus.h"
#include "data/flatten/ZBDataWriter.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

void Fill(LinkRefSaveInfo& r) {
    static unsigned char const kName[] = "\x06" "Sub.vi";
    r.m_name.Insert(kName, -1);
    int32_t const offsets[] = {kDataSpaceHeaderSize, kDataSpaceHeaderSize + 16, kProxyCallerDSWord};
    if (auto* o = dynamic_cast<OffsetLinkSaveInfo*>(&r))
        for (int32_t offset : offsets)
            o->m_offsets.Insert(offset, GenericList<int32_t>::kEnd);
    if (auto* e = dynamic_cast<ExtFuncLinkSaveInfo*>(&r)) {
        e->m_offsets.Insert(kDataSpaceHeaderSize, GenericList<int32_t>::kEnd);
        std::memcpy(e->m_funcName, "\x02" "fn", 3);
    }
    if (auto* c = dynamic_cast<DSToCINLinkSaveInfo*>(&r))
        c->m_cinFlag = 1;
}

// The record twice over, so that the second names the reference the first made.
void TwiceSeed(SeedCorpus& corpus, char const* kind, LinkRefSaveInfo const& record, uint32_t version,
               std::initializer_list<uint8_t> selector) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    if (record.Flatten(&writer) != mgNoErr)
        return;
    Bytes const bytes = TakeHandleBytes(out.GetHandle(true));
    if (bytes.size() < 4)
        return;
    Bytes twice(bytes.begin() + 4, bytes.end());
    twice.insert(twice.end(), bytes.begin() + 4, bytes.end());
    char name[16];
    std::snprintf(name, sizeof name, "%08x", version);
    corpus.Add("DataSpaceRefFuzz", std::string(kind) + "-twice-" + name, selector, twice);
}

}  // namespace

void WriteDataSpaceRefSeeds(SeedCorpus& corpus) {
    for (size_t ki = 0; ki < kDataSpaceRefKindCount; ++ki) {
        DataSpaceRefKind const& kind = kDataSpaceRefKinds[ki];
        for (size_t vi = 0; vi < kDataSpaceRefVersionCount; ++vi) {
            uint32_t const version = kDataSpaceRefVersions[vi];
            std::unique_ptr<LinkRefSaveInfo> const r = kind.make(kind.code);
            Fill(*r);
            AddSavedRecordSeed(corpus, "DataSpaceRefFuzz", kind.name, *r, version, {uint8_t(ki), uint8_t(vi)});
            TwiceSeed(corpus, kind.name, *r, version, {uint8_t(ki), uint8_t(vi)});
        }
    }
}
