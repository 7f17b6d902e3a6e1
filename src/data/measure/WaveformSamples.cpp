// Sample access and allocation of the waveform objects: the two buffer
// versions over one waveform, their loops over a collection, and the sizing
// of analog samples and of digital data.
#include <cstring>

#include "data/core/ArraySizing.h"
#include "data/core/FixedPoint128.h"
#include "data/core/TDParts.h"
#include "data/measure/WaveformFields.h"
#include "data/measure/WaveformObjects.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/wdtmgr";
constexpr int32_t kBufferVersion = 4;
constexpr int32_t kFirstReserved = 8;

using Fixed = tFixedPoint128<64, true>;

// Tests two ranges of the enumeration, so a type added between the end points would count as
// analog.
bool IsAnalogType(WDType t) { return (t >= kWDSGL && t <= kWDI32) || (t >= kWDEXT && t <= kWDU64); }
// The types whose datum has t0, dt and an error cluster.
bool HasTiming(WDType t) { return IsAnalogType(t) || t == kWDDigital; }

// True means the call must be given up. The caller passes its own line so that the report points
// to the place of the refusal.
bool Refused(void const* obj, void const* buffer, int line) {
    if (obj && buffer)
        return false;
    DebugStream(kModule, line, _rcsid_, kDWarnInternal) << "null waveform object or buffer";
    return true;
}

// A mismatch is only reported; the write-back still goes ahead. A null wave is accepted, since
// collection access clears that member.
void CheckOwner(IWaveform* obj, ZBCOMDataRec const* wave, int line) {
    if (wave && wave != obj)
        DebugStream(kModule, line, _rcsid_, kDWarnInternal) << "buffer handed back to another waveform";
}

// The digital table of a digital waveform (its Y) or the table itself; no
// type for any other waveform type.
ZBDataPtr DigitalTableOf(IWaveform* obj) {
    ZBDataPtr const& datum = RecDataPtr(obj);
    if (obj->wdType == kWDDigital)
        return WaveField(datum, kWaveY);
    return obj->wdType == kWDDigitalTable ? datum : ZBDataPtr();
}

struct Samples {
    int32_t rows = 0;
    int32_t columns = 0;
    void* data = nullptr;
};

// The handle's block starts with two 32-bit dimensions, rows and then columns. A null handle gives
// 0 by 0 with no data.
Samples DigitalSamples(ZBDataPtr const& table) {
    ZBDataPtr const data = WaveField(table, kTableData);
    DSHandle const h = data.Data() ? *reinterpret_cast<DSHandle*>(data.Data()) : nullptr;
    if (!h)
        return {};
    Samples s;
    std::memcpy(&s.rows, *h, sizeof s.rows);
    std::memcpy(&s.columns, *h + sizeof s.rows, sizeof s.columns);
    // With either dimension at zero there is no first element to point to, so data stays null
    // while the dimensions are still reported.
    s.data = s.rows > 0 && s.columns > 0 ? data.ArrayEltPtr().Data() : nullptr;
    return s;
}

// Samples of an analog waveform are one column, so the length of Y is the row count; an empty Y
// gives null data.
Samples AnalogSamples(ZBDataPtr const& wave) {
    ZBDataPtr const y = WaveField(wave, kWaveY);
    Samples s;
    s.rows = y.GetNumElts();
    s.columns = 1;
    s.data = s.rows > 0 ? y.ArrayEltPtr().Data() : nullptr;
    return s;
}

ZBATime128 TimeOf(ZBDataPtr const& wave) {
    Fixed t;
    WaveField(wave, kWaveT0).GetTimestamp(&t);
    return {t.Integer(), t.Fraction()};
}

// The kept offsets of a waveform whose t0, dt and error code have the
// plain types, so they can be read and written in place; null otherwise.
WaveOffsets const* PlainTiming(ZBDataPtr const& wave) {
    // No datum gives null as well, which sends the callers to the slower field lookup.
    ClusterFields const* const fields = wave.Data() ? CachedClusterFields(wave.Type()) : nullptr;
    return fields && fields->wave.timing ? &fields->wave : nullptr;
}

