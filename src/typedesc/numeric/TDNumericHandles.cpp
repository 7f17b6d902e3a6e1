#include "typedesc/numeric/TDNumericHandles.h"

#include "typedesc/numeric/TDNumericCodes.h"
#include "typedesc/numeric/TDNumericLike.h"

namespace {

// The handle H on the attribute that get gives of the descriptor: a handle on
// none when it is no basic numeric or has none; H's default (a new empty
// attribute) for a null descriptor.
template <class H, class Ptr>
H AttributeHandle(TDImpPtr const& td, Ptr (TDBasicNumericImp::*get)() const) {
    if (!td)
        return H();
    auto const* n = dynamic_cast<TDBasicNumericImp const*>(td.get());
    return H(n ? (n->*get)() : Ptr());
}

// The change applied to the descriptor; 42 when it is null or no basic numeric.
template <class Change>
MgErr Edit(TDImpPtr const& td, Change change) {
    auto* n = dynamic_cast<TDBasicNumericImp*>(td.get());
    return n ? change(*n) : bogusError;
}

// The descriptor like the model, interned when asked.
TDImpPtr NumericLike(TDR const& model, int32_t typeCode, bool checkIn) {
    if (!IsNumericCode(typeCode))
        return TDImpPtr();
    TDImpPtr const made = MakeNumericLike(model.GetTDImpPtr(), typeCode);
    return checkIn && made ? CheckInTD(made.get()) : made;
}

}  // namespace

TDRBasicNumeric::TDRBasicNumeric(TDR const& model, int32_t typeCode)
    : TDTestedHandle(NumericLike(model, typeCode, true), 1) {}

TDWBasicNumeric::TDWBasicNumeric(TDR const& model, int32_t typeCode)
    : TDTestedHandle(NumericLike(model, typeCode, false), 1) {}

TDREnum TDRNumeric::GetEnum() const {
    return AttributeHandle<TDREnum>(m_imp, &TDBasicNumericImp::GetEnumImpPtr);
}

TDRUnits TDRNumeric::GetUnits() const {
    return AttributeHandle<TDRUnits>(m_imp, &TDBasicNumericImp::GetUnitsImpPtr);
}

MgErr TDWBasicNumeric::SetEnum(TDREnum const& e) {
    return Edit(m_imp, [&e](TDBasicNumericImp& n) { return n.SetEnumImpPtr(e.GetEnumImpPtr()); });
}

MgErr TDWBasicNumeric::SetUnits(TDRUnits const& u) {
    return Edit(m_imp, [&u](TDBasicNumericImp& n) { return n.SetUnitsImpPtr(u.GetUnitsImpPtr()); });
}

MgErr TDWBasicNumeric::RemoveEnum() {
    return Edit(m_imp, [](TDBasicNumericImp& n) { return n.RemoveEnum(); });
}

MgErr TDWBasicNumeric::RemoveUnits() {
    return Edit(m_imp, [](TDBasicNumericImp& n) { return n.RemoveUnits(); });
}

TDWEnum TDWBasicNumeric::GetEnum() const {
    return AttributeHandle<TDWEnum>(m_imp, &TDBasicNumericImp::GetEnumImpPtr);
}

TDWUnits TDWBasicNumeric::GetUnits() const {
    return AttributeHandle<TDWUnits>(m_imp, &TDBasicNumericImp::GetUnitsImpPtr);
}
