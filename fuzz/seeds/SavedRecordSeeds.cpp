// Seeds of the saved link records: a filled record of every class, written
// by its own Flatten at every version word of the target's table.
#include <cstring>

#include "SavedRecordClasses.h"
#include "SeedCorpus.h"
#include "linker/refs/LStrHandleText.h"
#include "manager/path/PathManager.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

// The casts below stand side by side, not in an else chain, so a record gets the fields of each
// listed class it derives from. Without a descriptor, m_descriptor stays as the record was made.
void Fill(LinkRefSaveInfo& r, bool descriptor) {
    static constexpr uint8_t kInt32[] = {0x00, 0x04, 0x00, 0x03};
    auto const* ext = dynamic_cast<ExtFuncLinkSaveInfo*>(&r);
    r.m_name.Insert(reinterpret_cast<unsigned char const*>(ext ? "\x06" "lib.so" : "\x09" "lib.lvlib"), -1);
    if (!ext)
        r.m_name.Insert(reinterpret_cast<unsigned char const*>("\x04" "a.vi"), -1);
    // The length byte is a literal of its own because a hex escape takes all hex digits after it:
    // "\x01c" would be the one character 0x1C, not the length 1 and a 'c'.
    static unsigned char const kC[] = "\x01" "c", kA[] = "\x04" "a.vi";
    r.m_path = FMakePath(nullptr, fAbsPath, kC, kA, nullptr);
    if (auto* t = dynamic_cast<TypedLinkSaveInfo*>(&r)) {
        if (descriptor)
            t->m_descriptor = TDRFromFlatTD(kInt32, sizeof kInt32, 0, 0);
        t->m_viInfo = VILinkRefInfo(1, 1, 2, 3, 4, 0x41424344, 0x45464748, 7);
    }
    if (auto* o = dynamic_cast<OffsetLinkSaveInfo*>(&r))
        o->m_offsets.Insert(16, GenericList<int32_t>::kEnd);
    if (auto* h = dynamic_cast<HeapToVILinkSaveInfo*>(&r))
        h->m_secondPath = FMakePath(nullptr, fAbsPath, kC, nullptr);
    // Four bytes are the length 3 and the three letters; the literal's NUL is not copied. The
    // function name below is copied the same way, with 3 bytes for "fn".
    if (auto* a = dynamic_cast<AliasedLinkSaveInfo*>(&r))
        std::memcpy(a->m_alias, "\x03" "abc", 4);
    if (auto* c = dynamic_cast<DSToCINLinkSaveInfo*>(&r))
        c->m_cinFlag = 1;
    if (auto* s = dynamic_cast<StaticLinkSaveInfo*>(&r))
        s->m_staticWord = 9;
    if (auto* c = dynamic_cast<BaseToCItemSaveInfo*>(&r)) {
        TextToLStrHandle("lib.lvlib", c->m_firstText);
        TextToLStrHandle("var", c->m_secondText);
        c->m_itemGuid.data1 = 0x01234567;
        c->m_itemGuid.data4[7] = 0x10;
    }
    if (auto* h = dynamic_cast<HeapToCItemSaveInfo*>(&r))
        h->m_offsets.Insert(24, GenericList<int32_t>::kEnd);
    if (auto* f = dynamic_cast<BaseToFileSaveInfo*>(&r)) {
        f->m_linkageName = "config";
        f->m_modDate = 0xD0000001;
    }
    if (auto* f = dynamic_cast<FileLinkSaveInfo*>(&r))
        f->m_word = 3;
    if (auto* o = dynamic_cast<OffsetFileLinkSaveInfo*>(&r))
        o->m_offsets.Insert(12, GenericList<int32_t>::kEnd);
    if (auto* e = dynamic_cast<EIOCItemSaveInfo*>(&r)) {
        TextToLStrHandle("cfg", e->m_thirdText);
        e->m_flag = 1;
    }
    if (auto* e = dynamic_cast<ExtFuncLinkSaveInfo*>(&r)) {
        e->m_offsets.Insert(8, GenericList<int32_t>::kEnd);
        std::memcpy(e->m_funcName, "\x02" "fn", 3);
        e->m_callConv = 1;
    }
}

}  // namespace

void WriteSavedRecordSeeds(SeedCorpus& corpus) {
    for (size_t ci = 0; ci < kSavedRecordClassCount; ++ci) {
        SavedRecordClass const& c = kSavedRecordClasses[ci];
        for (size_t vi = 0; vi < kSavedRecordVersionCount; ++vi) {
            // Each version gets a record of its own. Fill inserts into the name and offset lists,
            // so a record filled a second time would hold the entries of both rounds.
            uint32_t const version = kSavedRecordVersions[vi];
            std::unique_ptr<LinkRefSaveInfo> const r = c.make(c.code);
            // Descriptors of the oldest streams are in the old flat form.
            Fill(*r, version > kFlatTDLastOldVersion);
            // The selector is the two table indices, one byte each, so neither table may grow past
            // 256 entries. The result is not looked at: a record that cannot be flattened at a
            // version gives no seed and leaves the corpus unfailed, while a failed file write is
            // remembered by the corpus itself.
            AddSavedRecordSeed(corpus, "SavedLinkRecordFuzz", c.name, *r, version, {uint8_t(ci), uint8_t(vi)});
        }
    }
}
