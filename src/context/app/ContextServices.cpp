#include "context/app/ContextServices.h"

ContextServices& GetContextServices() {
    static ContextServices services;
    return services;
}

ContextCloseOpScope::ContextCloseOpScope(bool wanted, int32_t a, int32_t b, int32_t c) {
    ContextServices const& s = GetContextServices();
    if (!wanted || (s.closeOpInProgress && s.closeOpInProgress()))
        return;
    m_started = (s.startCloseOp ? s.startCloseOp(a, b, c) : mgNoErr) == mgNoErr;
}

ContextCloseOpScope::~ContextCloseOpScope() {
    ContextServices const& s = GetContextServices();
    if (m_started && s.finishCloseOp)
        s.finishCloseOp(0);
}
