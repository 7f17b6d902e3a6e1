// The reading of analog and digital waveforms. Data flattened before
// 0x07004034 hold the old layout: "t0" a Float64, then "dt", "Y" and
// "error" as now, then a "hi res t0" pair, then "attributes". They are
// converted when the carried cluster is laid out as the kind's builder lays
// it out (a 16-byte timestamp first, a variant fifth and last); any other
// carried cluster reads them as it stands.
#include <cstdint>
#include <cstring>

#include "manager/format/BinDataReader.h"
#include "manager/time/TimeManager.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/measure/TDCarriedCluster.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDOldWaveformLayouts.h"
#include "typedesc/measure/TDTimestamp.h"
#include "typedesc/measure/TDWaveformParts.h"

namespace {

// Data of this version and newer hold the current layout.
constexpr uint32_t kFirstTimestampWaveformVersion = 0x07004034;
constexpr int32_t kCurrentElts = 5;
constexpr int32_t kOldElts = 6;
constexpr int32_t kOldAttributesElt = 5;
constexpr int32_t kStartTimeSize = 8;

// One old waveform after the other into the current layout.
class OldWaveformConversion {
public:
    OldWaveformConversion(TDImp const* current, TDImp const* old) : m_current(current), m_old(old) {
        auto const* t0 = dynamic_cast<TDTimestampImp const*>(measure::CarriedElt(current, measure::kStartTimeElt));
        TDImp const* const attributes = measure::CarriedElt(current, measure::kGenericAttributesElt);
        TDImp const* const oldT0 = measure::CarriedElt(old, measure::kStartTimeElt);
        m_applies = measure::CarriedEltCount(current) == kCurrentElts && t0 && t0->HasBuiltLayout() &&
                    attributes && attributes->IsZbVariant() && measure::CarriedEltCount(old) == kOldElts &&
                    oldT0 && oldT0->DataSizeCore(0) == kStartTimeSize && current->DataSizeCore(0) > 0;
        for (int32_t i = 0; m_applies && i < kCurrentElts; ++i) {
            m_offsets[i] = measure::CarriedEltOffset(current, i);
            m_applies = m_offsets[i] >= 0;
        }
    }

    bool Applies() const { return m_applies; }

    // One waveform into the datum at p, or into nothing for a null p.
    void Read(BinDataReader* reader, uint8_t* p, int32_t* err) const {
        double start = 0;
        Elt(m_old, measure::kStartTimeElt)->ReadData(reader, &start, 1, err);
        if (p) {
            ATime128 const t0 = ATime128::FromDoubles(start, 0);
            std::memcpy(p + m_offsets[measure::kStartTimeElt], &t0, sizeof t0);
        }
        for (int32_t i = measure::kStartTimeElt + 1; i < measure::kHiResStartTimeElt && *err == 0; ++i)
            Elt(m_current, i)->ReadData(reader, At(p, i), 1, err);
        Elt(m_old, measure::kHiResStartTimeElt)->ReadData(reader, nullptr, 1, err);
        Elt(m_old, kOldAttributesElt)->ReadData(reader, At(p, measure::kGenericAttributesElt), 1, err);
    }

private:
    static TDImp const* Elt(TDImp const* cluster, int32_t i) { return measure::CarriedElt(cluster, i); }
    uint8_t* At(uint8_t* p, int32_t i) const { return p ? p + m_offsets[i] : nullptr; }

    TDImp const* m_current;
    TDImp const* m_old;
    bool m_applies = false;
    int32_t m_offsets[kCurrentElts] = {};
};

}  // namespace

int32_t TDMeasureDataImp::ReadWaveformData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    uint32_t const version = ReaderDataVersion(reader);
    if (version == 0 || version >= kFirstTimestampWaveformVersion || !reader || !reader->GetBuffer() || !m_cluster)
        return TDMeasureDataImp::ReadData(reader, data, count, err);
    // The old digital layout is the element of the array of old digital waveforms.
    TDImpPtr const oldArray = IsAnalogWaveform() ? TDImpPtr() : measure::NewOldDigitalWaveformArrayTD();
    TDImpPtr const old = IsAnalogWaveform() ? measure::OldAnalogWaveformLayout()
                         : oldArray         ? TDImpPtr(oldArray->GetEltTDImp())
                                            : TDImpPtr();
    auto const* oldWaveform = dynamic_cast<TDMeasureDataImp const*>(old.get());
    OldWaveformConversion const conversion(m_cluster.get(),
                                           oldWaveform ? oldWaveform->GetClusterTDImp().get() : nullptr);
    if (!conversion.Applies())
        return TDMeasureDataImp::ReadData(reader, data, count, err);
    int32_t own = 0;
    int32_t* const word = err ? err : &own;
    uint32_t const before = reader->GetBuffer()->GetBytesRead();
    auto* p = static_cast<uint8_t*>(data);
    int32_t const size = m_cluster->DataSizeCore(0);
    for (int32_t k = 0; k < count; ++k) {
        conversion.Read(reader, p, word);
        if (p)
            p += size;
    }
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - before);
}
