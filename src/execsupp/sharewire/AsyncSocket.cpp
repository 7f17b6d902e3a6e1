/*
 * Runs a client socket on the network layer and reports its events to one callback object. After a
 * connect, StartWaitForData starts a read; each arrival is announced with OnDataArrived, in which
 * the callback fetches the bytes with Read before the next read reuses the buffer. Network and
 * timer events carry the socket's cookie, which Find turns into a counted reference, so an event
 * for a socket that is gone is dropped. m_mutex guards the connection, buffer and callback fields,
 * and is released before the callback is called. Write, by contrast, waits for its result.
 */
#include "execsupp/sharewire/AsyncSocket.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/AppInternals.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecPosting.h"
#include "execsupp/sharewire/DiagramSWGlobals.h"
#include "execsupp/sharewire/SharewireResults.h"
#include "manager/app/WindowManager.h"
#include "manager/net/NetAddress.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/AsyncSocket";

void Report(char const* text, _DebugOutputLevel level = kDWarn) {
    DebugStream(kModule, __LINE__, _rcsid_, level) << text;
}

// Guards finding a socket by its cookie against its last release.
std::mutex gFindMutex;

// One endpoint shared by all sockets; the mutex covers the text and the period, which are set and
// read by different callers.
struct DemoEndpoint {
    std::mutex mutex;
    std::string hostPort;
    int32_t periodMs = 2000;
};

DemoEndpoint& Demo() {
    // Built on first use, so it exists even for a call made while static objects are being
    // constructed.
    static DemoEndpoint demo;
    return demo;
}

HRESULT ToHResult(MgErr err) {
    return SWResult::MgErrToHResult(err);
}

// The bytes and the result of one write, held by the waiter and by each
// pending write of the socket layer; the last release frees it.
struct WriteRecord {
    // Copies the caller's bytes: a write may still be pending after the waiter gave up, when the
    // caller's buffer can be gone.
    WriteRecord(void const* data, int32_t n)
        : bytes(static_cast<unsigned char const*>(data), static_cast<unsigned char const*>(data) + n) {}
    void AddRef() { refs.fetch_add(1); }
    void Release() {
        if (refs.fetch_sub(1) == 1)
            delete this;
    }
    std::vector<unsigned char> bytes;
    std::atomic<MgErr> result{ncInProgress};
    // Starts at 1 for the creator, who must release it as well.
    std::atomic<int32_t> refs{1};
};

// "host:port": the host through the socket layer's parser, then the port.
void ParseDestination(std::string const& text, NetAddr* addr) {
    // The text must be no longer than kAsyncSocketMaxDestination, which Connect checks, or the
    // copy below would overrun the buffer. Without a colon the whole text is the host.
    std::size_t const colon = text.find(':');
    std::string const host = text.substr(0, colon);
    unsigned char pascal[kAsyncSocketMaxDestination + 1] = {};
    pascal[0] = static_cast<unsigned char>(host.size());
    std::memcpy(pascal + 1, host.data(), host.size());
    if (NCStrToAddr(pascal, addr) != mgNoErr || colon == std::string::npos)
        return;
    uint32_t port = 0;
    std::size_t i = colon + 1;
    // Stops at the first non-digit and as soon as the value passes 65535, so it cannot overflow.
    // "h:80x" gives port 80; "h:70000" ends at 70000 and leaves the port as the parser set it.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && port <= 0xFFFF; ++i)
        port = port * 10 + static_cast<uint32_t>(text[i] - '0');
    if (i > colon + 1 && port <= 0xFFFF)
        addr->port = static_cast<uint16_t>(port);
}

}  // namespace

void SetAsyncSocketDemoEndpoint(std::string const& hostPort, int32_t periodMs) {
    std::lock_guard<std::mutex> lock(Demo().mutex);
    Demo().hostPort = hostPort;
    Demo().periodMs = periodMs > 0 ? periodMs : 2000;
}

CQlZbAsyncSocketImp* CQlZbAsyncSocketImp::New() {
    auto* socket = new CQlZbAsyncSocketImp;
    socket->m_readPos = socket->m_buffer;
    {
        std::lock_guard<std::mutex> lock(gFindMutex);
        // The cookie is what network and timer events carry, so a socket without one is of no use
        // and New gives null.
        socket->m_cookie = gZBAS_CJ.IsValid() ? gZBAS_CJ.NewCookie(&socket) : 0;
    }
    if (!socket->m_cookie) {
        delete socket;
        return nullptr;
    }
    return socket;
}

