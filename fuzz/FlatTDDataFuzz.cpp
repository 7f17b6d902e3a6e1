// Reads arbitrary bytes as a flat type descriptor followed by flattened data
// of its type. The first byte picks the number of data (its low three bits),
// the byte order (bit 3) and bits 4 and 5: for numbers how they are asked
// for, for the other kinds the version of the data (the current one, or the
// last of old variants, of one timestamp a read, of old packed Booleans), and
// bit 6 the reader option that reads every array as variable; the flat
// descriptor follows, through the bounded entry point, and the bytes after its
// size word are the data (of a type whose data take memory in proportion to
// those bytes), read into a block sized by DataSizeCore (bounded and
// fixed arrays into their default blocks, as preallocated data are), whose
// data DeflateData releases one by one; arrays read are copied, shrunk,
// reset and converted through views first, and every datum read, whole or
// in part, is copied, reset, shrunk, given its default, converted into its
// own type, into an Int32 and into a variant and back, each copy released
// again.
// The reader may take no byte it was not given, nor report more than it took.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "data/DataTDServices.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/DefaultDataRoom.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/text/StringLStr.h"
#include "objmgr/sessions/GenericSessions.h"
#include "ole/OleVariant.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDBlockContainer.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/TDDataBlock.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

// The most bytes of data this target lays out.
constexpr uint64_t kMaxDataBytes = 1u << 20;

constexpr int64_t kMaxPreallocatedBytes = 1 << 16;
// The data the operations on every datum are run on: some times the bytes
// given (a handle takes more memory than its flattened form) and a little more.
constexpr uint64_t kDataBytesPerInputByte = 8;
constexpr uint64_t kDataSlack = 1 << 16;
// The memory a datum may take per byte given, beyond kMaxDataBytes.
constexpr uint64_t kRoomPerByte = 16;
// The reader option of bit 6.
constexpr uint32_t kAllVariable = 0x80;

// Views of larger arrays, and of arrays holding arrays (whose elements may
// count far more than the input holds when they take no bytes), are
// converted element by element at the same cost per element and only slow
// the target down.
constexpr int32_t kMaxViewedElts = 1 << 12;

int32_t IsArrayKind(TDImp* td, void*) {
    return td->IsArrayBase() ? 1 : 0;
}

// A view of the array, converted into a new array of the type and, when it
// shows the elements of a variable array, into that array itself, which
// then holds them alone.
void ViewOperations(TDR const& td, DSHandle* array) {
    TDRSubArray const viewType = TDRArray(td.GetTDImpPtr(), 1).AsSubArray();
    TDImp* const elt = viewType.IsEmpty() ? nullptr : viewType.GetTDImpPtr()->GetEltTDImp();
    if (!elt || elt->Traverse(IsArrayKind, nullptr, TDShouldRecurse_Always) ||
        (*array && static_cast<uint32_t>(NArrayElts(viewType.GetNumDims(), reinterpret_cast<int32_t const*>(**array))) >
                       static_cast<uint32_t>(kMaxViewedElts)))
        return;
    std::vector<void*> view(static_cast<size_t>(viewType.DataSizeCore(0)) / sizeof(void*) + 1);
    if (viewType.IsEmpty() || td.CopyDataConvert(viewType, array, view.data(), 0) != mgNoErr)
        return;
    DSHandle copy = nullptr;
    viewType.CopyDataConvert(td, view.data(), &copy, 0);
    td.DeflateData(&copy, 1);
    if (td.GetTDImpPtr()->GetFixedSizeProduct() == -1)
        viewType.CopyDataConvert(td, view.data(), array, 0);
}

// Arrays read copy deeply, shrink, reset, copy with old Booleans and convert
// through views; the copies are released again.
void ArrayOperations(TDR const& td, uint8_t* data, int32_t count) {
    auto* const arrays = reinterpret_cast<DSHandle*>(data);
    for (int32_t i = 0; i < count; ++i) {
        ViewOperations(td, &arrays[i]);
        DSHandle copy = nullptr;
        td.CopyData(&arrays[i], &copy, nullptr, 0);
        DSHandle old = nullptr;
        td.CopyData(&arrays[i], &old, nullptr, 1);
        td.DeflateData(&old, 1);
        td.ShrinkData(static_cast<uint32_t>(sizeof copy), &copy, &copy + 1, 1);
        td.ResetToDefaultData(&copy);
        td.DeflateData(&copy, 1);
    }
}

// A type holding arrays, whose conversions go element by element.
bool HoldsArrays(TDR const& td) {
    return td.GetTDImpPtr()->Traverse(IsArrayKind, nullptr, TDShouldRecurse_Always) != 0;
}

// A new zeroed block of one datum's size, released as the type's datum when
// it goes.
class DatumBlock {
public:
    DatumBlock(TDR const& td, int32_t size) : m_td(td), m_bytes(static_cast<size_t>(size) + sizeof(void*), 0) {}
    ~DatumBlock() { m_td.DeflateData(m_bytes.data(), m_bytes.data() + m_bytes.size() - sizeof(void*), 1); }
    DatumBlock(DatumBlock const&) = delete;
    DatumBlock& operator=(DatumBlock const&) = delete;
    uint8_t* Data() { return m_bytes.data(); }

private:
    TDR m_td;
    std::vector<uint8_t> m_bytes;
};

