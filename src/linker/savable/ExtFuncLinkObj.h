// The link object of a function of a shared library that VIs call
// ('XFun'). The library reference fills in the library handle and the
// function's address when it is patched (both 0 when not found).
#pragma once

#include <cstdint>

#include "linker/linkobj/LinkObj.h"

class ExtFuncLinkObj : public LinkObj {
public:
    // The library handle starts at 0.
    ExtFuncLinkObj(LinkIdentity const& id, uintptr_t funcAddr);

    // 'XFun' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkObjExtFunc; }
    // Passes the news to the referrers that a bad refee makes bad.
    MgErr TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) override;
    // Never bad when the target of the object's context ignores unresolved
    // library references; otherwise bad until both the library handle and
    // the function's address are known.
    bool SetSelfErrorsCORE(std::set<LinkObj*>* badSubObjs, bool* selfFlag) const override;

    uintptr_t GetLibHandle() const { return m_libHandle; }
    void SetLibHandle(uintptr_t handle) { m_libHandle = handle; }
    uintptr_t GetFuncAddr() const { return m_funcAddr; }
    void SetFuncAddr(uintptr_t addr) { m_funcAddr = addr; }

private:
    uintptr_t m_libHandle = 0;
    uintptr_t m_funcAddr;
};

// Phase 1 of telling the referrers about sub: for each reference to obj
// whose bad refee makes its refer bad (but not a library's membership
// reference), the refer's real error object takes the news; forward for
// bad news, backward for good. A nonzero refType keeps to references of
// that type. The first error.
MgErr TellRealErrorRefers(LinkObj* obj, LinkObj* sub, LinkObjBadEnum state, uint32_t refType = 0);