CQlZbAsyncSocketImp::~CQlZbAsyncSocketImp() {
    if (m_readCallbackRunning.load())
        Report("Destroying ZB Asynchronous Socket when read callback is in progress\n");
    if (m_cookie) {
        // Takes the lock of Find, so a lookup either finishes before the cookie goes or no longer
        // finds it.
        std::lock_guard<std::mutex> lock(gFindMutex);
        gZBAS_CJ.DisposeCookie(m_cookie, nullptr);
    }
}

HRESULT CQlZbAsyncSocketImp::QueryInterface(GUID const&, void** out) {
    if (out)
        *out = nullptr;
    return E_FAIL;
}

uint32_t CQlZbAsyncSocketImp::AddRef() {
    return static_cast<uint32_t>(m_refs.fetch_add(1) + 1);
}

// Adds a reference only while the count is above zero. Find can meet a socket whose last reference
// is gone but whose cookie is not yet disposed; a plain AddRef would hand out an object that is
// being deleted. A failed exchange reloads refs, so the loop tests the current count again.
bool CQlZbAsyncSocketImp::TryAddRef() {
    int32_t refs = m_refs.load();
    while (refs > 0)
        if (m_refs.compare_exchange_weak(refs, refs + 1))
            return true;
    return false;
}

uint32_t CQlZbAsyncSocketImp::Release() {
    int32_t const left = m_refs.fetch_sub(1) - 1;
    if (left > 0)
        return static_cast<uint32_t>(left);
    // Closes the connection and sends OnClosed while the object is still whole.
    Disconnect();
    delete this;
    return 0;
}

// Gives a counted reference that the caller must release, or null when the cookie is unknown, the
// socket is on its way out, or it has no callback, as after Disconnect.
CQlZbAsyncSocketImp* CQlZbAsyncSocketImp::Find(uintptr_t cookie) {
    CQlZbAsyncSocketImp* socket = nullptr;
    {
        std::lock_guard<std::mutex> lock(gFindMutex);
        if (!gZBAS_CJ.IsValid() || gZBAS_CJ.GetCookieInfo(static_cast<MagicCookie_t>(cookie), &socket) != mgNoErr ||
            !socket || !socket->TryAddRef())
            return nullptr;
    }
    bool hasCallback = false;
    {
        std::lock_guard<std::mutex> lock(socket->m_mutex);
        hasCallback = socket->m_callback != nullptr;
    }
    if (!hasCallback) {
        // Both locks are free here, and must be: if this is the last reference, the destructor
        // takes gFindMutex and m_mutex is destroyed.
        socket->Release();
        return nullptr;
    }
    return socket;
}

IQLAsyncSocketCallback* CQlZbAsyncSocketImp::HeldCallback() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The reference is added under the lock, so that a Disconnect on another thread cannot release
    // the callback first. The caller releases it.
    if (m_callback)
        m_callback->AddRef();
    return m_callback;
}

// Calls the chosen callback method without holding m_mutex, so the callback may use the socket.
// The callback's answer replaces the result; without a callback the result comes back unchanged.
HRESULT CQlZbAsyncSocketImp::Notify(HRESULT (IQLAsyncSocketCallback::*slot)(HRESULT), HRESULT result) {
    IQLAsyncSocketCallback* const callback = HeldCallback();
    if (!callback)
        return result;
    HRESULT const answer = (callback->*slot)(result);
    callback->Release();
    return answer;
}

bool CQlZbAsyncSocketImp::StartDemo(std::string const& destination) {
    int32_t period = 0;
    {
        std::lock_guard<std::mutex> lock(Demo().mutex);
        // The destination must equal the demo endpoint character for character; an empty endpoint
        // matches none.
        if (Demo().hostPort.empty() || Demo().hostPort != destination)
            return false;
        period = Demo().periodMs;
    }
    Occurrence const occ = AllocOccur();
    OccHandler const handler = occ ? AllocOccurHdlr(occ, SocketCallbackProc, m_cookie) : 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_demoOcc = occ;
    m_demoHandler = handler;
    if (handler) {
        // The handler is armed before the occurrence is scheduled, so even a very short period
        // cannot fire unseen.
        OnOccurrence(handler, 0);
        OccurAtTime(occ, MilliSecs() + static_cast<uint32_t>(period));
    }
    return true;
}

