// The queued form of a serialized property vector or method call: each
// keeps the whole argument list of the call it stands for and the ThisApp
// that runs it when the queue is drained. References are kept by cookie and
// resolved again when the call runs.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "context/app/TargetRefRequests.h"
#include "server/base/AsyncRef.h"

class ThisApp;
struct DSHeader;

// Base of the queued method calls. It does the list keeping, error handling and notification; a
// derived class adds its target and CallMethod.
class SerializeMethAsyncRef : public MethAsyncRef {
public:
    SerializeMethAsyncRef(ThisApp* app, uint32_t classId, int32_t selector, int32_t n, ZBObjParamRec* params,
                          PropMethOptions const& options, unsigned char* errText);
    ~SerializeMethAsyncRef() override;
    void UserCancel() override;
    // Runs the call when err is 0 and reports its result.
    void Finish(int err, unsigned char* text, void* serverData) override;
    char const* GetClassString() const override { return "SerializeMethAsyncRef"; }
    // Runs the stored call on its target and returns its result. Finish calls it only with error 0
    // and a non-null owner.
    virtual MgErr CallMethod(ThisApp* app) = 0;

protected:
    // Held by value, since the call runs after the function that queued it has returned.
    PropMethOptions m_options;
    // The caller's text buffer, not owned. It is written when the call runs, so it must live until
    // then.
    unsigned char* m_errText;
};

class SerializeAppMethAsyncRef final : public SerializeMethAsyncRef {
public:
    SerializeAppMethAsyncRef(ThisApp* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                             PropMethOptions const& options, unsigned char* errText, void const* conn);
    char const* GetClassString() const override { return "SerializeAppMethAsyncRef"; }
    MgErr CallMethod(ThisApp* app) override;

private:
    // Handed on to the application method as it is; not owned here.
    void const* m_conn;
};

class SerializeVIMethAsyncRef final : public SerializeMethAsyncRef {
public:
    SerializeVIMethAsyncRef(ThisApp* app, uint32_t classId, VIReference_t ref, int32_t selector, int32_t n,
                            ZBObjParamRec* params, PropMethOptions const& options, unsigned char* errText,
                            VIRefMethPB* pb);
    char const* GetClassString() const override { return "SerializeVIMethAsyncRef"; }
    MgErr CallMethod(ThisApp* app) override;

private:
    // A cookie rather than a record pointer, so that a VI closed in the meantime is noticed.
    VIReference_t m_ref;
    // Passed through to the VI method; the destructor does not release it.
    VIRefMethPB* m_pb;
};

class SerializeObjMethAsyncRef final : public SerializeMethAsyncRef {
public:
    SerializeObjMethAsyncRef(ThisApp* app, int32_t classId, ZBObjReference_t ref, ZBMethCallRec const& call,
                             PropMethOptions const& options, unsigned char* errText, VIRefMethPB* pb);
    char const* GetClassString() const override { return "SerializeObjMethAsyncRef"; }
    MgErr CallMethod(ThisApp* app) override;

private:
    ZBObjReference_t m_ref;
    // A member of its own, because the constructor receives the record by reference and the call
    // runs later.
    ZBMethCallRec m_call;
    VIRefMethPB* m_pb;
};

// Counterpart of SerializeMethAsyncRef for property vectors. It also carries the failing entry's
// code and index to the waiting side.
class SerializePropAsyncRef : public PropAsyncRefBase {
public:
    SerializePropAsyncRef(ThisApp* app, uint32_t classId, uint32_t n, ZBObjParamRec* params,
                          PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                          unsigned char* errText);
    ~SerializePropAsyncRef() override;
    void UserCancel() override;
    void Finish(int err, unsigned char* text, void* serverData) override;
    char const* GetClassString() const override { return "SerializePropAsyncRef"; }
    // Runs the vector. The return value covers the vector as a whole; the error of a single entry
    // arrives through m_errCode and m_errIndex.
    virtual MgErr CallAttrVector(ThisApp* app) = 0;

protected:
    PropMethOptions m_options;
    // Output locations of the caller, not owned: the vector writes them when it runs, and Finish
    // reads them back. Null is accepted by Finish.
    int32_t* m_errCode;
    uint32_t* m_errIndex;
    unsigned char* m_errText;
};

// Needs no state beyond the base class, because the application target is the ThisApp that Finish
// passes in.
class SerializeAppPropAsyncRef final : public SerializePropAsyncRef {
public:
    using SerializePropAsyncRef::SerializePropAsyncRef;
    char const* GetClassString() const override { return "SerializeAppPropAsyncRef"; }
    MgErr CallAttrVector(ThisApp* app) override;
};

class SerializeVIPropAsyncRef final : public SerializePropAsyncRef {
public:
    SerializeVIPropAsyncRef(ThisApp* app, uint32_t classId, VIReference_t ref, uint32_t n, ZBObjParamRec* params,
                            PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                            unsigned char* errText, DSHeader* callerDS);
    char const* GetClassString() const override { return "SerializeVIPropAsyncRef"; }
    MgErr CallAttrVector(ThisApp* app) override;

private:
    VIReference_t m_ref;
    // Only passed on to the property setters of the VI; not owned.
    DSHeader* m_callerDS;
};

class SerializeObjPropAsyncRef final : public SerializePropAsyncRef {
public:
    SerializeObjPropAsyncRef(ThisApp* app, int32_t classId, ZBObjReference_t ref, uint32_t n, ZBObjParamRec* params,
                             PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                             unsigned char* errText, VIRefAttrPB* pb);
    char const* GetClassString() const override { return "SerializeObjPropAsyncRef"; }
    MgErr CallAttrVector(ThisApp* app) override;

private:
    // Resolved again in CallAttrVector, which fails if the object has gone.
    ZBObjReference_t m_ref;
    VIRefAttrPB* m_pb;
};
