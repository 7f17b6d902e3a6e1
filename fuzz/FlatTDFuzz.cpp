// Reads arbitrary bytes as a flat type descriptor through the bounded entry
// point. The first byte picks the version and the options. A descriptor read
// must answer the walks and comparisons and the flat walkers on its bytes,
// write a flat form that reads back as the same interned descriptor, and
// save and read back as itself; read as a private descriptor it checks in as
// the same one. Array kinds give each other back. The notation printer
// writes it, in lines that join back into its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FlatTDWalks.h"
#include "FuzzSupport.h"
#include "RIDoFuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/builtin/TDNotationPrinter.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDCompare.h"
#include "typedesc/core/TDFlatForm.h"
#include "typedesc/core/TDSavedTypeList.h"

namespace {

constexpr uint32_t kVersions[] = {kFlatTDCurrentVersion, 0, 0x08101FFF, 0x08006014, 0x08002126, kFlatTDLastOldVersion};

void Queries(TDR const& td) {
    td.ContainsClusterData();
    td.ContainsFloatData();
    td.ContainsIntOfSizeData(16);
    td.ContainsTypeThatShowsPropAndMethMenu();
    td.ContainsBoundedOrFixed();
    td.ContainsBoolean();
    td.ContainsRefnum();
    td.ContainsMeasureData(1);
    td.ContainsZBVariantInData();
    td.IsNumericOnlyNoComplex();
    td.HasOnlyPathizedTypedefs();
    td.DataSizeCore(0);
    td.AlignDatumCore(3, 0);
    Check(td.CmpTD(td, 0x41) == 0);
    Check(td.CompareForSorting(td) == 0);
    TDW const copy(td);
    Check(TDR(copy) == td);
}

// A cluster lays its elements out in order within its size, answers its
// recognisers, and a private copy, laid out afresh and rebuilt through its
// handle, is the same type.
void ClusterQueries(TDR const& td) {
    TDRCluster const c(td.GetTDImpPtr(), 1);
    if (c.IsEmpty())
        return;
    auto const n = static_cast<uint32_t>(c.GetNumElts());
    int32_t const size = c.DataSizeCore(0);
    int32_t previous = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // A layout too large for 32-bit sizes has none from some element on.
        int32_t const offset = c.GetEltOffset(i, 0);
        Check(size < 0 || (offset >= previous && offset <= size));
        Check(size >= 0 || offset >= -1);
        Check(!c.GetEltTD(i).IsEmpty());
        previous = offset;
    }
    Check(c.GetTotalEltCount() >= static_cast<int32_t>(n) && c.GetEltIndex("") == -1);
    c.IsErrorCluster(0);
    c.IsErrorCluster(1);
    c.IsChartHistTD();
    c.IsFPDCOOpData();
    c.IsNumericClust();
    c.DefinedType(0);
    c.DataShape0();
    c.DataShape1();
    TDWCluster w(c);
    Check(w.DataSizeCore(0) == size);
    if (n > 0) {
        Check(w.RemoveEltTD(n - 1) == mgNoErr && w.AppendEltTD(c.GetEltTD(n - 1)) == mgNoErr);
        Check(w.DataSizeCore(0) == size && TDRCluster(w) == c);
    }
}

// An array answers its dimensions and declared count, and a private copy,
// edited and edited back, is the same type again.
void ArrayQueries(TDR const& td) {
    TDRArray const a(td.GetTDImpPtr(), 1);
    if (a.IsEmpty())
        return;
    int32_t const n = a.GetNumDims();
    Check(n >= 0 && a.GetDimSize(static_cast<uint32_t>(n)) == 0);
    int32_t const declared = a.GetDeclaredEltCount();
    bool variable = false;
    for (int32_t i = 0; i < n; ++i)
        variable |= a.GetDimSize(static_cast<uint32_t>(i)) == -1;
    // A product past 29 bits before the variable dimension gives 0x80000000.
    Check(variable ? declared == -1 || declared == INT32_MIN : declared != -1);
    a.IsRealMatrixTypedef();
    a.IsArrayFloat64Wfms();
    TDWArray w(a);
    Check(w.InsertDim(7, 0) == mgNoErr && !(TDR(w) == td));
    Check(w.RemoveDim(0) == mgNoErr && TDRArray(w) == a);
}

