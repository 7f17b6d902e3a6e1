// Reads arbitrary bytes as a flat type descriptor through the bounded entry
// point. The first byte picks the version and the options. A descriptor read
// must answer the walks and comparisons and the flat walkers on its bytes,
// write a flat form that reads back as the same interned descriptor, and
// save and read back as itself; read as a private descriptor it checks in as
// the same one, a private copy compares and sorts as it, and types of other
// kinds sort against it the same way from both sides. Array kinds
// give each other back, measurement data their carried cluster and parts,
// and the flat recognisers of measurement data agree with the kinds read.
// The notation printer writes it, in lines that join back into its text.
// Old layouts convert through the type mutation first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FlatTDWalks.h"
#include "FuzzSupport.h"
#include "RIDoFuzzSupport.h"
#include "data/core/FlatTDNavigation.h"
#include "data/mutation/TypeMutation.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/builtin/TDNotationPrinter.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/saved/TDSavedTypeList.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/refnum/TDContainerRIDo.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"
#include "typedesc/refnum/TDZBObjRIDo.h"

namespace {

constexpr uint32_t kVersions[] = {kFlatTDCurrentVersion, 0, 0x08101FFF, 0x08006014, 0x08002126, kFlatTDLastOldVersion};

// Identities that compare apart from every other identity object, however
// alike: a container identity without a type, an object reference of a
// class the class table does not know.
bool ComparesApart(TDOMIdImp const& id) {
    if (id.IsContainerRIDo())
        return !static_cast<TDContainerRIDoBaseImp const&>(id).ContainedTD();
    return id.IsZBObjRIDo() && !TDZBObjClassHasInfo(static_cast<TDZBObjRIDoImp const&>(id).GetClassId());
}

bool HoldsIdentityComparingApart(TDR const& td) {
    return AnyRIDoIn<ComparesApart>(td);
}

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
    td.DoesWaveformHaveTimestamp();
    td.DefinedType(0);
    Check(td.CmpTD(td, 0x41) == 0);
    Check(td.CompareForSorting(td) == 0);
    TDW copy(td);
    Check(TDR(copy) == td);
    // A private copy is the same type to the comparisons (but where an
    // identity comparing apart meets another identity object), and
    // unephemeralized it is not ephemeral.
    Check(HoldsIdentityComparingApart(td) || (td.CmpTD(copy, 0x41) == 0 && copy.CmpTD(td, 0x41) == 0));
    Check(td.CompareForSorting(copy) == 0 && copy.CompareForSorting(td) == 0);
    copy.UnephemeralizeTD();
    Check(!copy.IsEphemeral());
}

// Types of other kinds to compare with, built from their flat forms.
std::vector<TDR> const& Gallery() {
    static std::vector<TDR> const gallery = [] {
        std::vector<std::vector<uint8_t>> const flats = {
            {0, 4, 0, 0x03},                                      // Int32
            {0, 8, 0, 0x30, 0xFF, 0xFF, 0xFF, 0xFF},              // String
            {0, 10, 0, 0x50, 0, 1, 0, 4, 0, 0x03},                // cluster of an Int32
            {0, 14, 0, 0x40, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 4, 0, 0x03},  // Int32 array
            {0, 4, 0, 0x53},                                      // variant
            {0, 6, 0, 0x84, 0, 1},                                // OLE variant
            {0, 6, 0, 0x84, 0, 2},                                // IDispatch
            {0, 28, 0, 0x54, 0, 6, 0, 22, 0, 0x50, 0, 4,          // timestamp
             0, 4, 0, 0x03, 0, 4, 0, 0x03, 0, 4, 0, 0x03, 0, 4, 0, 0x03},
        };
        std::vector<TDR> out;
        for (std::vector<uint8_t> const& f : flats) {
            TDR const td = TDRFromFlatTD(f.data(), static_cast<uint32_t>(f.size()), 0, 0);
            if (!td.IsEmpty())
                out.push_back(td);
        }
        return out;
    }();
    return gallery;
}

int32_t Sign(int32_t n) {
    return (n > 0) - (n < 0);
}

// Comparisons with types of other kinds answer without harm, and sorting
// orders each pair the same way from both sides.
void Comparisons(TDR const& td) {
    for (TDR const& other : Gallery()) {
        td.CmpTD(other, 0);
        other.CmpTD(td, 0);
        Check(Sign(td.CompareForSorting(other)) == -Sign(other.CompareForSorting(td)));
    }
}

// The flat recognisers of measurement data tell the kinds the descriptor
// read from the bytes is of.
void FlatRecognisers(TDR const& td, std::vector<uint8_t>& bytes) {
    TDIter const flat(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Check(IsAnalogWaveformFlatTD(flat) == td.IsAnalogWaveform());
    Check(IsTimestampFlatTD(flat) == td.IsTimestamp());
    Check(IsDigitalTableFlatTD(flat) == td.IsDigitalTable());
    Check(IsDigitalWaveformFlatTD(flat) == td.IsDigitalWaveform());
    Check(IsRapidelDynamicFlatTD(flat) == td.IsRapidelDynamic());
}

// Measurement data hand out their carried cluster and the parts of their
// kind, interned by the read-only handle and private copies by the
// writable one; external data answer their kind.
void MeasureQueries(TDR const& td) {
    TDRMeasureData const m(td.GetTDImpPtr(), 1);
    if (!m.IsEmpty()) {
        m.GetFlavorInfo();
        TDRCluster const carried = m.GetClusterTD();
        TDR const wave = m.GetWaveformWave();
        Check(carried.IsEmpty() || carried.GetTDImpPtr()->IsCheckedIn());
        Check(wave.IsEmpty() || wave.GetTDImpPtr()->IsCheckedIn());
        TDW const own(td);
        TDWMeasureData const w(own.GetTDImpPtr(), 1);
        Check(w.GetFlavor() == m.GetFlavor());
        TDWCluster const cluster = w.GetClusterTD();
        Check(cluster.IsEmpty() == carried.IsEmpty() && (cluster.IsEmpty() || TDR(cluster) == carried));
        TDW const ownWave = w.GetWaveformWave();
        Check(ownWave.IsEmpty() == wave.IsEmpty() && (ownWave.IsEmpty() || TDR(ownWave) == wave));
    }
    TDRExtData const ext(td.GetTDImpPtr(), 1);
    Check(ext.IsEmpty() || ext.GetExtDataTypeKind() == (td.IsOleVariant() ? 1 : td.IsIDispatch() ? 2 : 3));
    Check(ext.IsEmpty() == !(td.IsOleVariant() || td.IsIDispatch() || td.IsIUnknown()));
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
    if (!HoldsMeasureData(td))
        Check(back == td || ((HoldsAbsentSessionName(td) || HoldsUnflaggedAutoWords(td)) &&
                             (back.CmpTD(td, 0) == 0 || SameFlatTD(back, td))));
    DSDisposeHandle(block);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (int const err = StartTypeDescTarget())
        return err;
    // Old layouts convert through the type mutation, as the engine installs it.
    InstallTypeMutationServices();
    return 0;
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
    if (version == 0 || version > kFlatTDLastOldVersion) {
        flatwalks::WalkAccepted(bytes, version);
        FlatRecognisers(td, bytes);
    }
    Queries(td);
    Comparisons(td);
    MeasureQueries(td);
    ClusterQueries(td);
    ArrayQueries(td);
    ArrayKindQueries(td);
    Notation(td);
    FlatRoundTrip(td);
    SavedRoundTrip(td);
    return 0;
}
