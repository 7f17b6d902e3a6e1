#include "execsupp/sharewire/SharewireBuffers.h"

#include <mutex>

#include "data/core/NumericBuiltInTDs.h"
#include "manager/app/ExternalCode.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/SharewireBuffers";
// The single value's type until a value arrives.
constexpr int32_t kInt32Code = 0x03;

}  // namespace

FlexSharewireBuffer::FlexSharewireBuffer(QLSWDLLFlexMgr const& functions) : m_fn(functions) {
    IFlexData* empty = nullptr;
    if (m_fn.create(&empty, 0) >= 0 && empty)
        Append(empty);
}

FlexSharewireBuffer::~FlexSharewireBuffer() {
    for (IFlexData* value : m_queue)
        m_fn.remove(value, 0);
    if (m_attribute)
        m_fn.remove(m_attribute, 0);
}

int32_t FlexSharewireBuffer::SizeOf(IFlexData const* value) const {
    int32_t size = 0;
    if (m_fn.getSize(value, &size) < 0 || size < 0)
        return 0;
    return size;
}

void FlexSharewireBuffer::Append(IFlexData* value) {
    m_queue.push_back(value);
    ++m_numPackets;
    m_numBytes += SizeOf(value);
}

void FlexSharewireBuffer::DropOldest() {
    IFlexData* oldest = m_queue.front();
    m_queue.pop_front();
    --m_numPackets;
    m_numBytes -= SizeOf(oldest);
    m_fn.remove(oldest, 0);
}

MgErr FlexSharewireBuffer::Reset(int32_t n) {
    if (n != 0) {
        m_fresh = 0;
        IFlexData* empty = nullptr;
        if (m_fn.create(&empty, n) >= 0 && empty)
            Append(empty);
        return Reset(0);
    }
    while (m_queue.size() > 1)
        DropOldest();
    if (m_queue.empty()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Sharewire buffer inconsistency\n";
        m_numPackets = 0;
        m_numBytes = 0;
        return mgNoErr;
    }
    m_numPackets = 1;
    m_numBytes = SizeOf(m_queue.front());
    return mgNoErr;
}

MgErr FlexSharewireBuffer::ResetConstraints(int32_t maxBytes, int32_t maxPackets, int32_t diag) {
    m_maxBytes = maxBytes;
    m_maxPackets = maxPackets;
    m_diag = diag;
    return Reset(0);
}

MgErr FlexSharewireBuffer::Enqueue(IFlexData const* value) {
    if (!m_fresh) {
        if (m_numPackets != 1)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Sharewire buffering inconsistency\n";
        while (!m_queue.empty())
            DropOldest();
        m_numPackets = 0;
        m_numBytes = 0;
    }
    int64_t const size = SizeOf(value);
    while (!m_queue.empty() && (int64_t{m_numPackets} + 1 > m_maxPackets || m_numBytes + size > m_maxBytes))
        DropOldest();
    IFlexData* copy = nullptr;
    if (m_fn.copy(value, &copy) >= 0 && copy) {
        Append(copy);
        m_fresh = 1;
    }
    return mgNoErr;
}

void FlexSharewireBuffer::SetAttributeF64(IFlexData* value, char const* name, double number) {
    if (!m_fn.setAttribute)
        return;
    if (!m_attribute && (m_fn.create(&m_attribute, 0) < 0 || !m_attribute)) {
        m_attribute = nullptr;
        return;
    }
    m_attribute->SetF64(number);
    m_fn.setAttribute(value, name, m_attribute);
}

MgErr FlexSharewireBuffer::Dequeue(IFlexData* out) {
    if (m_queue.empty()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Dequeue: Sharewire buffer is empty\n";
        return mgNoErr;
    }
    IFlexData* const oldest = m_queue.front();
    bool const unlinked = m_queue.size() > 1;
    if (unlinked) {
        m_queue.pop_front();
        --m_numPackets;
        m_numBytes -= SizeOf(oldest);
    } else {
        m_fresh = 0;
    }
    if (m_diag == 1) {
        SetAttributeF64(oldest, "Utilization (Packets)", GetSamplesUtil());
        SetAttributeF64(oldest, "Utilization (Bytes)", GetBytesUtil());
    }
    if (out)
        out->SetFlexData(oldest);
    if (unlinked)
        m_fn.remove(oldest, 0);
    return mgNoErr;
}

