/*
 * Reads and writes front-panel values by label, either as flattened strings or as variants, and
 * lists the values of all controls or all indicators. Each request prepares the reference's data
 * space, waits for profiling, and then views the object's panel data in place. Writes go through
 * Store, which copies the value and then notifies the panel. Reads flatten the viewed data or wrap
 * it in a variant. VIControlValueMethod picks the handler by selector, while GetCtrlValByVIRef
 * starts from a cookie.
 */
#include "server/vis/vi/VIControlValues.h"

#include <cstring>
#include <string>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "data/core/DefaultData.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/flatten/FlattenVersion.h"
#include "data/variant/ZbVariant.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/AutoProfProtect.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/report/DebugStream.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/TransferData.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/values/FlatDatum.h"
#include "server/vis/values/TypeArrayForm.h"
#include "server/vis/vi/VIRunMethod.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/measure/TDVariant.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

namespace fp = zb::fpdata;

constexpr char kSource[] = "server/VIMethods";
constexpr int32_t kTypeCompareOptions = 40;
constexpr MgErr kNoDataSpaceErr = 1000;
// The built-in types of the answers of 1020 and 1053, and the variant.
constexpr int32_t kAllValuesType = 113;
constexpr int32_t kAllVariantsType = 385;
constexpr int32_t kVariantType = 279;

void SetErrText(unsigned char* errText, std::string const& text) {
    if (!errText)
        return;
    // A Pascal string has one length byte, so longer text is cut to 255 characters.
    std::size_t const n = text.size() < 255 ? text.size() : 255;
    errText[0] = static_cast<unsigned char>(n);
    std::memcpy(errText + 1, text.data(), n);
}

std::string Text(LStrHandle s) {
    return s && *s ? std::string(reinterpret_cast<char const*>((*s)->str), static_cast<std::size_t>((*s)->cnt))
                   : std::string();
}

// A parameter that was not passed reads as null, which lets the handlers treat it as left out.
void* Param(int32_t n, ZBObjParamRec* params, int32_t i) {
    return i < n && params ? params[i].data : nullptr;
}

// A datum of the type, freed with its contents.
class TempDatum {
public:
    // The bytes start at zero, so the destructor has a defined datum to release even if filling it
    // failed halfway.
    explicit TempDatum(TDR const& type) : m_type(type), m_bytes(static_cast<std::size_t>(Size(type)), 0) {}
    ~TempDatum() { m_type.DeflateData(m_bytes.data(), kDeflateDispose); }
    // A copy would share the handles inside the datum, and both destructors would free them.
    TempDatum(TempDatum const&) = delete;
    TempDatum& operator=(TempDatum const&) = delete;
    void* Data() { return m_bytes.data(); }

private:
    static int32_t Size(TDR const& type) {
        int32_t const size = type.DataSizeCore(0);
        // At least one byte, so that Data() points at real storage even for a type without size.
        return size > 0 ? size : 1;
    }
    TDR m_type;
    std::vector<uint8_t> m_bytes;
};

// One panel object as found in a data space. view points into that space and owns nothing, so a
// Control must not outlive it.
struct Control {
    DSHeader* ds = nullptr;
    int32_t index = -1;
    TDR type;
    fp::DCOView view;
};

bool SameLabel(TDR const& type, std::string const& name) {
    ConstPStr const label = type.IsEmpty() ? nullptr : type.GetName();
    // Lengths are compared first, which keeps memcmp inside both strings. The match is exact,
    // including case.
    return label && label[0] == name.size() && std::memcmp(label + 1, name.data(), name.size()) == 0;
}

