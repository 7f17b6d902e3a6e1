/*
 * Builds a VI in memory from the resources of its open file. LoadInstrument first sets up a
 * LoadCall, which swaps in this call's load-state fields and error globals, and then a Loader runs
 * its steps in a fixed order, each relying on what the earlier ones stored in the VI. A step that
 * returns false ends the chain, and the load error global decides whether Run hands out the VI or
 * takes it apart. How far the build got is kept in m_stage, which Undo reads to choose the
 * matching way to dispose of it. LoadVIRefees and the two hooks installed at the end give other
 * code access to parts of the same path.
 */
#include "panel/load/LoadInstrument.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "context/app/ZBContext.h"
#include "exec/code/CodeBlock.h"
#include "exec/code/CodeBlockProfile.h"
#include "exec/code/CodeHandles.h"
#include "exec/code/CodeMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/DataSpaceData.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VIExecState.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/locate/VIByPath.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/vilife/CloneNameMapFlatten.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/SpecialFolders.h"
#include "manager/diag/LoadTracer.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "manager/report/HookCensus.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/formats/ZCompress.h"
#include "panel/load/DeferVICalls.h"
#include "panel/load/VIFileDate.h"
#include "panel/load/VIFileLocate.h"
#include "panel/load/LoadInstrumentBreadCrumb.h"
#include "panel/load/VILoadErrors.h"
#include "panel/load/VISaveRecord.h"
#include "panel/load/VITypeResource.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "panel/LoadInstrument";

constexpr uint32_t kRemotePanelClient2 = 0x40000000;  // viFlags2
constexpr uint32_t kTypeMapNoHeap = 0x800;            // DSTM flags: no default data
constexpr uint32_t kBadRefees = 0x4;                  // viFlags
constexpr uint32_t kContextNoCode = 0x100;            // context conception flags
constexpr uint32_t kTemplateAsItself4 = 0x1000;       // viFlags4
constexpr int32_t kTemplatesAsThemselves = 3;
// A Pascal string: the leading byte, hex 13, is 19, the length of the text after it, and has to
// change with that text.
constexpr unsigned char kStatusItemsKey[] = "\x13" "numStatusItemsToLog";

HookSlot<LoadStatusPrintfFn> gLoadStatusPrintf("LoadInstrument.statusDumpPrintf");

// "Loading: " with the identity's qualified name, its context's name and its
// path in the status file, while "numStatusItemsToLog" is nonzero.
void LogLoadStatus(LinkIdentity const& id) {
    // The hook is read once, so the pointer tested is the pointer called. Without a hook the
    // configuration is not consulted at all.
    auto const print = gLoadStatusPrintf.load();
    int32_t items = 0;
    if (!print || CfgGetDefault(kCfgLong, kStatusItemsKey, &items) != mgNoErr || items == 0)
        return;
    static unsigned char const kNoName[] = {0};
    ZBContext* const context = id.GetContext();
    // The qualified name is an in-memory long string, its count in host
    // order: given as a handle (%H), not as a stored one (%P, big-endian).
    LStr const* const name = id.GetQualifiedName();
    print("Loading: %H (%p) %z", &name, context ? context->GetName() : kNoName, id.GetPath());
}

// Without an installed hook the mode is 0, which differs from kTemplatesAsThemselves, so
// FinishSetUp then leaves templates unmarked.
int32_t TemplateMode() {
    auto const mode = gVILoadHooks.getTemplateMode.load();
    return mode ? mode() : 0;
}

// A template file's VI: a control template for a control VI, a VI template
// for the kinds that have code of their own.
bool HasTemplateName(VirtualInstrument const* vi, LinkIdentity const& id) {
    uint32_t const type = PStrHasRezExt(id.GetSimpleName());
    if (vi->IsControlVI())
        return type == kFileTypeCtlTemplate;
    // Kinds 2, 4 and 10 to 13 qualify; a VI of kind 3 is not a template even when its file has the
    // template extension.
    int16_t const kind = vi->GetVIType();
    bool const templated = kind == 2 || kind == 4 || (kind >= 10 && kind <= 13);
    return templated && type == kFileTypeVITemplate;
}

