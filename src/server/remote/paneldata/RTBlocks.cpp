/*
 * Moves length-prefixed blocks between buffers and handles, grows handles and unpacks
 * attribute-call records. PackageBlock and ExtractHandle keep the cursor and the remaining count
 * in step: what one gains, the other loses. Lengths are checked before any data is copied.
 */
#include "server/remote/paneldata/RTBlocks.h"

#include <cstring>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtblocks";
constexpr int32_t kLengthWord = 4;

// The order in which the received words fill the record's fields.
constexpr int kDDOAttrFieldOrder[8] = {0, 1, 4, 5, 3, 7, 6, 2};

}  // namespace

MgErr EnsureHandleSize(UHandle h, int32_t size, int32_t* size_out) {
    if (!h || size < 0) {
        if (size_out)
            *size_out = 0;
        return mgArgErr;
    }
    int32_t const have = DSGetHandleSize(h);
    // A larger handle is not shrunk, and size_out gets the size asked for: 40 for a 100-byte
    // handle asked for 40.
    if (have >= size) {
        if (size_out)
            *size_out = size;
        return mgNoErr;
    }
    MgErr const err = DSSetHandleSize(h, static_cast<uint32_t>(size));
    if (size_out)
        *size_out = err ? 0 : size;
    return err;
}

MgErr PackageBlock(uint8_t** cursor, int32_t* remaining, int32_t length, void const* source) {
    // Compares length with the room after the length word, since length + 4 could overflow. With
    // 10 bytes remaining, 6 fit and 7 do not.
    if (length < 0 || *remaining < kLengthWord || *remaining - kLengthWord < length || (length > 0 && !source)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Error packaging";
        return mgArgErr;
    }
    SetALong(*cursor, length);
    if (length > 0)
        std::memcpy(*cursor + kLengthWord, source, static_cast<size_t>(length));
    *cursor += kLengthWord + length;
    *remaining -= kLengthWord + length;
    return mgNoErr;
}

MgErr PackageHandleBlock(uint8_t** cursor, int32_t* remaining, int32_t length, UHandle h) {
    // A null handle ignores length; for any other, length must not exceed the handle's size.
    return h ? PackageBlock(cursor, remaining, length, *h) : PackageBlock(cursor, remaining, 0, nullptr);
}

UHandle ExtractHandle(uint8_t const** cursor, int32_t* remaining, MgErr* err) {
    if (*remaining <= kLengthWord - 1) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ExtractHandle: not enough room for data size";
        return nullptr;
    }
    int32_t const length = GetALong(*cursor);
    if (length < 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ExtractHandle: bogus data size: " << length;
        return nullptr;
    }
    if (length > *remaining - kLengthWord) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ExtractHandle: given size is too large";
        return nullptr;
    }
    *cursor += kLengthWord;
    *remaining -= kLengthWord;
    // Null here is not a failure. err is written only when memory runs out, so the caller must set
    // it beforehand.
    if (length == 0)
        return nullptr;
    UHandle const h = DSNewHandle(static_cast<uint32_t>(length));
    if (!h) {
        if (err)
            *err = mFullErr;
        return nullptr;
    }
    std::memcpy(*h, *cursor, static_cast<size_t>(length));
    *cursor += length;
    *remaining -= length;
    return h;
}

uint8_t const* UnflattenDDOAttrCall(uint8_t const* source, int32_t remaining, DDOAttrCallRecord* record) {
    if (!source || remaining < kDDOAttrCallSize)
        return nullptr;
    for (int i = 0; i < 8; ++i)
        record->field[kDDOAttrFieldOrder[i]] = static_cast<uint32_t>(GetALong(source + 4 * i));
    return source + kDDOAttrCallSize;
}
