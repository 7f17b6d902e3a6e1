// The link object of a VI: 'BSVI' of the file kind 'ZBIN' (a VI) or 'ZBCC'
// (a custom control). The VI names it back through its link-object field;
// removing the object takes the VI apart and frees it, unless the VI's own
// disposal is already removing it. A clone's object never leaves the graph
// through a removal: the clone (or its parallel data space) is disposed.
#pragma once

#include <cstdint>

#include "linker/savable/SavableLinkObj.h"
#include "manager/report/FourCharCode.h"

class DSLinkObj;
class HeapLinkObj;
class LoadState;
class VirtualInstrument;

inline constexpr uint32_t kVIFileKind = FourCharCode("ZBIN");
inline constexpr uint32_t kControlFileKind = FourCharCode("ZBCC");

class VILinkObj : public DownLoadableLinkObj {
public:
    // Stores itself in the VI's link-object field; a VI whose bad state is
    // held back leaves the object's recalculation pending.
    VILinkObj(uint32_t typeCode, VirtualInstrument* vi, LinkIdentity const& id);
    // Clears the VI's link-object field.
    ~VILinkObj() override;

    // 'BSVI', the file kind, 'DOWN', 'SAVE' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    // 'BSVI' and the file kind.
    bool Is(uint32_t code) const override;
    uint32_t GetType() const override { return m_typeCode; }
    // The VI's owning project library.
    ZBLibrary* GetContainingLibrary() const override;
    // Probes and closing standard VIs last, then clones, then the others.
    uint8_t QueuePriority() const override;
    bool ShouldDodgeRemoval() const override { return false; }
    MgErr RemoveRecurse() override;
    MgErr RemoveNoRecurse() override;
    // The VI's data-space and heap objects share the mark.
    int32_t BroadcastNeedsRemoveMark(uint64_t mark) override;
    int32_t BroadcastNeedsRemoveTestClear() override;
    int32_t BroadcastNeedsRemoveClear() override;
    // The base, then the data-space and heap objects' refees; the clones'
    // objects are queued too.
    MgErr EnqueueRefees(LinkObjQueue* queue) const override;
    // False for the object the close operation protects; else the VI may
    // leave memory.
    bool CanBeRemovedAlone() const override;
    void ClearMarksForUpdateNamePreflight() override;
    MgErr UpdateNamePreflight(LoadState* ls) override;
    MgErr FinishPartialLoad(LoadState* ls) override;
    bool HasWarningsCore() const override;
    // Passes the news to the referrers that a bad refee makes bad.
    MgErr TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) override;
    // Bad when the VI is broken; a VI its library does not list names the
    // library's link object.
    bool SetSelfErrorsCORE(std::set<LinkObj*>* badSubObjs, bool* selfFlag) const override;
    // Also over the references of the VI's data space.
    MgErr RecalculateSetOfBadSubObjs() override;
    // Recomputes the VI's bad-link state and, when the VI's run state does
    // not match the object's state with what is bad below, makes the VI bad
    // or good again; nothing while the close operation removes the object.
    MgErr ReactInternallyToPossibleSelfStateChange(LinkObjBadEnum oldState) override;
    // Keeps the VI's bad-below bit: set when something below went bad (the
    // VI made bad unless already not executable), cleared when nothing is
    // bad below any more (a good, not executable VI recomputed).
    MgErr ReactInternallyToPossibleSubObjStateChange(LinkObj* sub, LinkObjBadEnum state) override;

    VirtualInstrument* GetVI() const { return m_vi; }
    // The VI is freed without its link object.
    void ForgetVI() { m_vi = nullptr; }
    bool IsInstanceVI() const { return m_isInstanceVI != 0; }
    uint32_t const* GetVIIdWords() const { return m_viIdWords; }
    void SetVIIdWords(unsigned int const* words);
    // Set when the clone VI's object is already queued by the close
    // operation: its removal disposes the clone VI itself.
    bool DisposesCloneVI() const { return m_disposeCloneVI != 0; }
    void SetDisposeCloneVI(bool dispose) { m_disposeCloneVI = dispose ? 1 : 0; }

    // The VI's data-space and heap objects; null when there is none.
    DSLinkObj* DataSpaceLinkObj() const;
    HeapLinkObj* HeapObj() const;

private:
    uint32_t m_typeCode;
    VirtualInstrument* m_vi;
    uint8_t m_isInstanceVI;
    uint32_t m_viIdWords[3] = {};
    uint8_t m_disposeCloneVI = 0;
};

// Behind RemoveRecurse (recurse 1) and RemoveNoRecurse (0). A clone's
// object stays: the clone (m_disposeCloneVI set) or its parallel data space
// is disposed and the result is 0. Any other VI is stopped, taken apart and
// freed around the removal of its object, whose result it gives.
MgErr VILinkObjRemoveCore(VILinkObj* obj, int32_t recurse);
// The pre-disposal step of a VI that is not a clone: every purge protection
// given back. A clone is reported and left alone.
void VIPrepareDispose(VirtualInstrument* vi);
// In the close operation's removal queue, or on its close or purge list.
bool LinkObjIsQueuedForClose(LinkObj const* obj);

// Error 1 and null when a link object of the type code (0: 'BSVI') and
// identity exists; otherwise the VI's new link object, completed under the
// load state (its completion error, and null, when that fails).
VILinkObj* NewVILinkObj(MgErr* err, LoadState* ls, VirtualInstrument* vi, uint32_t typeCode,
                        LinkIdentity const& id);

// The VI link object of the identity (type code 0: 'BSVI'); null when none.
VILinkObj* FindVILinkObj(LinkIdentity const& id, uint32_t typeCode = 0);
// The VI of the identity in memory through its link object; null when none.
// Installed as the VI layer's FindVIByIdentity.
VirtualInstrument* FindVIByLinkIdentity(LinkIdentity const& id);
// The VI of a VI or custom-control object; null for null and any other object.
VirtualInstrument* VIOfLinkObj(LinkObj const* obj);
// The same, but a clone answers with its source.
VirtualInstrument* FindRealVIByLinkIdentity(LinkIdentity const& id);

// Lets the close operation and its leak proofer tell VI link objects, their
// VIs and their data-space and heap objects (CloseOpVIHooks).
void InstallCloseOpVIHooks();

// Ors the bits into the VI's flag word 3 and tells the VI its state changed.
void SetVIStateBits(VirtualInstrument* vi, uint32_t bits);
void MarkVIScopeChanged(VirtualInstrument* vi);

// The VI link object of the VI a VI-to-VI reference of the kind names,
// found or loaded; null (error 0) for a kind it does not handle.
VILinkObj* LoadVIRefee(MgErr* err, LinkIdentity const& id, uint32_t kind, LoadState* ls);
