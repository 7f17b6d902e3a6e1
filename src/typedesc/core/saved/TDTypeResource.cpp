/*
 * Stores flattened type lists in a resource file and reads single types back. Writing flattens
 * into a new handle and passes it to the file; reading fetches the resource's handle, compares its
 * size and unflattens it under the resource lock. Both sides name the big-endian order explicitly,
 * so they must change together.
 */
#include "typedesc/core/saved/TDTypeResource.h"

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/RsrcErrors.h"
#include "manager/resfile/ZBResFile.h"
#include "typedesc/core/saved/TDSavedTypeList.h"

MgErr WriteTypeListResource(int32_t id, RsrcFile_t* refnum, uint32_t type, uint32_t version, TMTypeList const* list,
                            uint32_t const* words, int32_t skipEmpty) {
    DSHandle block = nullptr;
    MgErr err = FlattenListOfTypes(list, words, version, &block, &kBigEndianizer, skipEmpty);
    if (!err)
        err = RAdd(block, refnum, type, id, nullptr);
    // A block the file did not take stays ours.
    if (err)
        DSDisposeHandle(block);
    return err;
}

MgErr WriteTypeResource(int32_t id, RsrcFile_t* refnum, uint32_t type, uint32_t version, TDR const& td) {
    TMTypeList list;
    // Appended without a test for empty, unlike in FlattenOneType, so that an empty handle fails
    // instead of saving a list of no types.
    if (MgErr err = list.AppendType(td.GetTDImpPtr()))
        return err;
    return WriteTypeListResource(id, refnum, type, version, &list, nullptr, 0);
}

MgErr GetTypeResourceBlock(int32_t id, RsrcFile_t* refnum, uint32_t type, UHandle* block) {
    if (MgErr err = RGet(refnum, type, id, block))
        return err;
    int32_t size = 0;
    if (MgErr err = RSize(*block, &size))
        return err;
    // UnFlattenListOfTypes takes its length from the handle, so the two sizes must agree for it to
    // read exactly the resource.
    return size == DSGetHandleSize(*block) ? mgNoErr : rBadResource;
}

MgErr ReadTypeResource(int32_t id, RsrcFile_t* refnum, uint32_t type, uint32_t version, ZBContext* context, TDR* td) {
    if (!td)
        return mgArgErr;
    // Taken before the block is fetched and held until the return value is computed, since the
    // block is read in place and belongs to the resource manager.
    RsrcLock lock;
    UHandle block = nullptr;
    if (MgErr err = GetTypeResourceBlock(id, refnum, type, &block))
        return err;
    return UnFlattenOneType(block, version, context, td, &kBigEndianizer);
}
