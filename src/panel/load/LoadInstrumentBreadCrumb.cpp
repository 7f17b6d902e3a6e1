#include "panel/load/LoadInstrumentBreadCrumb.h"

#include "manager/diag/StringOutput.h"
#include "vi/LinkIdentity.h"

void LoadInstrumentBreadCrumb::Dump(StringOutput* out) const {
    out->PrintData("Loading %z\n", m_id ? m_id->GetPath() : nullptr);
}
