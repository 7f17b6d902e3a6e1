// A data-connection library for the tests: the entry points, connection
// objects and value functions the engine binds, with switches, counters and
// callbacks the tests drive. Built whole, and built without
// QLSWTerminateApp and the value functions (ZB_FAKE_SW_PARTIAL).
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FakeCom.h"
#include "FakeFlexValue.h"
#include "FakeSharewireControl.h"

#define ZB_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int32_t> s_counts[kFakeSWCounters];
std::atomic<int32_t> s_version{420};
std::atomic<SWClassCreator> s_creator{nullptr};
std::mutex s_scriptMutex;
std::string s_writeMessage;
bool s_hasWriteMessage = false;

class FakeConnection;
std::mutex s_registryMutex;
std::set<FakeConnection*> s_registry;

class FakeConnection final : public ISWConnection {
public:
    FakeConnection() {
        ++s_counts[kFakeSWLiveObjects];
        std::lock_guard<std::mutex> lock(s_registryMutex);
        s_registry.insert(this);
    }
    ~FakeConnection() override {
        {
            std::lock_guard<std::mutex> lock(s_registryMutex);
            s_registry.erase(this);
        }
        --s_counts[kFakeSWLiveObjects];
    }

    HRESULT QueryInterface(GUID const& iid, void** out) override {
        m_slot = 0;
        if (!SWSameGUID(iid, kSWIdentityIID)) {
            *out = nullptr;
            return E_FAIL;
        }
        AddRef();
        *out = static_cast<ISWUnknown*>(this);
        return S_OK;
    }
    uint32_t AddRef() override {
        m_slot = 1;
        return ++m_refs;
    }
    uint32_t Release() override {
        m_slot = 2;
        uint32_t const left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    // A reference for a library thread, unless the object is going.
    bool TryAddRef() {
        uint32_t refs = m_refs.load();
        while (refs != 0)
            if (m_refs.compare_exchange_weak(refs, refs + 1))
                return true;
        return false;
    }
    HRESULT SetCallback(void* context, ISharewireCallback* callback) override {
        m_slot = 3;
        std::lock_guard<std::recursive_mutex> lock(m_callMutex);
        m_context = context;
        m_callback = callback;
        return S_OK;
    }
    HRESULT ConnectTo(IQLStr const* url, int32_t accessMode, int32_t) override {
        m_slot = 4;
        ++s_counts[kFakeSWConnects];
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_url.assign(url ? url->GetReadPtr() : "", url ? static_cast<std::size_t>(url->GetSize()) : 0);
        m_mode = accessMode;
        return S_OK;
    }
    HRESULT Disconnect() override {
        m_slot = 5;
        ++s_counts[kFakeSWDisconnects];
        return S_OK;
    }
    HRESULT Update(int32_t) override {
        m_slot = 6;
        return S_OK;
    }
    HRESULT GetFDTarget(IFlexData** target) override {
        m_slot = 7;
        if (target)
            *target = nullptr;
        return S_OK;
    }
    HRESULT SetFDTarget(IFlexData*) override {
        m_slot = 8;
        return S_OK;
    }
    HRESULT SetFlexData(IFlexData const*) override {
        m_slot = 9;
        ++s_counts[kFakeSWWrites];
        std::string message;
        {
            std::lock_guard<std::mutex> lock(s_scriptMutex);
            if (!s_hasWriteMessage)
                return S_OK;
            message = s_writeMessage;
        }
        PostStatus(kSWStatusActive, S_OK, message.c_str());
        return S_OK;
    }
    HRESULT GetFlexData(IFlexData*) const override {
        m_slot = 10;
        return S_OK;
    }
    HRESULT GetLastStatus(void** context, YKSWStatus* status, HRESULT* error, IQLStr* message) const override {
        m_slot = 11;
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (context)
            *context = nullptr;
        if (status)
            *status = m_status;
        if (error)
            *error = m_error;
        if (message && message->SetSize(static_cast<int32_t>(m_message.size()), true) >= 0 &&
            message->GetWritePtr())
            std::memcpy(message->GetWritePtr(), m_message.data(), m_message.size());
        return S_OK;
    }
    HRESULT GetActualURL(IQLStr*) const override {
        m_slot = 14;
        return S_OK;
    }
    int32_t GetDataUpdated() const override {
        m_slot = 15;
        return 15;
    }
    int32_t GetStatusUpdated() const override {
        m_slot = 16;
        return 16;
    }
#define ZB_FAKE_RESERVED(n) \
    HRESULT Reserved##n() override { \
        m_slot = n;                  \
        return E_NOTIMPL;            \
    }
    ZB_FAKE_RESERVED(17) ZB_FAKE_RESERVED(18) ZB_FAKE_RESERVED(19) ZB_FAKE_RESERVED(20) ZB_FAKE_RESERVED(21)
    ZB_FAKE_RESERVED(22) ZB_FAKE_RESERVED(23) ZB_FAKE_RESERVED(24) ZB_FAKE_RESERVED(25) ZB_FAKE_RESERVED(26)
    ZB_FAKE_RESERVED(27) ZB_FAKE_RESERVED(28) ZB_FAKE_RESERVED(29) ZB_FAKE_RESERVED(30)
#undef ZB_FAKE_RESERVED
    HRESULT SetBufferLimits(int32_t, int32_t) override {
        m_slot = 31;
        ++s_counts[kFakeSWLimitCalls];
        return S_OK;
    }