double FlexSharewireBuffer::GetBytesUtil() const {
    return m_maxBytes ? static_cast<double>(m_numBytes) / m_maxBytes : 0.0;
}

double FlexSharewireBuffer::GetSamplesUtil() const {
    return m_maxPackets ? static_cast<double>(m_numPackets) / m_maxPackets : 0.0;
}

ZbVariantSharewireBuffer::ZbVariantSharewireBuffer() {
    SetZero();
}

void ZbVariantSharewireBuffer::SetZero() {
    int32_t const zero = 0;
    m_value.SetContents(&zero, NumericBuiltInTD(kInt32Code), 0, 0, 0);
}

MgErr ZbVariantSharewireBuffer::Reset(int32_t n) {
    if (n != 0) {
        SetZero();
        m_fresh = 0;
    }
    return mgNoErr;
}

MgErr ZbVariantSharewireBuffer::Enqueue(IFlexData const* value) {
    m_value.SetFlexData(value);
    m_fresh = 1;
    return mgNoErr;
}

MgErr ZbVariantSharewireBuffer::Dequeue(IFlexData* out) {
    if (!out) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "failed to cast pIFlex to pZbVariant\n";
        return mgNoErr;
    }
    out->SetFlexData(&m_value);
    m_fresh = 0;
    return mgNoErr;
}

namespace {

struct SharewireBufferMgr {
    std::mutex mutex;
    bool s_attemptedToLoadFuncPtrs = false;
    HRESULT s_hrLoadFuncPtrs = E_FAIL;
    MODULE_ID library = nullptr;
    QLSWDLLFlexMgr s_QLSWDLLFlexMgr;
};

SharewireBufferMgr& Mgr() {
    static SharewireBufferMgr mgr;
    return mgr;
}

template <class Proc>
bool Bind(MODULE_ID library, char const* name, Proc* out) {
    void* entry = nullptr;
    if (FindExternalSymbol(name, &library, &entry) != mgNoErr || !entry)
        return false;
    *out = reinterpret_cast<Proc>(entry);
    return true;
}

HRESULT BindFlexFunctions(SharewireBufferMgr& mgr) {
    if (LoadResourceDirLibrary(kSharewireLibraryName, &mgr.library) != mgNoErr) {
        mgr.library = nullptr;
        return E_FAIL;
    }
    QLSWDLLFlexMgr fn;
    bool const bound = Bind(mgr.library, "QLSWCYKFlexSetAttribute", &fn.setAttribute) &&
                       Bind(mgr.library, "QLSWCYKFlexCopy", &fn.copy) &&
                       Bind(mgr.library, "QLSWCYKFlexDelete", &fn.remove) &&
                       Bind(mgr.library, "QLSWCYKFlexGetSize", &fn.getSize) &&
                       Bind(mgr.library, "QLSWCYKFlexCreate", &fn.create);
    if (!bound)
        return E_FAIL;
    mgr.s_QLSWDLLFlexMgr = fn;
    return S_OK;
}

}  // namespace

SharewireBuffer* CreateSharewireBuffer() {
    SharewireBufferMgr& mgr = Mgr();
    std::lock_guard<std::mutex> lock(mgr.mutex);
    if (!mgr.s_attemptedToLoadFuncPtrs) {
        mgr.s_attemptedToLoadFuncPtrs = true;
        mgr.s_hrLoadFuncPtrs = BindFlexFunctions(mgr);
    }
    if (mgr.s_hrLoadFuncPtrs < 0)
        return new ZbVariantSharewireBuffer;
    return new FlexSharewireBuffer(mgr.s_QLSWDLLFlexMgr);
}

void SharewireBuffersUninit() {
    SharewireBufferMgr& mgr = Mgr();
    std::lock_guard<std::mutex> lock(mgr.mutex);
    if (mgr.library)
        UnloadExternalLibrary(mgr.library);
    mgr.library = nullptr;
    mgr.s_attemptedToLoadFuncPtrs = false;
    mgr.s_hrLoadFuncPtrs = E_FAIL;
    mgr.s_QLSWDLLFlexMgr = QLSWDLLFlexMgr{};
}