// Lets a unique_ptr own a handle, so the early error returns in the Loader's steps need no
// disposal of their own.
struct HandleFree {
    void operator()(UHandle h) const { DSDisposeHandle(h); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<UHandle>, HandleFree>;

// The expanded copy of a compressed resource; null with the error when it
// is missing or does not expand.
OwnedHandle Expanded(RsrcFile_t* file, uint32_t type, MgErr* err) {
    UHandle packed = nullptr;
    *err = RGet(file, type, 0, &packed);
    if (*err || !packed)
        return nullptr;
    UHandle out = nullptr;
    *err = ZUncompressData(packed, &out);
    return OwnedHandle(*err ? nullptr : out);
}

// The index counts code words, not bytes: index 2 writes at byte 2 * sizeof(CodeWord). Copying
// with memcpy puts no alignment demand on the block, which must hold at least index + 1 words.
void StoreCodeWord(uint8_t* block, size_t index, CodeWord word) {
    std::memcpy(block + index * sizeof(CodeWord), &word, sizeof word);
}

// FixSettings sets this bit for a load with kLoadRemotePanelClient. The steps after it ask here
// whether to leave out the code, the data-space links and the VI links.
bool IsRemotePanelClient(VirtualInstrument const* vi) {
    return (vi->GetVIFlags2() & kRemotePanelClient2) != 0;
}

// The load-state fields, the globals and the holders of one call, given
// back in reverse order on every exit.
class LoadCall {
public:
    // The initializers save the old values before the body overwrites them. A close operation is
    // started only when none is in progress, so in nested loads the call that started it is also
    // the one that finishes it.
    LoadCall(LinkIdentity const& id, RsrcFile_t* file, LoadState* ls)
        : m_crumb(&id),
          m_ls(ls),
          m_startedClose(!LinkObj::CloseOpInProgress() && LinkObj::StartCloseOp(1, 0, 0) == mgNoErr),
          m_savedFile(ls->CurResFile()),
          m_savedPath(ls->CurVIPath()),
          m_savedList(ls->PerCallList()),
          m_savedError(gZBLoadErrorCode),
          m_savedSilent(gZBLoadSilentExit) {
        LogLoadStatus(id);
        ls->SetCurResFile(file, id.GetPath());
        ls->SetPerCallList(&m_perCall);
        // Cleared so that Run sees only errors raised during this load; the destructor gives an
        // enclosing load its own code back.
        gZBLoadErrorCode = 0;
        gZBLoadSilentExit = gUnattended;
    }
    ~LoadCall() {
        gZBLoadErrorCode = m_savedError;
        gZBLoadSilentExit = m_savedSilent;
        m_ls->SetCurResFile(m_savedFile, m_savedPath);
        // The load state must let go of m_perCall here, because that member is destroyed as soon
        // as this body ends.
        m_ls->SetPerCallList(m_savedList);
        if (m_startedClose)
            LinkObj::FinishCloseOp(0);
    }
    LoadCall(LoadCall const&) = delete;
    LoadCall& operator=(LoadCall const&) = delete;

private:
    DeferVICalls m_defer;
    LoadInstrumentBreadCrumb m_crumb;
    LoadState* m_ls;
    bool m_startedClose;
    RsrcFile_t* m_savedFile;
    Path_t** m_savedPath;
    void* m_savedList;
    int32_t m_savedError;
    int32_t m_savedSilent;
    GenericList<void*> m_perCall;
};

// Carries one load from step to step. It keeps references to the caller's identity and error and a
// pointer to the caller's file pointer, so these must outlive it, and closing the file also clears
// the caller's pointer.
class Loader {
public:
    Loader(LinkIdentity const& id, RsrcFile_t** file, LoadState* ls, MgErr* err)
        : m_id(id), m_file(file), m_ls(ls), m_err(*err) {}

    VirtualInstrument* Run();

private:
    // Returns false so that a step can fail in one statement. It leaves m_err alone; if that is
    // still 0 at the end, Run derives it from the load error.
    bool Fail(int32_t loadError) {
        gZBLoadErrorCode = loadError;
        return false;
    }
    bool Start();
    bool ReadSaveRecord();
    bool FixSettings();
    bool ReadTypesAndData();
    bool ReadCode();
    bool ReadLinks();
    void FinishSetUp();
    void CloseFile();
    void Undo();

    LinkIdentity const& m_id;
    RsrcFile_t** m_file;
    LoadState* m_ls;
    MgErr& m_err;
    VirtualInstrument* m_vi = nullptr;
    DSLinkObj* m_dsObj = nullptr;
    // Held from FixSettings on; FinishSetUp releases it, and Run destroys it before the VI is
    // handed out or undone.
    std::unique_ptr<AutoBadStateHold> m_badHold;
    OwnedHandle m_liVI;
    // How much Undo has to take apart: 0 is the bare object, 1 a VI with its settings fixed, 2 one
    // with code and data-space links read, 3 one past the making of its VI links. Undo treats 1
    // and 2 alike.
    int32_t m_stage = 0;
    bool m_hasMap = false;
    bool m_hasCode = false;
    // Set when reading the type map reports a changed header; ReadCode then ignores the saved code
    // even though the record says it is there.
    bool m_noCode = false;
    bool m_lidsFound = false;
    bool m_purgeHeld = false;
    uint32_t m_version = 0;
};

// A missing context is only logged and the load goes on, whereas a context that is closing its VIs
// or marked for destruction refuses it with error 42. No VI exists yet, so Undo merely closes the
// file.
bool Loader::Start() {
    if (!m_id.GetContext())
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "context is NULL in LoadInstrument";
    gLoadTracer.Log("StartLoad", m_id.GetPath());
    ZBContext* const context = m_id.GetContext();
    if (context && (context->StateFlags() & (ZBContext::kStateVIsClosed | ZBContext::kStateMarkedForDestruction))) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "You cannot load an instrument into a context that is being destroyed. All VIs are supposed "
               "to be gone by this point.";
        m_err = 42;
        return Fail(kLoadErrOther);
    }
    return true;
}

bool Loader::ReadSaveRecord() {
    UHandle record = nullptr;
    MgErr const e = RGet(*m_file, FourCharCode("ZBSR"), 0, &record);
    // The size is checked before the head is read from the record. A missing or short record
    // without a resource error is reported as 74.
    if (e || !record || DSGetHandleSize(record) < static_cast<int32_t>(kSaveRecordSize)) {
        m_err = e ? e : 74;
        return Fail(kLoadErrNotVI);
    }
    SaveRecordHead const head = ReadSaveRecordHead(*record);
    m_version = head.version;
    int32_t compatible = 0;
    // A nonzero result is already a load error code, so it goes straight to Fail, and m_err is
    // worked out from it in Run.
    if (int32_t const v = CheckVIFileVersion(head.version, *m_file, &compatible))
        return Fail(v);
    uint32_t const flags = m_ls->Flags();
    // The type-0 flag wins when both flags are set; -1 stands for a load that asks for neither.
    int32_t const expected = (flags & kLoadAsType0) ? 0 : (flags & kLoadWithoutCode) ? 2 : -1;
    m_vi = NewLoadedVI(head.viType, m_id, expected);
    if (!m_vi)
        return Fail(kLoadErrMakeVI);
    CopySaveRecordToVI(*record, m_vi);
    // Presence bit 0 announces the type map and bit 1 the code, so a value of 2 means code without
    // a map.
    m_hasMap = (head.presence & 0x1) != 0;
    m_hasCode = (head.presence & 0x2) != 0;
    return true;
}

bool Loader::FixSettings() {
    VirtualInstrument* const vi = m_vi;
    uint32_t const flags = m_ls->Flags();
    if (vi->GetExecState() & 0xF)
        SetVINeedsState(vi, 1);
    // Bit 0x10 is worked out afresh from where the VI is being loaded from, so the saved value
    // does not matter. An instance VI does not get it even inside an archive.
    uint32_t f3 = vi->GetVIFlags3() & ~0x10u;
    if (!vi->IsInstanceVI() && m_id.IsArchiveMember())
        f3 |= 0x10;
    uint32_t f2 = vi->GetVIFlags2() & ~0x41u;
    uint32_t f1 = vi->GetVIFlags();
    // The request is used up by the first VI that sees it: it is cleared in the load state, so
    // later loads under the same state do not repeat it.
    if (flags & kLoadSetFlag4Bit) {
        vi->SetVIFlags4(vi->GetVIFlags4() | 0x2000000);
        m_ls->SetFlagWord(m_ls->Flags() & ~kLoadSetFlag4Bit);
    }
    if (flags & kLoadRemotePanelClient)
        f2 |= kRemotePanelClient2;
    else if (flags & kLoadRemoteExecuted)
        f3 |= VirtualInstrument::kRemoteVI;
    // Being a template follows from the present file name, not from the saved bit, so a template
    // saved under an ordinary extension loses the mark here.
    f2 &= ~VirtualInstrument::kTemplate;
    if (HasTemplateName(vi, m_id))
        f2 |= VirtualInstrument::kTemplate;
    vi->SetVIFlags2(f2);
    vi->SetVIFlags3(f3);
    vi->SetResourceFile(RsrcRefnumValue(*m_file));
    if (MgErr const e = SetVIFileDateAndLock(vi, m_id, *m_file, (flags & kLoadGivenLock) != 0,
                                             (flags & kLoadLockValue) != 0)) {
        m_err = e;
        return Fail(kLoadErrMakeVI);
    }
    // ReadCode takes a non-null code handle as proof that code was loaded, so the handle has to
    // start out null.
    vi->SetCodeHandle(nullptr);
    vi->SetVIFlags3(vi->GetVIFlags3() | 0x400000);
    PostBuildVIHierEvt();
    // Priority 5 is kept for subroutines: a VI saved with 5 but without the subroutine flag comes
    // down to 4.
    if (f1 & kVIFlagSubroutine) {
        vi->SetPriority(5);
        vi->SetPrefExecSystem(-1);
    } else if (vi->GetPriority() > 4) {
        vi->SetPriority(4);
    }
    uint32_t state = vi->GetVIInstrState();
    bool const debugCode = (state & 0x40000000) != 0;
    // The two bits should agree. A debuggable mark without debug code is dropped, while debug code
    // without the mark is only logged.
    if (debugCode != ((state & 0x200) != 0)) {
        if (!debugCode)
            state &= ~0x200u;
        else
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "VI has debug code but is not debuggable";
    }
    // A remote-panel client is never reentrant. Any other saved reentrant
    // VI comes back with its reentrancy switched off for the moment; a
    // saved 0x1000000 alone already says so and is kept.
    if (flags & kLoadRemotePanelClient)
        f1 &= ~0x01000020u;
    else if (f1 & 0x20)
        f1 = (f1 & ~0x20u) | 0x1000000;
    // From here on a failure disposes of the VI through DisposeVIAndLinkObj instead of a plain
    // delete.
    m_stage = 1;
    if (f1 & 0x18) {
        f1 &= ~0x18u;
        // Stored ahead of the final write below, so that IsBroken looks at a VI that no longer has
        // these two bits.
        vi->SetVIFlags(f1);
        if (!vi->IsBroken(0))
            SetVINeedsState(vi, 1);
    }
    // These masks drop bits that came in with the saved words and keep ones that later steps test:
    // 0x77b5b23c, for instance, keeps 0x2000 for ReadCode and 0x20 for FinishSetUp.
    vi->SetVIFlags2(vi->GetVIFlags2() & 0xfffdf3ff);
    vi->SetVIFlags3(vi->GetVIFlags3() & 0xe1ff197e);
    state &= 0x77b5b23c;
    f1 &= ~0x80u;
    // Has to follow the mask above, which clears 0x800.
    if (flags & kLoadClearVIFlag800)
        vi->SetVIFlags2(vi->GetVIFlags2() | 0x800);
    m_badHold = std::make_unique<AutoBadStateHold>(vi);
    state = (state | 0x800000) & ~0x20000000u;
    // 0x2000 refuses most VI-server calls (1044): only a remotely executed
    // VI gets it.
    f1 = (f1 | 0x200) & ~0x60000000u;
    if (vi->GetVIFlags3() & VirtualInstrument::kRemoteVI)
        f1 |= 0x2000;
    vi->SetVIFlags(f1);
    vi->SetVIInstrState(state);
    RFReader reader(RsrcRefnumValue(*m_file));
    ReadCloneNameMap(vi, 0, &reader);
    return true;
}

// The connector pane is required, but a VI without a type map is accepted: the step then ends
// early, with no data space and with m_lidsFound still false.
bool Loader::ReadTypesAndData() {
    VirtualInstrument* const vi = m_vi;
    TDImpPtr conPane;
    if (ReadTypeResource(&conPane, *m_file, FourCharCode("CONP"), 0, m_id.GetContext(), m_version) || !conPane)
        return Fail(kLoadErrConPane);
    vi->SetConPaneTD(TDR(conPane, 1));
    if (m_hasMap) {
        auto map = std::make_unique<DSTM>();
        int32_t headerChanged = 0;
        MgErr const e = map->ReadFromResource(0, *m_file, m_version, m_id.GetContext(), &headerChanged);
        m_noCode = headerChanged != 0;
        // The VI takes over the map before the error is looked at, so a map that failed to read is
        // no longer the loader's to free.
        vi->SetDSTM(map.release());
        if (e) {
            m_err = e;
            return Fail(kLoadErrTypeMap);
        }
    }
    DSTM* const map = vi->GetDSTM();
    if (!map)
        return true;
    OwnedHandle defaults;
    int32_t hasDefaults = 0;
    // The defaults are expanded before the data space is made, so a damaged resource fails while
    // there is still no data space to undo.
    if (!(map->GetFlags() & kTypeMapNoHeap) && RExists(*m_file, FourCharCode("DFDS"), 0, &hasDefaults) == mgNoErr &&
        hasDefaults) {
        MgErr e = mgNoErr;
        defaults = Expanded(*m_file, FourCharCode("DFDS"), &e);
        if (e) {
            m_err = e;
            return Fail(kLoadErrDataSpace);
        }
    }
    MgErr e = mgNoErr;
    DataSpace* const ds = DataSpace::CreateDefault(&e, vi, 8, 0, map);
    if (!ds)
        return Fail(kLoadErrDataSpace);
    // Attached before it is filled, because Undo finds the data space through the VI and frees it
    // from there if reading the defaults fails.
    vi->SetDataBlock(ds);
    if (defaults) {
        e = ReadDataSpaceData(ds, int32_t(DSGetHandleSize(defaults.get())), *defaults, 0);
        if (e) {
            m_err = e;
            return Fail(kLoadErrDataSpace);
        }
    }
    if (vi->GetVIType() != VirtualInstrument::kProbeVI) {
        int32_t exists = 0;
        // Only the presence of the resource is noted here; ReadCode reads it once the data-space
        // link object exists. Its absence is logged and does not stop the load.
        m_lidsFound = RExists(*m_file, FourCharCode("LIds"), 0, &exists) == mgNoErr && exists;
        if (!m_lidsFound)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "Failed to load LIds from VI " << m_id.GetPath() << ", error code " << int32_t(1);
    }
    return true;
}

// Saved code is read unless the VI is a remote-panel client, the load asks for no code, the file
// has none or the type map changed. Whether its absence is acceptable is settled afterwards, from
// the code handle alone.
bool Loader::ReadCode() {
    VirtualInstrument* const vi = m_vi;
    if (!IsRemotePanelClient(vi) && !(m_ls->Flags() & kLoadWithoutCode) && m_hasCode && !m_noCode) {
        MgErr e = mgNoErr;
        OwnedHandle block = Expanded(*m_file, FourCharCode("VICD"), &e);
        if (e) {
            m_err = e;
            // Returns without a load error code; Run sees m_err set on its own and fills in
            // kLoadErrOther.
            return false;
        }
        int32_t const size = int32_t(DSGetHandleSize(block.get()));
        int32_t loadError = 0;
        if (CheckCodeBlockProcessor(*block, size, &loadError)) {
            m_err = kVILoadFailedErr;
            return Fail(loadError);
        }
        UHandle code = nullptr;
        // When the block is empty or no code handle can be made, the VI's handle stays null, and
        // the test further down treats this like a file without code.
        if (size >= 1 && NewCodeHandle(size, &code) == mgNoErr) {
            std::memcpy(*code, *block, size_t(size));
            // The copied block gets a zero load address and a pointer to this VI. Both words are
            // written before write access to the code is switched off.
            StoreCodeWord(*code, kCodeLoadAddressWord, 0);
            StoreCodeWord(*code, kCodeVIWord, reinterpret_cast<CodeWord>(vi));
            SetCodeHandleWritable(code, 0);
            vi->SetCodeHandle(code);
        }
    }
    if (DataSpace* const ds = vi->GetDataBlock()) {
        ZBContext* const context = m_id.GetContext();
        bool const contextNoCode = context && (context->ConceptionFlags() & kContextNoCode);
        // A context can rule out code by its conception flags, so noCode may be true although a
        // code handle was loaded.
        ds->Life().noCode = !vi->GetCodeHandle() || contextNoCode;
    }
    if (!vi->GetCodeHandle()) {
        // Missing code is tolerated for a remote-panel client, for a load that asked for none and
        // for a VI with state bit 0x2000. With any other VI, a changed type map header therefore
        // ends in kLoadErrNoCode.
        bool const excused = IsRemotePanelClient(vi) || (m_ls->Flags() & kLoadWithoutCode) ||
                             (vi->GetVIInstrState() & 0x2000);
        if (!excused)
            return Fail(kLoadErrNoCode);
        vi->SetVIFlags(vi->GetVIFlags() & ~0x10000u);
        if (!vi->IsBroken(0))
            SetVINeedsState(vi, 1);
    }
    if (vi->GetVIType() != VirtualInstrument::kProbeVI && vi->GetDSTM() && !IsRemotePanelClient(vi)) {
        MgErr e = mgNoErr;
        m_dsObj = NewDSLinkObj(&e, vi->GetDataBlock(), m_id);
        // The references are read only when there is also code; otherwise the link object stays
        // without the file's records.
        if (!e && m_dsObj && vi->GetCodeHandle() && m_lidsFound) {
            UHandle lids = nullptr;
            e = RGet(*m_file, FourCharCode("LIds"), 0, &lids);
            if (!e)
                e = m_dsObj->UnFlattenRefs(lids, m_version, m_ls);
        }
        if (e || !m_dsObj) {
            m_err = e ? e : mFullErr;
            return Fail(kLoadErrDSLinks);
        }
    }
    m_stage = 2;
    return true;
}

bool Loader::ReadLinks() {
    VirtualInstrument* const vi = m_vi;
    bool const probe = vi->GetVIType() == VirtualInstrument::kProbeVI;
    if (!probe) {
        UHandle links = nullptr;
        if (RGet(*m_file, FourCharCode("LIvi"), 0, &links) != mgNoErr || !links)
            return Fail(kLoadErrVILinks);
        // The loader keeps its own copy, which does not depend on the resource handle. A
        // remote-panel client needs the resource to be present too, although it makes no link
        // object from it.
        UHandle copy = DSNewHandle(DSGetHandleSize(links));
        if (!copy)
            return Fail(kLoadErrVILinks);
        std::memcpy(*copy, *links, DSGetHandleSize(links));
        m_liVI.reset(copy);
    }
    gLoadTracer.Log("LoadSubVIs", m_id.GetPath());
    if (!probe && !IsRemotePanelClient(vi)) {
        uint32_t const kind = vi->IsControlVI() ? kControlFileKind : kVIFileKind;
        MgErr e = mgNoErr;
        VILinkObj* const obj = NewVILinkObj(&e, m_ls, vi, kind, m_id);
        if (e || !obj) {
            m_err = e ? e : mFullErr;
            return Fail(kLoadErrVILinks);
        }
        // Raised as soon as the link object exists, so a failure while its references are read is
        // undone by the branch that disposes of a fully linked VI.
        m_stage = 3;
        if ((e = obj->UnFlattenRefs(m_liVI.get(), m_version, m_ls)) != mgNoErr) {
            m_err = e;
            return Fail(kLoadErrVILinks);
        }
    } else if (probe) {
        MgErr e = mgNoErr;
        // A probe gets a link object but reads no references into it; the error is picked up by
        // the common test below.
        NewVILinkObj(&e, m_ls, vi, kVIFileKind, m_id);
        m_err = e;
    }
    if (m_err)
        return Fail(kLoadErrOther);
    // Closed before the refees are loaded, so this file is not held open during that work unless
    // the caller asked to keep it.
    CloseFile();
    if (MgErr const e = LoadVIRefees(vi, m_ls)) {
        m_err = e;
        return Fail(kLoadErrOther);
    }
    gLoadTracer.Log("Done LoadSubVIs", m_id.GetPath());
    return true;
}

// Has no failure return of its own. Usable code is bound to the data space before the code
// messages are sent; a VI without usable code is marked with 0x200000 instead, and a remote-panel
// client gets only the code-pointer message.
void Loader::FinishSetUp() {
    VirtualInstrument* const vi = m_vi;
    if (DataSpace* const ds = vi->GetDataBlock()) {
        InitDataSpace(ds);
        UHandle const code = vi->GetCodeHandle();
        if (!IsRemotePanelClient(vi) && code && !(vi->GetVIFlags() & kVIFlagCodeUnusable)) {
            BindCodeBlock(code, reinterpret_cast<DSHeader**>(ds));
            CodeInitCodePtrsMsg(ds, nullptr);
            InitVICodePtrs(ds);
            CodeLoadMsg(ds);
            CodeConstantMsg(ds);
        } else if (!IsRemotePanelClient(vi)) {
            vi->SetVIInstrState(vi->GetVIInstrState() | 0x200000);
        } else {
            CodeInitCodePtrsMsg(ds, nullptr);
        }
    }
    // ReadLinks raises the stage only for VIs whose references it reads, so probes and
    // remote-panel clients reach 3 here.
    m_stage = 3;
    if (vi->GetVIType() != VirtualInstrument::kProbeVI) {
        AddToTestSet(vi);
        // Purging stays off until Run turns it back on; m_purgeHeld records that there is
        // something to turn back on.
        SetPurgeability(vi, 0);
        m_purgeHeld = true;
    }
    vi->SetVIFlags3(vi->GetVIFlags3() & ~0x200u);
    m_badHold->Release(1);
    if (vi->GetVIInstrState() & 0x20)
        vi->SetVIFlags(vi->GetVIFlags() | 0x40000);
    if (vi->IsTemplate() && TemplateMode() == kTemplatesAsThemselves)
        vi->SetVIFlags4(vi->GetVIFlags4() | kTemplateAsItself4);
    int16_t const type = vi->GetVIType();
    // Kind 4 is left out here although HasTemplateName accepts it.
    bool const runnable = type == 2 || (type >= 10 && type <= 13);
    if (runnable && !(vi->GetVIFlags() & kVIFlagSubroutine))
        MarkThreadsUsed(vi);
}

// Can be called repeatedly: once the file is closed the caller's pointer is null and further calls
// do nothing. With kLoadKeepResFile the file stays open and remains the caller's.
void Loader::CloseFile() {
    if (!*m_file || (m_ls->Flags() & kLoadKeepResFile))
        return;
    CloseLoadResFile(m_vi, *m_file);
    *m_file = nullptr;
}

// Picks the disposal by m_stage. If the data-space references fail to read, for example, the stage
// is still 1, so the last branch removes the link object, frees the data space and then disposes
// of the VI.
void Loader::Undo() {
    VirtualInstrument* const vi = m_vi;
    if (!vi) {
        CloseFile();
        return;
    }
    if (m_stage == 0) {
        CloseFile();
        // The data-log record came with the object; nothing else is made yet.
        if (vi->IsStandardVI())
            ReleaseDatalogRec(static_cast<StandardVI*>(vi)->GetDatalogRec());
        delete vi;
    } else if (m_stage == 3) {
        // The data space goes with the VI; its link object would be left
        // holding it.
        if (m_dsObj)
            m_dsObj->RemoveRecurse();
        CloseFile();
        DisposeVIAndLinkObj(vi, 1);
    } else {
        // Also a data-space link object whose records failed before stage 2.
        if (m_dsObj)
            m_dsObj->RemoveRecurse();
        if (DataSpace* const ds = vi->GetDataBlock()) {
            // Detached first, so that disposing of the VI below does not meet a data space that is
            // already freed.
            vi->SetDataBlock(nullptr);
            DataSpace::Free(ds);
        }
        // CloseLoadResFile is given the VI, so the file has to be closed while the VI still
        // exists.
        CloseFile();
        DisposeVIAndLinkObj(vi, 0);
    }
    m_vi = nullptr;
}

// The && chain stops at the first step that fails. After that the two error values are completed
// from each other, so a failed load reports both.
VirtualInstrument* Loader::Run() {
    bool const ok = Start() && ReadSaveRecord() && FixSettings() && ReadTypesAndData() && ReadCode() &&
                    ReadLinks();
    if (ok)
        FinishSetUp();
    if (m_err && !gZBLoadErrorCode) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "error set (" << int32_t(m_err) << ") but no load error code";
        gZBLoadErrorCode = kLoadErrOther;
    }
    // Comes before the error test, so purging is restored on failure as well, while the VI still
    // exists.
    if (m_purgeHeld)
        SetPurgeability(m_vi, 1);
    // Tests the global and not ok, so a load error recorded without a step returning false also
    // discards the VI.
    if (gZBLoadErrorCode) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", unsigned(gZBLoadErrorCode));
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "can't load vi:" << m_id.GetPath() << ", gZBLoadErrorCode= 0x" << hex << ", err= " << int32_t(m_err);
        if (!m_err)
            m_err = LoadErrorToMgErr(gZBLoadErrorCode);
        LStr** path = nullptr;
        FPathToDSString(m_id.GetPath(), &path);
        // The text carries a count and no terminator, so the count is passed as the precision; if
        // no text could be made, an empty name is printed.
        int const n = path && *path ? int((*path)->cnt) : 0;
        std::fprintf(stderr, "can't load VI \"%.*s\", error %ld\n", n,
                     n ? reinterpret_cast<char const*>((*path)->str) : "", long(m_err));
        if (path)
            DSDisposeHandle(reinterpret_cast<UHandle>(path));
        // Must go before Undo, because the hold was made on the VI that Undo destroys.
        m_badHold.reset();
        Undo();
        return nullptr;
    }
    m_badHold.reset();
    CloseFile();
    return m_vi;
}

}  // namespace

