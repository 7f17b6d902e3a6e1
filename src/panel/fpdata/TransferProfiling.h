// The calling VI's profiling clock stands still while a transfer runs; the
// time goes to the profile record when one is given.
#pragma once

#include "exec/diag/VIProfiler.h"
#include "manager/app/ZBCodeABI.h"

namespace zb::fpdata {

class TransferProfiling {
public:
    TransferProfiling(QElement* element, void* profile)
        : m_element(element), m_record(static_cast<ProfTransferRecord*>(profile)) {
        if (m_element)
            ProfileTransferStart(m_element, m_record);
    }
    ~TransferProfiling() {
        if (m_element)
            ProfileTransferEnd(m_element, m_record);
    }
    TransferProfiling(TransferProfiling const&) = delete;
    TransferProfiling& operator=(TransferProfiling const&) = delete;

private:
    QElement* m_element;
    ProfTransferRecord* m_record;
};

}  // namespace zb::fpdata