    int32_t LastSlot() const { return m_slot; }
    void SetStatus(YKSWStatus status, HRESULT error, char const* message) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_status = status;
        m_error = error;
        m_message = message ? message : "";
    }
    int32_t Deliver(IFlexData const* value) {
        std::lock_guard<std::recursive_mutex> lock(m_callMutex);
        if (!m_callback)
            return 0;
        m_callback->OnDataUpdated(m_context, value);
        return 1;
    }
    int32_t PostStatus(YKSWStatus status, HRESULT error, char const* message) {
        SetStatus(status, error, message);
        StringQLStr const text(message ? message : "");
        std::lock_guard<std::recursive_mutex> lock(m_callMutex);
        if (!m_callback)
            return 0;
        m_callback->OnStatusUpdated(m_context, status, error, &text);
        return 1;
    }

private:
    std::atomic<uint32_t> m_refs{1};
    mutable std::atomic<int32_t> m_slot{-1};
    // Held while calling back: a disconnect waits for the call in progress.
    std::recursive_mutex m_callMutex;
    ISharewireCallback* m_callback = nullptr;
    void* m_context = nullptr;
    mutable std::mutex m_stateMutex;
    YKSWStatus m_status = kSWStatusConnecting;
    HRESULT m_error = S_OK;
    std::string m_message;
    std::string m_url;
    int32_t m_mode = 0;
};

std::atomic<FakeConnection*> s_last{nullptr};

// Every live connection with a reference for the caller.
std::vector<FakeConnection*> HoldAll() {
    std::vector<FakeConnection*> held;
    std::lock_guard<std::mutex> lock(s_registryMutex);
    for (FakeConnection* c : s_registry)
        if (c->TryAddRef())
            held.push_back(c);
    return held;
}

std::atomic<bool> s_pumping{false};
std::vector<std::thread> s_pumps;
std::atomic<int32_t> s_pumpCalls{0};

void Pump(int which) {
    int64_t id = 1;
    while (s_pumping) {
        for (FakeConnection* c : HoldAll()) {
            if (which == 0) {
                FakeFlexValue* value = new FakeFlexValue(id++, 8);
                s_pumpCalls += c->Deliver(value);
                value->Release();
            } else {
                s_pumpCalls += c->PostStatus(id++ % 2 ? kSWStatusActive : kSWStatusUpdated, S_OK, "pump");
            }
            c->Release();
        }
        std::this_thread::yield();
    }
}

}  // namespace

