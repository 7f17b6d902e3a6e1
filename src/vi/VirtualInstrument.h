// The VI object: one per VI in memory, of the kind its VI type names. It holds
// the VI's link identity, flag and state words, callers and callees, handles
// owned with the loader and the disposal code, its main data space, its
// connector-pane types, its link object, its clones and the instance VIs it
// holds. Fields keep their declared order; the words without a name here are
// only stored and copied.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"
#include "manager/text/GenericList.h"
#include "manager/text/MD5.h"
#include "manager/text/StringCPStr.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDGUID.h"
#include "vi/LinkIdentity.h"
#include "vi/VIDocumentation.h"
#include "vi/VIObjRefList.h"

class CloneNameMap;
class DataSpace;
class DSTM;
class FPObserver;
class RemotePanel;
class RFReader;
class VILinkObj;
class VirtualInstrument;
class ZBContext;
class ZBLibrary;
struct Path_t;
struct DSHeader;

using VIList = GenericList<VirtualInstrument*>;

template <>
char const* const GenericList<VirtualInstrument*>::s_reportFile;
extern template class GenericList<VirtualInstrument*>;

class VirtualInstrument {
public:
    // The instance VIs a VI holds: entry i of the three lists is one
    // instance VI's identity, name and number.
    class InstanceVIsLoaded {
    public:
        InstanceVIsLoaded() = default;
        // A copy with every identity re-created in the new context; empty
        // unless the source has entries and the context differs from that of
        // the first identity.
        InstanceVIsLoaded(InstanceVIsLoaded const& other, ZBContext* context);
        InstanceVIsLoaded& operator=(InstanceVIsLoaded const&) = delete;

        int32_t Count() const { return static_cast<int32_t>(m_identities.size()); }
        int32_t NextNumber() const { return m_nextNumber; }
        LinkIdentity const& IdentityAt(int32_t i) const { return m_identities[static_cast<size_t>(i)]; }
        int32_t NumberAt(int32_t i) const { return m_numbers[i]; }
        unsigned char const* NameAt(int32_t i) const { return m_names.Get(i); }

        // Index or -1.
        int32_t FindByIdentity(LinkIdentity const& identity) const;
        int32_t FindByName(unsigned char const* name) const;
        int32_t FindByNumber(int32_t number) const;
        // Registers the number parsed out of the identity's simple name (1
        // when it is no instance name) and appends the entry; nonzero when
        // it could not.
        int32_t AddHeld(LinkIdentity const& identity);
        int32_t ReplaceIdentity(int32_t index, LinkIdentity const& identity);
        int32_t ReplaceName(int32_t index, unsigned char const* name);
        // 1 when a part failed.
        int32_t RemoveAt(int32_t index);
        void Clear();
        // 0 when registered; nonzero for n below 1 or already registered.
        int32_t RegisterNumber(int32_t n);
        // 1 when n was registered.
        int32_t ReleaseNumber(int32_t n);

    private:
        std::vector<int32_t> m_used;  // sorted
        int32_t m_nextNumber = 1;
        std::vector<LinkIdentity> m_identities;
        CPStrList m_names;
        GenericList<int32_t> m_numbers;
    };

    // Walks the callers (kind 1) or the callees (kind 0) of a VI.
    class CallerCalleeListIter {
    public:
        int32_t CountVIs() const { return m_list ? m_list->Size() : 0; }
        VirtualInstrument* Reset() {
            m_index = 0;
            return Current();
        }
        VirtualInstrument* Current() const;
        VirtualInstrument* Next() {
            ++m_index;
            return Current();
        }
        // The VI whose list it walks, and 1 for callers, 0 for callees.
        VirtualInstrument const* ListOwner() const { return m_vi; }
        int32_t Kind() const { return m_kind; }

    protected:
        CallerCalleeListIter(VirtualInstrument const* vi, int32_t kind);

    private:
        VIList const* m_list;
        int32_t m_index = 0;
        VirtualInstrument const* m_vi;
        int32_t m_kind;
    };
    class CallersIter : public CallerCalleeListIter {
    public:
        explicit CallersIter(VirtualInstrument const* vi) : CallerCalleeListIter(vi, 1) {}
    };
    class CalleesIter : public CallerCalleeListIter {
    public:
        explicit CalleesIter(VirtualInstrument const* vi) : CallerCalleeListIter(vi, 0) {}
    };

