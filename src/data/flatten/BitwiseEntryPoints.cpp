#include "data/flatten/BitwiseEntryPoints.h"

#include <cstring>
#include <memory>

#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSize.h"
#include "data/core/DataSources.h"
#include "data/core/DefaultData.h"
#include "data/flatten/BitwiseData.h"
#include "data/variant/ZbVariant.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kCountBytes = 4;

TDR TypeOf(ZbVariant* const* variant) {
    ZbVariant const* const v = variant ? *variant : nullptr;
    if (v && !v->GetType().IsEmpty())
        return v->GetType();
    return DataBuiltInTD(kBuiltInVoid);
}

int32_t WordsFor(int32_t bits) {
    return (bits + 31) / 32;
}

int32_t HandleBytes(int32_t words) {
    return kCountBytes + 4 * words;
}

// The count, then a single word moved to its low end.
void FinishHandle(uint8_t* p, int32_t words, int32_t bits) {
    SetALong(p, words);
    if (words == 1)
        SetALong(p + kCountBytes, static_cast<int32_t>(static_cast<uint32_t>(GetALong(p + kCountBytes)) >> (32 - bits)));
}

// The bits the datum really takes: extended values take 128 each, and the
// elements of arrays whose size the type does not fix are counted too.
int32_t MeasuredBits(TDR const& td, void const* data) {
    VAconstant none;
    int32_t pos = 0;
    BitwiseFlattenDataTDR(&none, td, data, 0, &pos);
    return pos;
}

// Room for a datum of the type that lies wholly in its own memory: 16 bits
// a byte, as wide as extended numbers take; none past a few kilobytes.
int32_t GuessedBits(TDR const& td) {
    constexpr int32_t kBitsPerByte = 16;
    constexpr int32_t kMaxBytes = 4096;
    int32_t const bytes = td.DataSizeCore(0);
    return bytes > 0 && bytes <= kMaxBytes ? kBitsPerByte * bytes : 0;
}

// Reads a datum of type td from the handle into data. The caller's handle
// is never changed: a single word is realigned in a local copy.
MgErr ReadFromHandle(UHandle const* bits, TDR const& td, void* data) {
    if (!bits)
        return mgArgErr;
    UHandle const h = *bits;
    if (!h || !*h)
        return mgNoErr;
    int32_t const size = DSGetHandleSize(h);
    if (size < kCountBytes)
        return mgArgErr;
    int32_t const words = GetALong(*h);
    int32_t const n = BitAccurateDataSize(td);
    if (words < 0 || words > (size - kCountBytes) / 4 || n < 0 || WordsFor(n) > words)
        return mgArgErr;
    uint8_t local[4] = {};
    uint8_t* source = *h + kCountBytes;
    int32_t held = words;
    if (n >= 1 && n <= 31) {
        SetALong(local, static_cast<int32_t>(static_cast<uint32_t>(GetALong(source)) << (32 - n)));
        source = local;
        held = 1;
    }
    // Extended values take more bits than the type's count: every word
    // held can be read.
    VAconstant const v(source, held, held * 32);
    int32_t pos = 0;
    MgErr const err = BitwiseUnflattenDataRTTDR(td, v, data, 0, &pos);
    if (pos != n)
        DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarnInternal) << "Number of Bits to unflatten was inconsistent";
    return err;
}

}  // namespace

MgErr BitwiseFlattenTDR(int32_t reserved, ZbVariant** variant, UHandle* result) {
    if (reserved != 0 || !variant || !result)
        return mgArgErr;
    TDR const td = TypeOf(variant);
    void const* const data = *variant ? (*variant)->GetData() : nullptr;
    // One walk into the room of the widest datum of the type's memory size;
    // a datum of more bits (array elements) is walked again into its own.
    VAconstant guessed;
    VAconstant measured;
    VAconstant* v = &guessed;
    int32_t pos = 0;
    if (!guessed.Resize(GuessedBits(td)))
        return mFullErr;
    BitwiseFlattenDataTDR(&guessed, td, data, 0, &pos);
    if (pos > guessed.BitCount()) {
        v = &measured;
        if (!measured.Resize(pos))
            return mFullErr;
        pos = 0;
        BitwiseFlattenDataTDR(&measured, td, data, 0, &pos);
    }
    if (!v->Resize(pos))
        return mFullErr;
    int32_t const words = v->WordsNeeded();
    if (DSSetHandleSizeOrNewHandle(result, static_cast<uint32_t>(HandleBytes(words))) || !*result)
        return mFullErr;
    if (words > 0)
        std::memcpy(**result + kCountBytes, v->Words(), static_cast<std::size_t>(words) * 4);
    FinishHandle(**result, words, pos);
    return mgNoErr;
}

MgErr BitwiseFlattenRTTDR(int32_t reserved, ZbVariant** type, void const* data, UHandle* result) {
    if (reserved != 0 || !type || !data || !result)
        return mgArgErr;
    TDR const td = TypeOf(type);
    int32_t const n = MeasuredBits(td, data);
    int32_t const words = WordsFor(n);
    int32_t const size = HandleBytes(words);
    if (!*result) {
        *result = DSNewHClr(static_cast<uint32_t>(size));
        DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarnInternal)
            << "Destination in BitwiseFlattenRTTDR should be allocated!";
    } else if (DSGetHandleSize(*result) < size) {
        if (DSSetHandleSize(*result, static_cast<uint32_t>(size)))
            return mFullErr;
        DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarnInternal)
            << "Destination in BitwiseFlattenRTTDR should be allocated properly!";
    }
    if (!*result || !**result)
        return mFullErr;
    std::memset(**result, 0, static_cast<std::size_t>(size));
    VAconstant v(**result + kCountBytes, words, n);
    int32_t pos = 0;
    BitwiseFlattenDataTDR(&v, td, data, 0, &pos);
    FinishHandle(**result, words, n);
    return mgNoErr;
}

MgErr BitwiseUnflattenTDR(int32_t reserved, UHandle* bits, ZbVariant** type, ZbVariant** result) {
    if (reserved != 0 || !type || !result)
        return mgArgErr;
    TDR const td = TypeOf(type);
    int32_t const size = DataSizeTDR(td);
    ZBPtrBlock const block(DSNewPClr(static_cast<uint32_t>(size > 0 ? size : 1)));
    if (!block)
        return mFullErr;
    if (MgErr const err = InflateDefDataTDR(td, block.get()))
        return err;
    MgErr err = ReadFromHandle(bits, td, block.get());
    if (!err) {
        bool const made = !*result;
        if (made && !(*result = NewZbVariant()))
            err = mFullErr;
        else
            err = (*result)->SetContents(block.get(), td, 1, 0, 0);
        if (*result && (*result)->IsEmpty()) {
            ZbVariantDestroy(*result);
            *result = nullptr;
        }
    }
    DeflateDataTDR(td, block.get());
    return err;
}

MgErr BitwiseUnflattenRTTDR(int32_t reserved, UHandle* bits, ZbVariant** type, void* data) {
    if (reserved != 0 || !type || !data)
        return mgArgErr;
    return ReadFromHandle(bits, TypeOf(type), data);
}
