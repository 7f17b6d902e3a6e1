// The reference kind of the link-graph benchmarks: it only remembers the
// refee it is patched to.
#pragma once

#include "linker/linkobj/LinkRef.h"
#include "manager/report/FourCharCode.h"

class BenchRef final : public LinkRef {
public:
    BenchRef(LinkIdentity const& refee, LinkObj* refer) : LinkRef(refee, refer) {}
    uint32_t GetType() const override { return FourCharCode("BREF"); }
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    LinkRefSaveInfo* CreateSaveInfo(MgErr*, uint32_t) const override { return nullptr; }
    MgErr RefeeChanged() override { return mgNoErr; }
    MgErr LoadRefeeInternal(LoadState*) override { return mgNoErr; }
    MgErr PatchCore(LinkObj* refee) override {
        m_refee = refee;
        return LinkRef::PatchCore(refee);
    }

private:
    LinkObj* m_refee = nullptr;
};
