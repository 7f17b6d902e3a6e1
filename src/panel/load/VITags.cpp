/*
 * Loads the tag table of a VI file through hooks that are installed at run time. The read by path
 * opens the file, finds its version and passes both to the read for an open file, which copies the
 * resource and lets the hook build the table from that copy.
 */
#include "panel/load/VITags.h"

#include "panel/load/VIFileInfo.h"
#include "panel/load/VIResourceBytes.h"

VITagHooks gVITagHooks;

MgErr ReadTagsResource(RsrcFile_t* file, uint32_t version, ZBContext* context, TagDataTable** out) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    auto const unflatten = gVITagHooks.unflattenTagDataTable.load();
    ResourceBytes bytes;
    MgErr err = unflatten ? bytes.Get(file, kResTypeVITS, 0) : MgErr{kNoResourceErr};
    // A missing hook, a missing resource and other read errors count as having no tags: success
    // with a null table. Only mFullErr is passed on.
    if (err)
        return err == mFullErr ? err : MgErr{mgNoErr};
    err = unflatten(out, bytes.Data(), bytes.Size(), version, context);
    // A table left by a failed unflatten is not handed out, so an error comes with a null *out.
    if (err && *out) {
        if (auto const dispose = gVITagHooks.deleteTagDataTable.load())
            dispose(*out);
        *out = nullptr;
    }
    return err;
}

MgErr ReadVIFileTags(Path_t** path, ZBContext* context, TagDataTable** out) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    OpenedVIFile vi;
    if (MgErr err = vi.Open(path))
        return err;
    uint32_t version = 0;
    if (MgErr err = ReadOpenVIFileVersion(vi.File(), nullptr, kVIResId, &version))
        return err;
    return ReadTagsResource(vi.File(), version, context, out);
}
