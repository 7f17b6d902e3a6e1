#include "server/vis/ConPaneData.h"

#include <vector>

#include "data/flatten/FlattenEntryPoints.h"
#include "exec/dataspace/CallParamTable.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/builtin/TDTable.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/VIProperties";
constexpr int16_t kPatternBase = 4800;
constexpr int16_t kPolyVIType = 11;

// The flattened datum, big-endian, read back into the caller's cluster.
class FlatDatum {
public:
    void Word(int32_t v) { Put(v, 2); }
    void Long(int32_t v) { Put(v, 4); }
    void Bytes(uint8_t const* p, std::size_t n) { m_bytes.insert(m_bytes.end(), p, p + n); }
    std::vector<uint8_t> const& Get() const { return m_bytes; }

private:
    void Put(int32_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            m_bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    std::vector<uint8_t> m_bytes;
};

// The terminal's flattened descriptor as an array of 16-bit integers: the
// descriptor's bytes in pairs, the size element first.
void PutTypeArray(FlatDatum& out, TDR const& type) {
    uint32_t const size = type.IsEmpty() ? 0 : type.GetFlatTDSize(0);
    std::vector<uint8_t> flat(size + (size & 1), 0);
    if (size && !type.MakeFlatTD(flat.data(), 0))
        flat.clear();
    out.Long(static_cast<int32_t>(flat.size() / 2));
    out.Bytes(flat.data(), flat.size());
}

void PutName(FlatDatum& out, TDR const& type) {
    ConstPStr const name = type.IsEmpty() ? nullptr : type.GetName();
    out.Long(name ? name[0] : 0);
    if (name)
        out.Bytes(name + 1, name[0]);
}

}  // namespace

MgErr GetConPaneDataFromCPTM(TDR const& conPane, void* data) {
    ConnectorPane const pane(conPane);
    int32_t const terminals = pane.IsFunction() ? pane.Count() : 0;
    if (terminals <= 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "GetConPaneDataFromCPTM: Zero or Negative Param Type Descriptor.";
        return 42;
    }
    auto const pattern = static_cast<int16_t>(TDRFunction(conPane.GetTDImpPtr(), 1).GetFlags());
    FlatDatum out;
    out.Word(static_cast<int16_t>((pattern >> 3) + kPatternBase));
    out.Word(pattern & 0x3);
    out.Long(static_cast<uint16_t>(pattern));
    out.Long(terminals);
    for (int32_t t = 0; t < terminals; ++t) {
        TDR const type = pane.Type(t);
        out.Word(pane.Flags(t));
        PutTypeArray(out, type);
        PutName(out, type);
    }
    std::vector<uint8_t> const& bytes = out.Get();
    MgErr err = mgNoErr;
    UnFlattenDataTDR(bytes.data(), 0, GetBuiltInTD(kConPaneDataType), data, static_cast<int32_t>(bytes.size()), 0,
                     nullptr, EndianizerForByteOrder(0), &err);
    return err;
}

MgErr GetConPaneData(VirtualInstrument const* vi, void* data) {
    if (vi->GetVIType() == kPolyVIType) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "GetConPaneData : PolyVI should not be loaded in AppLibs";
        return 42;
    }
    return GetConPaneDataFromCPTM(vi->GetConPaneTD(), data);
}
