/*
 * Builds the connector-pane datum by writing its fields one after another into a flat buffer, then
 * reading that buffer into the caller's variable as the built-in cluster type. The order of the
 * writes must therefore follow the cluster's fields.
 */
#include "server/vis/vi/ConPaneData.h"

#include "exec/dataspace/CallParamTable.h"
#include "manager/report/DebugStream.h"
#include "server/vis/values/FlatDatum.h"
#include "typedesc/builtin/TDTable.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/VIProperties";
constexpr int16_t kPatternBase = 4800;
constexpr int16_t kPolyVIType = 11;

void PutName(FlatDatum& out, TDR const& type) {
    ConstPStr const name = type.IsEmpty() ? nullptr : type.GetName();
    out.String(name ? name + 1 : nullptr, name ? name[0] : 0);
}

}  // namespace

MgErr GetConPaneDataFromCPTM(TDR const& conPane, void* data) {
    ConnectorPane const pane(conPane);
    // A descriptor that is no function counts as zero terminals and ends in the same error.
    int32_t const terminals = pane.IsFunction() ? pane.Count() : 0;
    if (terminals <= 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "GetConPaneDataFromCPTM: Zero or Negative Param Type Descriptor.";
        return 42;
    }
    auto const pattern = static_cast<int16_t>(TDRFunction(conPane.GetTDImpPtr(), 1).GetFlags());
    FlatDatum out;
    // The flags word is split by bits: for 26, 26 >> 3 gives 4803 here and 26 & 3 gives 2 in the
    // next word.
    out.Word(static_cast<int16_t>((pattern >> 3) + kPatternBase));
    out.Word(pattern & 0x3);
    // The unsigned cast stops sign extension, so 0x8001 is written as 32769 and not as a negative
    // number.
    out.Long(static_cast<uint16_t>(pattern));
    out.Long(terminals);
    for (int32_t t = 0; t < terminals; ++t) {
        TDR const type = pane.Type(t);
        out.Word(pane.Flags(t));
        out.TypeArray(type);
        PutName(out, type);
    }
    return out.ReadInto(GetBuiltInTD(kConPaneDataType), data);
}

MgErr GetConPaneData(VirtualInstrument const* vi, void* data) {
    if (vi->GetVIType() == kPolyVIType) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "GetConPaneData : PolyVI should not be loaded in AppLibs";
        return 42;
    }
    return GetConPaneDataFromCPTM(vi->GetConPaneTD(), data);
}