    // VI kinds (viType).
    static constexpr int16_t kProbeVI = 1;
    static constexpr int16_t kStandardVI = 2;
    static constexpr int16_t kGlobalVI = 4;
    static constexpr int16_t kControlVI = 6;  // custom controls that define typedefs
    static constexpr int16_t kPxCallerVI = 8;
    static constexpr int16_t kPxCalleeVI = 9;
    static constexpr int16_t kSubSystemVI = 10;
    static constexpr int16_t kFacadeVI = 12;

    // Bits of the flag words.
    static constexpr uint32_t kReentrant = 0x20;             // viFlags
    static constexpr uint32_t kReentrancyMask = 0x1000020;   // viFlags
    static constexpr uint32_t kBadLink = 0x2000000;          // viFlags
    static constexpr uint32_t kPreallocateFlag = 0x04000000; // viFlags: data preallocated
    static constexpr uint32_t kBrokenMask = 0x8241001F;      // viFlags
    static constexpr uint32_t kBrokenMaskNoLink = 0x82410017;
    static constexpr uint32_t kTemplate = 0x20;              // viFlags2
    static constexpr uint32_t kInstanceVI = 0x10000000;      // viFlags2
    static constexpr uint32_t kAutoErrorHandling = 0x20000000;  // viFlags2
    static constexpr uint32_t kCloneFlag = 0x40000;          // viFlags3
    static constexpr uint32_t kRemoteVI = 0x10000;           // viFlags3
    static constexpr uint32_t kBrokenFlag4 = 0x4000;         // viFlags4
    static constexpr uint32_t kSwitchBrokenFlag4 = 0x1;      // viFlags4

    VirtualInstrument(VirtualInstrument const&) = delete;
    VirtualInstrument& operator=(VirtualInstrument const&) = delete;
    virtual ~VirtualInstrument();

    // A clone of this VI with the identity and clone number; null for a
    // kind that cannot be cloned.
    virtual VirtualInstrument* CreateClone(LinkIdentity const& identity, int32_t cNum);
    // Copies the owning library and sets the new clone up from the source.
    virtual MgErr CloneVIInit(VirtualInstrument* source, int32_t cNum);
    virtual void CloneVIUninit();
    virtual bool IsStandardVI() const { return false; }
    virtual bool IsControlVI() const { return false; }
    virtual bool IsMethodVI() const { return false; }
    virtual bool IsFacadeVI() const { return false; }

    // The default password digest: that of the empty password, made once.
    static MD5Digest const& DefaultPasswordDigest();

