// The asynchronous TCP socket that the engine lends the data-connection
// library, over the engine's socket layer. Completions reach the library's
// callback (3 connected, 5 data arrived, 6 write done, 7 closed); a socket
// is found from a completion by its cookie in the socket jar, and a
// completion holds a reference while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "execsupp/sharewire/SharewireInterfaces.h"
#include "manager/net/TCPConnections.h"
#include "manager/threads/OccurrenceManager.h"

// The longest destination text, host and port ("host:port").
inline constexpr int32_t kAsyncSocketMaxDestination = 255;
inline constexpr int32_t kAsyncSocketBufferSize = 2048;

// The demonstration endpoint: a destination never connected, whose socket
// reports data arrived every period instead. None by default.
void SetAsyncSocketDemoEndpoint(std::string const& hostPort, int32_t periodMs);

class CQlZbAsyncSocketImp final : public IQLAsyncSocket {
public:
    // A socket with its cookie in the socket jar; null without one.
    static CQlZbAsyncSocketImp* New();

    HRESULT QueryInterface(GUID const& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // A destination longer than kAsyncSocketMaxDestination is refused
    // (0x80070057) as a connect that failed at once.
    HRESULT Connect(IQLAsyncSocketCallback* callback, IQLStr const* source, IQLStr const* destination,
                    int32_t timeout) override;
    HRESULT GetActualSrcAddr(IQLStr* out) override;
    HRESULT GetSrcAddr(IQLStr* out) override;
    HRESULT GetDstAddr(IQLStr* out) override;
    HRESULT Listen() override;
    HRESULT Disconnect() override;
    HRESULT Read(void* buffer, int32_t n, int32_t* got) override;
    // Waits for the write at most the time-out (the write time-out of the
    // data connections when it is -1); the bytes and the result live in a
    // record that the pending write holds, so a write completing after the
    // wait ended stores into nothing the caller owns.
    HRESULT Write(void const* data, int32_t n, int32_t timeout) override;
    HRESULT GetStatus() override;
    HRESULT SetStatus(HRESULT status) override;

private:
    CQlZbAsyncSocketImp() = default;
    ~CQlZbAsyncSocketImp() override;

    // The socket of the cookie with a reference added; null when it is gone
    // or has no callback.
    static CQlZbAsyncSocketImp* Find(uintptr_t cookie);
    static int32_t PrivateConnectCallback(NCEvt* evt, MagicCookie_t conn);
    static int32_t PrivateReadCallback(NCEvt* evt, MagicCookie_t conn);
    static int32_t PrivateWriteCallback(NCEvt* evt, MagicCookie_t conn);
    static int32_t HandleNewAsyncSocketData(intptr_t socket, intptr_t, intptr_t, intptr_t);
    static void SocketCallbackProc(uintptr_t cookie);

    bool TryAddRef();
    // The callback with a reference for the caller; null when none.
    IQLAsyncSocketCallback* HeldCallback();
    void StartWaitForData();
    bool StartDemo(std::string const& destination);
    HRESULT Notify(HRESULT (IQLAsyncSocketCallback::*slot)(HRESULT), HRESULT result);

    // Guards every field below; never held while the callback runs.
    std::mutex m_mutex;
    MagicCookie_t m_conn = 0;
    MagicCookie_t m_cookie = 0;
    NetAddr m_addr{};
    IQLAsyncSocketCallback* m_callback = nullptr;
    std::string m_destination;
    bool m_hasDestination = false;
    HRESULT m_status = S_OK;
    std::atomic<int32_t> m_refs{1};
    int32_t m_readPending = 0;
    int32_t m_available = 0;
    unsigned char* m_readPos = nullptr;
    unsigned char m_buffer[kAsyncSocketBufferSize] = {};
    std::atomic<int32_t> m_readCallbackRunning{0};
    Occurrence m_demoOcc = 0;
    OccHandler m_demoHandler = 0;
};

// Class 1 of the class factory.
void* NewAsyncTCPSocket();
