/*
 * Forwards each edit to the signature the handle holds, fetched through Imp() and tested for null
 * before use. Setters of plain words and the clearing of the map have no result, so a null handle
 * drops them silently. Edits that can fail go through Edited, which takes the call as a lambda and
 * returns the signature's own error code.
 */
#include "typedesc/container/TDFunctionHandles.h"

namespace {

// The editor's result on the held signature; 42 for a null handle.
template <class Edit>
MgErr Edited(TDFunctionImp* imp, Edit edit) {
    // The null test stands here once, so the lambdas can take a reference.
    return imp ? edit(*imp) : bogusError;
}

}  // namespace

void TDWFunctionBase::SetFlags(uint16_t flags) {
    if (Imp())
        Imp()->SetFlags(flags);
}

void TDWFunctionBase::SetHeaderFlags(uint16_t flags) {
    if (Imp())
        Imp()->SetHeaderFlags(flags);
}

void TDWFunctionBase::SetHeaderFlag(uint16_t bit, int32_t on) {
    if (Imp())
        Imp()->SetHeaderFlag(bit, on);
}

void TDWFunctionBase::SetTimeStamp(uint32_t first, uint32_t second) {
    if (Imp())
        Imp()->SetTimeStamp(first, second);
}

MgErr TDWFunctionBase::AppendThrallEntry(uint16_t value) {
    return Edited(Imp(), [=](TDFunctionImp& f) { return f.AppendThrallEntry(value); });
}

MgErr TDWFunctionBase::InsertThrallEntry(uint16_t value, uint32_t i) {
    return Edited(Imp(), [=](TDFunctionImp& f) { return f.InsertThrallEntry(value, i); });
}

MgErr TDWFunctionBase::SetThrallEntry(uint16_t value, uint32_t i) {
    return Edited(Imp(), [=](TDFunctionImp& f) { return f.SetThrallEntry(value, i); });
}

MgErr TDWFunctionBase::RemoveThrallEntry(uint32_t i) {
    return Edited(Imp(), [=](TDFunctionImp& f) { return f.RemoveThrallEntry(i); });
}

MgErr TDWFunctionBase::RemoveAllThrallEntries() {
    return Edited(Imp(), [](TDFunctionImp& f) { return f.RemoveAllThrallEntries(); });
}

MgErr TDWFunctionBase::AddThrall(uint16_t i, uint16_t value) {
    return Edited(Imp(), [=](TDFunctionImp& f) { return f.AddThrall(i, value); });
}

void TDWFunctionBase::ClearThrallMap() {
    if (Imp())
        Imp()->ClearThrallMap();
}

MgErr TDWFunctionBase::CopyThrallMap(TDR const& from) {
    // Captured by reference: the lambda runs before this call returns, so the source handle need
    // not be copied.
    return Edited(Imp(), [&](TDFunctionImp& f) { return f.CopyThrallMap(from); });
}
