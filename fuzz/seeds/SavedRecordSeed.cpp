// One saved link record as a seed: its bytes after the code.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "SeedCorpus.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/LinkRefSaveInfo.h"

bool AddSavedRecordSeed(SeedCorpus& corpus, char const* target, char const* kind, LinkRefSaveInfo const& record,
                        uint32_t version, std::initializer_list<uint8_t> selector) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    if (record.Flatten(&writer) != mgNoErr)
        return false;
    Bytes const bytes = TakeHandleBytes(out.GetHandle(true));
    // The record's code fills the first four bytes, and the seed leaves them out. A shorter result
    // has no whole code to skip, and begin() + 4 would run past its end. Exactly four bytes still
    // give a seed, of selector bytes alone.
    if (bytes.size() < 4)
        return false;
    char name[16];
    std::snprintf(name, sizeof name, "%08x", version);
    return corpus.Add(target, std::string(kind) + "-" + name, selector, Bytes(bytes.begin() + 4, bytes.end()));
}
