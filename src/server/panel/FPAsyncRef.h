// Pending front-panel requests: a VI waits for a remote client's dialog
// answer, subVI panel, shortcut menu or debugged VI. Each kind knows what
// finishing, cancelling and resetting do for its waiter.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "server/base/AsyncRef.h"

class Connection;
class FPAsyncRefList;
class VirtualInstrument;
struct ExecPostedProcRec;

class FPAsyncRef {
public:
    explicit FPAsyncRef(void* userData) : m_userData(userData) {}
    virtual ~FPAsyncRef() = default;
    FPAsyncRef(FPAsyncRef const&) = delete;
    FPAsyncRef& operator=(FPAsyncRef const&) = delete;

    // The client has answered, or the reference is being flushed.
    virtual void Finish() = 0;
    virtual void UserCancel() { m_cancelled = 1; }
    virtual int32_t NeedReset() { return 0; }
    virtual void* GetUserData() { return m_userData; }
    virtual void SetVI(VirtualInstrument* vi) { m_vi = vi; }
    virtual VirtualInstrument* GetVI() { return m_vi; }

    bool IsCancelled() const { return m_cancelled != 0; }

protected:
    void* m_userData;
    int32_t m_cancelled = 0;
    VirtualInstrument* m_vi = nullptr;
};

// A one- or two-button dialog; the user data is the posted record, whose
// block is the alert's (FPAlertPB). Only a two-button dialog has a result.
class FPDialogAsyncRef : public FPAsyncRef {
public:
    FPDialogAsyncRef(ExecPostedProcRec* record, bool twoButtons) : FPAsyncRef(record), m_twoButtons(twoButtons) {}

    void Finish() override;

    int32_t answer = -1;  // none yet

protected:
    // Stores the answer, if any, and clears the block's pending word.
    virtual void StoreAnswer(ExecPostedProcPB* block);

private:
    bool m_twoButtons;
};

// The known N-button dialog, whose block is FPKnownNBDialogPB.
class FPKnownNBDialogAsyncRef final : public FPDialogAsyncRef {
public:
    explicit FPKnownNBDialogAsyncRef(ExecPostedProcRec* record) : FPDialogAsyncRef(record, false) {}

private:
    void StoreAnswer(ExecPostedProcPB* block) override;
};

// Wait state of an element whose subVI panel is shown on a client.
inline constexpr uint8_t kQElementWaitsForRemotePanel = 9;

class FPSubVIAsyncRef final : public FPAsyncRef {
public:
    explicit FPSubVIAsyncRef(QElement* element);

    void Finish() override;
    int32_t NeedReset() override;
};

class FPRTMenuAsyncRef final : public FPAsyncRef {
public:
    using Completion = void (*)(FPRTMenuAsyncRef* ref, void* userWord);
    FPRTMenuAsyncRef(void* userWord, Completion completion) : FPAsyncRef(userWord), m_completion(completion) {}

    void Finish() override;

private:
    Completion m_completion;
};

class RDGetVIAsyncRef;

// The front-panel half of a remote-debugging request for a VI; it and its
// partner break their links to each other before either goes.
class FPRDGetVIAsyncRef final : public FPAsyncRef {
public:
    FPRDGetVIAsyncRef(Connection* conn, FPAsyncRefList* list) : FPAsyncRef(nullptr), m_conn(conn), m_list(list) {}
    ~FPRDGetVIAsyncRef() override;

    void Finish() override;
    void UserCancel() override;

    Connection* GetConnection() const { return m_conn; }
    RDGetVIAsyncRef* Partner() const { return m_partner; }

private:
    friend class RDGetVIAsyncRef;
    friend MgErr CreateFPRDGetVIPartner(RDGetVIAsyncRef*, Connection*, FPAsyncRefList*, VirtualInstrument*,
                                        FPRDGetVIAsyncRef**);

    Connection* m_conn;
    FPAsyncRefList* m_list;
    RDGetVIAsyncRef* m_partner = nullptr;
};

// The remote-debugging side's request for a VI, pending in its owner's list.
class RDGetVIAsyncRef final : public AsyncRef {
public:
    using Completion = void (*)(void* userWord, int err, unsigned char* name, void* data);
    explicit RDGetVIAsyncRef(AppRefCore* owner) : AsyncRef(owner) {}
    ~RDGetVIAsyncRef() override;

    void SetCompletion(Completion completion, void* userWord) {
        m_completion = completion;
        userData = userWord;
    }
    void Finish(int err, unsigned char* name, void* data) override;
    void UserCancel() override;
    char const* GetClassString() const override { return "RDGetVIAsyncRef"; }

    FPRDGetVIAsyncRef* Partner() const { return m_partner; }

private:
    friend class FPRDGetVIAsyncRef;
    friend MgErr CreateFPRDGetVIPartner(RDGetVIAsyncRef*, Connection*, FPAsyncRefList*, VirtualInstrument*,
                                        FPRDGetVIAsyncRef**);
    void DropPartnerFromList();

    Completion m_completion = nullptr;
    FPRDGetVIAsyncRef* m_partner = nullptr;
};

// The front-panel partner of rdRef for the connection (whose pending list
// is given) and the VI, linked both ways: 0, or 2 when it cannot be made.
MgErr CreateFPRDGetVIPartner(RDGetVIAsyncRef* rdRef, Connection* conn, FPAsyncRefList* list, VirtualInstrument* vi,
                             FPRDGetVIAsyncRef** out);
