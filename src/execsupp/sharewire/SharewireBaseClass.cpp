#include "execsupp/sharewire/SharewireBaseClass.h"

#include <cstdio>

#include "editor/appres/ZBClassInstance.h"
#include "execsupp/sharewire/SharewireLibrary.h"
#include "execsupp/sharewire/TavroSession.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/SharewireBaseClass";

}  // namespace

SharewireBaseClass::SharewireBaseClass() {
    SharewireEntryPoints entries;
    m_loadResult = SharewireBindLibrary(&entries);
    if (m_loadResult != mgNoErr)
        return;
    entries.setClassCreator(CreateZBClassInstance);
    ISWConnection* connection = nullptr;
    HRESULT const made = entries.createInstance(nullptr, kSharewireInstanceKey, &connection, 0);
    if (made < 0 && connection) {
        connection->Release();
        connection = nullptr;
    }
    m_connection = connection;
    if (entries.getModuleInfo) {
        int32_t version = 0;
        entries.getModuleInfo(kSharewireVersionSelector, &version);
        m_bufferSizes = version > kSharewireLastVersionWithoutLimits;
    }
}

SharewireBaseClass::~SharewireBaseClass() {
    if (m_connection)
        m_connection->Release();
    m_connection = nullptr;
}

HRESULT SharewireBaseClass::QueryInterface(GUID const& iid, void** out) {
    if (!out)
        return kSWInvalidArg;
    if (!SWSameGUID(iid, kSWIdentityIID)) {
        *out = nullptr;
        return E_FAIL;
    }
    AddRef();
    *out = static_cast<ISWUnknown*>(this);
    return S_OK;
}

uint32_t SharewireBaseClass::AddRef() {
    return ++m_refCount;
}

uint32_t SharewireBaseClass::Release() {
    uint32_t const left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SharewireBaseClass::OnDataUpdated(void* context, IFlexData const* value) {
    unsigned long const top = value ? static_cast<unsigned long>(static_cast<uint32_t>(value->GetTopType())) : 0ul;
    char hex[24];
    std::snprintf(hex, sizeof hex, "%lx", top);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "OnDataUpdated[" << context << "] TopType[" << hex << "]\n";
    return S_OK;
}

HRESULT SharewireBaseClass::OnStatusUpdated(void*, YKSWStatus, HRESULT, IQLStr const*) {
    return S_OK;
}

HRESULT SharewireBaseClass::GetUserSession(IQLStr const*, IQLStr const*, ISWUnknown** out) {
    if (!out)
        return kSWInvalidArg;
    *out = GetTavroSession();
    return S_OK;
}

HRESULT SharewireBaseClass::SetCallback(void* context, ISharewireCallback* callback) {
    return m_connection ? m_connection->SetCallback(context, callback) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::ConnectTo(IQLStr const* url, int32_t accessMode, int32_t flag) {
    if (!m_connection)
        return kSWNoLibrary;
    m_connection->SetCallback(nullptr, this);
    return m_connection->ConnectTo(url, accessMode, flag);
}

HRESULT SharewireBaseClass::Disconnect() {
    if (!m_connection)
        return kSWNoLibrary;
    HRESULT const result = m_connection->Disconnect();
    m_connection->SetCallback(nullptr, nullptr);
    return result;
}

HRESULT SharewireBaseClass::GetFDTarget(IFlexData** target) {
    return m_connection ? m_connection->GetFDTarget(target) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::SetFDTarget(IFlexData* target) {
    return m_connection ? m_connection->SetFDTarget(target) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::SetFlexData(IFlexData const* value) {
    return m_connection ? m_connection->SetFlexData(value) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::GetFlexData(IFlexData* value) const {
    return m_connection ? m_connection->GetFlexData(value) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::GetLastMessage(IQLStr* message) const {
    return m_connection ? m_connection->GetLastStatus(nullptr, nullptr, nullptr, message) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::GetActualURL(IQLStr* url) const {
    return m_connection ? m_connection->GetActualURL(url) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::GetDataUpdated() const {
    return m_connection ? m_connection->GetDataUpdated() : kSWNoLibrary;
}

HRESULT SharewireBaseClass::GetStatusUpdated() const {
    return m_connection ? m_connection->GetStatusUpdated() : kSWNoLibrary;
}

HRESULT SharewireBaseClass::GetLastStatus(void** context, YKSWStatus* status, HRESULT* error,
                                          IQLStr* message) const {
    return m_connection ? m_connection->GetLastStatus(context, status, error, message) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::Update(int32_t accessMode) {
    return m_connection ? m_connection->Update(accessMode) : kSWNoLibrary;
}

HRESULT SharewireBaseClass::SetBufferLimits(int32_t maxBytes, int32_t maxPackets) {
    if (!m_connection)
        return kSWNoLibrary;
    return m_bufferSizes ? m_connection->SetBufferLimits(maxBytes, maxPackets) : S_OK;
}
