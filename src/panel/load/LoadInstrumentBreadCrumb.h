// The bread crumb of a VI being loaded: a dump taken meanwhile says which
// file, innermost load first.
#pragma once

#include "manager/diag/DbgInfoBreadCrumb.h"

class LinkIdentity;

class LoadInstrumentBreadCrumb final : public DbgInfoBreadCrumb {
public:
    // The identity is not owned; it outlives the crumb.
    explicit LoadInstrumentBreadCrumb(LinkIdentity const* id) : m_id(id) {}
    // "Loading <path>\n".
    void Dump(StringOutput* out) const override;

private:
    LinkIdentity const* m_id;
};
