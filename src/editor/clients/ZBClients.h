// Engine clients: code outside the engine (a host thread, the wrapper of a
// shared library built from VIs) attaches as a client whose initialisation
// runs on the user-interface thread while the caller waits. A shared-library
// client opens the library's VIs as entry points, and the library's
// exported functions reserve a data space, call the VI and release it.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "manager/threads/ThEvent.h"

class CfgAccess;
class ZBContext;
struct Path_t;
struct RsrcFile_t;
struct VIENTRYPOINT;

inline constexpr int32_t kDLLClientKind = 1;
inline constexpr int32_t kGenClientKind = 2;
inline constexpr int32_t kUIThreadClientKind = 4;
inline constexpr int32_t kBaseClientKind = 100000;
// Options of VIRefOpenByPath for the VIs of a shared library.
inline constexpr uint32_t kDLLVIOpenOptions = 2560;

class CZBClient {
public:
    CZBClient();
    virtual int32_t LoopPostType() const { return 1; }
    virtual void Initialize() = 0;
    virtual ~CZBClient();
    virtual int32_t ShouldPumpOSMsgs() const { return 1; }
    CZBClient(CZBClient const&) = delete;
    CZBClient& operator=(CZBClient const&) = delete;

    // Waits as WaitZBClientReady does, after its checks.
    MgErr WaitReady();
    void BecomeReady();

    int32_t m_kind = kBaseClientKind;
    intptr_t m_user = 0;
    std::atomic<MgErr> m_error{mgNoErr};
    std::atomic<int32_t> m_ready{0};
    ThEvent m_readyEvent = nullptr;
};

class CGenZBClient : public CZBClient {
public:
    CGenZBClient() { m_kind = kGenClientKind; }
    int32_t LoopPostType() const override { return 0; }
    void Initialize() override { BecomeReady(); }
};

class CUIThreadClient : public CGenZBClient {
public:
    CUIThreadClient() { m_kind = kUIThreadClientKind; }
};

// The user record of a shared-library client: count strings, the VIs'
// names relative to the library, the last the library file's path.
struct DLLClientRecord {
    int32_t count;
    char const* const* strings;
    int32_t callFlag;
};

class CDLLClient : public CZBClient {
public:
    CDLLClient() { m_kind = kDLLClientKind; }
    ~CDLLClient() override;
    void Initialize() override;

    // The first error is kept, with the first name that came with one.
    void RecordError(MgErr err, char const* name);

    Path_t** m_path = nullptr;
    ZBContext* m_context = nullptr;
    RsrcFile_t* m_rsrcFile = nullptr;
    CfgAccess* m_cfg = nullptr;
    int32_t m_viCount = 0;
    VIENTRYPOINT** m_entryPoints = nullptr;
    char* m_failure = nullptr;
    int32_t m_callFlag = 1;
};

// The record ReserveEPDS fills: the parameter area, the front-panel data
// block and the data space; all null after a failure.
struct EPDSRecord {
    void* params;
    void* frontPanel;
    void* dataSpace;
};

// VIRefOpenByPath of the VI server: the reference of the VI at the path,
// opened in the context. Until the VI server installs it: 1026.
using ClientVIRefOpenByPathFn = MgErr (*)(ZBContext* context, Path_t** path, uint32_t options, uint32_t* ref);
extern HookSlot<ClientVIRefOpenByPathFn> gClientVIRefOpenByPath;

extern "C" {

MgErr InitZBClient(CZBClient** client, int32_t kind, intptr_t user);
MgErr WaitZBClientReady(CZBClient* client);
MgErr UninitZBClient(CZBClient* client);
MgErr InitUIThreadClient(void);
int32_t _CompatibleWithZembrolVersion(uint32_t version, uint32_t* engineVersion);
MgErr WaitZBDLLReady(CZBClient* client, char* text, int32_t size);
MgErr ReserveEPDS(int32_t index, CZBClient* client, EPDSRecord* record, int32_t* slot);
MgErr ReleaseEPDS(int32_t index, CZBClient* client, EPDSRecord* record, int32_t slot);
void ReleaseThreadEC(void);
MgErr CallVIFromDll(int32_t index, CZBClient* client, EPDSRecord* record);
MgErr CopyDefForZBDLL(EPDSRecord* record, int32_t connector, int32_t, int32_t, int32_t mode);

int32_t PostedInitZBClient(intptr_t client, intptr_t, intptr_t, intptr_t);
int32_t PostedUninitZBClient(intptr_t client, intptr_t, intptr_t, intptr_t);

}  // extern "C"
