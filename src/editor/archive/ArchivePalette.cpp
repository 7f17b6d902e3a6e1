/*
 * Reads an archive's palette name lists and looks names up in them. The count stored in a list is
 * not relied on: the strings are walked and counted, and a differing count is corrected in the
 * resource. A mere lookup can therefore mark the archive's resource as changed.
 */
#include "editor/archive/ArchivePalette.h"

#include "editor/archive/ArchiveDirectory.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/archive/ArchivePalette";

}  // namespace

// Returning false keeps the walk going to the end. In a 10-byte list, a 2-byte string at 4 counts,
// while one at 7 claiming 5 bytes does not fit, so the result is 1.
int32_t CPStrCountPresent(uint8_t const* data, uint32_t size) {
    int32_t n = 0;
    ForEachCPStrName(data, size, [&](ConstPStr) {
        ++n;
        return false;
    });
    return n;
}

MgErr ArchiveGetPaletteNames(RsrcFile_t* ref, int32_t id, UHandle* names) {
    *names = nullptr;
    UHandle h = nullptr;
    if (MgErr err = RGet(ref, kPaletteNamesType, id, &h))
        return err;
    uint32_t const size = h && *h ? static_cast<uint32_t>(DSGetHandleSize(h)) : 0;
    if (size < kCPStrCountSize)
        return mCorruptErr;
    int32_t const present = CPStrCountPresent(*h, size);
    // Written only when it differs, so that reading a correct list changes nothing. The handle
    // given out is the resource's own, and callers that edit it must call RChanged.
    if (GetALong(*h) != present) {
        SetALong(*h, present);
        RChanged(h);
    }
    *names = h;
    return mgNoErr;
}

extern "C" MgErr ExistsPALMEntry(RsrcFile_t* ref, ConstPStr name, uint32_t fileType, int32_t* exists) {
    if (!exists) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "null return pointer rexists passed into ExistsPALMEntry!";
        return mgArgErr;
    }
    if (fileType != kVIFileType && fileType != kCtlFileType) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "invalid fileType: " << static_cast<int32_t>(fileType) << " passed to ExistsPALMEntry";
        return mgArgErr;
    }
    *exists = 0;
    UHandle names = nullptr;
    if (MgErr err = ArchiveGetPaletteNames(ref, PaletteIdForType(fileType), &names))
        return err;
    // A null name is no error; it simply does not exist in the list.
    uint32_t const size = static_cast<uint32_t>(DSGetHandleSize(names));
    *exists = name && ForEachCPStrName(*names, size, [&](ConstPStr s) { return PStrCaseCmp(s, name) == 0; }) ? 1 : 0;
    return mgNoErr;
}