// Prepares the data space, waits for a profiling pass and looks the name up.
MgErr FindControl(VIRef* ref, LStrHandle name, Control* out, unsigned char* errText) {
    std::string const label = Text(name);
    // The name is tested before the reference, so an empty name gives mgArgErr even when ref is
    // null.
    if (label.empty()) {
        SetErrText(errText, "no name provided");
        return mgArgErr;
    }
    if (!ref)
        return kViroBadRefErr;
    DataSpace* const ds = PrepareVIRefForTopLevelCall(ref);
    { AutoProfProtect const wait; }
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return kNoDataSpaceErr;
    // The first object that fits wins when labels repeat. One with the right label but no usable
    // size or view is skipped, and the search goes on.
    for (int32_t i = 0, count = DCOCount(h); i < count; ++i) {
        DCORecord const* const record = DCOAt(h, i);
        TDR const type = record ? DCOValueType(h, record) : TDR();
        int32_t const size = type.IsEmpty() ? 0 : type.DataSizeCore(0);
        if (size <= 0 || !SameLabel(type, label) || !fp::ViewDCO(h, i, &out->view, size))
            continue;
        out->ds = h;
        out->index = i;
        out->type = type;
        return mgNoErr;
    }
    SetErrText(errText, "\"" + label + "\" not found");
    return mgArgErr;
}

// The panel value replaced by the datum, and the panel data told.
MgErr Store(Control const& c, void const* datum) {
    // The panel is told only after a successful copy, since the update works from the data just
    // written.
    MgErr const err = c.type.CopyData(datum, c.view.panel, nullptr, 0);
    if (err == mgNoErr)
        fp::UpdateDCOFromDS(c.ds, c.index, 1);
    return err;
}

bool TypeCheckOn() {
    // Starts as on, so the check stays active unless the configuration sets it to 0.
    int32_t on = 1;
    CfgGetDefault(kCfgBoolean, CfgToken(kCtrlValTypeCheckToken), &on);
    return on != 0;
}

// P2 of 1009: its descriptor must be the control's type.
MgErr CheckGivenType(UHandle array, Control const& c, std::string const& label, unsigned char* errText) {
    TDR given;
    if (MgErr err = TypeFromPaddedArrayForm(array, &given))
        return err;
    // TypeFromPaddedArrayForm reports no error for bytes without a descriptor, so the empty type
    // is caught here, before its pointer would be used.
    if (given.IsEmpty() ||
        CmpTDs(given.GetTDImpPtr().get(), c.type.GetTDImpPtr().get(), kTypeCompareOptions) != 0) {
        SetErrText(errText, "\"" + label + "\" type descriptor does not match");
        return mgArgErr;
    }
    return mgNoErr;
}

// Takes the label from P1, an optional type array from P2 and the flattened value from P3.
MgErr SetCtrlVal(VIRef* ref, int32_t n, ZBObjParamRec* params, unsigned char* errText) {
    auto* const name = static_cast<LStrHandle*>(Param(n, params, 1));
    Control c;
    if (MgErr err = FindControl(ref, name ? *name : nullptr, &c, errText))
        return err;
    auto* const given = static_cast<UHandle*>(Param(n, params, 2));
    // name cannot be null here, because FindControl has already refused an empty label.
    if (given && TypeCheckOn())
        if (MgErr err = CheckGivenType(*given, c, Text(*name), errText))
            return err;
    auto* const value = static_cast<LStrHandle*>(Param(n, params, 3));
    LStrHandle const flat = value ? *value : nullptr;
    // The value is unflattened into a temporary first, so malformed data leaves the panel value as
    // it was.
    TempDatum datum(c.type);
    MgErr err = mgNoErr;
    UnFlattenDataTDR(flat && *flat ? (*flat)->str : nullptr, 0, c.type, datum.Data(), flat && *flat ? (*flat)->cnt : 0,
                     0, nullptr, EndianizerForByteOrder(0), &err);
    return err ? err : Store(c, datum.Data());
}

MgErr GetCtrlVal(VIRef* ref, int32_t n, ZBObjParamRec* params, unsigned char* errText) {
    auto* const out = static_cast<LStrHandle*>(Param(n, params, 0));
    auto* const typeOut = static_cast<UHandle*>(Param(n, params, 2));
    // With neither answer wanted, the call succeeds before the lookup, so a wrong label goes
    // unnoticed.
    if (!out && !typeOut)
        return mgNoErr;
    auto* const name = static_cast<LStrHandle*>(Param(n, params, 1));
    Control c;
    if (MgErr err = FindControl(ref, name ? *name : nullptr, &c, errText))
        return err;
    if (out)
        if (MgErr err = FlattenTDRToLStr(out, c.type, c.view.panel, 0, 0, EndianizerForByteOrder(0))) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Could not allocate memory for data";
            return err;
        }
    // The value has already been written to P0 by now, so an error here can still leave that
    // output changed.
    return typeOut ? TypeToArrayForm(c.type, typeOut) : mgNoErr;
}

