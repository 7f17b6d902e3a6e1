// The link object of a VI's data space ('VIDS'). Its references patch the
// data space; the parallel data spaces of the same VI (of clones and proxy
// callers) sit in its multi-publish list and are patched the same way.
#pragma once

#include <cstdint>

#include "linker/linkclass/VIPartLinkObj.h"
#include "manager/text/GenericList.h"

class DataSpace;
class VILinkObj;
class VirtualInstrument;

using DataSpaceList = GenericList<DataSpace*>;
template <>
char const* const GenericList<DataSpace*>::s_reportFile;
extern template class GenericList<DataSpace*>;

class DSLinkObj : public VIPartLinkObj {
public:
    // Marked as being removed when the VI's link object is; recalculation
    // pending when the VI has none yet and holds its bad state back.
    DSLinkObj(DataSpace* ds, LinkIdentity const& id);
    ~DSLinkObj() override = default;

    // 'VIDS' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkObjDataSpace; }

    DataSpace* GetDataSpace() const { return m_dataSpace; }
    // Also recomputes whether the owner is an instance VI.
    void SetDataSpace(DataSpace* ds);
    VirtualInstrument* GetVI() const override;

    DataSpaceList const& GetMultiPubList() const { return m_multiPub; }
    // Appends ds and patches every held reference into it; 0, or the
    // insertion error after a report.
    MgErr AddMultiPubDS(DataSpace* ds);
    // Unpatches every held reference with a refee from ds and takes it off;
    // 1 after a report when ds is not in the list, else the last result.
    MgErr RemoveMultiPubDS(DataSpace* ds);

private:
    DataSpace* m_dataSpace;
    DataSpaceList m_multiPub;
};

// Error 1 and null when a 'VIDS' object of the identity exists; otherwise
// the new object completed without a load state (null with the completion
// error when that fails).
DSLinkObj* NewDSLinkObj(MgErr* err, DataSpace* ds, LinkIdentity const& id);
// The 'VIDS' object of the identity (type code 0: 'VIDS'); null when none.
DSLinkObj* FindDSLinkObjByIdentity(LinkIdentity const& id, uint32_t typeCode = 0);
// The object of the identity of ds's VI that holds exactly ds; null when
// none.
DSLinkObj* FindDSLinkObj(DataSpace* ds);
