#include "linker/savable/ExtFuncLinkObj.h"

#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/FourCharCode.h"

namespace {

// A library's membership reference to a member.
constexpr uint32_t kLibraryMemberRef = FourCharCode("LBAB");

MgErr TellOne(LinkRef* ref, LinkObj* sub, LinkObjBadEnum state) {
    if (!ref->DoesBadRefeeCauseBadRefer() || ref->InheritsFrom(kLibraryMemberRef))
        return mgNoErr;
    LinkObj* const refer = ref->GetRefer();
    LinkObj* const real = refer ? refer->GetRealLinkObjForErrReport() : nullptr;
    if (!real)
        return mgNoErr;
    if (state == kLinkObjBad && !(ref->Flags() & kLinkRefRepropMark))
        return real->SubObjBecameBad(sub);
    return real->SubObjBecameGood(sub);
}

}  // namespace

MgErr TellRealErrorRefers(LinkObj* obj, LinkObj* sub, LinkObjBadEnum state, uint32_t refType) {
    LinkRefList const& refdBy = obj->GetRefdBy();
    int32_t const n = refdBy.Size();
    for (int32_t k = 0; k < n && k < refdBy.Size(); ++k) {
        int32_t const i = state == kLinkObjBad ? k : refdBy.Size() - 1 - k;
        if (refType && refdBy[i]->GetType() != refType)
            continue;
        if (MgErr const err = TellOne(refdBy[i], sub, state))
            return err;
    }
    return mgNoErr;
}

ExtFuncLinkObj::ExtFuncLinkObj(LinkIdentity const& id, uintptr_t funcAddr) : LinkObj(id), m_funcAddr(funcAddr) {}

bool ExtFuncLinkObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjExtFunc, code);
}

MgErr ExtFuncLinkObj::TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) {
    // Phase 0, the base, tells nobody.
    return TellRealErrorRefers(this, sub, state);
}

bool ExtFuncLinkObj::SetSelfErrorsCORE(std::set<LinkObj*>*, bool* selfFlag) const {
    if (selfFlag)
        *selfFlag = false;
    ZBContext* const context = Identity().GetContext();
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    if (target && target->IgnoreUnresolvedDLLRef(context))
        return false;
    return !m_libHandle || !m_funcAddr;
}
