#include "data/measure/MDTRegistry.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>

#include "manager/diag/DbgSupport.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDWaveformHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/MDTRegistry";
constexpr int32_t kFlavorCount = 21;
constexpr uint32_t kUnitsBit = 0x10;

enum class MDTKind { kAnalog, kTimestamp, kDigitalTable, kDigitalWaveform, kDynamic };

struct FlavorRow {
    int32_t flavor;
    MDTKind kind;
    char const* tag;
    int32_t sampleCode;  // of the waveform flavors that name one
    TDR (*type)();
};

template <class Handle>
TDR TypeOf() {
    return TDR(Handle());
}

// In the order the classes are built.
constexpr FlavorRow kFlavors[] = {
    {14, MDTKind::kAnalog, "I8Waveform", 0x01, TypeOf<TDRInt8Waveform>},
    {2, MDTKind::kAnalog, "I16Waveform", 0x02, TypeOf<TDRInt16Waveform>},
    {15, MDTKind::kAnalog, "I32Waveform", 0x03, TypeOf<TDRInt32Waveform>},
    {19, MDTKind::kAnalog, "I64Waveform", 0x04, TypeOf<TDRInt64Waveform>},
    {11, MDTKind::kAnalog, "U8Waveform", 0x05, TypeOf<TDRUInt8Waveform>},
    {12, MDTKind::kAnalog, "U16Waveform", 0x06, TypeOf<TDRUInt16Waveform>},
    {13, MDTKind::kAnalog, "U32Waveform", 0x07, TypeOf<TDRUInt32Waveform>},
    {20, MDTKind::kAnalog, "U64Waveform", 0x08, TypeOf<TDRUInt64Waveform>},
    {5, MDTKind::kAnalog, "SGLWaveform", 0x09, TypeOf<TDRFloat32Waveform>},
    {3, MDTKind::kAnalog, "DBLWaveform", 0x0A, TypeOf<TDRFloat64Waveform>},
    {10, MDTKind::kAnalog, "EXTWaveform", 0x0B, TypeOf<TDRFloatExtWaveform>},
    {16, MDTKind::kAnalog, "CSGWaveform", 0x0C, TypeOf<TDRComplex64Waveform>},
    {17, MDTKind::kAnalog, "CDBWaveform", 0x0D, TypeOf<TDRComplex128Waveform>},
    {18, MDTKind::kAnalog, "CXTWaveform", 0x0E, TypeOf<TDRComplexExtWaveform>},
    {1, MDTKind::kAnalog, "OldWaveform", 0, TypeOf<TDROldFloat64Waveform>},
    {6, MDTKind::kTimestamp, "Timestamp", 0, TypeOf<TDRTimestamp>},
    {7, MDTKind::kDigitalTable, "DigitalData", 0, TypeOf<TDRDigitalTable>},
    {8, MDTKind::kDigitalWaveform, "DigitalWaveform", 0, TypeOf<TDRDigitalWaveform>},
    {9, MDTKind::kDynamic, "DynamicData", 0, TypeOf<TDRRapidelDynamic>},
};

template <class Class>
std::unique_ptr<MDTBuiltIn> Make(FlavorRow const& row, TDRArray const& array) {
    return std::make_unique<Class>(row.flavor, array.GetEltTD(), array, row.tag);
}

std::unique_ptr<MDTBuiltIn> MakeClass(FlavorRow const& row, TDRArray const& array) {
    switch (row.kind) {
        case MDTKind::kAnalog: return Make<MDTAnalogWaveform>(row, array);
        case MDTKind::kTimestamp: return Make<MDTTimestamp>(row, array);
        case MDTKind::kDigitalTable: return Make<MDTDigitalTable>(row, array);
        case MDTKind::kDigitalWaveform: return Make<MDTDigitalWaveform>(row, array);
        case MDTKind::kDynamic: return Make<MDTRapidelDynamic>(row, array);
    }
    return nullptr;
}

struct Registry {
    std::array<TDRArray, kFlavorCount> arrays;
    std::array<std::unique_ptr<MDTBuiltIn>, kFlavorCount> classes;
    ~Registry() {
        for (auto& cls : classes)
            cls.reset();
        for (auto it = arrays.rbegin(); it != arrays.rend(); ++it)
            *it = TDRArray();
    }
};

// Built once under the lock, read without it afterwards.
std::mutex s_lock;
std::atomic<Registry*> s_registry{nullptr};

Registry* Built() {
    return s_registry.load(std::memory_order_acquire);
}

Registry* Build(bool reportLate) {
    std::lock_guard<std::mutex> const guard(s_lock);
    if (Registry* const r = Built())
        return r;
    if (reportLate)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Need to call InitMDTClasses first";
    auto r = std::make_unique<Registry>();
    for (FlavorRow const& row : kFlavors)
        r->arrays[static_cast<size_t>(row.flavor)] = TDRArray(1, row.type());
    for (FlavorRow const& row : kFlavors)
        r->classes[static_cast<size_t>(row.flavor)] = MakeClass(row, r->arrays[static_cast<size_t>(row.flavor)]);
    s_registry.store(r.get(), std::memory_order_release);
    return r.release();
}

FlavorRow const* RowOf(int32_t flavor) {
    for (FlavorRow const& row : kFlavors) {
        if (row.flavor == flavor)
            return &row;
    }
    return nullptr;
}