bool IsVariantType(TDR const& type) {
    return type.GetTypeCode() == TDZBVariantImp::kCode;
}

MgErr SetCtrlValVariant(VIRef* ref, int32_t n, ZBObjParamRec* params, unsigned char* errText) {
    auto* const name = static_cast<LStrHandle*>(Param(n, params, 1));
    Control c;
    if (MgErr err = FindControl(ref, name ? *name : nullptr, &c, errText))
        return err;
    auto* const value = static_cast<ZbVariant**>(Param(n, params, 2));
    ZbVariant const* const variant = value ? *value : nullptr;
    if (!variant || variant->IsEmpty())
        return mgArgErr;
    // A variant control's datum is itself a variant pointer, so the caller's variable is copied as
    // it stands. Any other control needs the contents converted to its own type first.
    if (IsVariantType(c.type))
        return Store(c, value);
    TempDatum datum(c.type);
    if (MgErr err = variant->GetContents(datum.Data(), c.type, 0, 0))
        return err;
    return Store(c, datum.Data());
}

MgErr ControlAsVariant(Control const& c, ZbVariant* out) {
    if (IsVariantType(c.type)) {
        // The panel data of a variant control is a pointer to the variant. Null means no value,
        // and clears the output instead of being copied from.
        ZbVariant* const* const held = reinterpret_cast<ZbVariant* const*>(c.view.panel);
        return *held ? out->CopyFrom(*held, 0) : out->ClearContents(0);
    }
    return out->SetContents(c.view.panel, c.type, 0, 0, 0);
}

MgErr GetCtrlValVariant(VIRef* ref, int32_t n, ZBObjParamRec* params, unsigned char* errText) {
    auto* const out = static_cast<ZbVariant**>(Param(n, params, 0));
    auto* const name = static_cast<LStrHandle*>(Param(n, params, 1));
    Control c;
    if (MgErr err = FindControl(ref, name ? *name : nullptr, &c, errText))
        return err;
    // The lookup has already run, so a wrong label is reported even when no output was passed.
    return out && *out ? ControlAsVariant(c, *out) : mgNoErr;
}

// Controls are the elements of list 4 that are not conditional indicators;
// every other object is an indicator.
std::vector<bool> ControlFlags(DSHeader* h, int32_t count) {
    std::vector<bool> control(static_cast<std::size_t>(count), false);
    DCOList const list = DSDCOList(h, 4);
    // An index at or past count is ignored, as the flags have just one entry per object.
    for (int32_t i = 0; i < list.count; ++i)
        if (!list.Conditional(i) && list.Index(i) < count)
            control[static_cast<std::size_t>(list.Index(i))] = true;
    return control;
}

// One element of 1020: label, type array, flattened value.
MgErr PutFlatElement(FlatDatum& out, Control const& c) {
    LStrHandle flat = nullptr;
    if (MgErr err = FlattenTDRToLStr(&flat, c.type, c.view.panel, 0, 0, EndianizerForByteOrder(0))) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Could not allocate memory for data";
        return err;
    }
    // GetAllValues has written the label before this call; the type and then the value must follow
    // in that order.
    out.TypeArray(c.type);
    out.String(flat && *flat ? (*flat)->str : nullptr, flat && *flat ? static_cast<std::size_t>((*flat)->cnt) : 0);
    // The handle was made just for this element and is released once its bytes have been put into
    // out.
    DSDisposeHandle(reinterpret_cast<UHandle>(flat));
    return mgNoErr;
}

