/*
 * Moves the position of open files, gets or sets their size and locks ranges. Offsets count from a
 * base chosen by mode: 0 the start, 1 the end, 2 the current position. The exported functions
 * check the mode first, since BaseOf would take an unknown one as the start. FPSeek and FPEOF hand
 * datalog refnums over to the record functions; byte streams go through SeekFrom and SizeOf.
 */
#include "execsupp/fileio/FilePosition.h"

#include "execsupp/fileio/DatalogRecords.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/PathOrRefNum.h"
#include "execsupp/fileio/TypeMapEntry.h"

namespace {

MgErr BaseOf(File fd, int32_t mode, int64_t* base) {
    *base = 0;
    if (mode == 1)
        return FGetEOF64(fd, base);
    if (mode == 2)
        return FMTell64(fd, base);
    return mgNoErr;
}

// Gets, or sets to base plus offset, the size of the open file.
MgErr SizeOf(File fd, int32_t mode, int32_t set, int32_t* size32, int64_t* size64) {
    MgErr err = mgNoErr;
    if (set) {
        int64_t base = 0;
        if ((err = BaseOf(fd, mode, &base)) != mgNoErr)
            return err;
        // The 32-bit value wins when both are given. With mode 1, a size of 100 and an offset of
        // -30, the file is cut to 70 bytes.
        int64_t const offset = size32 ? int64_t{*size32} : size64 ? *size64 : 0;
        if (base + offset < 0)
            return mgArgErr;
        return FSetEOF64(fd, base + offset);
    }
    int64_t size = 0;
    err = FGetEOF64(fd, &size);
    if (err)
        size = 0;
    if (size32)
        *size32 = static_cast<int32_t>(size);
    if (size64)
        *size64 = size;
    return err;
}

}  // namespace

bool ValidPositionMode(int32_t mode) { return mode >= 0 && mode <= 2; }

MgErr SeekFrom(File fd, int32_t mode, int64_t offset) {
    // No move is asked for, so the position is not checked against the size either.
    if (mode == 2 && offset == 0)
        return mgNoErr;
    int64_t base = 0, size = 0;
    if (MgErr const err = BaseOf(fd, mode, &base))
        return err;
    if (MgErr const err = FGetEOF64(fd, &size))
        return err;
    int64_t const target = base + offset;
    // With a size of 100 and mode 1, offset 5 gives 105: an error, and the position stays. Offset
    // -120 gives -20: the same error, but the position goes to the start.
    if (target > size)
        return kFPEndOfFileErr;
    if (target < 0) {
        FMSeek64(fd, 0, fStart);
        return kFPEndOfFileErr;
    }
    return FMSeek64(fd, target, fStart);
}

MgErr RemainingBytes(File fd, int64_t* remaining) {
    int64_t position = 0, size = 0;
    *remaining = 0;
    if (MgErr const err = FMTell64(fd, &position))
        return err;
    if (MgErr const err = FGetEOF64(fd, &size))
        return err;
    *remaining = size > position ? size - position : 0;
    return mgNoErr;
}

extern "C" {

MgErr FPSeek(uint32_t refnum, DSTM const* typeMap, int32_t typeIndex, int16_t mode, int64_t const* offset,
             int64_t* position, int32_t, int32_t getOnly) {
    if (!ValidPositionMode(mode))
        return mgArgErr;
    if (TypeMapEntry(typeMap, typeIndex).IsDataLogRef())
        return DatalogSeek(refnum, mode, offset ? *offset : 0, position,
                           getOnly != 0);
    FileRefNumUse use(refnum);
    if (!use.Live())
        return mgArgErr;
    if (getOnly) {
        if (!position)
            return mgArgErr;
        *position = 0;
        return FMTell64(use.Descriptor(), position);
    }
    // Position serves as input here and takes precedence over offset; the new position is not
    // written back to it.
    int64_t const target = position ? *position : offset ? *offset : 0;
    return SeekFrom(use.Descriptor(), mode, target);
}

MgErr FPEOF(uint32_t refnum, DSTM const* typeMap, int32_t typeIndex, int16_t mode, int32_t set, int32_t* eof32,
            int64_t* eof64) {
    if (!ValidPositionMode(mode))
        return mgArgErr;
    if (TypeMapEntry(typeMap, typeIndex).IsDataLogRef())
        return DatalogRecordCount(refnum, set, eof32, eof64);
    FileRefNumUse use(refnum);
    if (!use.Live())
        return mgArgErr;
    return SizeOf(use.Descriptor(), mode, set, eof32, eof64);
}

MgErr FPGetOrSetFileSize(uintptr_t refnumOrPath, int32_t pathFlag, DSTM const*, int32_t, int16_t mode, int32_t set,
                         int64_t* size, uint32_t* refnumOut) {
    if (!ValidPositionMode(mode))
        return mgArgErr;
    PathOrRefNum file(refnumOrPath, pathFlag, kFPOpenExisting, openReadWrite, refnumOut);
    if (file.Error())
        return file.Error();
    // The lambda ends the use of the refnum before file is destroyed at the function's return.
    MgErr const err = [&] {
        FileRefNumUse use(file.RefNum());
        return use.Live() ? SizeOf(use.Descriptor(), mode, set, nullptr, size) : MgErr{mgArgErr};
    }();
    return err;
}

MgErr FPLockRange(uint32_t refnum, int16_t mode, int32_t offset, int32_t length, int32_t lock) {
    if (!ValidPositionMode(mode) || length < 0)
        return mgArgErr;
    FileRefNumUse use(refnum);
    if (!use.Live())
        return mgArgErr;
    // Modes 0 to 2 become 1 to 3, the numbering this call is given.
    return FLockOrUnlockRange(use.Descriptor(), mode + 1, offset, length, lock);
}

}  // extern "C"
