/*
 * Nested scopes stay inert: only a scope whose own StartCloseOp succeeded calls FinishCloseOp.
 */
#include "editor/base/CloseOpScope.h"

#include "linker/LinkerServices.h"

CloseOpScope::CloseOpScope(int32_t a, int32_t b, int32_t c)
    : m_started(!LinkObj::CloseOpInProgress() && LinkObj::StartCloseOp(a, b, c) == mgNoErr) {}

CloseOpScope::~CloseOpScope() {
    Finish();
}

void CloseOpScope::Finish() {
    if (!m_started)
        return;
    // Cleared first, so the destructor does nothing after an explicit Finish.
    m_started = false;
    LinkObj::FinishCloseOp(0);
}
