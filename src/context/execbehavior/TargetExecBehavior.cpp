#include "context/execbehavior/TargetExecBehavior.h"

#include "context/target/ContextLink.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

TargetExecBehavior::~TargetExecBehavior() {
    if (m_refCount.load() != 0)
        DebugStream("context/TargetExecBehavior", __LINE__, _rcsid_, kDWarn) << "Premature deletion of TargetExec";
}

int32_t TargetExecBehavior::AddRef() {
    return ++m_refCount;
}

int32_t TargetExecBehavior::Release() {
    int32_t count = m_refCount.load();
    while (count > 0 && !m_refCount.compare_exchange_weak(count, count - 1)) {
    }
    if (count > 1)
        return count - 1;
    delete this;
    return 0;
}

MgErr TargetExecBehavior::Go(DataSpace*) {
    return mgArgErr;
}

MgErr TargetExecBehavior::AcquireGoRights(VirtualInstrument*, DataSpace*) {
    return mgNoErr;
}

void TargetExecBehavior::CallGoProcSelect(DataSpace*, int32_t) {}

ZBTarget* TargetExecBehavior::GetZBTarget() const {
    return ZBContextTarget(m_context);
}

int32_t TargetExecBehavior::RTProtoServer() {
    return 0;
}

RTProtocol* TargetExecBehavior::GetRTProtocol() {
    return nullptr;
}

RDProtocolGlobals* TargetExecBehavior::GetRemoteDebugProtocol() {
    return nullptr;
}

int32_t TargetExecBehavior::IsRemoteExecution() {
    return 0;
}

int32_t TargetExecBehavior::isOnLine() {
    return 0;
}
