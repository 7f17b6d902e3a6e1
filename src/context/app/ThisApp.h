// The local application object of a context, as far as the context uses it:
// the application references handed out for the context. The VI server
// builds the application-reference cookie and its properties on it. When
// the last application reference goes, the context is purged.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZBContext;
class ZBTargetRef;
class PropMethOptions;
struct VIRefAttrPB;
struct VIRefMethPB;

class ThisApp {
public:
    explicit ThisApp(ZBContext* context) : m_context(context) {}
    ThisApp(ThisApp const&) = delete;
    ThisApp& operator=(ThisApp const&) = delete;

    ZBContext* GetContext() const { return m_context; }
    int32_t AppRefCount() const { return m_appRefCount; }
    int32_t AddAppRef() { return ++m_appRefCount; }
    // Does not go below 0; at 0 DieIfUnreferenced.
    int32_t ReleaseAppRef();
    // Purges the context when no application reference is left.
    void DieIfUnreferenced();

    // Target references of this application: the properties of the
    // request's entries in order, stopping at the first that fails (its
    // position from 1 recorded, its outputs and the later ones discarded);
    // a method; type casts (1043); release and destruction.
    MgErr ZBTargetAttrVector(ZBTargetRef* ref, PropMethOptions const& options, VIRefAttrPB* pb);
    MgErr ZBTargetDoMethod(ZBTargetRef* ref, PropMethOptions const& options, VIRefMethPB* pb);
    MgErr TypeCastZBTargetRef(ZBTargetRef* ref);
    MgErr ReleaseZBTargetRef(ZBTargetRef* ref);
    MgErr DestroyZBTargetRef(ZBTargetRef* ref);

private:
    ZBContext* m_context;
    int32_t m_appRefCount = 0;
};
