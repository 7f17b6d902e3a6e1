#include "manager/resfile/RsrcLookup.h"

#include "manager/resfile/NullResFile.h"
#include "manager/resfile/ResHandleCache.h"

ResChain& AnyOf(RsrcFile_t* refnum) {
    ResChain* object = gMap ? gMap->LookupAny(refnum) : nullptr;
    return object ? *object : gNULLResFile;
}

ResFile& FileOf(RsrcFile_t* refnum) {
    ResFile* file = gMap ? gMap->LookupFile(refnum) : nullptr;
    return file ? *file : gNULLResFile;
}

Resource& GetResource(UHandle h) {
    if (Resource* r = gResHandleCache.Lookup(h))
        return *r;
    Resource* r = gMap && h ? gMap->ResourceForHandle(h) : nullptr;
    if (!r)
        return gNULLResource;
    gResHandleCache.Insert(h, r);
    return *r;
}