// One element of 1053: label, the value as a variant.
MgErr PutVariantElement(FlatDatum& out, Control const& c) {
    ZbVariant variant;
    if (MgErr err = ControlAsVariant(c, &variant))
        return err;
    // The flattening calls take the address of a datum, and a variant's datum is a pointer, hence
    // the extra level. The first call measures, the second fills a buffer of that size.
    ZbVariant* const datum = &variant;
    TDR const& type = GetBuiltInTD(kVariantType);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(FlatSizeTDR(type, &datum, 0)));
    MgErr err = mgNoErr;
    FlattenDataTDR(bytes.data(), static_cast<uint32_t>(bytes.size()), type, &datum, 0, &err);
    out.Bytes(bytes.data(), bytes.size());
    return err;
}

// 1020 and 1053: with a return value record, one element per control (P1
// false or absent) or per indicator (P1 true).
MgErr GetAllValues(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params) {
    void* const out = Param(n, params, 0);
    // Without a place for the answer there is nothing to do, so even a null reference is not
    // reported.
    if (!out)
        return mgNoErr;
    if (!ref)
        return kViroBadRefErr;
    auto const* const indicators = static_cast<uint8_t const*>(Param(n, params, 1));
    bool const wantIndicators = indicators && *indicators;
    DataSpace* const ds = PrepareVIRefForTopLevelCall(ref);
    { AutoProfProtect const wait; }
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return kNoDataSpaceErr;
    int32_t const count = DCOCount(h);
    std::vector<bool> const control = ControlFlags(h, count);
    FlatDatum elements;
    int32_t selected = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Skips the kind not asked for: with wantIndicators true, an object flagged as a control
        // is passed over, and with false, an unflagged one.
        if (control[static_cast<std::size_t>(i)] == wantIndicators)
            continue;
        Control c;
        DCORecord const* const record = DCOAt(h, i);
        c.type = record ? DCOValueType(h, record) : TDR();
        int32_t const size = c.type.IsEmpty() ? 0 : c.type.DataSizeCore(0);
        // Objects without a usable value are left out of the answer and of its count.
        if (size <= 0 || !fp::ViewDCO(h, i, &c.view, size))
            continue;
        c.ds = h;
        c.index = i;
        ConstPStr const label = c.type.GetName();
        elements.String(label ? label + 1 : nullptr, label ? label[0] : 0);
        // One failing element ends the whole request, before anything is read into out.
        if (MgErr err = selector == 1020 ? PutFlatElement(elements, c) : PutVariantElement(elements, c))
            return err;
        ++selected;
    }
    // The count comes first in the answer but is known only after the loop, so the elements are
    // gathered separately. With 2 of 5 objects selected, the datum is the long 2 followed by two
    // elements.
    FlatDatum whole;
    whole.Long(selected);
    whole.Bytes(elements.Get().data(), elements.Get().size());
    return whole.ReadInto(GetBuiltInTD(selector == 1020 ? kAllValuesType : kAllVariantsType), out);
}

}  // namespace

MgErr VIControlValueMethod(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params, unsigned char* errText) {
    switch (selector) {
        case 1009: return SetCtrlVal(ref, n, params, errText);
        case 1010: return GetCtrlVal(ref, n, params, errText);
        case 1051: return SetCtrlValVariant(ref, n, params, errText);
        case 1052: return GetCtrlValVariant(ref, n, params, errText);
        // These two get no errText, so it stays as the caller left it.
        case 1020: case 1053: return GetAllValues(ref, selector, n, params);
        default: return mgNotSupported;
    }
}

MgErr GetCtrlValByVIRef(VIReference_t cookie, LStrHandle name, ZbVariant* out, unsigned char* errText) {
    // The cookie must be live before it is resolved; a dead one gives mgArgErr, not
    // kViroBadRefErr.
    VIRef* const ref = IsLiveVIRef(cookie) ? ResolveVIRef(cookie) : nullptr;
    if (!ref)
        return mgArgErr;
    Control c;
    if (MgErr err = FindControl(ref, name, &c, errText))
        return err;
    // A null out turns the call into a plain check that the label exists.
    return out ? ControlAsVariant(c, out) : mgNoErr;
}