// One tick of the demo timer: announces data, then arms the next tick with the period set by then.
void CQlZbAsyncSocketImp::SocketCallbackProc(uintptr_t cookie) {
    CQlZbAsyncSocketImp* const socket = Find(cookie);
    if (!socket)
        return;
    socket->Notify(&IQLAsyncSocketCallback::OnDataArrived, S_OK);
    int32_t period = 0;
    {
        std::lock_guard<std::mutex> lock(Demo().mutex);
        period = Demo().periodMs;
    }
    {
        std::lock_guard<std::mutex> lock(socket->m_mutex);
        // Tested again because the callback may have disconnected in OnDataArrived, which clears
        // the handler and ends the ticks.
        if (socket->m_demoHandler) {
            OnOccurrence(socket->m_demoHandler, 0);
            OccurAtTime(socket->m_demoOcc, MilliSecs() + static_cast<uint32_t>(period));
        }
    }
    socket->Release();
}

HRESULT CQlZbAsyncSocketImp::Connect(IQLAsyncSocketCallback* callback, IQLStr const*, IQLStr const* destination,
                                     int32_t timeout) {
    // Ends an earlier connection first, with OnClosed to its callback, before the new callback is
    // stored.
    Disconnect();
    int32_t const size = destination && destination->GetReadPtr() ? std::max(destination->GetSize(), 0) : 0;
    std::string const text = size ? std::string(destination->GetReadPtr(), static_cast<std::size_t>(size)) : "";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
        if (callback)
            callback->AddRef();
    }
    if (StartDemo(text))
        return S_OK;
    // These values stand when the destination is too long: the network is not asked, and the
    // callback hears of the invalid argument through OnConnected.
    MgErr err = mgArgErr;
    HRESULT result = kSWInvalidArg;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_destination = text;
        m_hasDestination = true;
        if (size <= kAsyncSocketMaxDestination) {
            std::memset(&m_addr, 0, sizeof m_addr);
            ParseDestination(text, &m_addr);
            // Called under the lock so that m_conn is stored before PrivateConnectCallback gets
            // on: its Find waits for the same mutex.
            err = NCConnect2(nullptr, &m_addr, PrivateConnectCallback, m_cookie, timeout, &m_conn, nullptr, 0);
            result = ToHResult(err);
        }
        m_status = result;
    }
    // PrivateConnectCallback reports the outcome later. Any other result is final and announced
    // below, and the callback's answer becomes the return value.
    if (err == ncInProgress)
        return result;
    if (err == mgNoErr)
        StartWaitForData();
    return Notify(&IQLAsyncSocketCallback::OnConnected, result);
}

int32_t CQlZbAsyncSocketImp::PrivateConnectCallback(NCEvt* evt, MagicCookie_t) {
    CQlZbAsyncSocketImp* const socket = Find(evt->arg);
    if (!socket)
        return 0;
    socket->Notify(&IQLAsyncSocketCallback::OnConnected, ToHResult(evt->result));
    if (evt->result == mgNoErr)
        socket->StartWaitForData();
    socket->Release();
    return 0;
}

HRESULT CQlZbAsyncSocketImp::GetActualSrcAddr(IQLStr*) {
    return E_NOTIMPL;
}

HRESULT CQlZbAsyncSocketImp::GetSrcAddr(IQLStr*) {
    return E_NOTIMPL;
}

HRESULT CQlZbAsyncSocketImp::Listen() {
    return E_NOTIMPL;
}

HRESULT CQlZbAsyncSocketImp::GetDstAddr(IQLStr* out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Answers S_OK with out untouched until a Connect has stored a destination; one that went to
    // the demo is not stored.
    if (!out || !m_hasDestination)
        return S_OK;
    int32_t const n = static_cast<int32_t>(m_destination.size());
    if (out->SetSize(n, true) >= 0 && out->GetWritePtr())
        std::memcpy(out->GetWritePtr(), m_destination.data(), m_destination.size());
    return S_OK;
}

HRESULT CQlZbAsyncSocketImp::Disconnect() {
    IQLAsyncSocketCallback* callback = nullptr;
    MagicCookie_t conn = 0;
    {
        // Takes the fields over and clears them in one locked step, so a second or concurrent call
        // finds nothing to close and OnClosed is sent once. With the callback cleared, Find also
        // turns away events that arrive late.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_demoHandler)
            DeallocOccurHdlr(m_demoHandler);
        if (m_demoOcc)
            DeallocOccur(m_demoOcc);
        m_demoHandler = 0;
        m_demoOcc = 0;
        conn = m_conn;
        m_conn = 0;
        m_readPending = 0;
        m_available = 0;
        callback = m_callback;
        m_callback = nullptr;
    }
    // Closing and notifying happen outside the lock, since network callbacks and the client's own
    // calls take it.
    HRESULT const result = conn ? ToHResult(NCClose(conn)) : S_OK;
    if (callback) {
        callback->OnClosed(result);
        callback->Release();
    }
    return result;
}

