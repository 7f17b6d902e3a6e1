/*
 * Answers questions about descriptor trees, and changes their typedef paths and contexts, by
 * passing a visitor and a recursion predicate to Traverse. A visitor returns 0 to go on,
 * kTDSkipParts to leave out the parts below, or another value that ends the walk and becomes its
 * result. The TDR queries read that result as a yes or no, or as a number, while the TDW
 * operations read it as an error code. Visitor contexts are untyped pointers, so each query must
 * pass exactly what its visitor casts to.
 */
#include "typedesc/core/descriptor/TDTraverse.h"

#include "manager/path/PathManager.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace {

// The refnum kinds whose objects have properties and methods, and the two
// that have them when their identity names a class.
bool ShowsPropAndMeth(int32_t kind, uint32_t classWord) {
    switch (kind) {
        case 8: case 11: case 13: case 14: case 15: case 20: case 21: case 23: case 29:
            return true;
        case 7: case 24:
            return classWord != 0;
        default:
            return false;
    }
}

bool IsIntOfSize(int32_t code, int32_t bits) {
    switch (bits) {
        case 8: return code == 0x01 || code == 0x05 || code == 0x15;
        case 16: return code == 0x02 || code == 0x06 || code == 0x16;
        case 32: return code == 0x03 || code == 0x07 || code == 0x17;
        case 64: return code == 0x04 || code == 0x08;
        default: return false;
    }
}

int32_t Found(bool found) {
    return found ? 1 : 0;
}

// A typedef attribute of a private descriptor may itself be interned and
// shared: it is replaced by a private copy with the new path.
MgErr SetTypedefPath(TDImp* td, Path_t** path) {
    TDTypedefImpPtr copy = CloneTypedef(td->GetTypedefImpPtr().get());
    if (!copy)
        return mFullErr;
    // The path is set on the copy before the copy is attached, so an error here leaves td with its
    // old typedef attribute. A null path gives a copy without one.
    if (MgErr err = copy->SetPath(path))
        return err;
    return td->SetTypedefImpPtr(copy);
}

// A null handle gives 0, which the queries read as "not found" and the path operations would read
// as success; those test the handle first.
int32_t Walk(TDImpPtr const& td, TDVisitor visit, void* context, TDRecursePredicate recurse) {
    return td ? td->Traverse(visit, context, recurse) : 0;
}

}  // namespace

// The base version visits this descriptor alone, so it has no use for the predicate. The skip
// result becomes 0 here, otherwise it would look like a stop to whoever called for this part.
int32_t TDImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate) {
    int32_t const r = visit(this, context);
    return r == kTDSkipParts ? 0 : r;
}

bool TDShouldRecurse_Always(TDImp const*) {
    return true;
}

bool TDShouldRecurse_Never(TDImp const*) {
    return false;
}

bool TDShouldRecurse_DataOnly(TDImp const* td) {
    if (td->IsRefnum() && !td->IsUDClassInst())
        return false;
    return !td->IsFunction();
}

// The added 1 makes an empty cluster count as found: no elements give 1, three give 4.
int32_t TDContainsClusterDataIgnoreVariants(TDImp* td, void*) {
    return td->IsClust() ? td->GetNumElts() + 1 : 0;
}

int32_t TDContainsFloatDataIgnoreVariants(TDImp* td, void*) {
    int32_t const code = td->GetTypeCode();
    return Found((code >= 0x09 && code <= 0x0E) || (code >= 0x19 && code <= 0x1E));
}

// With *bits at 16 the codes 0x02, 0x06 and 0x16 match; a null pointer or another width than 8,
// 16, 32 or 64 matches nothing.
int32_t TDContainsIntOfSizeDataNV(TDImp* td, void* bits) {
    return Found(bits && IsIntOfSize(td->GetTypeCode(), *static_cast<int32_t*>(bits)));
}