// An analog access of the second version read in place at the datum.
void ReadPlainAnalogAt(unsigned char const* at, WaveOffsets const& o, WDBuffer_v2* b) {
    // The time stamp is stored as whole seconds followed by the fraction. Copying bytes makes no
    // demand on the alignment of the fields.
    std::memcpy(&b->t0.seconds, at + o.t0, sizeof b->t0.seconds);
    std::memcpy(&b->t0.fraction, at + o.t0 + sizeof b->t0.seconds, sizeof b->t0.fraction);
    std::memcpy(&b->dt, at + o.dt, sizeof b->dt);
    DSHandle h = nullptr;
    std::memcpy(&h, at + o.y, sizeof h);
    // The length is taken first because the handle is only followed when there are rows. The data
    // address points into the array's own block, so it holds only until that array is resized.
    b->rows = ArrayLengthWord(h);
    b->columns = 1;
    b->data = b->rows > 0 ? *h + o.yHeader : nullptr;
    std::memcpy(&b->error, at + o.code, sizeof b->error);
}

// As ReadPlainAnalogAt; false when the fields are not of the plain types.
bool ReadPlainAnalog(ZBDataPtr const& wave, WDBuffer_v2* b) {
    WaveOffsets const* const o = PlainTiming(wave);
    // Plain timing is not enough here: Y is also read in place, so its layout must be known too.
    if (!o || !o->samples)
        return false;
    ReadPlainAnalogAt(wave.Data(), *o, b);
    return true;
}

// Samples need no writing back, because the caller changed them in place through the buffer's data
// pointer.
void WriteBackAt(unsigned char* at, WaveOffsets const& o, Fixed const& t0, double dt, int32_t error) {
    int64_t const seconds = t0.Integer();
    uint64_t const fraction = t0.Fraction();
    std::memcpy(at + o.t0, &seconds, sizeof seconds);
    std::memcpy(at + o.t0 + sizeof seconds, &fraction, sizeof fraction);
    std::memcpy(at + o.dt, &dt, sizeof dt);
    std::memcpy(at + o.code, &error, sizeof error);
    // Only a negative code sets the status: -1802 stores 1, while 0 or a positive code such as 5
    // stores 0.
    at[o.status] = error < 0 ? 1 : 0;
}

void WriteBack(ZBDataPtr const& wave, Fixed const& t0, double dt, int32_t error) {
    // Needs only the plain timing fields, since Y is not touched; otherwise the same values go
    // through the typed field setters.
    if (WaveOffsets const* const o = PlainTiming(wave)) {
        WriteBackAt(wave.Data(), *o, t0, dt, error);
        return;
    }
    WaveField(wave, kWaveT0).SetTimestamp(t0);
    WaveField(wave, kWaveDt).SetDBL(dt);
    SetWaveError(wave, error);
}

// Runs at(datum, offsets, buffer) over the first count waveforms of a
// collection of analog waveforms whose fields have the plain types, which
// the single-waveform calls read and write in place; false, with nothing
// run, for any other collection.
template <class Buffer, class At>
bool ForEachPlainAnalog(IWaves* obj, int32_t count, Buffer* buffers, At at) {
    // A count of zero or less is left to ForEachWave, which settles what it means.
    if (!obj || !buffers || !IsAnalogType(obj->wdType) || count <= 0)
        return false;
    ArrayElements const elements(RecDataPtr(obj));
    // The layout is looked up once, because all elements of the array share one type.
    ClusterFields const* const fields = CachedClusterFields(elements.Type());
    // A count beyond the collection is also turned away here, before any element is touched, and
    // ForEachWave then reports the failure.
    if (!fields || !fields->wave.timing || !fields->wave.samples || !elements.Address(0) ||
        count > RecDataPtr(obj).GetNumElts())
        return false;
    for (int32_t i = 0; i < count; ++i)
        at(elements.Address(i), fields->wave, &buffers[i]);
    return true;
}

// Runs the single-waveform call of one slot over the first count elements,
// one buffer each, through a temporary record.
template <class Buffer, class Call>
ZBHRESULT ForEachWave(IWaves* obj, int32_t count, Buffer* buffers, Call call) {
    // No collection, or no buffers for the waveforms asked for.
    if (!obj || (count > 0 && !buffers)) {
        // The null arguments force the report; the result is not needed.
        Refused(nullptr, nullptr, __LINE__);
        return ZB_E_FAIL;
    }
    ZBDataPtr const& waves = RecDataPtr(obj);
    // Checked before the loop, so a count that is too large fails as a whole instead of filling
    // some of the buffers.
    if (count > waves.GetNumElts())
        return ZB_E_FAIL;
    if (count <= 0)
        return ZB_S_OK;
    ZBCOMDataRec rec;
    // One record serves the whole loop. It starts with an empty pointer, is aimed at each element
    // in turn, and must be finished after the loop to destroy that pointer.
    InitTemporaryWaveRecord(&rec, ZBDataPtr(), obj->wdType);
    // Calls go through the table, so a collection runs the same routines as a single waveform
    // object.
    auto const* const table = static_cast<IWaveformVtbl const*>(rec.vtbl);
    ArrayElements const elements(waves);
    for (int32_t i = 0; i < count; ++i) {
        RecDataPtr(&rec) = elements[i];
        call(table, &rec, &buffers[i]);
    }
    FinishTemporaryWaveRecord(&rec);
    return ZB_S_OK;
}

}  // namespace