// Starts the next read, with three outcomes: pending, and PrivateReadCallback carries on; data at
// once, and a posted procedure announces it; or an error, and no new read is begun.
void CQlZbAsyncSocketImp::StartWaitForData() {
    MgErr err = mgNoErr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readPending)
            Report("Start waiting for data at unexpected state\n");
        // Empties the buffer, so bytes the callback did not fetch during OnDataArrived are
        // dropped.
        m_available = 0;
        m_readPos = m_buffer;
        // After a Disconnect there is no connection, and the cycle of reads ends here.
        if (!m_conn)
            return;
        int32_t count = kAsyncSocketBufferSize;
        // The lock is held until m_readPending is set; the read callback needs the same lock, so
        // it cannot clear the flag too early.
        err = NCRead2(m_conn, m_buffer, &count, -1, PrivateReadCallback, m_cookie, kNCReadImmediate);
        if (err == ncInProgress)
            m_readPending = 1;
        else if (err == mgNoErr)
            m_available = count;
    }
    if (err == mgNoErr) {
        // The posted procedure gets the bare pointer, so it needs a reference of its own.
        // HandleNewAsyncSocketData releases it, or the line below does when posting fails.
        AddRef();
        // Posting instead of calling the callback here keeps a run of immediate reads from nesting
        // ever deeper, since the handler calls StartWaitForData again.
        if (ExecPostUserProc(HandleNewAsyncSocketData, 0, 0, reinterpret_cast<intptr_t>(this), 0, 0, 0, 0,
                             nullptr) != mgNoErr)
            Release();
    } else if (err != ncInProgress) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "StartWaitForData:  unhandled NCRead2 error return of "
                                                          << err;
    }
}

int32_t CQlZbAsyncSocketImp::HandleNewAsyncSocketData(intptr_t posted, intptr_t, intptr_t, intptr_t) {
    auto* const socket = reinterpret_cast<CQlZbAsyncSocketImp*>(posted);
    IQLAsyncSocketCallback* const callback = socket->HeldCallback();
    // No callback means that the socket was disconnected after the post; then no further read is
    // started.
    if (callback) {
        {
            std::lock_guard<std::mutex> lock(socket->m_mutex);
            if (socket->m_readPending)
                Report("Handling new asynchronous socket data when waiting for data\n");
        }
        callback->OnDataArrived(S_OK);
        callback->Release();
        socket->StartWaitForData();
    }
    socket->Release();
    return 0;
}

int32_t CQlZbAsyncSocketImp::PrivateReadCallback(NCEvt* evt, MagicCookie_t) {
    CQlZbAsyncSocketImp* const socket = Find(evt->arg);
    if (!socket)
        return 0;
    // Read by the destructor, which logs a warning if the socket goes while this runs.
    socket->m_readCallbackRunning.store(1);
    // Only a closed connection ends the reading. Other errors reach the callback as the result of
    // OnDataArrived, and the next read is started.
    if (evt->result != ncConnClosedErr) {
        {
            std::lock_guard<std::mutex> lock(socket->m_mutex);
            socket->m_readPending = 0;
            socket->m_readPos = socket->m_buffer;
            // The count comes from the event and is held to the buffer's size, as Read copies by
            // it.
            socket->m_available = std::clamp(evt->u.io.done, 0, kAsyncSocketBufferSize);
        }
        socket->Notify(&IQLAsyncSocketCallback::OnDataArrived, ToHResult(evt->result));
        socket->StartWaitForData();
    } else {
        {
            std::lock_guard<std::mutex> lock(socket->m_mutex);
            socket->m_readPending = 0;
        }
        socket->Notify(&IQLAsyncSocketCallback::OnClosed, ToHResult(ncConnClosedErr));
    }
    socket->m_readCallbackRunning.store(0);
    socket->Release();
    return 0;
}

