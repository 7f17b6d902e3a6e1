/*
 * Forwards each handle call to the descriptor behind it after testing the handle for null.
 * Read-only handles pass out the stored element itself, writable ones a private clone, so editing
 * such a clone leaves the container as it was until the clone is put back with a set or replace
 * call. The editors return bogusError on a null handle.
 */
#include "typedesc/container/TDContainerHandles.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

TDR TDRSingleContainer::GetEltTD() const {
    return Imp() && Imp()->GetEltTDImpPtr() ? TDR(Imp()->GetEltTDImpPtr(), 1) : gNullTD;
}

MgErr TDWSingleContainer::SetEltTD(TDR const& elt) {
    return Imp() ? Imp()->SetEltTDImp(elt.GetTDImpPtr()) : bogusError;
}

TDW TDWSingleContainer::GetEltTDW() const {
    return Imp() ? TDW(Imp()->CloneEltTD(), 1) : TDW();
}

MgErr TDWSingleContainer::ClearEltTD() {
    if (!Imp())
        return bogusError;
    Imp()->ClearEltTD();
    return mgNoErr;
}

TDR TDRMultiContainer::GetEltTD(uint32_t i) const {
    // A null handle and an index out of range both end in a null pointer here, so one test below
    // covers both.
    TDImpPtr const& elt = Imp() ? Imp()->GetEltTDImp(i) : gNullImpPtr;
    return elt ? TDR(elt, 1) : gNullTD;
}

TDW TDWMultiContainer::GetEltTDW(uint32_t i) const {
    return Imp() ? TDW(Imp()->CloneEltTD(i), 1) : TDW();
}

MgErr TDWMultiContainer::AppendEltTD(TDR const& elt) {
    return Imp() ? Imp()->AppendEltTD(elt.GetTDImpPtr()) : bogusError;
}

MgErr TDWMultiContainer::InsertEltTD(TDR const& elt, uint32_t i) {
    return Imp() ? Imp()->InsertEltTDAt(elt.GetTDImpPtr(), i) : bogusError;
}

MgErr TDWMultiContainer::ReplaceEltTD(TDR const& elt, uint32_t i) {
    return Imp() ? Imp()->ReplaceEltTDAt(elt.GetTDImpPtr(), i) : bogusError;
}

MgErr TDWMultiContainer::RemoveEltTD(uint32_t i) {
    return Imp() ? Imp()->RemoveEltTD(i) : bogusError;
}

MgErr TDWMultiContainer::RemoveAllEltTDs() {
    return Imp() ? Imp()->RemoveAllEltTDs() : bogusError;
}

TDWMultiContainer& TDWMultiContainer::operator<<(TDW const& elt) {
    MgErr const err = AppendEltTD(elt);
    if (!err)
        return *this;
    DebugStream("typedesc/TDContainer", __LINE__, _rcsid_, kDWarnInternal)
        << "TDWMultiContainer::operator<<: AppendEltTD failed (" << static_cast<int32_t>(err) << ")";
    // Static because a reference to it outlives the call; being null, it makes the next << in the
    // chain get bogusError.
    static TDWMultiContainer s_failed;
    return s_failed;
}