    uint32_t GetFileVersion() const { return m_fileVersion; }
    void SetFileVersion(uint32_t version) { m_fileVersion = version; }
    // The modification time of the VI's file when it was loaded; 0 for none.
    uint32_t GetFileModTime() const { return m_fileModTime; }
    void SetFileModTime(uint32_t time) { m_fileModTime = time; }
    LinkIdentity const& Identity() const { return m_identity; }
    void SetIdentity(LinkIdentity const& identity) { m_identity = identity; }
    ZBContext* GetContext() const { return m_identity.GetContext(); }
    int16_t GetVIType() const { return m_viType; }
    void SetVIType(int16_t type) { m_viType = type; }
    uint32_t GetVIFlags() const { return m_viFlags; }
    void SetVIFlags(uint32_t flags) { m_viFlags = flags; }
    uint32_t GetVIFlags2() const { return m_viFlags2; }
    void SetVIFlags2(uint32_t flags) { m_viFlags2 = flags; }
    // Bit 0x40000 of flag word 3 marks a clone.
    uint32_t GetVIFlags3() const { return m_viFlags3; }
    void SetVIFlags3(uint32_t flags) { m_viFlags3 = flags; }
    uint32_t GetVIFlags4() const { return m_viFlags4; }
    void SetVIFlags4(uint32_t flags) { m_viFlags4 = flags; }
    uint32_t GetVIFlags5() const { return m_viFlags5; }
    void SetVIFlags5(uint32_t flags) { m_viFlags5 = flags; }
    uint16_t GetButtonsHidden() const { return m_buttonsHidden; }
    void SetButtonsHidden(uint16_t hidden) { m_buttonsHidden = hidden; }
    uint32_t GetVIInstrState() const { return m_instrState; }
    void SetVIInstrState(uint32_t state) { m_instrState = state; }
    // The flag words by address, for scoped holders that put bits back.
    uint32_t* VIFlagsAddr() { return &m_viFlags; }
    uint32_t* VIFlags2Addr() { return &m_viFlags2; }
    uint32_t* VIFlags3Addr() { return &m_viFlags3; }
    uint32_t* VIFlags4Addr() { return &m_viFlags4; }
    uint32_t* VIInstrStateAddr() { return &m_instrState; }
    // The execution state in the low four bits.
    // Read and written by every thread that runs the VI's data spaces, such
    // as the callers of its entry points at once.
    uint32_t GetExecState() const { return m_execState.load(std::memory_order_relaxed); }
    void SetExecState(uint32_t state) { m_execState.store(state, std::memory_order_relaxed); }
    // 0 to 4, 5 for a subroutine VI.
    int16_t GetPriority() const { return m_priority; }
    void SetPriority(int16_t priority) { m_priority = priority; }
    // The preferred execution class; -1 for none.
    int32_t GetPrefExecSystem() const { return m_prefExecSystem; }
    void SetPrefExecSystem(int32_t system) { m_prefExecSystem = system; }

    UHandle GetPanelHeap() const { return m_panelHeap; }
    void SetPanelHeap(UHandle heap) { m_panelHeap = heap; }
    // The parent heap and parent object id of the panel heap's volatile
    // fields; null and 0, with a report, when it has none.
    UHandle GetParentHeap() const;
    int32_t GetParentObjID() const;
    // Stores both in the panel heap's volatile fields; nothing without them.
    void SetHeapParent(UHandle heap, int32_t objID);
    UHandle GetCodeHandle() const { return m_codeHandle; }
    void SetCodeHandle(UHandle code) { m_codeHandle = code; }
    // The main data space; its header links the others.
    DataSpace* GetDataBlock() const { return m_dataBlock; }
    void SetDataBlock(DataSpace* ds) { m_dataBlock = ds; }
    // The flattened connector-pane type (owned).
    UHandle GetCPTM() const { return m_cptm; }
    void SetCPTM(UHandle cptm) { m_cptm = cptm; }
    UHandle GetExtraHandle() const { return m_extraHandle; }
    void SetExtraHandle(UHandle h) { m_extraHandle = h; }
    UHandle GetIcon() const { return m_icon; }
    void SetIcon(UHandle icon) { m_icon = icon; }
    UHandle GetAuxHandle() const { return m_auxHandle; }
    void SetAuxHandle(UHandle h) { m_auxHandle = h; }
    RFReader* GetResourceReader() const { return m_rsrcReader; }
    uint8_t GetHoldBadState() const { return m_holdBadState; }
    void SetHoldBadState(uint8_t hold) { m_holdBadState = hold; }
    int32_t GetResourceFile() const { return m_rsrcFile; }
    // Stores the refnum and a new reader on it; a second call reports.
    void SetResourceFile(int32_t refnum);
    // Deletes the reader; the refnum is left open.
    void DropResourceReader();

    VIList& Callers() { return m_callers; }
    VIList const& Callers() const { return m_callers; }
    VIList& Callees() { return m_callees; }
    VIList const& Callees() const { return m_callees; }
    int32_t AddCaller(VirtualInstrument* vi, int32_t index) { return m_callers.Insert(vi, index); }
    int32_t AddCallee(VirtualInstrument* vi, int32_t index) { return m_callees.Insert(vi, index); }
    int32_t FindCaller(VirtualInstrument* vi) const { return IndexIn(m_callers, vi); }
    int32_t FindCallee(VirtualInstrument* vi) const { return IndexIn(m_callees, vi); }
    void RemoveCaller(VirtualInstrument* vi) { RemoveFrom(m_callers, vi); }
    void RemoveCallee(VirtualInstrument* vi) { RemoveFrom(m_callees, vi); }
    // The callers that call it as a program-return VI.
    VIList& ProgRetCallers() { return m_progRetCallers; }
    VIList const& ProgRetCallers() const { return m_progRetCallers; }
    // The VI's GUID; zero until set.
    _TDGUID const& GetGUID() const { return m_guid; }
    void SetGUID(_TDGUID const& guid) { m_guid = guid; }