extern "C" {

ZBHRESULT Wave_AllocateSamples(IWaveform* obj, int32_t samples) {
    // Changes the length of Y only; t0, dt and the error cluster are left as they are.
    return MgErrToHResult(Resize1D(WaveField(RecDataPtr(obj), kWaveY), samples));
}

ZBHRESULT Wave_AllocateDigitalSamples(IWaveform* obj, int32_t rows, int32_t columns, int32_t) {
    ZBDataPtr const table = DigitalTableOf(obj);
    // A waveform with no digital table has an empty type, and asking it for a field is avoided;
    // the test below then refuses it along with data that is not two-dimensional.
    ZBDataPtr data = table.Type().IsEmpty() ? ZBDataPtr() : WaveField(table, kTableData);
    if (!data.Type().IsArray() || NumDims(data.Type()) != 2) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "no digital table";
        return ZB_E_FAIL;
    }
    return MgErrToHResult(data.SetArraySize2D(rows, columns));
}

ZBHRESULT Wave_AccessSamples(IWaveform* obj, WDAccessModes mode, WDBuffer* buffer) {
    if (Refused(obj, buffer, __LINE__))
        return ZB_E_FAIL;
    // The first buffer version serves these two sample types only.
    if (obj->wdType != kWDDBL && obj->wdType != kWDI16)
        return ZB_E_FAIL;
    ZBDataPtr const& wave = RecDataPtr(obj);
    // Here size is an input, the length wanted. The resize must come before the samples are looked
    // up, as it can move them, and its flag is taken out of the mode handed back.
    if (mode & ZB_WD_RESIZE_MODE) {
        mode &= ~ZB_WD_RESIZE_MODE;
        (void)Resize1D(WaveField(wave, kWaveY), buffer->size);
    }
    Samples const s = AnalogSamples(wave);
    // Now size is an output: the length Y really has, whether or not the resize above succeeded.
    buffer->size = s.rows;
    buffer->mode = mode;
    buffer->type = obj->wdType;
    buffer->data = s.data;
    buffer->reserved = kFirstReserved;
    buffer->dt = WaveField(wave, kWaveDt).GetDBL();
    Fixed t0;
    WaveField(wave, kWaveT0).GetTimestamp(&t0);
    // A double cannot hold every bit of the seconds and fraction, so the low bits may be lost; the
    // second version carries both words.
    buffer->t0 = static_cast<double>(t0);
    buffer->reserved2 = 0;
    buffer->reserved3 = 0;
    buffer->error = WaveErrorCode(wave);
    buffer->version = kBufferVersion;
    buffer->wave = obj;
    return ZB_S_OK;
}

ZBHRESULT Wave_UnaccessSamples(IWaveform* obj, WDBuffer* buffer) {
    CheckOwner(obj, buffer->wave, __LINE__);
    // Other types succeed with nothing written.
    if (obj->wdType != kWDDBL && obj->wdType != kWDI16 && obj->wdType != kWDDigital)
        return ZB_S_OK;
    // Only the time, the interval and the error go back.
    WriteBack(RecDataPtr(obj), Fixed(buffer->t0), buffer->dt, buffer->error);
    return ZB_S_OK;
}