HRESULT CQlZbAsyncSocketImp::Read(void* buffer, int32_t n, int32_t* got) {
    int32_t delivered = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // While a read is pending the buffer belongs to the network layer, so nothing is
        // delivered.
        if (!m_readPending && buffer && n > 0) {
            delivered = std::min(n, m_available);
            std::memcpy(buffer, m_readPos, static_cast<std::size_t>(delivered));
            m_readPos += delivered;
            m_available -= delivered;
            // Asks the connection for the part the buffer could not give. With 60 bytes held and
            // 100 wanted, 40 are requested with a timeout of 0; if 15 come, the caller gets 75.
            if (n > delivered && m_conn) {
                int32_t more = n - delivered;
                // Without waiting: what was read counts even when the rest timed out.
                NCRead2(m_conn, static_cast<unsigned char*>(buffer) + delivered, &more, 0, nullptr, 0,
                        kNCReadImmediate);
                delivered += std::clamp(more, 0, n - delivered);
            }
        }
    }
    // The result is S_OK even when nothing was read; the count is what tells.
    if (got)
        *got = delivered;
    return S_OK;
}

int32_t CQlZbAsyncSocketImp::PrivateWriteCallback(NCEvt* evt, MagicCookie_t) {
    // Here the argument is the write record itself, not a cookie, so the write can finish after
    // the socket is gone.
    auto* const record = reinterpret_cast<WriteRecord*>(evt->arg);
    if (!record) {
        Report("Error code destination is invalid during write call back\n");
        return 0;
    }
    if (record->result.load() != ncInProgress)
        Report("Error code destination is invalid during write call back\n");
    // Stored before the release, because Write polls it and the release may free the record.
    record->result.store(evt->result);
    record->Release();
    return 0;
}

HRESULT CQlZbAsyncSocketImp::Write(void const* data, int32_t n, int32_t timeout) {
    // Keeps the socket alive while pause runs other work, which may release the caller's
    // reference.
    AddRef();
    bool const onUI = CurrentECIsUISystem() != 0;
    // Limits the wait here: a positive timeout as given, otherwise the general write timeout, at
    // least 1 ms.
    uint32_t const bound = static_cast<uint32_t>(timeout > 0 ? timeout : std::max(gSWWriteTimeout, 1));
    uint32_t const start = MilliSecs();
    // Lets messages on the UI thread and occurrences be handled during the wait, so that this
    // thread does not stall them.
    auto const pause = [onUI] {
        WSleep(1);
        if (onUI)
            ThMsgPump(0);
        OccurProcessCurrentGroup();
    };
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    auto const late = [&] { return MilliSecs() - start >= bound; };
    auto* const record = new WriteRecord(data, data && n > 0 ? n : 0);
    MgErr err = mgArgErr;
    for (;;) {
        MagicCookie_t conn = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Fetched anew for each attempt, so a Disconnect during a pause ends the retries with
            // ncConnClosedErr.
            conn = m_conn;
        }
        int32_t count = static_cast<int32_t>(record->bytes.size());
        // Must be set before the write starts, because the callback may store its result at once.
        record->result.store(ncInProgress);
        record->AddRef();
        err = conn ? NCWrite2(conn, record->bytes.data(), &count, timeout, PrivateWriteCallback,
                              reinterpret_cast<uintptr_t>(record))
                   : ncConnClosedErr;
        // The extra reference is for PrivateWriteCallback, which releases it; a write that is not
        // in progress gives it back here.
        if (err != ncInProgress)
            record->Release();
        if (err == ncInProgress) {
            while (record->result.load() == ncInProgress && !late())
                pause();
            err = record->result.load();
            // The waiter gives up, but the write stays pending, and its reference keeps the bytes
            // until the callback comes.
            if (err == ncInProgress)
                err = ncTimeOutErr;
        } else if (err == ncBusyErr && timeout == -1 && !late()) {
            // A busy connection is tried again only for a timeout of -1 and within the bound; with
            // other timeouts the busy error is returned at once.
            pause();
            continue;
        }
        break;
    }
    record->Release();
    HRESULT const result = ToHResult(err);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status = result;
    }
    // A count of 1 is the reference taken above: the others went during the wait, so nobody is
    // notified and the release below destroys the socket.
    if (m_refs.load() <= 1)
        Report("no one to return messages to", kDPrintf);
    else
        Notify(&IQLAsyncSocketCallback::OnWriteDone, result);
    Release();
    return result;
}

HRESULT CQlZbAsyncSocketImp::GetStatus() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

HRESULT CQlZbAsyncSocketImp::SetStatus(HRESULT status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = status;
    return S_OK;
}

void* NewAsyncTCPSocket() {
    // Converted to the interface before it becomes void*, so the receiver must cast it back to
    // IQLAsyncSocket. Null when New failed.
    return static_cast<IQLAsyncSocket*>(CQlZbAsyncSocketImp::New());
}
