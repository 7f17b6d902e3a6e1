// The pending half of a VI-server operation that completes later: the
// issuing call returns 55 with the reference, the caller sets a callback
// and user data, and whoever completes the operation finishes it once.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class AppRefCore;
struct ZBObjParamRec;

inline constexpr int32_t kAsyncInProgress = 55;

class AsyncRef {
public:
    explicit AsyncRef(AppRefCore* owner);
    virtual ~AsyncRef() = default;
    AsyncRef(AsyncRef const&) = delete;
    AsyncRef& operator=(AsyncRef const&) = delete;

    virtual void UserCancel() = 0;
    virtual void Finish(int err, unsigned char* errText, void* conn) = 0;
    virtual char const* GetClassString() const = 0;
    virtual void DBPrint(char const* prefix);

    // Runs Finish the first time it is called, whichever thread calls;
    // false (and nothing done) after that.
    bool FinishOnce(int err, unsigned char* errText, void* conn);
    bool IsFinished() const { return m_finished.load(std::memory_order_acquire); }

    AsyncRef* next = nullptr;
    AppRefCore* owner;
    void* userData = nullptr;
    int32_t error = 0;
    unsigned char* errorText = nullptr;  // not owned; valid while Finish runs
    uint32_t startTime;
    // Names the request in its messages: from a process-wide counter, never
    // 0, so two waiting requests never share it.
    uint32_t const requestId;

protected:
    // Guards the callback of the derived classes against a cancel racing
    // the completion; held while the callback runs, which may cancel.
    std::recursive_mutex m_callbackLock;

private:
    std::atomic<bool> m_finished{false};
};

// A reference whose callback takes the reference as its own class: set,
// cancelled (null: nobody waits) and called once on completion.
template <class Self>
class AsyncCallback {
public:
    using Callback = void (*)(Self* ref, void* userData);

    void SetCallback(Callback callback, void* userData) {
        Self& self = static_cast<Self&>(*this);
        std::lock_guard<std::recursive_mutex> const lock(self.m_callbackLock);
        m_callback = callback;
        self.userData = userData;
    }
    Callback GetCallback() {
        std::lock_guard<std::recursive_mutex> const lock(static_cast<Self&>(*this).m_callbackLock);
        return m_callback;
    }

protected:
    void CancelCallback() { SetCallback(nullptr, nullptr); }
    // The start of a Finish: the result recorded; false when nobody waits
    // for it any more, so that the reply need not be read.
    bool RecordResult(int err, unsigned char* errText) {
        Self& self = static_cast<Self&>(*this);
        self.error = err;
        self.errorText = errText;
        return GetCallback() != nullptr;
    }
    // Calls the callback once; a cancelled one is not. A cancel on another
    // thread waits for a callback under way, so that once it returns the
    // caller's user data is no longer used.
    void Notify() {
        Self& self = static_cast<Self&>(*this);
        std::lock_guard<std::recursive_mutex> const lock(self.m_callbackLock);
        Callback const callback = m_callback;
        m_callback = nullptr;
        if (callback)
            callback(&self, self.userData);
    }

private:
    Callback m_callback = nullptr;
};

class MethAsyncRef : public AsyncRef, public AsyncCallback<MethAsyncRef> {
public:
    MethAsyncRef(AppRefCore* owner, uint32_t classId, int32_t selector, int32_t paramCount, ZBObjParamRec* params);
    void DBPrint(char const* prefix) override;

    uint32_t classId;
    int32_t selector;
    int32_t paramCount;
    ZBObjParamRec* params;

    friend class AsyncCallback<MethAsyncRef>;
};

class PropAsyncRefBase : public AsyncRef, public AsyncCallback<PropAsyncRefBase> {
public:
    PropAsyncRefBase(AppRefCore* owner, uint32_t classId, int32_t entryCount, ZBObjParamRec* entries);
    // Records the result and calls the callback; reading the reply's
    // entries belongs to the classes that wait for another engine.
    void Finish(int err, unsigned char* errText, void* conn) override;
    virtual void* GetOwnerVI() { return nullptr; }

    uint32_t classId;
    int32_t errorIndex = 0;
    int32_t entryError = 0;
    int32_t entryCount;
    ZBObjParamRec* entries;

    friend class AsyncCallback<PropAsyncRefBase>;
};