    // The links of the context's test set.
    VirtualInstrument* NextInTestSet() const { return m_nextInTestSet; }
    void SetNextInTestSet(VirtualInstrument* vi) { m_nextInTestSet = vi; }
    VirtualInstrument* PrevInTestSet() const { return m_prevInTestSet; }
    void SetPrevInTestSet(VirtualInstrument* vi) { m_prevInTestSet = vi; }
    void* GetProbeRec() const { return m_probeRec; }
    void SetProbeRec(void* rec) { m_probeRec = rec; }
    // A standard VI serving as a custom probe: the data space it probes
    // (null when it is none) and the probe's signal number.
    // How many running callers hold the VI reserved.
    uint16_t GetReserveCount() const { return m_reserveCount; }
    void SetReserveCount(uint16_t count) { m_reserveCount = count; }
    DSHeader* GetProbedDS() const { return m_probedDS; }
    int32_t GetProbeSignal() const { return m_probeSignal; }
    void SetProbeTarget(DSHeader* ds, int32_t signal) {
        m_probedDS = ds;
        m_probeSignal = signal;
    }
    // The word given when the VI was hooked as a probe, and the next probe
    // VI of the probed data space's probe list.
    int32_t GetProbeWord() const { return m_probeWord; }
    void SetProbeWord(int32_t word) { m_probeWord = word; }
    VirtualInstrument* NextProbe() const { return m_nextProbe; }
    void SetNextProbe(VirtualInstrument* vi) { m_nextProbe = vi; }
    // The next clone of the same reentrant VI.
    VirtualInstrument* NextClone() const { return m_nextClone; }
    void SetNextClone(VirtualInstrument* vi) { m_nextClone = vi; }
    // The handle after the probe words and the path and handle after it;
    // a clone shares them, their owner frees them.
    UHandle GetProbeWordsHandle() const { return m_probeWordsHandle; }
    void SetProbeWordsHandle(UHandle h) { m_probeWordsHandle = h; }
    // The VI's file: the path it was given, else the one its identity was
    // loaded from (a VI read from a file has only that); null for neither.
    Path_t** GetVIPath() const;
    // The path it was given, which it owns.
    Path_t** OwnVIPath() const { return m_viPath; }
    void SetVIPath(Path_t** path) { m_viPath = path; }
    UHandle GetPathHandle() const { return m_pathHandle; }
    void SetPathHandle(UHandle h) { m_pathHandle = h; }
    void* GetVIRefs() const { return m_viRefs; }
    void SetVIRefs(void* refs) { m_viRefs = refs; }
    UHandle GetDisplayName() const { return m_displayName; }
    void SetDisplayNameHandle(UHandle name) { m_displayName = name; }
    void* GetThisVIRef() const { return m_thisVIRef; }
    void SetThisVIRef(void* ref) { m_thisVIRef = ref; }
    // Changed only atomically.
    std::atomic<int32_t>& PurgeProtection() { return m_purgeProtection; }
    int32_t GetPurgeProtection() const { return m_purgeProtection.load(); }
    uint16_t GetWindowFlags() const { return m_windowFlags; }
    void SetWindowFlags(uint16_t flags) { m_windowFlags = flags; }
    uint16_t GetRunOptions() const { return m_runOptions; }
    void SetRunOptions(uint16_t options) { m_runOptions = options; }
    // The document-change bits the VI was marked modified with since load.
    uint32_t GetModifiedMask() const { return m_modifiedMask; }
    void MarkModified(uint32_t mask) { m_modifiedMask |= mask; }
    // The first of the VI's panel observers; the others follow it.
    FPObserver* GetLocalObserver() const { return m_localObserver; }
    void SetLocalObserver(FPObserver* observer) { m_localObserver = observer; }
    // Set while the VI's panel data is published to remote observers.
    bool IsPublishingToRemote() const { return m_publishingToRemote; }
    void SetPublishingToRemote(bool on) { m_publishingToRemote = on; }
    // The VI-server reference whose property or method runs on the VI; 0
    // for none.
    uint32_t GetCurRef() const { return m_curRef; }
    void SetCurRef(uint32_t cookie) { m_curRef = cookie; }
    VIObjRefList& ObjRefs() { return m_objRefs; }
    // The pointer block freed at disposal.
    void* GetDisposalBlock() const { return m_disposalBlock; }
    void SetDisposalBlock(void* block) { m_disposalBlock = block; }

