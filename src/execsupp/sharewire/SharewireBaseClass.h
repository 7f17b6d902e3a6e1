// The engine's side of one connection of the data-connection library: the
// library's connection object, the callbacks the library makes, and the
// forwarders to the connection object.
#pragma once

#include <atomic>
#include <cstdint>

#include "execsupp/sharewire/SharewireInterfaces.h"
#include "execsupp/sharewire/SharewireResults.h"
#include "manager/report/MgErr.h"

class SharewireBaseClass : public ISharewireCallback {
public:
    // Loads and binds the library when needed and asks it for a connection;
    // a failure stays in LoadResult and leaves no connection.
    SharewireBaseClass();
    SharewireBaseClass(SharewireBaseClass const&) = delete;
    SharewireBaseClass& operator=(SharewireBaseClass const&) = delete;

    // Succeeds only for the identity interface, with a reference added.
    HRESULT QueryInterface(GUID const& iid, void** out) override;
    uint32_t AddRef() override;
    // At 0 the object is deleted.
    uint32_t Release() override;
    HRESULT OnDataUpdated(void* context, IFlexData const* value) override;
    HRESULT OnStatusUpdated(void* context, YKSWStatus status, HRESULT error, IQLStr const* message) override;
    // The protocol session (a reference added), whatever the names.
    HRESULT GetUserSession(IQLStr const* name, IQLStr const* user, ISWUnknown** out) override;

    virtual ~SharewireBaseClass();

    // Each forwards to the connection object; 0x800401F8 without one.
    virtual HRESULT SetCallback(void* context, ISharewireCallback* callback);
    // Sets this object as the callback, then connects.
    virtual HRESULT ConnectTo(IQLStr const* url, int32_t accessMode, int32_t flag);
    // Disconnects, then removes the callback: nothing arrives after it.
    virtual HRESULT Disconnect();
    virtual HRESULT GetFDTarget(IFlexData** target);
    virtual HRESULT SetFDTarget(IFlexData* target);
    virtual HRESULT SetFlexData(IFlexData const* value);
    virtual HRESULT GetFlexData(IFlexData* value) const;
    virtual HRESULT GetLastMessage(IQLStr* message) const;
    virtual HRESULT GetActualURL(IQLStr* url) const;
    virtual HRESULT GetDataUpdated() const;
    virtual HRESULT GetStatusUpdated() const;
    virtual HRESULT GetLastStatus(void** context, YKSWStatus* status, HRESULT* error, IQLStr* message) const;
    virtual HRESULT Update(int32_t accessMode);
    // Only libraries that accept buffer limits are asked; 0 for the others.
    HRESULT SetBufferLimits(int32_t maxBytes, int32_t maxPackets);

    // 0, or the error of loading the library or binding it.
    MgErr LoadResult() const { return m_loadResult; }
    // 1143 when the library is missing, for the primitives.
    MgErr LibraryError() const { return m_loadResult != mgNoErr ? kSWLibraryErr : mgNoErr; }
    bool BufferSizesSupported() const { return m_bufferSizes; }

private:
    ISWConnection* m_connection = nullptr;
    // Library threads call AddRef and Release: atomic.
    std::atomic<uint32_t> m_refCount{1};
    MgErr m_loadResult = mgNoErr;
    bool m_bufferSizes = false;
};