int32_t TDContainsTypeThatShowsPropAndMethMenu(TDImp* td, void*) {
    return Found(td->IsRefnum() && ShowsPropAndMeth(td->GetRIDoKind(), td->GetRIDoClassWord()));
}

// A size of -1 means neither bounded nor fixed, for strings and arrays alike. Paths are kept out
// of the string test, so their size field is not consulted.
int32_t TDContainsBoundedOrFixed(TDImp* td, void*) {
    if (td->IsStringBase() && !td->IsPath())
        return Found(td->GetSizeField() != -1);
    return Found(td->IsArray() && td->GetFixedSizeProduct() != -1);
}

int32_t TDContainsBooleanTD(TDImp* td, void*) {
    return Found(td->IsBool());
}

int32_t TDContainsRefnumTD(TDImp* td, void*) {
    return Found(td->IsRefnum());
}

// Only whether the context is null matters; what it points at is not read. In flavor mode a flavor
// of 0 lets the walk go on.
int32_t TDContainsMeasureDataTD(TDImp* td, void* timestamps) {
    if (!td->IsMDT())
        return 0;
    if (timestamps)
        return td->IsTimestamp() ? 6 : 0;
    return td->GetFlavor();
}

int32_t TDContainsZBVariantInData(TDImp* td, void*) {
    return Found(td->IsZbVariant());
}

// Does its own recursion because all elements must pass, whereas a walk stops at the first hit.
// Under a predicate that recurses, a cluster of an integer and a string would answer 0 for itself,
// and then 1 at the integer. An empty cluster answers 1.
int32_t TDContainsNumericOnlyNoComplex(TDImp* td, void* context) {
    // Type codes above 30 are refused even if the predicate accepts them as real numbers.
    if (IsRealNumericTypeCode(td->GetTypeCode()) && td->GetTypeCode() <= 30)
        return 1;
    if (td->IsClust()) {
        for (int32_t i = 0; i < td->GetNumElts(); ++i) {
            TDImp* const elt = td->GetEltTDImpAt(static_cast<uint32_t>(i));
            if (!elt || !TDContainsNumericOnlyNoComplex(elt, context))
                return 0;
        }
        return 1;
    }
    if (td->IsArray() || td->IsRepeatedBlock()) {
        TDImp* const elt = td->GetEltTDImp();
        return elt ? TDContainsNumericOnlyNoComplex(elt, context) : 0;
    }
    return 0;
}

int32_t TDContainsTypedef(TDImp* td, void*) {
    return Found(td->HasTypedef());
}

int32_t TDContainsUnpathizedTypedef(TDImp* td, void*) {
    return Found(td->HasTypedef() && !td->GetTypedefImpPtr()->GetPath());
}

// Interned descriptors are shared and never change: they and their parts
// (interned too) are left as they are.
int32_t TDProcessTypedefPath(TDImp* td, void* context) {
    if (td->IsCheckedIn())
        return kTDSkipParts;
    if (!td->HasTypedef())
        return 0;
    auto const find = GetTDServices().findTypedefPath;
    Path_t** path = nullptr;
    MgErr err = find ? find(td->GetTypedefImpPtr()->GetQualifiedName(), static_cast<ZBContext*>(context), &path)
                     : bogusError;
    // Success without a path counts as not found; passed on, the null would clear the typedef's
    // path instead of setting it.
    if (!err && !path)
        err = bogusError;
    if (!err)
        err = SetTypedefPath(td, path);
    // The typedef holds its own copy of the path, so the one from the look-up is released on
    // success and failure alike.
    FDestroyPath(&path);
    // An error ends the walk, but typedefs handled before it keep their new paths.
    return err;
}

int32_t TDRemoveTypedefPath(TDImp* td, void*) {
    if (td->IsCheckedIn())
        return kTDSkipParts;
    if (td->HasTypedef() && td->GetTypedefImpPtr()->GetPath())
        SetTypedefPath(td, nullptr);
    return 0;
}