    // A clone's source; null for other VIs.
    VirtualInstrument* CloneSource() const { return IsClone() ? m_cloneLink.source : nullptr; }
    // The clone's source, or the VI itself.
    VirtualInstrument* SourceOrSelf() {
        VirtualInstrument* const source = CloneSource();
        return source ? source : this;
    }
    VirtualInstrument const* SourceOrSelf() const { return const_cast<VirtualInstrument*>(this)->SourceOrSelf(); }
    void SetCloneSource(VirtualInstrument* source) { m_cloneLink.source = source; }
    // A reentrant VI's clones; null for a clone and before the first clone.
    VIList* Clones() const { return IsClone() ? nullptr : m_cloneLink.clones; }
    // Takes the list over.
    void SetClones(VIList* clones) { m_cloneLink.clones = clones; }
    bool IsClone() const { return (m_viFlags3 & kCloneFlag) != 0; }
    CloneNameMap* GetCloneNameMap() const { return m_cloneNameMap; }
    void SetCloneNameMap(CloneNameMap* map) { m_cloneNameMap = map; }
    int32_t GetCNum() const { return m_cNum; }
    void SetCNum(int32_t cNum) { m_cNum = cNum; }
    // The caller a call-site clone currently serves; null while unpatched.
    VirtualInstrument* GetCallerVI() const { return m_callerVI; }
    void SetCallerVI(VirtualInstrument* caller) { m_callerVI = caller; }
    VILinkObj* GetLinkObj() const { return m_linkObj; }
    void SetLinkObj(VILinkObj* obj) { m_linkObj = obj; }
    ZBLibrary* GetOwningLibrary() const { return m_owningLibrary; }
    void SetOwningLibrary(ZBLibrary* library) { m_owningLibrary = library; }
    MD5Digest const& GetPassword() const { return m_password; }
    void SetPassword(MD5Digest const& digest) { m_password = digest; }
    // The data-space type map, owned by the VI, shared by its clones.
    DSTM* GetDSTM() const { return m_dstm; }
    void SetDSTM(DSTM* map) { m_dstm = map; }
    TDR const& GetConPaneTD() const { return m_conPaneTD; }
    // Stores the type and its flat form in the current flatten version.
    void SetConPaneTD(TDR const& td);
    TDR const& GetSecondTD() const { return m_secondTD; }
    void SetSecondTD(TDR const& td) { m_secondTD = td; }
    InstanceVIsLoaded& Instances() { return m_instances; }
    InstanceVIsLoaded const& Instances() const { return m_instances; }
    // The development host's remote panel of the VI (not counted); null when
    // there is none.
    RemotePanel* GetRemotePanel() const { return m_remotePanel; }
    void SetRemotePanel(RemotePanel* remote) { m_remotePanel = remote; }
    // Nonzero makes a standard VI close last; 0 at construction.
    uint16_t GetClosePriority() const { return m_closePriority; }
    void SetClosePriority(uint16_t priority) { m_closePriority = priority; }
    // The 16-byte block copied with the VI, as it is.
    uint8_t const* GetBlock16() const { return m_copiedBlock16; }
    // The VI's own title (a Pascal string); null when it has none. Null or
    // empty removes it.
    unsigned char const* GetTitle() const { return m_title.empty() ? nullptr : m_title.data(); }
    void SetTitle(unsigned char const* title) {
        m_title.assign(title, title && title[0] ? title + 1 + title[0] : title);
    }
    // Filled from the VI's file by the first reader that needs it.
    VIDocumentation& Documentation() { return m_documentation; }
    // The two panel-position half-words (setter words 8 and 9).
    uint16_t GetPanelPosition(int i) const { return m_panelPosition[i & 1]; }
    void SetPanelPosition(int i, uint16_t v) { m_panelPosition[i & 1] = v; }
    // The three identification words, stored unchanged.
    uint32_t const* GetIdWords() const { return m_idWords; }
    void SetIdWords(uint32_t const* words) {
        for (int i = 0; i < 3; ++i)
            m_idWords[i] = words[i];
    }

