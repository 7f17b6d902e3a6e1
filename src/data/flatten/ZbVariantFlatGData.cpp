// Variants from and to type strings and flattened data handed over by
// external code.
#include "data/flatten/ZbVariantFlatGData.h"


#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSources.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/core/LStrBytes.h"
#include "data/core/TDStandardize.h"
#include "data/core/VIDataContext.h"
#include "data/flatten/DefaultDataRoom.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/mutation/TypeStrings.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

static const char _rcsid_[] = "";

namespace {

// A datum of a type from outside allocates, with its default data and the
// default data of the array elements read, at most this many bytes per byte
// given (descriptor and data), and a little more.
constexpr uint64_t kRoomPerByte = 16;
constexpr uint64_t kRoomSlack = 1 << 16;

// read: the flattened bytes the datum is read from (0: none is read).
bool FitsOutsideBytes(TDR const& td, int64_t given, int32_t read) {
    return DataRoomFitsInput(td.GetTDImpPtr().get(), given, read, kRoomPerByte, kRoomSlack);
}

// The descriptor of length bytes of a flat descriptor, which must lie within
// them, built from a copy at the 7.0.8 version (standardized first when
// asked): 1 when none is built, 2 when memory runs out.
MgErr TypeFromFlat(uint8_t const* bytes, int32_t length, bool standardize, TDR* td) {
    if (length < static_cast<int32_t>(kFlatTDHeaderSize) ||
        (GetAWord(bytes) & 0xFFFF) > static_cast<uint32_t>(length))
        return mgArgErr;
    ZBPtrBlock const copy(DSNewPtr(static_cast<uint32_t>(length)));
    if (!copy)
        return mFullErr;
    MoveBlock(bytes, copy.get(), static_cast<uint32_t>(length));
    if (standardize)
        if (MgErr const err = TDStandardizeCore(copy.get(), static_cast<uint32_t>(length), 0, kTypeString708Version))
            return err;
    *td = TDRFromFlatTD(copy.get(), static_cast<uint32_t>(length), 0, kTypeString708Version);
    return td->IsEmpty() ? mgArgErr : mgNoErr;
}

// The words of a type string whose count lies within its handle and whose
// descriptor's size word is twice that count; length -1 for any other.
LStrBytes TypeStringWords(_Int16Array** typeString) {
    auto const h = reinterpret_cast<UHandle>(typeString);
    int32_t const words = TypeStringWordCount(h);
    if (words <= 0)
        return {};
    uint8_t const* const td = *h + sizeof(int32_t);
    if ((GetAWord(td) & 0xFFFF) != 2 * words)
        return {};
    return {td, 2 * words};
}

// The datum of the type read from the bytes into a temporary, then copied
// into the handle's variant (made when null; none given: only read).
MgErr ReadDatum(TDR const& td, LStrBytes in, ZBContext* context, ZbVariant** slot) {
    DefaultDataBuffer datum(td, 0);
    void* const data = datum.GetData();
    if (!data)
        return mFullErr;
    static uint8_t const kNone = 0;
    MgErr err = mgNoErr;
    int32_t const used =
        UnFlattenDataTDR(in.bytes ? in.bytes : &kNone, 0, td, data, in.length, 0, context, kBigEndianizer, &err);
    if (err || used < 0 || used > in.length)
        return err == mFullErr ? mFullErr : mgArgErr;
    if (!slot)
        return mgNoErr;
    if (MgErr const made = ZbVariantAllocateIfNeeded(slot))
        return made;
    return (*slot)->SetContents(data, td, 0, 0, 0);
}

// The type string into the handle *out, made when it holds none (and freed
// again when the writing fails).
MgErr WriteTypeString(TDR const& td, _Int16Array*** out) {
    auto* const slot = reinterpret_cast<UHandle*>(out);
    UHandle const made = *slot ? nullptr : DSNewHClr(0);
    if (!*slot && !made)
        return mFullErr;
    MgErr const err = FlattenTDToOldTypeString(td, made ? made : *slot, false);
    if (made && err)
        DSDisposeHandle(made);
    else if (made)
        *slot = made;
    return err;
}

}  // namespace

extern "C" MgErr TypeStringToZbVariant(LStr** typeString, ZbVariant** slot) {
    if (!slot)
        return mgArgErr;
    LStrBytes const text = LStrBytesWithin(typeString);
    if (text.length < 0)
        return mgArgErr;
    if (text.length == 0)
        return SetZbVariantData(nullptr, DataBuiltInTD(kBuiltInVoid), slot);
    TDR td;
    if (MgErr const err = TypeFromFlat(text.bytes, text.length, true, &td))
        return err;
    // Bytes past the descriptor's size word are not read, so they do not count.
    if (!FitsOutsideBytes(td, GetAWord(text.bytes) & 0xFFFF, 0))
        return mgArgErr;
    return SetZbVariantData(nullptr, td, slot);
}

extern "C" MgErr ConvertFlatGDataToZbVariant(LStr** flat, _Int16Array** typeString, ZbVariant** slot,
                                             VirtualInstrument* vi) {
    DebugStream(kZbVariantSource, __LINE__, _rcsid_, kDPrintf)
        << "zbVar " << static_cast<void const*>(slot) << ", pData " << static_cast<void const*>(flat) << ", td "
        << static_cast<void const*>(typeString);
    LStrBytes const words = TypeStringWords(typeString);
    LStrBytes const data = LStrBytesWithin(flat);
    if (words.length < 0 || data.length < 0)
        return mgArgErr;
    TDR td;
    if (MgErr const err = TypeFromFlat(words.bytes, words.length, false, &td))
        return err;
    MgErr err = mgNoErr;
    if (td.IsVoid()) {
        if (slot && *slot)
            err = (*slot)->ClearContents(0);
    } else {
        if (!FitsOutsideBytes(td, static_cast<int64_t>(words.length) + data.length, data.length))
            return mgArgErr;
        err = ReadDatum(td, data, VIDataContext(vi), slot);
        if (err && slot && *slot)
            (*slot)->ClearContents(0);
    }
    NormaliseEmptyZbVariant(slot);
    return err;
}

extern "C" MgErr ConvertZbVariantToFlatGData(ZbVariant* variant, LStr*** flat, _Int16Array*** typeString) {
    DebugStream(kZbVariantSource, __LINE__, _rcsid_, kDPrintf)
        << "ZbVariantToFlatGData: fdt " << static_cast<void const*>(variant) << ", pData "
        << static_cast<void const*>(flat) << ", pTd " << static_cast<void const*>(typeString);
    ZbVariant const empty;
    ZbVariant const& source = variant ? *variant : empty;
    TDR const td = *ZbVariantGetType(&source);
    MgErr err = mgNoErr;
    if (flat)
        err = FlattenTDRToLStr(flat, td, source.GetData(), 0, 0, kBigEndianizer);
    if (!err && typeString)
        err = WriteTypeString(td, typeString);
    return err;
}
