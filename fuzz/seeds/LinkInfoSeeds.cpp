// Seeds of the link-information block: blocks of no reference, of a saved
// record of every class carried by the fuzz kind, of a descriptor, of an
// unregistered code, and blocks the reader refuses (no public marker, a
// count the records do not match, one cut short), at each version word of
// the target's table; the block's fields by the engine's binary writer, the
// records by their own Flatten.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LinkInfoFuzzTypes.h"
#include "SavedRecordClasses.h"
#include "SeedCorpus.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/refs/VIToVISigSaveInfo.h"
#include "linker/registry/LinkRefRegistry.h"
#include "manager/path/PathText.h"
#include "manager/report/FourCharCode.h"
#include "vi/InstanceVINames.h"

namespace {

// A record as its class's Flatten writes it at the version; empty when it
// cannot be written.
Bytes FlattenedRecord(SavedRecordClass const& c, uint32_t version) {
    std::unique_ptr<LinkRefSaveInfo> const r = c.make(c.code);
    r->m_name.Insert(reinterpret_cast<unsigned char const*>("\x04" "a.vi"), -1);
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    if (r->Flatten(&writer) != mgNoErr)
        return {};
    return TakeHandleBytes(out.GetHandle(true));
}

// The block of the object type with the records (each after its marker),
// count records announced and descriptorWords words of descriptor.
Bytes LinkInfoBlock(uint32_t type, std::vector<Bytes> const& records, int32_t count, int16_t descriptorWords) {
    SeedWriter w;
    w->WriteI16(1);
    w->Write4Char(int32_t(type));
    w->WritePStr(reinterpret_cast<unsigned char const*>("\x09" "holder.vi"), 2);
    w->WriteI16(descriptorWords);
    for (int16_t i = 0; i < descriptorWords; ++i)
        w->WriteI16(0);
    w->WriteI32(count);
    for (Bytes const& r : records) {
        w->WriteI16(2);
        w->WriteBytes(r.data(), uint32_t(r.size()));
    }
    w->WriteI16(3);
    return w.Take();
}

}  // namespace

void WriteLinkInfoSeeds(SeedCorpus& corpus) {
    uint32_t const vi = FourCharCode("ZBIN");
    for (size_t v = 0; v < kLinkInfoVersionCount; ++v) {
        uint32_t const version = kLinkInfoVersions[v];
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", version);
        std::vector<uint8_t> const selector{uint8_t(v)};
        auto add = [&](std::string const& name, Bytes const& block) {
            corpus.Add("UnFlattenRefsFuzz", name + "-" + tag, Concat({Bytes(selector), block}));
        };
        add("empty", LinkInfoBlock(vi, {}, 0, 0));
        add("descriptor", LinkInfoBlock(vi, {}, 0, 2));
        add("miscounted", LinkInfoBlock(vi, {}, 2, 0));
        Bytes unmarked = LinkInfoBlock(vi, {}, 0, 0);
        unmarked[1] = 7;
        add("no-public", unmarked);
        Bytes cut = LinkInfoBlock(vi, {}, 0, 0);
        cut.pop_back();
        add("cut", cut);
        std::vector<Bytes> all;
        for (size_t ci = 0; ci < kSavedRecordClassCount; ++ci) {
            Bytes const record = FlattenedRecord(kSavedRecordClasses[ci], version);
            if (record.empty())
                continue;
            SeedWriter code;
            code->Write4Char(int32_t(kFuzzRecordKind));
            Bytes const carried = Concat({code.Take(), record});
            add(kSavedRecordClasses[ci].name, LinkInfoBlock(vi, {carried}, 1, 0));
            all.push_back(carried);
        }
        // The heap kinds' records last: their kind may have no reader yet.
        std::stable_partition(all.begin(), all.end(), [](Bytes const& r) {
            return !(r.size() >= 8 && r[4] == 'H' && r[5] == 'O' && r[6] == 'X' && r[7] == 'F');
        });
        add("all", LinkInfoBlock(vi, all, int32_t(all.size()), 0));
        SeedWriter unknown;
        unknown->Write4Char(int32_t(FourCharCode("QQQQ")));
        add("unknown", LinkInfoBlock(FourCharCode("VIDS"), {unknown.Take()}, 1, 0));
    }
}