    bool IsTemplate() const { return (m_viFlags2 & kTemplate) != 0; }
    bool IsInstanceVI() const { return (m_viFlags2 & kInstanceVI) != 0; }
    bool IsReentrant() const { return (m_viFlags & kReentrancyMask) != 0; }
    bool HasClones() const;
    bool HasInstanceVIName() const;
    bool HasInstanceOwner() const { return IsInstanceVI() && m_callers.Size() > 0; }
    int32_t IsFreeOfInstanceOwner() const;
    bool VIAutoErrorHandling() const;
    int32_t IsVIIdleForCall() const;
    bool IsInLibraryNamespace() const;
    // Mode 0: every error bit; 1 and 2 without the bit 0x8; 2 also ignores a
    // bad link when the library does not list the VI.
    bool IsBroken(int32_t mode) const;
    // 0 good, 6 owning library missing, 7 not listed by it, or the library's
    // answer; update nonzero sets or clears the bad-link bit.
    int32_t GetBadState(int32_t update, int32_t a, int32_t b);

protected:
    VirtualInstrument(int16_t viType, LinkIdentity const& identity);
    VirtualInstrument(VirtualInstrument const& source, LinkIdentity const& identity);

private:
    static int32_t IndexIn(VIList const& list, VirtualInstrument* vi);
    static void RemoveFrom(VIList& list, VirtualInstrument* vi);
    TDR InContext(TDR const& td) const;
    int32_t BadStateCore(int32_t a, int32_t b) const;

