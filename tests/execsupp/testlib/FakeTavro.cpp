// A protocol library for the tests: its three entry points, a session that
// counts its references and starts, and the counters the tests read.
#include <atomic>
#include <cstdint>

#include "FakeCom.h"
#include "execsupp/sharewire/SharewireInterfaces.h"

#define ZB_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int32_t> s_startups{0};
std::atomic<int32_t> s_cleanups{0};
std::atomic<int32_t> s_sessions{0};
std::atomic<int32_t> s_starts{0};

class FakeSession final : public FakeRefCounted<ITavroSession> {
public:
    FakeSession() { ++s_sessions; }
    ~FakeSession() override { --s_sessions; }
    HRESULT QueryInterface(GUID const&, void** out) override {
        *out = nullptr;
        return E_FAIL;
    }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Start() override {
        ++s_starts;
        return S_OK;
    }
};

}  // namespace

ZB_FAKE_EXPORT HRESULT NewTavroSession(ITavroSession** session) {
    *session = new FakeSession;
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT TavroSocketStartup(void) {
    ++s_startups;
    return S_OK;
}

ZB_FAKE_EXPORT HRESULT TavroSocketCleanup(void) {
    ++s_cleanups;
    return S_OK;
}

// Socket start-ups, clean-ups, sessions alive and session starts.
ZB_FAKE_EXPORT void FakeTavroCounts(int32_t out[4]) {
    out[0] = s_startups;
    out[1] = s_cleanups;
    out[2] = s_sessions;
    out[3] = s_starts;
}

// The reference count of a session of this library.
ZB_FAKE_EXPORT uint32_t FakeTavroRefs(ITavroSession* session) {
    return static_cast<FakeSession*>(session)->Refs();
}