// The engine's waveform record, whose layout the clusters must give.
struct WaveformRecord {
    ATime128 t0;
    double dt;
    void* y;
    struct {
        uint8_t status;
        int32_t code;
        void* source;
    } error;
    void* attributes;
};

constexpr std::array<int32_t, 5> kRecordOffsets = {
    static_cast<int32_t>(offsetof(WaveformRecord, t0)), static_cast<int32_t>(offsetof(WaveformRecord, dt)),
    static_cast<int32_t>(offsetof(WaveformRecord, y)), static_cast<int32_t>(offsetof(WaveformRecord, error)),
    static_cast<int32_t>(offsetof(WaveformRecord, attributes))};

std::array<char, 12> HexText(int32_t v) {
    std::array<char, 12> text{};
    std::snprintf(text.data(), text.size(), "%x", static_cast<unsigned>(v));
    return text;
}

int32_t AlignUp(int32_t offset, int32_t alignment) {
    return alignment > 1 ? (offset + alignment - 1) / alignment * alignment : offset;
}

}  // namespace

MgErr InitMDTArrayTDTable() {
    Build(false);
    return mgNoErr;
}

MgErr InitMDTClasses() {
    Build(false);
    return mgNoErr;
}

void DisposeMDTClasses() {
    std::unique_ptr<Registry> r;
    {
        std::lock_guard<std::mutex> const guard(s_lock);
        r.reset(s_registry.exchange(nullptr, std::memory_order_acq_rel));
    }
    if (!r)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "gMDTClasses is already destructed or not inited";
}

MDTBuiltIn* MDTClassFromFlavor(int32_t flavor) {
    if (flavor < 1 || flavor >= kFlavorCount) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Bad flavor " << flavor;
        return nullptr;
    }
    Registry* r = Built();
    if (!r)
        r = Build(true);
    return r->classes[static_cast<size_t>(flavor)].get();
}

TDR MDTTDRFromFlavor(int32_t flavor) {
    MDTBuiltIn const* const cls = MDTClassFromFlavor(flavor);
    return cls ? cls->GetTDR() : TDR();
}

TDR MDTArrayTDRFromFlavor(int32_t flavor) {
    MDTBuiltIn const* const cls = MDTClassFromFlavor(flavor);
    return cls ? TDR(cls->GetTDRArray()) : TDR();
}

MDTBuiltIn* MDTClassFromFlatTD(TDIter flat) {
    int32_t const flavor = GetMDTFlavor(flat);
    return flavor ? MDTClassFromFlavor(flavor) : nullptr;
}

bool IsPrivateMDTField(TDR const& td, int32_t i) {
    MDTBuiltIn const* const cls = TDRMeasureData(td.GetTDImpPtr(), 1).GetFlavorInfo();
    return cls && cls->IsPrivateField(i);
}

int32_t WaveformFlavorFromNumType(int32_t code) {
    auto const low = static_cast<uint32_t>(code) & 0xFF;
    if (low < 1 || low > 30)
        return 0;
    uint32_t plain = low;
    if (low & kUnitsBit) {
        plain = low & ~kUnitsBit;
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Ignoring units in waveform";
    }
    for (FlavorRow const& row : kFlavors) {
        if (row.sampleCode != 0 && static_cast<uint32_t>(row.sampleCode) == plain)
            return row.flavor;
    }
    return 0;
}

MDTBuiltIn* MDTClassFromNumType(int32_t code) {
    int32_t const flavor = WaveformFlavorFromNumType(code);
    return flavor ? MDTClassFromFlavor(flavor) : nullptr;
}

int32_t WaveformEltTypeFromFlavor(int32_t flavor) {
    FlavorRow const* const row = RowOf(flavor);
    return row ? row->sampleCode : 0;
}

int32_t CheckWaveformClusterAlignment(std::vector<TDR> const& clusters) {
    int32_t failures = 0;
    for (TDR const& cluster : clusters) {
        TDImp const* const c = cluster.GetTDImpPtr().get();
        if (!c || c->DataSizeCore(0) != static_cast<int32_t>(sizeof(WaveformRecord))) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "CheckMeasureDataAlignment : waveform cluster wrong size";
            ++failures;
        }
        int32_t offset = 0;
        for (int32_t i = 0; c && i < c->GetNumElts(); ++i) {
            TDImp const* const elt = c->GetEltTDImpAt(static_cast<uint32_t>(i));
            offset = AlignUp(offset, elt->GetAlignment(0));
            if (i < static_cast<int32_t>(kRecordOffsets.size()) && offset != kRecordOffsets[static_cast<size_t>(i)]) {
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                    << "CheckMeasureDataAlignment : waveform cluster alignment failure i=" << i << ", dso=0x"
                    << HexText(offset).data() << ", ofst=0x" << HexText(kRecordOffsets[static_cast<size_t>(i)]).data();
                ++failures;
            }
            offset += elt->DataSizeCore(0);
        }
    }
    if (failures)
        DbgAlert("#MeasureData Alignment check failed.");
    return failures;
}

int32_t CheckMeasureDataAlignment() {
    std::vector<TDR> clusters;
    for (int32_t const flavor : {kFloat64WaveformFlavor, kInt16WaveformFlavor}) {
        MDTBuiltIn const* const cls = MDTClassFromFlavor(flavor);
        clusters.push_back(cls ? TDR(cls->GetMDTCluster()) : TDR());
    }
    return CheckWaveformClusterAlignment(clusters);
}