// The view type of an array gives the array back, and the array type of a
// view the view.
void ArrayKindQueries(TDR const& td) {
    TDRArray const a(td.GetTDImpPtr(), 1);
    if (!a.IsEmpty()) {
        TDRSubArray const view = a.AsSubArray();
        Check(!view.IsEmpty() && view.GetNumDims() == a.GetNumDims());
        Check(CmpTDs(view.AsArray().GetTDImpPtr().get(), a.GetTDImpPtr().get(), 0) == 0);
    }
    TDRSubArray const v(td.GetTDImpPtr(), 1);
    if (!v.IsEmpty())
        Check(CmpTDs(v.AsArray().AsSubArray().GetTDImpPtr().get(), v.GetTDImpPtr().get(), 0) == 0);
}

void Notation(TDR const& td) {
    TDNotationPrinter const printer(td);
    std::string joined;
    for (std::string const& line : printer.Lines(40))
        joined += joined.empty() ? line : " " + line.substr(1);
    Check(!printer.Text().empty() && joined == printer.Text());
}

void FlatRoundTrip(TDR const& td) {
    uint8_t* written = td.NewFlatTD(0);
    if (!written) {
        Check(td.GetFlatTDSize(0) > kFlatTDMaxSize);
        return;
    }
    uint32_t const size = FlatTDSize(TDIter(written, kFlatTDHeaderSize));
    Check(size == td.GetFlatTDSize(0));
    // Written into a block of the caller's, the same bytes.
    std::vector<uint8_t> block(size, 0xA5);
    Check(td.MakeFlatTD(block.data(), 0) == block.data() && std::memcmp(block.data(), written, size) == 0);
    TDR const back = TDRFromFlatTD(written, size, 0, 0);
    Check(back == td && back.GetTDImpPtr()->IsSameAs(*td.GetTDImpPtr()));
    DSDisposePtr(written);
}

void SavedRoundTrip(TDR const& td) {
    DSHandle block = nullptr;
    if (FlattenOneType(td, kFlatTDCurrentVersion, &block, nullptr) != mgNoErr)
        return;
    TDR back;
    Check(UnFlattenOneType(block, kFlatTDCurrentVersion, nullptr, &back, nullptr) == mgNoErr);
    // Measurement data rebuild their carried cluster from the flavor; an
    // absent session name comes back empty, and the words of an automation
    // identity that claims no GUIDs are dropped.
    if (!td.ContainsMeasureData(0))
        Check(back == td ||
              ((HoldsAbsentSessionName(td) || HoldsUnflaggedAutoWords(td)) && back.CmpTD(td, 0) == 0));
    DSDisposeHandle(block);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartTypeDescTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 2 * kFlatTDMaxSize)
        return 0;
    uint32_t const version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
    uint32_t const options = data[0] & 0x80 ? 1 : 0;
    // A copy of exactly the bytes given: nothing beyond them can be read.
    std::vector<uint8_t> bytes(data + 1, data + size);
    TDR const td = TDRFromFlatTD(bytes.data(), static_cast<uint32_t>(bytes.size()), options, version);
    // The private reading of a layout that needs no conversion checks in as the same descriptor.
    if (version == 0 || version > kFlatTDLastOldVersion) {
        TDW const own = TDRFromTypeStream(TDIter(bytes.data(), static_cast<uint32_t>(bytes.size())), options, version);
        Check(own.IsEmpty() == td.IsEmpty() && (own.IsEmpty() || TDR(own) == td));
    }
    if (td.IsEmpty())
        return 0;
    // Old layouts are walked once brought to the current one, not as given.
    if (version == 0 || version > kFlatTDLastOldVersion)
        flatwalks::WalkAccepted(bytes, version);
    Queries(td);
    ClusterQueries(td);
    ArrayQueries(td);
    ArrayKindQueries(td);
    Notation(td);
    FlatRoundTrip(td);
    SavedRoundTrip(td);
    return 0;
}
