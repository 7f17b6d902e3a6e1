/*
 * Keeps the records behind file refnums and lets several threads use them without one being freed
 * in use. A cookie from the jar stands for each record; a FileRefNumUse looks it up, counts itself
 * as a user and holds the record's own lock until it goes out of scope. Disposal takes the cookie
 * away at once, but the record is freed by whoever is last to let go. FPInitFilePrims must run
 * first, since lookup and disposal take the lock it creates.
 */
#include "execsupp/fileio/FileRefNums.h"

#include <atomic>

#include "execsupp/fileio/FileIOBuffer.h"
#include "manager/memory/MemoryManager.h"

CookieJar<FileRefNumInfoHdl> gFileRefNumJar;

namespace {

std::atomic<int32_t> gNumFilesOpen{0};
// Guards the users and dead words of every record.
ThMutex gFileRefNumUseLock = nullptr;

void FreeRecord(FileRefNumInfoHdl h) {
    Path_t** path = (*h)->path;
    FDestroyPath(&path);
    ThMutexDestroy((*h)->lock);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

}  // namespace

int32_t FileRefNumsOpen() { return gNumFilesOpen.load(); }

MgErr NewFileRefNum(Path_t** path, File fd, int16_t access, uint32_t datalogVersion, uint32_t* refnum) {
    if (refnum)
        *refnum = 0;
    auto const h = reinterpret_cast<FileRefNumInfoHdl>(DSNewHClr(sizeof(FileRefNumInfo)));
    if (!h)
        return mFullErr;
    Path_t** copy = path;
    // copy goes in as the caller's path and comes out as the record's own, which FreeRecord later
    // destroys. The record does not hold it yet, so a failure here disposes the handle alone.
    if (MgErr const err = FPathToPath(&copy)) {
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return err;
    }
    FileRefNumInfo& info = **h;
    info.path = copy;
    info.descriptor = fd;
    info.datalogVersion = datalogVersion;
    info.access = static_cast<uint16_t>(access);
    MagicCookie_t const cookie =
        ThMutexCreate(&info.lock, "FileRefNumInfo") == mgNoErr ? gFileRefNumJar.NewCookie(h) : 0;
    if (!cookie) {
        FreeRecord(h);
        return mFullErr;
    }
    gNumFilesOpen.fetch_add(1);
    if (refnum)
        *refnum = cookie;
    return mgNoErr;
}

MgErr SetFileRefNumInfo(uint32_t refnum, File fd, int16_t access, uint32_t datalogVersion, int32_t recordIndex) {
    FileRefNumUse use(refnum);
    if (!use.Found())
        return mgArgErr;
    // The use holds the record's lock, so no other use sees these fields half changed.
    FileRefNumInfo& info = use.Info();
    info.descriptor = fd;
    info.access = static_cast<uint16_t>(access);
    info.datalogVersion = datalogVersion;
    info.recordIndex = recordIndex;
    return mgNoErr;
}

MgErr DisposeFileRefNum(uint32_t refnum) {
    ThMutexAcquire(gFileRefNumUseLock);
    FileRefNumInfoHdl h = nullptr;
    if (gFileRefNumJar.DisposeCookie(refnum, &h) != mgNoErr || !h) {
        ThMutexRelease(gFileRefNumUseLock);
        return mgArgErr;
    }
    (*h)->dead = 1;
    // Read under the lock that guards users. With two uses alive this is false: their destructors
    // take users from 2 to 1 to 0, and the second one frees the record.
    bool const idle = (*h)->users == 0;
    ThMutexRelease(gFileRefNumUseLock);
    if (idle)
        FreeRecord(h);
    // fetch_sub gives the count before the subtraction, so closing the last file yields 1 - 1 = 0.
    if (gNumFilesOpen.fetch_sub(1) - 1 <= 0)
        FreeFileIOBufIfIdle();
    return mgNoErr;
}

FileRefNumUse::FileRefNumUse(uint32_t refnum) {
    ThMutexAcquire(gFileRefNumUseLock);
    FileRefNumInfoHdl h = nullptr;
    if (refnum && gFileRefNumJar.GetCookieInfo(refnum, &h) == mgNoErr && h && !(*h)->dead) {
        // Counted before the lock is released, so a disposal that follows finds a user and leaves
        // the record alone.
        ++(*h)->users;
        m_info = h;
    }
    ThMutexRelease(gFileRefNumUseLock);
    // Waited for only after the shared lock is released; otherwise a slow read on one file would
    // stall lookups of all the others.
    if (m_info)
        ThMutexAcquire((*m_info)->lock);
}

FileRefNumUse::~FileRefNumUse() {
    if (!m_info)
        return;
    ThMutexRelease((*m_info)->lock);
    ThMutexAcquire(gFileRefNumUseLock);
    bool const last = --(*m_info)->users == 0 && (*m_info)->dead;
    ThMutexRelease(gFileRefNumUseLock);
    if (last)
        FreeRecord(m_info);
}

MgErr FPInitFilePrims() {
    if (!gFileRefNumUseLock && ThMutexCreate(&gFileRefNumUseLock, "gFileRefNumUseLock") != mgNoErr)
        return mFullErr;
    // A second call keeps the existing lock and jar.
    return gFileRefNumJar.IsValid() ? MgErr{mgNoErr} : gFileRefNumJar.Create();
}

void FPUnInitFilePrims() {
    gFileRefNumJar.Dispose();
    ThMutexDestroy(gFileRefNumUseLock);
    gFileRefNumUseLock = nullptr;
}

extern "C" {

MgErr FNewRefNum(Path_t** path, File fd, uint32_t* refnum) { return NewFileRefNum(path, fd, 0, 0, refnum); }

MgErr FDisposeRefNum(uint32_t refnum) { return DisposeFileRefNum(refnum); }

MgErr FRefNumToFD(uint32_t refnum, File* fd) {
    FileRefNumUse use(refnum);
    if (fd)
        *fd = use.Live() ? use.Descriptor() : nullptr;
    return use.Live() ? mgNoErr : mgArgErr;
}

MgErr FRefNumToPath(uint32_t refnum, Path_t** path) {
    FileRefNumUse use(refnum);
    MgErr err = use.Live() ? FPathCpy(path, use.Info().path) : MgErr{mgArgErr};
    if (err && path)
        FNotAPath(path);
    return err;
}

Bool32 FIsARefNum(uint32_t refnum) { return refnum && gFileRefNumJar.IsACookie(refnum); }

MgErr FPWriteBytesAtRefNum(uint32_t refnum, void const* bytes, int32_t count) {
    FileRefNumUse use(refnum);
    if (!use.Live() || count < 0)
        return mgArgErr;
    // A count of 0 leaves the file untouched, yet a bad refnum is still refused above.
    return count ? FMWrite(use.Descriptor(), count, nullptr, bytes) : MgErr{mgNoErr};
}

MgErr FPReadBytesAtRefNum(uint32_t refnum, void* bytes, int32_t count, int32_t* got) {
    if (got)
        *got = 0;
    FileRefNumUse use(refnum);
    if (!use.Live() || count < 0)
        return mgArgErr;
    return count ? FMRead(use.Descriptor(), count, got, bytes) : MgErr{mgNoErr};
}

}  // extern "C"
