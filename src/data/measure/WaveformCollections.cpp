// The collection calls of IWaves and of the fake one-element collection,
// error setting and the version query.
#include "data/core/TDParts.h"
#include "data/measure/WaveformFields.h"
#include "data/measure/WaveformObjects.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/wdtmgr";
constexpr int32_t kInterfaceVersion = 4;

// A new item over the datum; nothing stored when memory is short.
ZBHRESULT StoreItem(ZBDataPtr const& datum, IWaveform** item) {
    IWaveform* const made = NewWaveformObject(datum);
    if (!made)
        return ZB_E_OUTOFMEMORY;
    *item = made;
    return ZB_S_OK;
}

bool IsAnalogSamplesType(WDType type) { return type == kWDDBL || type == kWDI16; }

}  // namespace

extern "C" {

ZBHRESULT Waves_Count(IWaves* obj, int32_t* count) {
    *count = RecDataPtr(obj).GetNumElts();
    return ZB_S_OK;
}

ZBHRESULT Waves_Item(IWaves* obj, int32_t index, IWaveform** item) {
    ZBDataPtr const& waves = RecDataPtr(obj);
    // The range is tested here because ArrayElement does no check: a collection of 3 serves
    // indexes 0 to 2.
    if (index < 0 || index >= waves.GetNumElts())
        return ZB_E_FAIL;
    return StoreItem(ArrayElement(waves, index), item);
}

ZBHRESULT Waves_Remove(IWaves*, int32_t) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Waves_Remove is not supported";
    return ZB_E_FAIL;
}

ZBHRESULT Waves_Allocate(IWaves* obj, WDType type, int32_t count, int32_t samples) {
    ZBDataPtr const& waves = RecDataPtr(obj);
    WDType const wd = WDTypeOfTD(waves.Type());
    // The element type is fixed by the datum's descriptor, so type can only confirm it;
    // kWDCollection accepts whatever it is.
    if (type != kWDCollection && type != wd)
        return ZB_E_FAIL;
    MgErr err = Resize1D(waves, count);
    // A negative samples asks for the count alone, so a call with -1 ends here with the result of
    // the resize, as does a count of 0.
    if (err != mgNoErr || count <= 0 || samples < 0)
        return MgErrToHResult(err);
    // The collection already has its new count at this point and keeps it when the call fails
    // here.
    if (!IsAnalogSamplesType(wd))
        return ZB_E_FAIL;
    // Stops at the first failure; the waveforms before it keep their new sample count.
    for (int32_t i = 0; i < count && err == mgNoErr; ++i)
        err = Resize1D(WaveField(ArrayElement(waves, i), kWaveY), samples);
    return MgErrToHResult(err);
}

ZBHRESULT Waves_RemoveAll(IWaves* obj) { return MgErrToHResult(Resize1D(RecDataPtr(obj), 0)); }

ZBHRESULT Waves_SetError(IWaves*, int32_t, char*) { return ZB_E_FAIL; }

ZBHRESULT WavesFake_Count(IWaves*, int32_t* count) {
    *count = 1;
    return ZB_S_OK;
}

ZBHRESULT WavesFake_Item(IWaves* obj, int32_t index, IWaveform** item) {
    // The object's datum is itself the waveform, so index 0 gives an item over that same datum and
    // no other index exists.
    return index == 0 ? StoreItem(RecDataPtr(obj), item) : ZB_E_FAIL;
}

ZBHRESULT WavesFake_Remove(IWaves*, int32_t) { return ZB_E_FAIL; }

ZBHRESULT WavesFake_Allocate(IWaves* obj, WDType, int32_t count, int32_t samples) {
    if (count != 1)
        return ZB_E_FAIL;
    ZBDataPtr const y = WaveField(RecDataPtr(obj), kWaveY);
    // Tested ahead of Resize1D, which would report the wrong shape as a warning; here it is a
    // plain failure. The type argument is not looked at.
    if (!y.Type().IsArray() || NumDims(y.Type()) != 1)
        return ZB_E_FAIL;
    return MgErrToHResult(Resize1D(y, samples));
}

ZBHRESULT WavesFake_RemoveAll(IWaves*) { return ZB_E_FAIL; }

ZBHRESULT WavesFake_SetError(IWaves* obj, int32_t code, char* source) {
    // The datum is a waveform, so the waveform's own call works on this object unchanged.
    Wave_SetError(obj, code, source);
    return ZB_S_OK;
}

// The source text is ignored; the code is stored and the status follows from its sign.
ZBHRESULT Wave_SetError(IWaveform* obj, int32_t code, char*) {
    SetWaveError(RecDataPtr(obj), code);
    return ZB_S_OK;
}

ZBHRESULT Wave_GetVersion(IWaveform*, int32_t* version) {
    *version = kInterfaceVersion;
    return ZB_S_OK;
}

}  // extern "C"
