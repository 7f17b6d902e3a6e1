// The contract between the engine and the data-connection library and the
// protocol library: module names, the agreed constant, the entry points and
// the component interfaces. Both sides are compiled by the same compiler, so
// the slot order of each interface (two destructor slots included) is the
// declaration order. Header only: the libraries include it alone.
#pragma once

#include <cstdint>

#include "context/target/Guid.h"
#include "data/variant/IFlexData.h"

// File names, looked for in the engine's resource folder.
inline constexpr char kSharewireLibraryName[] = "zbsharewire.so";
inline constexpr char kTavroLibraryName[] = "tavrort.out";

// The second argument of QLSWCreateInstance ("ZBSW").
inline constexpr uint32_t kSharewireInstanceKey = 0x5A425357u;
// QLGetModuleInfo's version selector, and the last version without buffer limits.
inline constexpr int32_t kSharewireVersionSelector = 2;
inline constexpr int32_t kSharewireLastVersionWithoutLimits = 419;

// Results beside those of the buffer interfaces.
inline constexpr HRESULT kSWInvalidArg = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT kSWNoLibrary = static_cast<HRESULT>(0x800401F8u);

// Connection statuses: 1 and 5 not (yet) connected, 2 and 3 connected,
// 4 failed or closed.
enum YKSWStatus : int32_t {
    kSWStatusConnecting = 1,
    kSWStatusActive = 2,
    kSWStatusUpdated = 3,
    kSWStatusClosed = 4,
    kSWStatusReconnecting = 5
};

// Access mode bits; the others pass to the library unchanged.
enum YKSWAccessModes : int32_t { kSWRead = 2, kSWWrite = 4, kSWBuffered = 8 };