VirtualInstrument* LoadInstrument(MgErr* err, LinkIdentity const& identity, RsrcFile_t** file, LoadState* ls) {
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    e = mgNoErr;
    if (!file || !*file || !ls) {
        e = mgArgErr;
        return nullptr;
    }
    // Declared before the loader and so destroyed after it: the bad-state query below still runs
    // with this call's file and error globals in place.
    LoadCall const call(identity, *file, ls);
    Loader loader(identity, file, ls, &e);
    VirtualInstrument* const vi = loader.Run();
    if (vi)
        vi->GetBadState(1, 0, 0);
    gLoadTracer.Log("Done Load", identity.GetPath());
    return vi;
}

// A VI without a link object has no refees and counts as success. The bad mark is cleared first,
// so it reflects this pass and not an earlier one.
MgErr LoadVIRefees(VirtualInstrument* vi, LoadState* ls) {
    VILinkObj* const obj = vi ? vi->GetLinkObj() : nullptr;
    if (!obj)
        return mgNoErr;
    vi->SetVIFlags(vi->GetVIFlags() & ~kBadRefees);
    obj->LoadRefees(ls);
    bool bad = false;
    for (int32_t i = 0; i < obj->GetRefs().Size(); ++i)
        bad = bad || obj->GetRefs()[i]->PatchStatusBad();
    // Of the data space's references only those of type 'DSEF' can mark the VI as bad.
    if (DSLinkObj* const dsObj = vi->GetDataBlock() ? FindDSLinkObj(vi->GetDataBlock()) : nullptr)
        for (int32_t i = 0; i < dsObj->GetRefs().Size(); ++i)
            bad = bad || (dsObj->GetRefs()[i]->GetType() == FourCharCode("DSEF") && dsObj->GetRefs()[i]->PatchStatusBad());
    if (bad)
        vi->SetVIFlags(vi->GetVIFlags() | kBadRefees);
    bool wasBad = false;
    MgErr e = LinkObj::StartLinkObjErrRecalculation(obj, &wasBad);
    if (!e)
        e = obj->RecalculateSetOfBadSubObjs();
    // Called even when the start or the recalculation failed, with the earlier bad state passed
    // back. The first error takes precedence over the one from finishing.
    MgErr const f = LinkObj::FinishLinkObjErrRecalculation(obj, wasBad ? 1 : 0);
    return e ? e : f;
}

// Passing null turns the status log off, since LogLoadStatus returns at once without a hook.
void SetLoadStatusPrintf(LoadStatusPrintfFn print) {
    gLoadStatusPrintf.store(print);
}

// Until this has run, the load hooks do not lead to this loader. A failed load stores null in the
// caller's VI pointer.
void InstallVILoader() {
    gVILoadHooks.loadInstrument.store(
        [](LinkIdentity const& id, RsrcFile_t** file, LoadState* ls, VirtualInstrument** vi, int32_t) {
            MgErr err = mgNoErr;
            VirtualInstrument* const loaded = LoadInstrument(&err, id, file, ls);
            if (vi)
                *vi = loaded;
            return err;
        });
    GetVILifeHooks().findOrLoadVIByPath.store(
        [](LinkIdentity const& id, uint32_t searchType, LoadState* ls, VirtualInstrument** vi) {
            // The search takes a modifiable identity, so it works on a copy and the caller's stays
            // as it was.
            LinkIdentity found(id);
            return FindOrLoadVIByPath(&found, searchType, ls, vi, nullptr, 0);
        });
}