ZBHRESULT Wave_AccessSamples_v2(IWaveform* obj, WDAccessModes mode, WDBuffer_v2* buffer) {
    if (Refused(obj, buffer, __LINE__))
        return ZB_E_FAIL;
    // These three are set before the type is looked at, so they are filled in even when the call
    // fails below.
    buffer->version = kBufferVersion;
    buffer->mode = mode;
    buffer->type = obj->wdType;
    ZBDataPtr const& wave = RecDataPtr(obj);
    // The common case reads everything in place; if the layout is not plain, nothing has been read
    // yet and the field lookup below does the work.
    if (IsAnalogType(obj->wdType) && ReadPlainAnalog(wave, buffer)) {
        buffer->reserved = 0;
        buffer->wave = obj;
        return ZB_S_OK;
    }
    Samples s;
    // A bare table has no time information, so it reports a zero start, an interval of 1.0 and,
    // further down, error 0.
    if (obj->wdType == kWDDigitalTable) {
        buffer->t0 = ZBATime128{0, 0};
        buffer->dt = 1.0;
        s = DigitalSamples(wave);
    } else if (HasTiming(obj->wdType)) {
        buffer->t0 = TimeOf(wave);
        buffer->dt = WaveField(wave, kWaveDt).GetDBL();
        // In a digital waveform, Y is itself the table, so it is passed on to DigitalSamples.
        s = obj->wdType == kWDDigital ? DigitalSamples(WaveField(wave, kWaveY)) : AnalogSamples(wave);
    }
    buffer->rows = s.rows;
    buffer->columns = s.columns;
    buffer->data = s.data;
    buffer->reserved = 0;
    // For an unserved type the buffer has by now been given 0 rows, 0 columns and null data, so
    // the caller finds no samples in it.
    if (obj->wdType != kWDDigitalTable && !HasTiming(obj->wdType))
        return ZB_E_FAIL;
    buffer->error = HasTiming(obj->wdType) ? WaveErrorCode(wave) : 0;
    buffer->wave = obj;
    return ZB_S_OK;
}

ZBHRESULT Wave_UnaccessSamples_v2(IWaveform* obj, WDBuffer_v2* buffer) {
    CheckOwner(obj, buffer->wave, __LINE__);
    // A digital table, like an unserved type, has no time or error fields to write to.
    if (!HasTiming(obj->wdType))
        return ZB_S_OK;
    // Rebuilds the fixed-point time from its two words without passing through a double, so an
    // unchanged time goes back exactly.
    WriteBack(RecDataPtr(obj), Fixed(buffer->t0.seconds, buffer->t0.fraction), buffer->dt, buffer->error);
    return ZB_S_OK;
}

ZBHRESULT Waves_AccessSamples(IWaves* obj, WDAccessModes mode, int32_t count, WDBuffer* buffers) {
    return ForEachWave(obj, count, buffers, [mode](IWaveformVtbl const* t, IWaveform* w, WDBuffer* b) {
        t->AccessSamples(w, mode, b);
        // The single call stored the address of the temporary record, which ends with the loop, so
        // it must not stay in the buffer.
        b->wave = nullptr;
    });
}

ZBHRESULT Waves_UnaccessSamples(IWaves* obj, int32_t count, WDBuffer* buffers) {
    return ForEachWave(obj, count, buffers,
                       [](IWaveformVtbl const* t, IWaveform* w, WDBuffer* b) { t->UnaccessSamples(w, b); });
}

ZBHRESULT Waves_AccessSamples_v2(IWaves* obj, WDAccessModes mode, int32_t count, WDBuffer_v2* buffers) {
    // Fills the buffer as the single-waveform call does for plain analog data, but leaves wave
    // null because no record exists for the element.
    auto const plain = [obj, mode](unsigned char const* at, WaveOffsets const& o, WDBuffer_v2* b) {
        b->version = kBufferVersion;
        b->mode = mode;
        b->type = obj->wdType;
        ReadPlainAnalogAt(at, o, b);
        b->reserved = 0;
        b->wave = nullptr;
    };
    // False means no element was visited, so the general loop can start from the first one.
    if (ForEachPlainAnalog(obj, count, buffers, plain))
        return ZB_S_OK;
    return ForEachWave(obj, count, buffers, [mode](IWaveformVtbl const* t, IWaveform* w, WDBuffer_v2* b) {
        t->AccessSamples_v2(w, mode, b);
        b->wave = nullptr;
    });
}

ZBHRESULT Waves_UnaccessSamples_v2(IWaves* obj, int32_t count, WDBuffer_v2* buffers) {
    auto const plain = [](unsigned char* at, WaveOffsets const& o, WDBuffer_v2* b) {
        // There is no record to compare with here, so a buffer that names any waveform is
        // reported.
        CheckOwner(nullptr, b->wave, __LINE__);
        WriteBackAt(at, o, Fixed(b->t0.seconds, b->t0.fraction), b->dt, b->error);
    };
    if (ForEachPlainAnalog(obj, count, buffers, plain))
        return ZB_S_OK;
    return ForEachWave(obj, count, buffers,
                       [](IWaveformVtbl const* t, IWaveform* w, WDBuffer_v2* b) { t->UnaccessSamples_v2(w, b); });
}

}  // extern "C"