// The datum copies, and the copy resets to the default and shrinks; a fresh
// default datum is made; the datum converts into its own type, into an
// Int32, and into a variant and back unless it holds arrays.
void DatumOperations(TDR const& td, uint8_t const* datum, int32_t size) {
    // Defaults of bounded and fixed arrays may take far more than the datum.
    bool const defaults = DefaultDataRoom(td.GetTDImpPtr().get()) <= kMaxDataBytes;
    {
        DatumBlock copy(td, size);
        if (td.CopyData(datum, copy.Data(), nullptr, 0) == mgNoErr) {
            if (defaults)
                td.ResetToDefaultData(copy.Data());
            if (size > 0 && size % 4 == 0)
                td.ShrinkData(static_cast<uint32_t>(size), copy.Data(), copy.Data() + size, 0);
        }
    }
    if (defaults) {
        DatumBlock fresh(td, size);
        td.InflateDefData(fresh.Data(), 0);
    }
    {
        DatumBlock converted(td, size);
        td.CopyDataConvert(td, datum, converted.Data(), 0);
    }
    {
        int32_t number = 0;
        td.CopyDataConvert(TDRInt32(), datum, &number, 0);
    }
    // A variant makes the type's default datum first.
    if (!defaults || HoldsArrays(td))
        return;
    TDR const variant = DataBuiltInTD(kBuiltInVariant);
    DatumBlock held(variant, variant.DataSizeCore(0));
    if (td.CopyDataConvert(variant, datum, held.Data(), 0) != mgNoErr)
        return;
    DatumBlock back(td, size);
    variant.CopyDataConvert(td, held.Data(), back.Data(), 0);
}

// Bounded and fixed arrays of a small capacity and of plain elements (whose
// defaults allocate nothing more) are read into their default blocks, as
// preallocated data are.
void Preallocate(TDR const& td, uint8_t* data, int32_t count, int32_t datumSize) {
    TDRArray const a(td.GetTDImpPtr(), 1);
    TDImp const* const elt = a.IsEmpty() ? nullptr : a.GetTDImpPtr()->GetEltTDImp();
    int32_t const declared = a.GetDeclaredEltCount();
    if (!elt || declared == -1 || elt->DataShape(1) ||
        static_cast<int64_t>(declared & INT32_MAX) * elt->DataSizeCore(0) > kMaxPreallocatedBytes)
        return;
    for (int32_t i = 0; i < count; ++i)
        td.InflateDefData(data + static_cast<size_t>(i) * static_cast<size_t>(datumSize), 0);
}

// How a number's data are asked for: as given, with a negative count, without
// a destination, or from a reader that has no input.
enum class Ask { kPlain = 0, kNegativeCount = 1, kNoDestination = 2, kNoInput = 3 };

// The bytes one number takes flattened: extended parts travel as 16 bytes.
int32_t FlatDatumSize(TDR const& td) {
    int32_t const kind = td.GetTypeCode() & 0x0F;
    return (kind == 0x0B || kind == 0x0E ? 2 : 1) * td.DataSizeCore(0);
}

// Numbers asked for oddly store nothing; only a read without a destination
// takes their bytes, whole or not at all. Single bytes are read as plain
// bytes, which leave a shortage to the reader's own error.
void ReadNumbersOddly(TDR const& td, uint8_t const* flattened, uint32_t size, int32_t count,
                      Endianizer const& order, Ask ask) {
    MemInputBuf buffer(flattened, size);
    BinDataReader reader(ask == Ask::kNoInput ? nullptr : &buffer, order);
    int32_t err = 0;
    int32_t const asked = ask == Ask::kNegativeCount ? -1 - count : count;
    int32_t const consumed = td.ReadData(&reader, nullptr, asked, &err);
    Check(consumed >= 0 && static_cast<uint32_t>(consumed) == buffer.GetBytesRead());
    if (ask == Ask::kNoDestination)
        Check((consumed == 0 || consumed == FlatDatumSize(td) * count) && (err == mgNoErr || err == 74));
    else
        Check(consumed == 0 && (err == mgNoErr || (ask == Ask::kNegativeCount && err == kImplausibleDataSize)));
}

// A bounded or fixed string whose limit, for the count of data, is more than
// this target lays out; measurement data are looked into through their
// carried cluster. A repeated block multiplies the count for what follows
// in the walk (its element and, erring on the safe side, what comes after).
int32_t TakesTooMuchRoom(TDImp* td, void* count) {
    if (auto const* repeated = dynamic_cast<TDRepeatedBlockImp const*>(td)) {
        auto* const n = static_cast<int32_t*>(count);
        *n = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{*n} * std::max<uint32_t>(1, repeated->GetCount())));
        return 0;
    }
    if (auto const* measure = dynamic_cast<TDMeasureDataImp const*>(td)) {
        TDImp* const carried = measure->GetClusterTDImp().get();
        return carried && carried->Traverse(TakesTooMuchRoom, count, TDShouldRecurse_Always);
    }
    int32_t const limit = td->GetSizeField();
    return td->IsStringBase() && !td->IsPath() && limit != -1 &&
           static_cast<uint64_t>(limit & 0x7FFFFFFF) * static_cast<uint64_t>(*static_cast<int32_t*>(count)) >
               kMaxDataBytes;
}