    uint32_t m_fileVersion = 0;
    uint32_t m_fileModTime = 0;
    LinkIdentity m_identity;
    uint32_t m_viFlags = 0;
    uint32_t m_viFlags2 = 0;
    uint32_t m_viFlags3 = 0;
    uint32_t m_viFlags4 = 0;
    uint32_t m_viFlags5 = 0;
    uint16_t m_zeroWords1[2] = {};
    uint16_t m_copiedWord1 = 0;
    uint16_t m_buttonsHidden = 0;
    uint32_t m_instrState = 0;
    std::atomic<uint32_t> m_execState{0};
    int16_t m_priority = 0;
    int16_t m_viType = 0;
    int32_t m_prefExecSystem = -1;
    uint8_t m_copiedBlock28[28] = {};
    UHandle m_panelHeap = nullptr;
    UHandle m_codeHandle = nullptr;
    DataSpace* m_dataBlock = nullptr;
    UHandle m_cptm = nullptr;
    uint32_t m_zeroWord2 = 0;
    UHandle m_extraHandle = nullptr;
    uint32_t m_copiedWord2 = 0;
    UHandle m_icon = nullptr;
    uint32_t m_copiedWords3[2] = {};
    UHandle m_auxHandle = nullptr;
    uint16_t m_zeroWords3[2] = {};
    RFReader* m_rsrcReader = nullptr;
    uint8_t m_holdBadState = 0;
    int32_t m_rsrcFile = 0;
    VIList m_callers;
    VIList m_callees;
    VirtualInstrument* m_nextInTestSet = nullptr;
    VirtualInstrument* m_prevInTestSet = nullptr;
    uint32_t m_zeroWord4 = 0;
    void* m_probeRec = nullptr;
    DSHeader* m_probedDS = nullptr;
    int32_t m_probeSignal = 0;
    int32_t m_probeWord = 0;
    VirtualInstrument* m_nextProbe = nullptr;
    uint16_t m_reserveCount = 0;
    uint32_t m_zeroWords5[2] = {};
    VirtualInstrument* m_nextClone = nullptr;
    // The second word is given no value by the constructors; it is held at 0
    // so that copying it never reads an indeterminate value.
    uint32_t m_words6[3] = {};
    UHandle m_probeWordsHandle = nullptr;
    Path_t** m_viPath = nullptr;
    UHandle m_pathHandle = nullptr;
    uint8_t m_copiedByte7 = 0;
    int32_t m_copiedWord7 = -1;
    void* m_viRefs = nullptr;
    GenericList<void*> m_thirdList;
    UHandle m_displayName = nullptr;
    uint32_t m_zeroWord8 = 0;
    void* m_thisVIRef = nullptr;
    std::atomic<int32_t> m_purgeProtection{0};
    uint32_t m_zeroWord9 = 0;
    uint32_t m_sharedWord = 0;
    uint16_t m_windowFlags = 0;
    uint16_t m_runOptions = 0;
    uint32_t m_modifiedMask = 0;
    FPObserver* m_localObserver = nullptr;
    bool m_publishingToRemote = false;
    uint32_t m_zeroWords10[3] = {};
    uint16_t m_copiedWord10 = 0;
    uint32_t m_zeroWords11[2] = {};
    void* m_disposalBlock = nullptr;
    uint8_t m_copiedBlock16[16] = {};
    // One word in the saved layout; kept apart here so that neither meaning
    // is ever read as the other.
    struct {
        VirtualInstrument* source = nullptr;
        VIList* clones = nullptr;  // owned
    } m_cloneLink;
    CloneNameMap* m_cloneNameMap = nullptr;
    int32_t m_cNum = 0;
    VirtualInstrument* m_callerVI = nullptr;
    UHandle m_handleBeforeLinkObj = nullptr;
    VILinkObj* m_linkObj = nullptr;
    ZBLibrary* m_owningLibrary = nullptr;
    MD5Digest m_password;
    DSTM* m_dstm = nullptr;
    TDR m_conPaneTD;
    TDR m_secondTD;
    InstanceVIsLoaded m_instances;
    // Not part of the saved layout: the remote panel that shows the VI.
    RemotePanel* m_remotePanel = nullptr;
    // Not part of the saved layout either.
    VIList m_progRetCallers;
    _TDGUID m_guid;
    uint16_t m_closePriority = 0;
    uint32_t m_idWords[3] = {};
    // Not part of the saved layout: the VI server's current reference and
    // the object references on the VI's objects.
    uint32_t m_curRef = 0;
    VIObjRefList m_objRefs;
    std::vector<unsigned char> m_title;
    VIDocumentation m_documentation;
    uint16_t m_panelPosition[2] = {};

    // Tests reach the unnamed words through it.
    friend class VIFieldsProbe;
};

class ProbeVI final : public VirtualInstrument {
public:
    explicit ProbeVI(LinkIdentity const& identity) : VirtualInstrument(kProbeVI, identity) {}
};

class StandardVI : public VirtualInstrument {
public:
    explicit StandardVI(LinkIdentity const& identity) : StandardVI(kStandardVI, identity) {}
    StandardVI(StandardVI const& source, LinkIdentity const& identity);

    VirtualInstrument* CreateClone(LinkIdentity const& identity, int32_t cNum) override;
    virtual MgErr CloneVIInit(StandardVI* source, int32_t cNum);
    using VirtualInstrument::CloneVIInit;
    void CloneVIUninit() override;
    bool IsStandardVI() const override { return true; }

    void* GetDatalogRec() const { return m_datalogRec; }
    void SetDatalogRec(void* rec) { m_datalogRec = rec; }
    // 20 bytes that go with the data-log record.
    UHandle GetDatalogHandle() const { return m_datalogHandle; }
    void SetDatalogHandle(UHandle h) { m_datalogHandle = h; }

protected:
    StandardVI(int16_t viType, LinkIdentity const& identity) : VirtualInstrument(viType, identity) {}
    // The new clone set up from the source, or null (the clone disposed).
    static VirtualInstrument* FinishClone(StandardVI* clone, StandardVI* source, int32_t cNum);

private:
    void* m_datalogRec = nullptr;
    UHandle m_datalogHandle = nullptr;
};

class GlobalVI final : public VirtualInstrument {
public:
    explicit GlobalVI(LinkIdentity const& identity) : VirtualInstrument(kGlobalVI, identity) {}
};