ZB_FAKE_EXPORT HRESULT QLSetZBClassCreator(SWClassCreator creator) {
    ++s_counts[kFakeSWCreatorSets];
    s_creator = creator;
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT QLSWCreateInstance(void*, uint32_t key, ISWConnection** out, int32_t) {
    if (!out)
        return kSWInvalidArg;
    *out = nullptr;
    if (key != kSharewireInstanceKey)
        return E_FAIL;
    FakeConnection* made = new FakeConnection;
    s_last = made;
    *out = made;
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT QLGetModuleInfo(int32_t selector, int32_t* value) {
    if (selector != kSharewireVersionSelector || !value)
        return E_FAIL;
    *value = s_version;
    return S_OK;
}

#ifndef ZB_FAKE_SW_PARTIAL
ZB_FAKE_EXPORT HRESULT QLSWTerminateApp(void) {
    ++s_counts[kFakeSWTerminations];
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT QLSWCYKFlexSetAttribute(IFlexData* value, char const* name, IFlexData* attribute) {
    auto* fake = dynamic_cast<FakeFlexValue*>(value);
    double number = 0;
    if (!fake || !name || !attribute || attribute->GetF64(&number) < 0)
        return kSWInvalidArg;
    fake->SetAttributeF64(name, number);
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT QLSWCYKFlexCopy(IFlexData const* value, IFlexData** copy) {
    auto const* fake = dynamic_cast<FakeFlexValue const*>(value);
    if (!fake || !copy)
        return kSWInvalidArg;
    FakeFlexValue* made = new FakeFlexValue(0, 0);
    made->SetFlexData(fake);
    *copy = made;
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT QLSWCYKFlexDelete(IFlexData* value, int32_t) {
    if (!value)
        return kSWInvalidArg;
    value->Release();
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT QLSWCYKFlexGetSize(IFlexData const* value, int32_t* size) {
    auto const* fake = dynamic_cast<FakeFlexValue const*>(value);
    if (!fake || !size)
        return kSWInvalidArg;
    *size = fake->Size();
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT QLSWCYKFlexCreate(IFlexData** value, int32_t) {
    if (!value)
        return kSWInvalidArg;
    *value = new FakeFlexValue(0, 0);
    return S_OK;
}
#endif

ZB_FAKE_EXPORT void FakeSWReset(void) {
    for (auto& count : s_counts)
        if (&count != &s_counts[kFakeSWLiveObjects])
            count = 0;
    s_version = 420;
    s_creator = nullptr;
    std::lock_guard<std::mutex> lock(s_scriptMutex);
    s_hasWriteMessage = false;
    s_writeMessage.clear();
}

ZB_FAKE_EXPORT void FakeSWSetVersion(int32_t version) {
    s_version = version;
}

ZB_FAKE_EXPORT int32_t FakeSWCount(int32_t counter) {
    if (counter == kFakeSWLiveObjects)
        return s_counts[kFakeSWLiveObjects] + gFakeSWLiveObjects;
    return counter >= 0 && counter < kFakeSWCounters ? s_counts[counter].load() : -1;
}

ZB_FAKE_EXPORT int32_t FakeSWLastSlot(ISWConnection* connection) {
    return static_cast<FakeConnection*>(connection)->LastSlot();
}

ZB_FAKE_EXPORT SWClassCreator FakeSWCreator(void) {
    return s_creator;
}

ZB_FAKE_EXPORT ISWConnection* FakeSWLastConnection(void) {
    return s_last;
}

ZB_FAKE_EXPORT IFlexData* FakeSWNewValue(int64_t id, int32_t size) {
    return new FakeFlexValue(id, size);
}

ZB_FAKE_EXPORT int64_t FakeSWValueId(IFlexData const* value) {
    auto const* fake = dynamic_cast<FakeFlexValue const*>(value);
    return fake ? fake->Id() : -1;
}

ZB_FAKE_EXPORT double FakeSWValueAttribute(IFlexData const* value, char const* name) {
    auto const* fake = dynamic_cast<FakeFlexValue const*>(value);
    return fake ? fake->AttributeF64(name) : -1.0;
}

ZB_FAKE_EXPORT void FakeSWSetStatus(ISWConnection* connection, YKSWStatus status, HRESULT error) {
    static_cast<FakeConnection*>(connection)->SetStatus(status, error, "");
}

ZB_FAKE_EXPORT int32_t FakeSWDeliver(ISWConnection* connection, IFlexData const* value) {
    return static_cast<FakeConnection*>(connection)->Deliver(value);
}

ZB_FAKE_EXPORT int32_t FakeSWPostStatus(ISWConnection* connection, YKSWStatus status, HRESULT error,
                                        char const* message) {
    return static_cast<FakeConnection*>(connection)->PostStatus(status, error, message);
}

ZB_FAKE_EXPORT void FakeSWSetWriteMessage(char const* message) {
    std::lock_guard<std::mutex> lock(s_scriptMutex);
    s_hasWriteMessage = message != nullptr;
    s_writeMessage = message ? message : "";
}

ZB_FAKE_EXPORT void FakeSWStartPumps(void) {
    s_pumping = true;
    s_pumpCalls = 0;
    s_pumps.emplace_back(Pump, 0);
    s_pumps.emplace_back(Pump, 1);
}

// The number of callbacks the pumps made.
ZB_FAKE_EXPORT int32_t FakeSWStopPumps(void) {
    s_pumping = false;
    for (std::thread& t : s_pumps)
        t.join();
    s_pumps.clear();
    return s_pumpCalls;
}

ZB_FAKE_EXPORT int32_t FakeSWPumpCalls(void) {
    return s_pumpCalls;
}
