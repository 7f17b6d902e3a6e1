// Seeds of the set-aside saved records: a filled record of every kind,
// written by its own Flatten at every version word of the target's table.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "SeedCorpus.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "SetAsideRecordClasses.h"
#include "dotnet/DNAssemblyName.h"
#include "linker/refs/LStrHandleText.h"
#include "manager/path/PathManager.h"

namespace {

// Builds the record class that belongs to c.code, fills the fields only that class has, and then
// fills what the kinds share: name, path and, where there are any, offsets. The caller owns the
// result.
std::unique_ptr<LinkRefSaveInfo> Filled(SetAsideRecordClass const& c) {
    std::unique_ptr<LinkRefSaveInfo> r;
    if (c.code == kLinkRefActiveXVIToTypeLib) {
        r = std::make_unique<AXLinkSaveInfo>(c.code);
    } else if (c.code == kLinkRefDotNetVIToAsm) {
        // Held by its own type until it is filled, because the base pointer r does not reach these
        // setters and fields.
        auto d = std::make_unique<DNLinkSaveInfo>(c.code);
        DNAssemblyName* name = nullptr;
        // If the name cannot be created, the record goes on without one and is still seeded.
        // Otherwise the name is deleted here once the setter has had it.
        if (CreateDNAssemblyName("Asm", "1.2.3.4", "en-US", "0123456789abcdef", &name) == mgNoErr) {
            d->SetAssemblyName(name);
            delete name;
        }
        d->SetAssemblyFileName("Asm.dll");
        d->m_extraWord = 5;
        r = std::move(d);
    } else if (c.code == kLinkRefVIToVariable) {
        auto v = std::make_unique<VariableLinkRef::VariableSaveInfoImpl>(c.code);
        TextToLStrHandle("lib.lvlib", v->m_firstText);
        TextToLStrHandle("var", v->m_secondText);
        TextToLStrHandle("third", v->m_thirdText);
        v->m_itemGuid.data1 = 0x01234567;
        v->m_state.flags[2] = 1;
        r = std::move(v);
    } else {
        auto g = std::make_unique<GILinkSaveInfo>(c.code);
        g->m_version = LibVersion{1, 2, 3, 4};
        g->m_interfaceWord = 0x0A0B0C0D;
        r = std::move(g);
    }
    r->m_name.Insert(reinterpret_cast<unsigned char const*>("\x07" "Lib.tlb"), -1);
    // The literals are split after the length byte for a reason: "\x01c" in one piece would be the
    // single character 0x1C, since c is a hex digit. The 7 counts the characters of "Lib.tlb".
    static unsigned char const kC[] = "\x01" "c", kLib[] = "\x07" "Lib.tlb";
    r->m_path = FMakePath(nullptr, fAbsPath, kC, kLib, nullptr);
    // Only records derived from OffsetLinkSaveInfo have an offset list; for the others the cast
    // gives null and nothing is inserted.
    if (auto* o = dynamic_cast<OffsetLinkSaveInfo*>(r.get()))
        o->m_offsets.Insert(16, GenericList<int32_t>::kEnd);
    return r;
}

// An interface record of an older form, which has no writer of its own: the
// typed or offset record it was then, followed (but in the oldest form) by
// the version words and the interface word.
void OlderInterfaceSeed(SeedCorpus& corpus, char const* kind, uint32_t version,
                        std::initializer_list<uint8_t> selector) {
    // The version chooses the form: above kLastOffsetGIVersion a typed record, at or below it an
    // offset record.
    std::unique_ptr<LinkRefSaveInfo> older;
    if (version > kLastOffsetGIVersion)
        older = std::make_unique<TypedLinkSaveInfo>(0);
    else
        older = std::make_unique<OffsetLinkSaveInfo>(0);
    older->m_name.Insert(reinterpret_cast<unsigned char const*>("\x07" "Lib.tlb"), -1);
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    if (older->Flatten(&writer) != mgNoErr)
        return;
    // These are the values Filled gives m_version and m_interfaceWord, written by hand in that
    // order: four 16-bit words, then one 32-bit word, 12 bytes in all.
    if (version > kLastBlocklessGIVersion) {
        for (uint16_t word : {1, 2, 3, 4})
            writer.WriteU16(word);
        writer.WriteU32(0x0A0B0C0D);
    }
    Bytes const bytes = TakeHandleBytes(out.GetHandle(true));
    // The seed leaves out the first four bytes, so a shorter result has to be dropped before
    // begin() + 4 is formed.
    if (bytes.size() < 4)
        return;
    char name[16];
    std::snprintf(name, sizeof name, "%08x", version);
    corpus.Add("SetAsideRecordFuzz", std::string(kind) + "-older-" + name, selector, Bytes(bytes.begin() + 4, bytes.end()));
}

}  // namespace

// Crosses each class with each version. The two selector bytes are the indexes into those tables,
// so reordering a table changes what existing seeds select, and an index above 255 would be cut to
// its low byte. A version equal to firstWrittenVersion still takes the older form.
void WriteSetAsideRecordSeeds(SeedCorpus& corpus) {
    for (size_t ci = 0; ci < kSetAsideRecordClassCount; ++ci) {
        SetAsideRecordClass const& c = kSetAsideRecordClasses[ci];
        for (size_t vi = 0; vi < kSetAsideRecordVersionCount; ++vi) {
            uint32_t const version = kSetAsideRecordVersions[vi];
            if (version <= c.firstWrittenVersion)
                OlderInterfaceSeed(corpus, c.name, version, {uint8_t(ci), uint8_t(vi)});
            else
                AddSavedRecordSeed(corpus, "SetAsideRecordFuzz", c.name, *Filled(c), version,
                                   {uint8_t(ci), uint8_t(vi)});
        }
    }
}
