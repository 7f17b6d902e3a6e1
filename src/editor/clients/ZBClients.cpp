/*
 * Lets code outside the engine hold a client of it, and lets a library's callers run the VIs in
 * that library. InitZBClient creates the client and posts its initialisation, WaitZBClientReady
 * blocks until that has finished, and UninitZBClient posts the deletion. For a library client the
 * initialisation opens a context, the library file and one entry point for each VI name. A call
 * then goes through ReserveEPDS, CallVIFromDll and ReleaseEPDS, with the EPDSRecord and the slot
 * carrying the reserved data space from one to the next.
 */
#include "editor/clients/ZBClients.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "context/app/ContextCInterface.h"
#include "context/app/ContextListIter.h"
#include "context/app/ContextStartup.h"
#include "editor/base/AppInfo.h"
#include "editor/events/EventPosting.h"
#include "editor/events/MainEventProc.h"
#include "editor/events/ModuleEntry.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/entry/EntryPointRefs.h"
#include "exec/entry/VIEntryPoint.h"
#include "exec/kernel/EntryPointContexts.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/EngineVersion.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

HookSlot<ClientVIRefOpenByPathFn> gClientVIRefOpenByPath("ZBClients.VIRefOpenByPath");

namespace {

constexpr char kFile[] = "editor/ZBClients";
constexpr MgErr kBadClient = 1018;
// The options of a library's context.
constexpr uint32_t kDLLContextOptions = 17;
constexpr int32_t kReadOnly = 1;

bool IsClientKind(int32_t kind) {
    // The range test relies on the client kinds being consecutive numbers; WaitZBClientReady
    // refuses a kind outside it.
    return kind >= kDLLClientKind && kind <= kUIThreadClientKind;
}

// The kind field is what permits the cast. Other kinds and null give null, which the exported
// functions answer with kBadClient.
CDLLClient* AsDLLClient(CZBClient* client) {
    return client && client->m_kind == kDLLClientKind ? static_cast<CDLLClient*>(client) : nullptr;
}

// The library file's path text with its extension replaced by ".ini".
std::string IniPathText(std::string const& text) {
    size_t const slash = text.find_last_of("/\\:");
    size_t const dot = text.rfind('.');
    // A dot before the last separator belongs to a folder name: "/a.b/lib" becomes "/a.b/lib.ini",
    // while "/a/lib.so" becomes "/a/lib.ini".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return text + ".ini";
    return text.substr(0, dot) + ".ini";
}

std::string LastName(std::string const& text) {
    size_t const slash = text.find_last_of("/\\:");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

MgErr OpenVIRefByPath(ZBContext* context, Path_t** path, uint32_t* ref) {
    auto const open = gClientVIRefOpenByPath.load();
    // Without an installed opener, each attempt to open a VI of a library gives 1026, which
    // Initialize records.
    return open ? open(context, path, kDLLVIOpenOptions, ref) : 1026;
}

}  // namespace

CZBClient::CZBClient() {
    // A failure here is read by InitZBClient, which deletes the client before anything is posted.
    m_error = ThEventCreate(&m_readyEvent, "ZBClient", 0);
}

CZBClient::~CZBClient() {
    if (m_readyEvent)
        ThEventDestroy(m_readyEvent);
}

void CZBClient::BecomeReady() {
    // The flag is set before the signal, so a woken waiter finds it set.
    m_ready.store(1);
    if (m_readyEvent)
        ThEventSignal(m_readyEvent);
}

MgErr CZBClient::WaitReady() {
    if (!m_ready.load() && !m_error) {
        if (ThIsStartUpThread() && LoopPostType() == 1 && !WIsAtRootLevel())
            DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "Welcome to Deadlock. Population - you.";
        if (ShouldPumpOSMsgs())
            ThEventWaitWithPump(m_readyEvent, 0);
        else
            ThEventWait(m_readyEvent);
        // Later waiters pass at once.
        ThEventSignal(m_readyEvent);
    }
    return m_error;
}

// Keeps the first error and the first name given with an error; later ones change nothing. Error 0
// is ignored, so callers can pass results on untested. If the name cannot be allocated the error
// still stands, and WaitZBDLLReady then gives an empty text.
void CDLLClient::RecordError(MgErr err, char const* name) {
    if (!err)
        return;
    if (!m_error)
        m_error = err;
    if (name && !m_failure) {
        m_failure = new (std::nothrow) char[std::strlen(name) + 1];
        if (m_failure)
            std::strcpy(m_failure, name);
    }
}

// Runs as the posted call of InitZBClient. BecomeReady must be reached on failure too, because
// WaitReady blocks on its signal.
void CDLLClient::Initialize() {
    if (m_ready.load())
        return;
    auto const* const user = reinterpret_cast<DLLClientRecord const*>(m_user);
    if (!user || user->count <= 0 || !user->strings || !user->strings[user->count - 1]) {
        RecordError(kBadClient, nullptr);
        BecomeReady();
        return;
    }
    // The last string is the library's own path and those before it are VI names: with a count of
    // 3, strings 0 and 1 are VIs, string 2 is the library and m_viCount is 2.
    m_viCount = user->count - 1;
    m_callFlag = user->callFlag;
    std::string const libText = user->strings[user->count - 1];
    RecordError(FTextToPath(libText.c_str(), static_cast<int32_t>(libText.size()), &m_path), libText.c_str());
    if (!m_error) {
        std::string const name = LastName(libText);
        unsigned char pname[256];
        pname[0] = static_cast<unsigned char>(std::min<size_t>(name.size(), 255));
        std::memcpy(pname + 1, name.data(), pname[0]);
        // The client holds a reference of its own; the context's binding takes another.
        MgErr err = CfgNewAccess(IniPathText(libText).c_str(), &m_cfg, 0);
        if (!err)
            m_context = OpenZBContextUnder(GetMyComputerZBContext(), pname, kDLLContextOptions, 0, 0, m_cfg, 0, &err);
        // A null context without an error code is recorded as mFullErr, so a clear m_error means
        // that m_context can be used below.
        RecordError(err ? err : (m_context ? mgNoErr : MgErr{mFullErr}), nullptr);
        if (!m_error)
            RecordError(ROpenFile(m_path, kReadOnly, &m_rsrcFile, nullptr, nullptr), libText.c_str());
    }
    // At least one slot is allocated even for a library without VIs. The slots start out null
    // because the loop below may stop early, and ReserveEPDS and ReleaseEPDS test a slot for null.
    m_entryPoints = new (std::nothrow) VIENTRYPOINT* [static_cast<size_t>(m_viCount > 0 ? m_viCount : 1)] {};
    if (!m_entryPoints)
        RecordError(kBadClient, nullptr);
    for (int32_t i = 0; !m_error && i < m_viCount; ++i) {
        char const* const name = user->strings[i];
        if (!name) {
            RecordError(1, nullptr);
            break;
        }
        size_t const length = std::strlen(name);
        unsigned char pname[256];
        pname[0] = static_cast<unsigned char>(std::min<size_t>(length, 255));
        std::memcpy(pname + 1, name, pname[0]);
        // A copy of the library's path, or none.
        Path_t** path = m_path;
        // The VI is addressed as a member of the library file: "/a/lib.so" with "Main.vi"
        // appended. The append works on a copy, so m_path stays as it is for the next VI. A name
        // over 255 bytes fails with 1 instead of being cut, since a cut name could match another
        // VI.
        MgErr err = length > 255 ? MgErr{1} : FPathToPath(&path);
        if (err)
            path = nullptr;
        else
            err = FAppendName(path, pname);
        uint32_t ref = 0;
        if (!err)
            err = OpenVIRefByPath(m_context, path, &ref);
        FDestroyPath(&path);
        if (!err) {
            err = NewVIEntryPoint(&m_entryPoints[i], ref);
            // The reference served only to make the entry point, so it is released whether or not
            // that succeeded.
            EPReleaseVIRef(ref);
        }
        RecordError(err, name);
    }
    BecomeReady();
}

// Releases in the reverse order of the making: entry points, library file, context, configuration
// reference, path. The null checks let it follow an initialisation that stopped part-way.
CDLLClient::~CDLLClient() {
    for (int32_t i = 0; m_entryPoints && i < m_viCount; ++i)
        DisposeEntryPointDS(&m_entryPoints[i]);
    delete[] m_entryPoints;
    delete[] m_failure;
    if (m_rsrcFile)
        RCloseFile(m_rsrcFile);
    if (m_context)
        CloseZBContextObj(&m_context);
    if (m_cfg)
        m_cfg->RemoveRef();
    FDestroyPath(&m_path);
}

extern "C" {

int32_t PostedInitZBClient(intptr_t client, intptr_t, intptr_t, intptr_t) {
    reinterpret_cast<CZBClient*>(client)->Initialize();
    return 0;
}

int32_t PostedUninitZBClient(intptr_t client, intptr_t, intptr_t, intptr_t) {
    delete reinterpret_cast<CZBClient*>(client);
    return 0;
}

// On failure *out is left unwritten. For a library client, user is the address of a
// DLLClientRecord that the posted initialisation reads later, so the record and its strings must
// stay valid until the client is ready.
MgErr InitZBClient(CZBClient** out, int32_t kind, intptr_t user) {
    AppStartAsClient();
    CZBClient* client = nullptr;
    if (out && kind == kGenClientKind)
        client = new (std::nothrow) CGenZBClient;
    else if (out && kind == kDLLClientKind)
        client = new (std::nothrow) CDLLClient;
    else if (out && kind == kUIThreadClientKind)
        client = new (std::nothrow) CUIThreadClient;
    if (!client)
        return mFullErr;
    if (MgErr const err = client->m_error) {
        delete client;
        return err;
    }
    *out = client;
    // Must be set before the post, because Initialize reads it.
    client->m_user = user;
    WPostUserProc(PostedInitZBClient, 0, client->LoopPostType(), reinterpret_cast<intptr_t>(client), 0, 0, 0, 1,
                  nullptr);
    return mgNoErr;
}

MgErr WaitZBClientReady(CZBClient* client) {
    if (!client || !IsClientKind(client->m_kind))
        return kBadClient;
    if (MgErr const err = gAppInitializeErr.load()) {
        // Storing the start-up error also makes a later WaitReady return at once, such as the one
        // in UninitZBClient.
        client->m_error = err;
        return err;
    }
    return client->WaitReady();
}

MgErr UninitZBClient(CZBClient* client) {
    if (!client)
        return mgNoErr;
    // The arguments must match those posted by InitZBClient for the call to be found. A result of
    // 0 is taken to mean that the initialisation is no longer queued, so it is waited for before
    // the deletion is posted; otherwise there is nothing to wait for.
    if (WPurgePostedProc(PostedInitZBClient, reinterpret_cast<intptr_t>(client), 0, 0, 0) == 0) {
        client->WaitReady();
        gZBClientExiting.store(1);
    }
    // Also a client whose initialisation never ran goes.
    WPostUserProc(PostedUninitZBClient, 0, client->LoopPostType(), reinterpret_cast<intptr_t>(client), 0, 0, 0, 0,
                  nullptr);
    return mgNoErr;
}

MgErr InitUIThreadClient(void) {
    return mgNoErr;
}

int32_t _CompatibleWithZembrolVersion(uint32_t version, uint32_t* engineVersion) {
    // The reported version is 0 until the start event has been handled; the compatibility answer
    // does not depend on that.
    if (engineVersion)
        *engineVersion = gAppInitialized.load() ? kZBEngineVersion : 0;
    if (version == kZBEngineVersion)
        return 1;
    // The top byte is read as two decimal digits. 0x08208000 gives major 8, minor 2 and 8 in the
    // nibble at bit 12, so the answer is 1. The other bits are not compared: 0x08218005 passes
    // too, while 0x09208000 passes only if it equals the engine's version.
    uint32_t const top = version >> 24;
    bool const release = ((version >> 12) & 0xF) == 8;
    bool const major8 = (top >> 4) * 10 + (top & 0xF) == 8;
    bool const minor2 = ((version >> 20) & 0xF) == 2;
    return release && major8 && minor2 ? 1 : 0;
}

MgErr WaitZBDLLReady(CZBClient* client, char* text, int32_t size) {
    bool const buffer = text && size > 0;
    CDLLClient* const dll = AsDLLClient(client);
    if (!dll) {
        if (buffer)
            std::snprintf(text, static_cast<size_t>(size), "%s", "Invalid client");
        return kBadClient;
    }
    MgErr const err = dll->m_ready.load() ? dll->m_error.load() : WaitZBClientReady(dll);
    // The text is the name recorded with the failure, a VI name or the library's path, and is
    // empty when none was recorded.
    if (err && buffer)
        std::snprintf(text, static_cast<size_t>(size), "%s", dll->m_failure ? dll->m_failure : "");
    return err;
}

MgErr ReserveEPDS(int32_t index, CZBClient* client, EPDSRecord* record, int32_t* slot) {
    CDLLClient* const dll = AsDLLClient(client);
    MgErr err = kBadClient;
    DSHeader* header = nullptr;
    // The wait has to come before the index test, because Initialize fills m_viCount and
    // m_entryPoints. A failed initialisation shows here only as kBadClient; WaitZBDLLReady gives
    // the error itself.
    if (record && slot && dll && WaitZBClientReady(dll) == mgNoErr && index >= 0 && index < dll->m_viCount &&
        dll->m_entryPoints[index])
        err = ReserveEntryPointDS(dll->m_entryPoints[index], &header, slot);
    // Cleared on failure too, so that CallVIFromDll and CopyDefForZBDLL find no data space and
    // refuse the record.
    if (record)
        *record = EPDSRecord{};
    if (!err && !header)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL dsp but no error from ReserveVIEPDS()";
    if (!err && header) {
        record->params = header->paramTable;
        record->frontPanel = header->frontPanel;
        record->dataSpace = header;
    } else if (slot) {
        *slot = -1;
    }
    return err;
}

MgErr ReleaseEPDS(int32_t index, CZBClient* client, EPDSRecord* record, int32_t slot) {
    CDLLClient* const dll = AsDLLClient(client);
    // Slot -1 is what ReserveEPDS hands back on failure, so a release after a failed reservation
    // only returns kBadClient.
    if (!record || slot == -1 || !dll || index < 0 || index >= dll->m_viCount || !dll->m_entryPoints ||
        !dll->m_entryPoints[index])
        return kBadClient;
    ReleaseEntryPointDS(dll->m_entryPoints[index], static_cast<DSHeader*>(record->dataSpace), slot);
    return mgNoErr;
}

void ReleaseThreadEC(void) {
    if (ThThreadGetCurrent())
        ReleaseEntryPointEC(1);
}

MgErr CallVIFromDll(int32_t index, CZBClient* client, EPDSRecord* record) {
    CDLLClient* const dll = AsDLLClient(client);
    if (!record || !record->dataSpace || !dll || index < 0 || index >= dll->m_viCount)
        return kBadClient;
    // The flag from the client's record is passed inverted: a callFlag of 0 gives true.
    return ExecEntryPointCall(static_cast<DSHeader*>(record->dataSpace), GetEntryPointEC(), !dll->m_callFlag);
}

// Needs a record filled by ReserveEPDS. One without a data space gives kBadClient; a connector
// with no data object, no terminal or no value on either side gives 1, and nothing is copied.
MgErr CopyDefForZBDLL(EPDSRecord* record, int32_t connector, int32_t, int32_t, int32_t) {
    auto* const header = record ? static_cast<DSHeader*>(record->dataSpace) : nullptr;
    if (!header)
        return kBadClient;
    int32_t const index = DCOForTerminal(header, connector);
    DCORecord* const dco = index >= 0 ? DCOAt(header, index) : nullptr;
    if (!dco)
        return 1;
    ParamTableTerminal* const terminal = ParamTerminal(header, connector);
    void* const value = DCOSlotValue(header, dco);
    if (!terminal || !terminal->value || !value)
        return 1;
    return NormalVIDCOCopyProc(header, dco, value, terminal->value);
}

}  // extern "C"
