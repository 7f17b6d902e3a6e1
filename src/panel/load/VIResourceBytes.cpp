/*
 * Reads resources out of an open resource file into a private byte copy, and opens the VI files
 * that hold them. Both fetching methods pass the handle they got through the same copying step, so
 * later reads at offsets work on the copy alone and are bounded by its size. Opening a path gives
 * either a plain file or an archive's member together with its archive, and both stay owned by the
 * object until it is closed.
 */
#include "panel/load/VIResourceBytes.h"

#include <cstring>

#include "context/dirchain/ShellServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/ZBResFile.h"

namespace {

constexpr uint32_t kADirType = 0x41446972;  // 'ADir'
constexpr int32_t kReadOnly = 1;

}  // namespace

// The old bytes go first, so every failure below leaves the object empty. A resource of size 0 is
// a success with no bytes.
MgErr ResourceBytes::Take(MgErr err, void* handle) {
    m_bytes.clear();
    auto const h = static_cast<UHandle>(handle);
    if (err)
        return err;
    if (!h || !*h)
        return kNoResourceErr;
    auto const size = DSGetHandleSize(h);
    if (size < 0)
        return kShortResourceErr;
    m_bytes.assign(*h, *h + size);
    return mgNoErr;
}

MgErr ResourceBytes::Get(RsrcFile_t* file, uint32_t type, int32_t id) {
    // The lock is held until the return, so the handle's bytes are copied before it is released.
    RsrcLock lock;
    UHandle h = nullptr;
    MgErr const err = RGet(file, type, id, &h);
    return Take(err, h);
}

MgErr ResourceBytes::GetNamed(RsrcFile_t* file, uint32_t type, unsigned char const* name, int32_t* id) {
    RsrcLock lock;
    UHandle h = nullptr;
    MgErr const err = RGetNamed(file, type, name, &h);
    if (id && !err && h)
        RGetInfo(h, id, nullptr, nullptr);
    return Take(err, h);
}

MgErr ResourceBytes::Copy(uint32_t at, uint32_t n, void* out) const {
    if (!Holds(at, n))
        return kShortResourceErr;
    // With n of 0 on an empty resource the data pointer may be null, which memcpy does not allow
    // even for zero bytes.
    if (n)
        std::memcpy(out, m_bytes.data() + at, n);
    return mgNoErr;
}

MgErr ResourceBytes::U32At(uint32_t at, uint32_t* out) const {
    if (!Holds(at, 4))
        return kShortResourceErr;
    *out = static_cast<uint32_t>(GetALong(m_bytes.data() + at));
    return mgNoErr;
}

MgErr ResourceBytes::I32At(uint32_t at, int32_t* out) const {
    uint32_t word = 0;
    // A failed read leaves word at 0, so *out is written in either case.
    MgErr const err = U32At(at, &word);
    *out = static_cast<int32_t>(word);
    return err;
}

MgErr ResourceBytes::PStrAt(uint32_t at, unsigned char* out) const {
    out[0] = 0;
    // The length byte must be known to exist before the second check reads it. For offset 10 and a
    // length byte of 5, the resource needs at least 16 bytes.
    if (!Holds(at, 1) || !Holds(at + 1, m_bytes[at]))
        return kShortResourceErr;
    std::memcpy(out, m_bytes.data() + at, 1u + m_bytes[at]);
    return mgNoErr;
}

MgErr OpenedVIFile::Open(Path_t** path) {
    Close();
    ShellServices const& shell = GetShellServices();
    RsrcFile_t* file = nullptr;
    int32_t member = 0;
    MgErr err = shell.rOpenFileOrArchiveEntry
                    ? shell.rOpenFileOrArchiveEntry(path, kReadOnly, &file, nullptr, &member, nullptr)
                    : ROpenFile(path, kReadOnly, &file, nullptr, nullptr);
    if (err)
        return err;
    int32_t isArchive = 0;
    // A failed query counts the same as a file without the entry: the file is used as it is.
    if (RExists(file, kADirType, 0, &isArchive) != mgNoErr || !isArchive) {
        m_file = file;
        return mgNoErr;
    }
    // An archive: its member is the VI file.
    RsrcFile_t* entry = nullptr;
    err = shell.archiveOpenEntry ? shell.archiveOpenEntry(file, member, nullptr, &entry) : MgErr{fnfErr};
    // The archive is not yet stored in a member, so Close would not reach it and it is closed
    // here.
    if (err) {
        RCloseFile(file);
        return err;
    }
    m_file = entry;
    m_archive = file;
    return mgNoErr;
}

void OpenedVIFile::Close() {
    // The member is closed before the archive it was opened from.
    for (RsrcFile_t** file : {&m_file, &m_archive}) {
        if (*file)
            RCloseFile(*file);
        *file = nullptr;
    }
}
