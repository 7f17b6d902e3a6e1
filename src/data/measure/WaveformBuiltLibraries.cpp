/*
 * Carries waveforms between objects and engine data in both directions. The exported calls all
 * lead to Convert, which checks the mode and then asks whose function table the object uses. An
 * engine object's datum is copied directly. For a foreign object a temporary engine object is put
 * over the caller's data, and samples, t0, dt and the error code pass between the two through
 * access buffers, one waveform at a time.
 */
#include "data/measure/WaveformBuiltLibraries.h"

#include <algorithm>
#include <cstring>

#include "data/core/DataSize.h"
#include "data/core/FixedPoint128.h"
#include "data/measure/MDTCopyConvert.h"
#include "data/measure/MDTRegistry.h"
#include "data/measure/WaveformFields.h"
#include "data/measure/WaveformObjects.h"
#include "manager/report/DebugStream.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDMeasureHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/wdtmgr";
constexpr WDAccessModes kReadMode = 1;
constexpr WDAccessModes kFillMode = 2;

using Fixed = tFixedPoint128<64, true>;

// The record's table pointer is untyped and these casts check nothing, so the caller must know
// whether it holds a waveform or a collection.
IWaveformVtbl const* WaveTable(ZBCOMDataRec* obj) { return static_cast<IWaveformVtbl const*>(obj->vtbl); }
IWavesVtbl const* WavesTable(ZBCOMDataRec* obj) { return static_cast<IWavesVtbl const*>(obj->vtbl); }

// Releases an object through its own table's slot 2 at the end of a scope.
class Held {
public:
    explicit Held(ZBCOMDataRec* obj) : m_obj(obj) {}
    // Release is the third entry of both IWaveformVtbl and IWavesVtbl, so the waveform cast serves
    // a collection too.
    ~Held() {
        if (m_obj)
            WaveTable(m_obj)->Release(m_obj);
    }
    // A copy would release the same reference a second time.
    Held(Held const&) = delete;
    Held& operator=(Held const&) = delete;
    ZBCOMDataRec* get() const { return m_obj; }

private:
    ZBCOMDataRec* m_obj;
};

// At most as many samples as both buffers hold.
void CopySamples(void const* from, int32_t fromCount, void* to, int32_t toCount) {
    int32_t const n = std::min(fromCount, toCount);
    if (from && to && n > 0)
        std::memmove(to, from, static_cast<size_t>(n) * sizeof(double));
}

// A foreign waveform into an engine one (read first-version, filled second).
int32_t ForeignToEngine(IWaveform* foreign, IWaveform* engine) {
    WDBuffer a{};
    if (ZBHRESULT const hr = WaveTable(foreign)->AccessSamples(foreign, kReadMode, &a))
        return hr;
    // Sized before it is accessed, so that the buffer filled in below describes the array at its
    // new length.
    if (ZBHRESULT const hr = Wave_AllocateSamples(engine, a.size))
        return hr;
    WDBuffer_v2 b{};
    if (ZBHRESULT const hr = Wave_AccessSamples_v2(engine, kFillMode, &b))
        return hr;
    // The first version has t0 as a double of seconds, the second as whole seconds and a 2^-64
    // fraction: 2.5 becomes seconds 2 and fraction 2^63.
    Fixed const t0(a.t0);
    b.t0 = {t0.Integer(), t0.Fraction()};
    b.dt = a.dt;
    // CopySamples counts in doubles, so samples move only when the source is DBL; t0, dt and the
    // error are carried over for other types as well.
    if (a.type == kWDDBL)
        CopySamples(a.data, a.size, b.data, b.rows);
    b.error = a.error;
    Wave_SetError(engine, a.error, nullptr);
    Wave_UnaccessSamples_v2(engine, &b);
    return 0;
}

// An engine waveform into a foreign one (read second-version, filled first).
int32_t EngineToForeign(IWaveform* engine, IWaveform* foreign) {
    WDBuffer_v2 b{};
    if (ZBHRESULT const hr = Wave_AccessSamples_v2(engine, kReadMode, &b))
        return hr;
    IWaveformVtbl const* const f = WaveTable(foreign);
    if (ZBHRESULT const hr = f->AllocateSamples(foreign, b.rows))
        return hr;
    WDBuffer a{};
    if (ZBHRESULT const hr = f->AccessSamples(foreign, kFillMode, &a))
        return hr;
    // Seconds 3 and fraction 2^62 give 3.25. A double holds 53 significant bits, so a large t0
    // loses the low bits of its fraction.
    a.t0 = static_cast<double>(Fixed(b.t0.seconds, b.t0.fraction));
    a.dt = b.dt;
    if (b.type == kWDDBL)
        CopySamples(b.data, b.rows, a.data, a.size);
    a.error = WaveErrorCode(RecDataPtr(engine));
    f->SetError(foreign, a.error, nullptr);
    f->UnaccessSamples(foreign, &a);
    return 0;
}