// Seeds of the VI-to-VI target: blocks of a record of each VI reference
// kind naming "a.vi" (under the code the version stores) and of all of
// them, for a caller with and without VI references, and of all of them
// naming an instance VI of the caller; each block written by
// one writer, so that every record keeps its alignment in the block.
void WriteVIRefSeeds(SeedCorpus& corpus) {
    struct Kind {
        char const* tag;
        uint32_t storedCode;  // the code of files whose codes are old
        uint32_t code;
        std::unique_ptr<LinkRefSaveInfo> (*make)(uint32_t code);
    } const kinds[] = {
        {"vivi", FourCharCode("ZBIN"), FourCharCode("VIVI"), MakeSavedRecord<TypedLinkSaveInfo>},
        {"vipr", FourCharCode("ZBPR"), FourCharCode("VIPR"), MakeSavedRecord<TypedLinkSaveInfo>},
        {"vipv", FourCharCode("POLY"), FourCharCode("VIPV"), MakeSavedRecord<TypedLinkSaveInfo>},
        {"vicc", FourCharCode("ZBCC"), FourCharCode("VICC"), MakeSavedRecord<TypedLinkSaveInfo>},
        {"cccc", FourCharCode("ZBCC"), FourCharCode("CCCC"), MakeSavedRecord<TypedLinkSaveInfo>},
        {"bsvr", FourCharCode("BSVR"), FourCharCode("BSVR"), MakeSavedRecord<StaticLinkSaveInfo>},
        {"vtvn", FourCharCode("VTVN"), FourCharCode("VTVN"), MakeSavedRecord<VIToVISigSaveInfo>},
    };
    for (size_t v = 0; v < kLinkInfoVersionCount; ++v) {
        uint32_t const version = kLinkInfoVersions[v];
        auto block = [&](std::vector<Kind const*> const& of, unsigned char const* refee = nullptr,
                         char const* path = nullptr) {
            HandleOutputBuf out(0);
            ZBDataWriter w(&out, version, 0, kBigEndianizer);
            w.WriteI16(1);
            w.Write4Char(int32_t(FourCharCode("ZBIN")));
            w.WritePStr(reinterpret_cast<unsigned char const*>("\x09" "holder.vi"), 2);
            w.WriteI16(0);
            w.WriteI32(int32_t(of.size()));
            for (Kind const* k : of) {
                std::unique_ptr<LinkRefSaveInfo> const r =
                    k->make(version <= kLastRefeeKindCodeVersion ? k->storedCode : k->code);
                r->m_name.Insert(refee ? refee : reinterpret_cast<unsigned char const*>("\x04" "a.vi"), -1);
                if (path)
                    FTextToPath(path, int32_t(std::strlen(path)), &r->m_path);
                // A named reference under the linkage name the target's caller also asks for.
                if (auto* const named = dynamic_cast<VIToVISigSaveInfo*>(r.get()))
                    named->m_linkageName = "entry";
                w.WriteI16(2);
                if (r->Flatten(&w) != mgNoErr)
                    return Bytes();
            }
            w.WriteI16(3);
            return TakeHandleBytes(out.GetHandle(true));
        };
        std::vector<Kind const*> all;
        for (Kind const& k : kinds) {
            all.push_back(&k);
            for (uint8_t flags : {0, 1}) {
                char name[48];
                std::snprintf(name, sizeof name, "%s-%u-%08x", k.tag, unsigned(flags), version);
                corpus.Add("VIToVIRefsFuzz", name, Concat({Bytes{uint8_t(v), flags}, block({&k})}));
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "all-%08x", version);
        corpus.Add("VIToVIRefsFuzz", name, Concat({Bytes{uint8_t(v), 0}, block(all)}));
        // References to an instance VI of the caller, named alone and in the caller's own file.
        unsigned char instance[256] = {};
        MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x09" "holder.vi"), 1, instance);
        std::snprintf(name, sizeof name, "instance-%08x", version);
        corpus.Add("VIToVIRefsFuzz", name, Concat({Bytes{uint8_t(v), 0}, block(all, instance)}));
        std::string const inFile = "/c/holder.vi/" + std::string(reinterpret_cast<char const*>(instance + 1), instance[0]);
        std::snprintf(name, sizeof name, "instance-in-file-%08x", version);
        corpus.Add("VIToVIRefsFuzz", name, Concat({Bytes{uint8_t(v), 0}, block(all, instance, inFile.c_str())}));
    }
}
