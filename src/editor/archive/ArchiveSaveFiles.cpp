/*
 * Writes a handle out as a new file, and puts a finished temporary file in its destination's
 * place. With gSaveBackIntoOriginalFile set and the destination present, the bytes are copied over
 * the existing file in a single try. Otherwise the destination is removed and the temporary file
 * moved there, with gUnattended deciding how often that is tried.
 */
#include "editor/archive/ArchiveSaveFiles.h"

#include <vector>

#include "linker/base/LoadState.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "vi/VISaveSupport.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/archive/ArchiveSaveFiles";
constexpr int32_t kDefaultPermissions = 0666;
constexpr int32_t kCopyPiece = 65536;

void ThreadSleep(uint32_t ms) {
    uint32_t const now = MilliSecs();
    ThSleepUntil(now + ms, now);
}

// A size of 0 succeeds without a write. A short write that FMWrite does not report as an error
// becomes fIOErr.
MgErr WriteAll(File file, uint8_t const* bytes, int32_t size) {
    int32_t written = 0;
    MgErr const err = size > 0 ? FMWrite(file, size, &written, bytes) : MgErr{mgNoErr};
    return err ? err : written == size ? MgErr{mgNoErr} : MgErr{fIOErr};
}

// The temporary file's bytes over the destination, which keeps its place.
MgErr WriteOver(Path_t** tmpPath, Path_t** destPath) {
    File from = nullptr;
    if (MgErr err = FMOpen(&from, tmpPath, openReadOnly, denyNeither))
        return err;
    File to = nullptr;
    MgErr err = FMOpen(&to, destPath, openWriteOnlyTruncate, denyNeither);
    if (!err) {
        std::vector<uint8_t> piece(kCopyPiece);
        // A full piece means more may follow: 150000 bytes arrive as 65536, 65536 and 18928, and
        // the short piece ends the loop.
        for (int32_t got = kCopyPiece; !err && got == kCopyPiece;) {
            MgErr const read = FMRead(from, kCopyPiece, &got, piece.data());
            // Reaching the end is no failure, and the bytes got with it are still written.
            if (read && read != fEOF)
                err = read;
            else
                err = WriteAll(to, piece.data(), got);
        }
        // An error on closing counts as a failed copy, so the temporary file is then kept.
        MgErr const closed = FMClose(to);
        if (!err)
            err = closed;
    }
    FMClose(from);
    // The temporary file is removed only after a complete copy; on an error it remains, as the
    // destination was already truncated.
    return err ? err : FRemove(tmpPath);
}

// One try: the destination removed when there, then the move.
MgErr TryMove(Path_t** tmpPath, Path_t** destPath) {
    if (FExists(destPath) != kFNothing) {
        MgErr const removed = FRemove(destPath);
        // A destination that vanished between the test and the removal is as good as removed.
        if (removed && removed != fnfErr) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "error calling FRemove " << removed;
            return removed;
        }
    }
    return FMove(tmpPath, destPath);
}

}  // namespace

MgErr WriteHandleToFile(Path_t** path, UHandle h) {
    File file = nullptr;
    if (MgErr err = FCreateAlways(&file, path, kDefaultPermissions, openReadWrite, denyNeither, nullptr))
        return err;
    MgErr const err = WriteAll(file, h && *h ? *h : nullptr, h && *h ? DSGetHandleSize(h) : 0);
    FMClose(file);
    return err;
}

MgErr MoveTmpFileToDestCore(Path_t** tmpPath, Path_t** destPath) {
    return MoveTmpFileToDestPausing(tmpPath, destPath, ThreadSleep);
}

MgErr MoveTmpFileToDestPausing(Path_t** tmpPath, Path_t** destPath, ArchivePause pause) {
    bool const present = FExists(destPath) != kFNothing;
    if (gSaveBackIntoOriginalFile && present)
        return WriteOver(tmpPath, destPath);
    int32_t const tries = gUnattended ? kMoveTriesUnattended : kMoveTriesAttended;
    int32_t made = 0;
    MgErr err = mgNoErr;
    do {
        // No pause before the first try or after the last: ten failing tries wait nine times,
        // about 9 seconds in all.
        if (made > 0)
            pause(kMoveRetryPauseMs);
        ++made;
        err = TryMove(tmpPath, destPath);
    } while (err && made < tries);
    // A success at the first try is not reported; retries and failures are.
    if (made > 1 || err) {
        LStrHandle text = nullptr;
        FPathToDSString(destPath, &text);
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "MoveTmpFileToDestCore " << (err ? "failed" : "succeeded") << " after " << made << " attempts on "
            << text;
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    return err;
}