using PairConversion = int32_t (*)(IWaveform* from, IWaveform* to);

int32_t ConvertOne(IWaveform* foreign, void* data, bool toEngine) {
    // The temporary object lies over the caller's data, so filling it fills that data and nothing
    // is copied back afterwards.
    Held const temp(NewWaveformObject(ZBDataPtr(MDTTDRFromFlavor(kFloat64WaveformFlavor), data)));
    if (!temp.get())
        return mFullErr;
    return toEngine ? ForeignToEngine(foreign, temp.get()) : EngineToForeign(temp.get(), foreign);
}

int32_t ConvertArray(IWaves* foreign, void* data, bool toEngine) {
    Held const temp(NewWavesObject(ZBDataPtr(MDTArrayTDRFromFlavor(kFloat64WaveformFlavor), data)));
    if (!temp.get())
        return mFullErr;
    IWavesVtbl const* const f = WavesTable(foreign);
    int32_t n = 0;
    // The receiving collection gets its count before any item is fetched. The -1 leaves the sample
    // arrays alone, since each waveform is sized by AllocateSamples in its own conversion.
    if (toEngine) {
        if (ZBHRESULT const hr = f->Count(foreign, &n))
            return hr;
        Waves_Allocate(temp.get(), kWDDBL, n, -1);
    } else {
        Waves_Count(temp.get(), &n);
        f->Allocate(foreign, kWDDBL, n, -1);
    }
    for (int32_t i = 0; i < n; ++i) {
        IWaveform* item = nullptr;
        if (ZBHRESULT const hr = f->Item(foreign, i, &item))
            return hr;
        // A foreign table can report success without giving an item, so the pointer is tested as
        // well.
        if (!item)
            return ZB_E_FAIL;
        // Takes over the reference that Item returned; both items are released at the end of each
        // pass, also when the loop is left early.
        Held const foreignItem(item);
        item = nullptr;
        if (ZBHRESULT const hr = Waves_Item(temp.get(), i, &item))
            return hr;
        Held const engineItem(item);
        int32_t const err = toEngine ? ForeignToEngine(foreignItem.get(), engineItem.get())
                                     : EngineToForeign(engineItem.get(), foreignItem.get());
        // The first failure ends the loop; waveforms already converted stay converted.
        if (err)
            return err;
    }
    return 0;
}

int32_t OwnFlavor(ZBCOMDataRec* obj) {
    return TDRMeasureData(RecDataPtr(obj).Type().GetTDImpPtr(), 1).GetFlavor();
}

int32_t Convert(ZBCOMDataRec* object, TDR const& td, void* data, int32_t mode, bool toEngine, char const* name) {
    // Any other mode leaves both sides untouched and returns 0 after the warning.
    if (mode != kConvertOneWaveform && mode != kConvertWaveformArray) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << name << " : No support for this waveform object";
        return 0;
    }
    // An engine table shows that the record has the known layout, so its datum can be reached
    // directly. Behind a foreign table nothing but the calls can be relied on.
    if (IsAllocatedbyCurrentRunTime(reinterpret_cast<uint8_t*>(object))) {
        void* const own = RecDataPtr(object).Data();
        void const* const src = toEngine ? own : data;
        void* const dst = toEngine ? data : own;
        // Source and destination are given the same flavor, the one in the object's own
        // descriptor; td plays no part for a single waveform.
        if (mode == kConvertOneWaveform)
            return CopyConvertMeasureData(src, dst, OwnFlavor(object), OwnFlavor(object), 0);
        return td.CopyData(src, dst, nullptr, 0);
    }
    // Foreign conversion does not look at td: data must hold a Float64 waveform, or an array of
    // them, to match the flavor of the temporary object.
    return mode == kConvertOneWaveform ? ConvertOne(object, data, toEngine) : ConvertArray(object, data, toEngine);
}

}  // namespace

int32_t BldDllConvertQLCOMToZBDataTDR(void* object, TDR const& td, void* data, int32_t mode) {
    return Convert(static_cast<ZBCOMDataRec*>(object), td, data, mode, true, "BldDllConvertQLCOMToZBDataTDR");
}

int32_t BldDllConvertZBDataToQLCOMTDR(void* data, TDR const& td, void* object, int32_t mode) {
    return Convert(static_cast<ZBCOMDataRec*>(object), td, data, mode, false, "BldDllConvertZBDataToQLCOMTDR");
}

extern "C" {

int32_t BldDllConvertQLCOMToZBData(void* object, uint8_t* flatTD, void* data, int32_t mode) {
    return BldDllConvertQLCOMToZBDataTDR(object, TDRFromOwnFlatTD(flatTD), data, mode);
}

int32_t BldDllConvertZBDataToQLCOM(void* data, uint8_t* flatTD, void* object, int32_t mode) {
    return BldDllConvertZBDataToQLCOMTDR(data, TDRFromOwnFlatTD(flatTD), object, mode);
}

}  // extern "C"
