// The VI flex-data blob of a variant's contents, for the seed writers.
#pragma once

#include "SeedCorpus.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/CQLLBlob.h"
#include "manager/memory/MemoryManager.h"

// Empty when the variant's contents have no blob.
inline Bytes FlexBlobOf(ZbVariant const* v) {
    CQLLBlobNoDispose blob;
    Bytes out;
    if (v->GetFlexDataStr(&blob) == mgNoErr && blob.GetReadPtr())
        out.assign(blob.GetReadPtr(), blob.GetReadPtr() + blob.GetSize());
    DSDisposePtr(blob.GetWritePtr());
    return out;
}
