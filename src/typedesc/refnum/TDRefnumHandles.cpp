#include "typedesc/refnum/TDRefnumHandles.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdOldForms.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDRefnumKinds.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDRefnum";
constexpr int32_t kOldVisaKind = 6;
constexpr int32_t kOldIVIKind = 10;

TDRefnumImp* RefnumOf(TDImpPtr const& td) {
    return dynamic_cast<TDRefnumImp*>(td.get());
}

}  // namespace

TDImpPtr ConstructRefnumFromRIDo(unsigned char const* flat, unsigned char const* end, ZBContext* context,
                                 uint32_t version) {
    TDOMIdImpPtr const rido =
        NewRIDoFromFlat(reinterpret_cast<unsigned short const*>(flat), end, context, version);
    if (!rido)
        return TDImpPtr();
    TDRefnumKindClass const* const cls = FindTDRefnumKind(rido->GetRIDoKind());
    if (!cls || !cls->byFlatRIDo || !cls->fromRIDo)
        return TDImpPtr();
    return cls->fromRIDo(rido);
}

TDImpPtr ConstructRefnumFromTDROMId(TDROMId const& rido) {
    if (!rido.HasRIDo())
        return TDImpPtr();
    auto const kind = static_cast<unsigned short>(rido.GetRIDoKind());
    TDRefnumKindClass const* const cls = FindTDRefnumKind(kind);
    if (!cls || !cls->byRIDoHandle || !cls->fromRIDo) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "TDWRefnum(): for rido kind " << kind << " is unimplemented";
        return TDImpPtr();
    }
    return cls->fromRIDo(rido.GetTDOMIdImpPtr());
}

TDRRefnum::TDRRefnum(TDROMId const& rido) {
    if (!rido.HasRIDo())
        return;
    if (TDImpPtr const built = ConstructRefnumFromTDROMId(rido))
        m_imp = CheckInTD(built.get());
}

TDRRefnum::TDRRefnum(unsigned char const* flat, unsigned char const* end, ZBContext* context, uint32_t version) {
    if (!HasFlatRIDoKind(flat, end))
        return;
    int32_t const kind = GetAWord(flat);
    TDImpPtr built;
    if (IsOldRIDoVersion(version) && (kind == kOldVisaKind || kind == kOldIVIKind)) {
        TDConvertedRIDo const converted(flat, end, context, version);
        if (!converted)
            return;
        built = ConstructRefnumFromRIDo(converted.Flat(), converted.End(), context, kRIDoFormVersion);
    } else {
        built = ConstructRefnumFromRIDo(flat, end, context, version);
    }
    if (built)
        m_imp = CheckInTD(built.get());
}

TDROMIdConst TDRRefnum::GetRIDo() const {
    TDRefnumImp const* const td = RefnumOf(m_imp);
    return td ? TDROMIdConst(td->GetRIDo()) : TDROMIdConst();
}

TDWRefnum::TDWRefnum(TDROMId const& rido) : TDWRefnum(ConstructRefnumFromTDROMId(rido), 1) {}

TDWRefnum::TDWRefnum(unsigned char const* flat, unsigned char const* end, ZBContext* context, uint32_t version)
    : TDWRefnum(ConstructRefnumFromRIDo(flat, end, context, version), 1) {}

TDWOMId TDWRefnum::GetRIDo() const {
    TDRefnumImp* const td = RefnumOf(m_imp);
    TDOMIdImpPtr rido = td ? td->GetRIDo() : TDOMIdImpPtr();
    if (!rido)
        return TDWOMId();
    if (gRIDoDictionary.Find(*rido).get() == rido.get()) {
        TDOMIdImpPtr const own = rido->CloneOrCheckOut();
        if (!own || td->SetRIDo(own) != mgNoErr)
            return TDWOMId();
        rido = own;
    }
    return TDWOMId(rido);
}

MgErr TDWRefnum::SetRIDo(TDROMId const& rido) {
    TDRefnumImp* const td = RefnumOf(m_imp);
    return td ? td->SetRIDo(rido.GetTDOMIdImpPtr()) : bogusError;
}