// The identity interface, the only one the engine's objects answer.
inline constexpr GUID kSWIdentityIID = {0x00000000u, 0x0000u, 0x0000u, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

inline bool SWSameGUID(GUID const& a, GUID const& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

class ISWUnknown {
public:
    virtual HRESULT QueryInterface(GUID const& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};

// What the library calls back on its own threads.
class ISharewireCallback : public ISWUnknown {
public:
    virtual HRESULT OnDataUpdated(void* context, IFlexData const* value) = 0;
    virtual HRESULT OnStatusUpdated(void* context, YKSWStatus status, HRESULT error, IQLStr const* message) = 0;
    virtual HRESULT GetUserSession(IQLStr const* name, IQLStr const* user, ISWUnknown** out) = 0;
};

// One connection object of the library.
class ISWConnection : public ISWUnknown {
public:
    virtual HRESULT SetCallback(void* context, ISharewireCallback* callback) = 0;         // 3
    virtual HRESULT ConnectTo(IQLStr const* url, int32_t accessMode, int32_t flag) = 0;   // 4
    virtual HRESULT Disconnect() = 0;                                                     // 5
    virtual HRESULT Update(int32_t accessMode) = 0;                                       // 6
    virtual HRESULT GetFDTarget(IFlexData** target) = 0;                                  // 7
    virtual HRESULT SetFDTarget(IFlexData* target) = 0;                                   // 8
    virtual HRESULT SetFlexData(IFlexData const* value) = 0;                              // 9
    virtual HRESULT GetFlexData(IFlexData* value) const = 0;                              // 10
    // Any pointer may be null.
    virtual HRESULT GetLastStatus(void** context, YKSWStatus* status, HRESULT* error, IQLStr* message) const = 0;
    virtual ~ISWConnection() = default;                                                   // 12, 13
    virtual HRESULT GetActualURL(IQLStr* url) const = 0;                                  // 14
    virtual int32_t GetDataUpdated() const = 0;                                           // 15
    virtual int32_t GetStatusUpdated() const = 0;                                         // 16
#define ZB_SW_RESERVED_SLOT(n) virtual HRESULT Reserved##n() = 0;
    ZB_SW_RESERVED_SLOT(17) ZB_SW_RESERVED_SLOT(18) ZB_SW_RESERVED_SLOT(19) ZB_SW_RESERVED_SLOT(20)
    ZB_SW_RESERVED_SLOT(21) ZB_SW_RESERVED_SLOT(22) ZB_SW_RESERVED_SLOT(23) ZB_SW_RESERVED_SLOT(24)
    ZB_SW_RESERVED_SLOT(25) ZB_SW_RESERVED_SLOT(26) ZB_SW_RESERVED_SLOT(27) ZB_SW_RESERVED_SLOT(28)
    ZB_SW_RESERVED_SLOT(29) ZB_SW_RESERVED_SLOT(30)
#undef ZB_SW_RESERVED_SLOT
    // Only for versions above kSharewireLastVersionWithoutLimits.
    virtual HRESULT SetBufferLimits(int32_t maxBytes, int32_t maxPackets) = 0;            // 31
};

// The protocol library's process-wide session; slot 5 starts it.
class ITavroSession : public ISWUnknown {
public:
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Start() = 0;
};

typedef HRESULT (*SWSessionProvider)(IQLStr const* user, ISWUnknown** out);

// The registry of named session providers, from class 2 of the class creator.
class IZBUserSessionManager : public ISWUnknown {
public:
    virtual HRESULT GetUserSession(IQLStr const* name, IQLStr const* user, ISWUnknown** out) = 0;
    virtual HRESULT RegisterSessionProvider(IQLStr const* name, SWSessionProvider provider) = 0;
    virtual HRESULT UnregisterSessionProvider(IQLStr const* name) = 0;
    virtual ~IZBUserSessionManager() = default;
};

// The library's side of an asynchronous socket: each completion with one result.
class IQLAsyncSocketCallback : public ISWUnknown {
public:
    virtual HRESULT OnConnected(HRESULT result) = 0;     // 3
    virtual HRESULT Reserved4() = 0;                     // 4
    virtual HRESULT OnDataArrived(HRESULT result) = 0;   // 5
    virtual HRESULT OnWriteDone(HRESULT result) = 0;     // 6
    virtual HRESULT OnClosed(HRESULT result) = 0;        // 7
};

// The asynchronous TCP socket the engine lends the library (class 1).
class IQLAsyncSocket : public ISWUnknown {
public:
    virtual HRESULT Connect(IQLAsyncSocketCallback* callback, IQLStr const* source, IQLStr const* destination,
                            int32_t timeout) = 0;                       // 3
    virtual HRESULT GetActualSrcAddr(IQLStr* out) = 0;                  // 4
    virtual HRESULT GetSrcAddr(IQLStr* out) = 0;                        // 5
    virtual HRESULT GetDstAddr(IQLStr* out) = 0;                        // 6
    virtual HRESULT Listen() = 0;                                       // 7
    virtual HRESULT Disconnect() = 0;                                   // 8
    virtual HRESULT Read(void* buffer, int32_t n, int32_t* got) = 0;   // 9
    virtual HRESULT Write(void const* data, int32_t n, int32_t timeout) = 0;  // 10
    virtual HRESULT GetStatus() = 0;                                    // 11
    virtual ~IQLAsyncSocket() = default;                                // 12, 13
    virtual HRESULT SetStatus(HRESULT status) = 0;                      // 14
};

struct THTHREADREC;

// The thread provider the engine lends the library (class 8).
class IQLAsyncSocketThreadProvider : public ISWUnknown {
public:
    virtual HRESULT CreateZBThread(int32_t (*fn)(void*), void* arg) = 0;  // 3
    virtual HRESULT CreateZBThread(int32_t (*fn)(void*), void* arg, void (*wakeup)(void*),
                                   void* wakeupArg) = 0;                    // 4
    virtual HRESULT ChkOccurrences() = 0;                                  // 5
    virtual HRESULT GetLastThread(THTHREADREC*** out) = 0;                 // 6
    virtual HRESULT DestroyZBThread(THTHREADREC** thread) = 0;             // 7
    virtual ~IQLAsyncSocketThreadProvider() = default;                     // 8, 9
};

extern "C" {

typedef void* (*SWClassCreator)(int32_t classNumber);

// The data-connection library's entry points.
typedef HRESULT (*QLSetZBClassCreatorProc)(SWClassCreator creator);
typedef HRESULT (*QLSWCreateInstanceProc)(void* outer, uint32_t key, ISWConnection** out, int32_t reserved);
typedef HRESULT (*QLSWTerminateAppProc)(void);
typedef HRESULT (*QLGetModuleInfoProc)(int32_t selector, int32_t* value);

// Its value functions.
typedef HRESULT (*QLSWCYKFlexSetAttributeProc)(IFlexData* value, char const* name, IFlexData* attribute);
typedef HRESULT (*QLSWCYKFlexCopyProc)(IFlexData const* value, IFlexData** copy);
typedef HRESULT (*QLSWCYKFlexDeleteProc)(IFlexData* value, int32_t reserved);
typedef HRESULT (*QLSWCYKFlexGetSizeProc)(IFlexData const* value, int32_t* size);
typedef HRESULT (*QLSWCYKFlexCreateProc)(IFlexData** value, int32_t kind);

// The protocol library's entry points.
typedef HRESULT (*NewTavroSessionProc)(ITavroSession** session);
typedef HRESULT (*TavroSocketStartupProc)(void);
typedef HRESULT (*TavroSocketCleanupProc)(void);

}  // extern "C"
