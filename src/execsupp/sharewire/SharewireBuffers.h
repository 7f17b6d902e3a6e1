// The values a data connection received and no read has taken yet: a
// bounded first-in first-out queue of library values that keeps the last
// value, or a single stored value when the library lacks its value
// functions. Every operation runs under the connection lock.
#pragma once

#include <cstdint>
#include <deque>

#include "data/variant/ZbVariant.h"
#include "execsupp/sharewire/SharewireInterfaces.h"
#include "manager/report/MgErr.h"

inline constexpr int32_t kSWDefaultMaxBytes = 104857600;
inline constexpr int32_t kSWDefaultMaxPackets = 1;

class SharewireBuffer {
public:
    // Nonzero n: only a new empty value remains, not fresh; 0: only the newest.
    virtual MgErr Reset(int32_t n) = 0;
    // New limits; only the newest value remains.
    virtual MgErr ResetConstraints(int32_t maxBytes, int32_t maxPackets, int32_t diag) = 0;
    virtual MgErr Enqueue(IFlexData const* value) = 0;
    // The oldest value not read into out; the last one again when none is fresh.
    virtual MgErr Dequeue(IFlexData* out) = 0;
    virtual int32_t FreshDataAvailable() const = 0;
    virtual int32_t GetMaxBytes() const = 0;
    virtual int32_t GetMaxSamples() const = 0;
    virtual int32_t GetDiagsRequested() const = 0;
    virtual double GetBytesUtil() const = 0;
    virtual double GetSamplesUtil() const = 0;
    virtual int32_t GetNumBytes() const = 0;
    virtual int32_t GetNumSamples() const = 0;
    virtual ~SharewireBuffer() = default;
};

// The library's value functions.
struct QLSWDLLFlexMgr {
    QLSWCYKFlexSetAttributeProc setAttribute = nullptr;
    QLSWCYKFlexCopyProc copy = nullptr;
    QLSWCYKFlexDeleteProc remove = nullptr;
    QLSWCYKFlexGetSizeProc getSize = nullptr;
    QLSWCYKFlexCreateProc create = nullptr;
};

class FlexSharewireBuffer final : public SharewireBuffer {
public:
    // Every function of the table is set.
    explicit FlexSharewireBuffer(QLSWDLLFlexMgr const& functions);
    ~FlexSharewireBuffer() override;
    FlexSharewireBuffer(FlexSharewireBuffer const&) = delete;
    FlexSharewireBuffer& operator=(FlexSharewireBuffer const&) = delete;

    MgErr Reset(int32_t n) override;
    MgErr ResetConstraints(int32_t maxBytes, int32_t maxPackets, int32_t diag) override;
    MgErr Enqueue(IFlexData const* value) override;
    MgErr Dequeue(IFlexData* out) override;
    int32_t FreshDataAvailable() const override { return m_fresh; }
    int32_t GetMaxBytes() const override { return m_maxBytes; }
    int32_t GetMaxSamples() const override { return m_maxPackets; }
    int32_t GetDiagsRequested() const override { return m_diag; }
    double GetBytesUtil() const override;
    double GetSamplesUtil() const override;
    int32_t GetNumBytes() const override { return m_numBytes; }
    int32_t GetNumSamples() const override { return m_numPackets; }

private:
    int32_t SizeOf(IFlexData const* value) const;
    void Append(IFlexData* value);
    void DropOldest();
    // A double attribute on the value, through one value object of this buffer.
    void SetAttributeF64(IFlexData* value, char const* name, double number);

    QLSWDLLFlexMgr m_fn;
    int32_t m_maxBytes = kSWDefaultMaxBytes;
    int32_t m_maxPackets = kSWDefaultMaxPackets;
    int32_t m_numPackets = 0;
    int32_t m_numBytes = 0;
    std::deque<IFlexData*> m_queue;
    int32_t m_fresh = 0;
    int32_t m_diag = 0;
    IFlexData* m_attribute = nullptr;
};

class ZbVariantSharewireBuffer final : public SharewireBuffer {
public:
    ZbVariantSharewireBuffer();

    MgErr Reset(int32_t n) override;
    MgErr ResetConstraints(int32_t, int32_t, int32_t) override { return mgNoErr; }
    MgErr Enqueue(IFlexData const* value) override;
    MgErr Dequeue(IFlexData* out) override;
    int32_t FreshDataAvailable() const override { return m_fresh; }
    int32_t GetMaxBytes() const override { return kSWDefaultMaxBytes; }
    int32_t GetMaxSamples() const override { return kSWDefaultMaxPackets; }
    int32_t GetDiagsRequested() const override { return 0; }
    double GetBytesUtil() const override { return 1.0; }
    double GetSamplesUtil() const override { return 1.0; }
    int32_t GetNumBytes() const override { return 1; }
    int32_t GetNumSamples() const override { return 1; }

    ZbVariant const& Value() const { return m_value; }

private:
    void SetZero();

    int32_t m_fresh = 0;
    ZbVariant m_value;
};

// The buffer of a new connection: the queue when the library's value
// functions bind (tried once), else the single value.
SharewireBuffer* CreateSharewireBuffer();
// Forgets the binding and unloads its library (shutdown).
void SharewireBuffersUninit();
