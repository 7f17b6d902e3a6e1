// The link object of one part of a VI (its data space, one of its heaps). It
// shares the VI's identity and stands for the VI's link object in purges,
// removals and error reports.
#pragma once

#include <cstdint>

#include "linker/linkobj/LinkObj.h"

class VirtualInstrument;

class VIPartLinkObj : public LinkObj {
public:
    // The VI whose part it is; null when it has none.
    virtual VirtualInstrument* GetVI() const = 0;
    bool IsInstanceVI() const { return m_isInstanceVI != 0; }

    // The VI link object of the part's VI; null without one.
    using LinkObj::GetRealLinkObj;
    LinkObj* GetRealLinkObj() override;
    LinkObj* GetRealLinkObjForErrReport() override;
    // Purges the VI link object instead.
    int32_t Purge(int32_t closeIt, int32_t closeArg) override;
    // No recursion while the object is being removed.
    MgErr RemoveRecurse() override;
    // Never while the close operation protects the VI's link object.
    bool CanBeRemovedAlone() const override;
    // Instance VIs keep their marks.
    void ClearMarksForUpdateNamePreflight() override;
    MgErr UpdateNamePreflight(LoadState* ls) override;

protected:
    explicit VIPartLinkObj(LinkIdentity const& id) : LinkObj(id) {}
    // Takes the VI's state: marked as being removed when the VI's link object
    // is, recalculation pending when the VI has none yet and holds its bad
    // state back; and whether the VI is an instance VI.
    void TakeStateOf(VirtualInstrument const* vi);
    // Only whether the VI is an instance VI.
    void TakeInstanceStateOf(VirtualInstrument const* vi);

private:
    uint8_t m_isInstanceVI = 0;
};