class ControlVI final : public VirtualInstrument {
public:
    explicit ControlVI(LinkIdentity const& identity) : VirtualInstrument(kControlVI, identity) {}
    // Copies the first added word, clears the second and viFlags 0x800000.
    ControlVI(ControlVI const& source, LinkIdentity const& identity);
    bool IsControlVI() const override { return true; }
    // The two words this kind adds.
    uint32_t AddedWord(int i) const { return m_words[i & 1]; }
    void SetAddedWord(int i, uint32_t word) { m_words[i & 1] = word; }

private:
    uint32_t m_words[2] = {};
};

class PxCallerVI final : public VirtualInstrument {
public:
    explicit PxCallerVI(LinkIdentity const& identity) : VirtualInstrument(kPxCallerVI, identity) {}
    // The word this kind adds.
    uint32_t AddedWord() const { return m_word; }
    void SetAddedWord(uint32_t word) { m_word = word; }

private:
    uint32_t m_word = 0;
};

class PxCalleeVI final : public VirtualInstrument {
public:
    explicit PxCalleeVI(LinkIdentity const& identity) : VirtualInstrument(kPxCalleeVI, identity) {}
};

class SubSystemVI final : public StandardVI {
public:
    explicit SubSystemVI(LinkIdentity const& identity) : StandardVI(kSubSystemVI, identity) {}
    // The two words this kind adds.
    uint32_t AddedWord(int i) const { return m_words[i & 1]; }
    void SetAddedWord(int i, uint32_t word) { m_words[i & 1] = word; }

private:
    uint32_t m_words[2] = {};
};

class FacadeVI final : public StandardVI {
public:
    explicit FacadeVI(LinkIdentity const& identity);
    FacadeVI(FacadeVI const& source, LinkIdentity const& identity) : StandardVI(source, identity) {}
    VirtualInstrument* CreateClone(LinkIdentity const& identity, int32_t cNum) override;
    bool IsFacadeVI() const override { return true; }
};

// The VI object of the type with the identity; null with "bad VI type" for a
// type without a kind.
VirtualInstrument* NewVIOfType(int16_t viType, LinkIdentity const& identity);

// The VI's own filter hook: true only for a null VI.
bool IsVIDisabledCore(VirtualInstrument* vi);
inline int32_t VIConstantFalse(VirtualInstrument const*) { return 0; }
inline int32_t VIConstantTrue(VirtualInstrument const*) { return 1; }

// The configuration switch that lets viFlags4 bit 0x1 count as broken.
void SetVIFlag4CountsAsBroken(bool on);
bool VIFlag4CountsAsBroken();

// Selectors of SetVIAttrWord beyond 0 to 7.
inline constexpr int32_t kVIAttrCloneHandle = 14;
inline constexpr int32_t kVIAttrPanelPosition = 15;  // and 16: the two half-words

// Sets the attribute word which (0 window flags, 1 hidden buttons, 2
// execution state flags, 3 to 6 flag words 1 to 4, 7 run options, 15 and 16
// the panel-position half-words; any other stores nothing) and passes it on
// to the VI's clones. Selector 14 hands each clone a copy of a handle, which
// a 32-bit value cannot carry: refused with 53, nothing changed.
MgErr SetVIAttrWord(VirtualInstrument* vi, uint32_t value, int32_t which);

// Holds the VI's bad state at good for its lifetime.
class AutoBadStateHold {
public:
    explicit AutoBadStateHold(VirtualInstrument* vi);
    ~AutoBadStateHold() { Release(0); }
    AutoBadStateHold(AutoBadStateHold const&) = delete;
    AutoBadStateHold& operator=(AutoBadStateHold const&) = delete;
    // Restores the byte (once); unless noUpdate, recomputes the bad state.
    void Release(int32_t noUpdate);

private:
    VirtualInstrument* m_vi;
    uint8_t m_saved;
    bool m_released = false;
};

// "[VI "name" (0x...)]"; for a null VI the name is empty and NULL stands for
// the address.
DebugStream& operator<<(DebugStream& s, VirtualInstrument const* vi);
DebugStream& operator<<(DebugStream&& s, VirtualInstrument const* vi);