// The versions of the data of the other kinds: 0 reads through a reader
// without a version.
constexpr uint32_t kDataVersions[] = {0, 0x06002054, 0x07004034, 0x04502003};

void ReadAndRelease(TDR const& td, uint8_t const* flattened, uint32_t size, int32_t count,
                    Endianizer const& order, uint8_t selector, bool allVariable) {
    if (td.IsBasicNumeric() && selector != 0)
        return ReadNumbersOddly(td, flattened, size, count, order, static_cast<Ask>(selector));
    uint32_t const version = kDataVersions[selector];
    int32_t const datumSize = td.DataSizeCore(0);
    if (datumSize < 0 || static_cast<uint64_t>(datumSize) * static_cast<uint64_t>(count) > kMaxDataBytes)
        return;
    // Bounded and fixed strings take room for their whole limit, also inside
    // clusters.
    int32_t room = count;
    if (td.GetTDImpPtr()->Traverse(TakesTooMuchRoom, &room, TDShouldRecurse_Always))
        return;
    // Each element of a variable array takes its memory and default data for
    // the few bytes that may hold it: the memory a datum may take is weighed
    // against the bytes given, as the engine's readers of outside types do.
    if (!DataRoomFitsInput(td.GetTDImpPtr().get(), size, size, kRoomPerByte, kMaxDataBytes))
        return;
    std::vector<uint8_t> data(static_cast<size_t>(datumSize) * static_cast<size_t>(count) + 1, 0);
    Preallocate(td, data.data(), count, datumSize);
    MemInputBuf buffer(flattened, size);
    uint32_t const options = allVariable ? kAllVariable : 0;
    TDDataReader versioned(&buffer, version, nullptr, options, order);
    BinDataReader plain(&buffer, order);
    BinDataReader& reader = version || options ? versioned : plain;
    int32_t err = 0;
    int32_t const consumed = td.ReadData(&reader, data.data(), count, &err);
    Check(consumed >= 0 && static_cast<uint32_t>(consumed) == buffer.GetBytesRead() && buffer.GetBytesRead() <= size);
    if (td.IsBasicNumeric()) {
        // Numbers are read whole or not at all.
        Check(consumed == 0 || consumed == FlatDatumSize(td) * count);
        Check(err == mgNoErr || err == 74);
    }
    if (td.IsArrayOnly())
        ArrayOperations(td, data.data(), count);
    // Data read in part hold what they hold as whole ones do; data far larger
    // than the bytes given (a repeated block of many copies read from a few)
    // would only slow the target down, at a cost per byte of the data.
    bool const inProportion = static_cast<uint64_t>(datumSize) * static_cast<uint64_t>(count) <=
                              kDataBytesPerInputByte * uint64_t{size} + kDataSlack;
    for (int32_t i = 0; inProportion && i < count; ++i)
        DatumOperations(td, data.data() + static_cast<size_t>(i) * static_cast<size_t>(datumSize), datumSize);
    // Each datum releases what it holds.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* const datum = data.data() + static_cast<size_t>(i) * static_cast<size_t>(datumSize);
        td.DeflateData(datum, datum + datumSize, 1);
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 2 * kFlatTDMaxSize)
        return 0;
    int32_t const count = data[0] & 0x07;
    Endianizer const& order = data[0] & 0x08 ? static_cast<Endianizer const&>(kLittleEndianizer)
                                             : static_cast<Endianizer const&>(kBigEndianizer);
    // A copy of exactly the bytes given: nothing beyond them can be read.
    std::vector<uint8_t> const bytes(data + 1, data + size);
    TDR const td = TDRFromFlatTD(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0);
    if (td.IsEmpty())
        return 0;
    uint32_t const flatSize = FlatTDSize(TDIter(const_cast<uint8_t*>(bytes.data()), kFlatTDHeaderSize));
    ReadAndRelease(td, bytes.data() + flatSize, static_cast<uint32_t>(bytes.size()) - flatSize, count, order,
                   static_cast<uint8_t>((data[0] >> 4) & 0x03), data[0] & 0x40);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (int const err = StartTypeDescTarget())
        return err;
    // The layers above the descriptors, as the engine installs them.
    InstallDataTDServices();
    InstallOleTDServices();
    InstallGenericSessionServices();
    // Refnums found by name get a cookie of the name's length: the engine's
    // look-up keeps every name, which would pile up over a run.
    GetTDServices().findRefnumByName = [](LStrHandle name, void* refnum, TDR const&) -> MgErr {
        auto const cookie = static_cast<uint32_t>(LHStrLen(name));
        std::memcpy(refnum, &cookie, sizeof cookie);
        return mgNoErr;
    };
    return 0;
}