int32_t TDSetContextRecursive(TDImp* td, void* context) {
    td->SetContext(static_cast<ZBContext*>(context));
    return 0;
}

int32_t TDGetContext(TDImp*, void*) {
    return 0;
}

bool TDR::ContainsClusterData() const {
    return Walk(m_imp, TDContainsClusterDataIgnoreVariants, nullptr, TDShouldRecurse_DataOnly) != 0;
}

bool TDR::ContainsFloatData() const {
    return Walk(m_imp, TDContainsFloatDataIgnoreVariants, nullptr, TDShouldRecurse_DataOnly) != 0;
}

bool TDR::ContainsIntOfSizeData(int32_t bits) const {
    return Walk(m_imp, TDContainsIntOfSizeDataNV, &bits, TDShouldRecurse_DataOnly) != 0;
}

bool TDR::ContainsTypeThatShowsPropAndMethMenu() const {
    return Walk(m_imp, TDContainsTypeThatShowsPropAndMethMenu, nullptr, TDShouldRecurse_Never) != 0;
}

// Only a cluster or repeated block at the top is searched below its own level. An array without
// fixed size whose elements are bounded strings answers false by itself, but true inside a
// cluster.
bool TDR::ContainsBoundedOrFixed() const {
    bool const deep = m_imp && (m_imp->IsClust() || m_imp->IsRepeatedBlock());
    return Walk(m_imp, TDContainsBoundedOrFixed, nullptr, deep ? TDShouldRecurse_Always : TDShouldRecurse_Never) != 0;
}

bool TDR::ContainsBoolean() const {
    return Walk(m_imp, TDContainsBooleanTD, nullptr, TDShouldRecurse_Always) != 0;
}

bool TDR::ContainsRefnum() const {
    return Walk(m_imp, TDContainsRefnumTD, nullptr, TDShouldRecurse_Always) != 0;
}

// The address of the argument serves only as a non-null mark. The result is 6 for a timestamp in
// that mode, else the first nonzero flavor found.
int32_t TDR::ContainsMeasureData(int32_t timestamps) const {
    return Walk(m_imp, TDContainsMeasureDataTD, timestamps ? &timestamps : nullptr, TDShouldRecurse_Always);
}

bool TDR::ContainsZBVariantInData() const {
    return Walk(m_imp, TDContainsZBVariantInData, nullptr, TDShouldRecurse_DataOnly) != 0;
}

bool TDR::IsNumericOnlyNoComplex() const {
    return Walk(m_imp, TDContainsNumericOnlyNoComplex, nullptr, TDShouldRecurse_Never) != 0;
}

bool TDR::ContainsTypedef() const {
    return Walk(m_imp, TDContainsTypedef, nullptr, TDShouldRecurse_Always) != 0;
}

// The null test is needed because an empty walk also gives 0. A type with no typedef at all
// answers true.
bool TDR::HasOnlyPathizedTypedefs() const {
    return m_imp && Walk(m_imp, TDContainsUnpathizedTypedef, nullptr, TDShouldRecurse_Always) == 0;
}

ZBContext* TDR::GetContext() const {
    ZBContext* context = nullptr;
    Walk(m_imp, TDGetContext, &context, TDShouldRecurse_Always);
    return context;
}

void TDR::SetContextRecursive(ZBContext* context) const {
    Walk(m_imp, TDSetContextRecursive, context, TDShouldRecurse_Always);
}

// The walk's result can serve as the error code because Traverse turns the skip result of an
// interned descriptor into 0.
MgErr TDW::ProcessTypedefPath(ZBContext* context) {
    if (!m_imp)
        return bogusError;
    if (!context)
        return mgArgErr;
    return Walk(m_imp, TDProcessTypedefPath, context, TDShouldRecurse_Always);
}

MgErr TDW::RemoveTypedefPath() {
    if (!m_imp)
        return bogusError;
    return Walk(m_imp, TDRemoveTypedefPath, nullptr, TDShouldRecurse_Always);
}
