// The local application object of a context (and of each VI-server
// connection serving one): the AppRefCore of this engine. It holds its own
// self-reference cookie; the cookies it hands out are counted, and when the
// last one goes the context may purge itself. Operations whose work belongs
// to the VI server reach it through ThisAppHooks, which the VI server
// installs at start-up.
#pragma once

#include <cstdint>

#include "context/app/AppRefCore.h"
#include "manager/report/HookCensus.h"

class ThisApp;

// Without the hooks: 53, nothing destroyed or opened.
struct ThisAppHooks {
    HookSlot<MgErr (*)(AppRefCore* app, VIRef* ref)> releaseVIRef{"ThisAppHooks.releaseVIRef"};
    HookSlot<MgErr (*)(ThisApp* app, CPStrList const& name, TDR const& type, uint32_t options, LStr** pw,
                       VirtualInstrument* caller, VIRef** out, unsigned char* errText)>
        getRefByName{"ThisAppHooks.getRefByName"};
    HookSlot<MgErr (*)(ThisApp* app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                       VirtualInstrument* caller, VIRef** out, unsigned char* errText, GetVIAsyncRef** async)>
        getRefByPath{"ThisAppHooks.getRefByPath"};
    // Property and method dispatch and the release of object references.
    HookSlot<MgErr (*)(ThisApp* app, VIRef* ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                       int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async,
                       DSHeader* callerDS)>
        viAttrVector{"ThisAppHooks.viAttrVector"};
    HookSlot<MgErr (*)(ThisApp* app, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                       int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async)>
        appAttrVector{"ThisAppHooks.appAttrVector"};
    HookSlot<MgErr (*)(ThisApp* app, VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params,
                       PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb)>
        viDoMethod{"ThisAppHooks.viDoMethod"};
    HookSlot<MgErr (*)(ThisApp* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                       PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                       void const* conn)>
        appDoMethod{"ThisAppHooks.appDoMethod"};
    HookSlot<MgErr (*)(ThisApp* app, ZBObjRef* ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                       PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                       PropAsyncRefBase** async, VIRefAttrPB* pb)>
        objAttrVector{"ThisAppHooks.objAttrVector"};
    HookSlot<MgErr (*)(ThisApp* app, ZBObjRef* ref, int32_t classId, ZBMethCallRec const& call,
                       PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb)>
        objDoMethod{"ThisAppHooks.objDoMethod"};
    HookSlot<MgErr (*)(ThisApp* app, ZBObjRef* ref)> releaseObjRef{"ThisAppHooks.releaseObjRef"};
    HookSlot<MgErr (*)(ThisApp* app, ZBObjRef* ref)> destroyObjRef{"ThisAppHooks.destroyObjRef"};
};

ThisAppHooks& GetThisAppHooks();

class ThisApp final : public AppRefCore {
public:
    // Issues the self reference; 0 when none can be made.
    explicit ThisApp(ZBContext* context);
    ~ThisApp() override;

    uint32_t SelfRef() const { return m_selfRef; }
    int32_t AppRefCount() const { return OpenAppRefCount(); }

    MgErr GetRefByName(ZBAppReference_t* app, CPStrList const& name, TDR const& type, uint32_t options, LStr** pw,
                       VirtualInstrument* caller, VIRef** out, unsigned char* errText,
                       GetVIAsyncRef** async) override;
    MgErr GetRefByPath(ZBAppReference_t* app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                       VirtualInstrument* caller, VIRef** out, unsigned char* errText,
                       GetVIAsyncRef** async) override;
    MgErr CheckVIRefObj(VIRef* ref) override;
    MgErr VIAttrVector(VIRef* ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                       int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async,
                       DSHeader* callerDS) override;
    MgErr AppAttrVector(ZBAppReference_t* app, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                        int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                        PropAsyncRefBase** async) override;
    MgErr VIDoMethod(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                     unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb) override;
    MgErr AppDoMethod(ZBAppReference_t* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                      PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                      void const* conn) override;
    MgErr GetObjRef(VIReference_t* vi, ZBObjReference_t* obj, TDR const& type, int32_t a, LStr** b, LStrArray** c,
                    int32_t d, LStr** e, uint32_t f, ZBObjRef** out, unsigned char* errText,
                    GetObjAsyncRef** async) override;
    // The self reference and all ones: 0, nothing released; 0: 1025.
    MgErr ReleaseAppRef(ZBAppReference_t* app) override;
    MgErr Release(VIRef* ref) override;
    // The open count; at 0 the context is asked to purge itself (0).
    int32_t DieIfUnreferenced() override;
    MgErr ReleaseObjRef(ZBObjRef* ref) override;
    MgErr DestroyObjRef(ZBObjRef* ref) override;
    MgErr ReleaseProjRef(ProjRef* ref) override;
    MgErr DestroyProjRef(ProjRef* ref) override;
    MgErr ReleaseZBTargetRef(ZBTargetRef* ref) override;
    MgErr DestroyZBTargetRef(ZBTargetRef* ref) override;
    MgErr ObjAttrVector(ZBObjRef* ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                        PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                        PropAsyncRefBase** async, VIRefAttrPB* pb) override;
    MgErr ObjDoMethod(ZBObjRef* ref, int32_t classId, ZBMethCallRec call, PropMethOptions const& options,
                      unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb) override;
    MgErr TypeCastObjRef(ZBObjRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                         unsigned char* errText, TypeCastAsyncRef** async) override;
    MgErr ProjAttrVector(ProjRef* ref, PropMethOptions const& options, VIRefAttrPB* pb, unsigned char* errText,
                         PropAsyncRefBase** async) override;
    MgErr ProjDoMethod(ProjRef* ref, PropMethOptions const& options, VIRefMethPB* pb, unsigned char* errText,
                       MethAsyncRef** async) override;
    MgErr TypeCastProjRef(ProjRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                          unsigned char* errText, TypeCastAsyncRef** async) override;
    MgErr TypeCastVIRef(VIRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                        unsigned char* errText, TypeCastAsyncRef** async) override;
    // Target references: the properties of the request's entries in order,
    // stopping at the first that fails (its position from 1 recorded, its
    // outputs and the later ones discarded); a method; type casts (1043).
    MgErr ZBTargetAttrVector(ZBTargetRef* ref, PropMethOptions const& options, VIRefAttrPB* pb,
                             unsigned char* errText = nullptr, PropAsyncRefBase** async = nullptr) override;
    MgErr ZBTargetDoMethod(ZBTargetRef* ref, PropMethOptions const& options, VIRefMethPB* pb,
                           unsigned char* errText = nullptr, MethAsyncRef** async = nullptr) override;
    MgErr TypeCastZBTargetRef(ZBTargetRef* ref, TDR const* from = nullptr, TDR const* to = nullptr, int32_t a = 0,
                              unsigned char*** out = nullptr, unsigned char* errText = nullptr,
                              TypeCastAsyncRef** async = nullptr) override;
    MgErr CreateNewVI(ZBAppReference_t* app, uint32_t options, VIRefVIType type, VIReference_t* tmpl, Path_t** path,
                      LStr** pw, TDR const& conPane, VIRef** out, unsigned char* errText,
                      CreateNewVIAsyncRef** async) override;
    MgErr CreateNewVIObj(VIReference_t* vi, ZBObjReference_t* owner, TDR const& type, int32_t style, ZbVariant* value,
                         Path_t** path, CPStrList const& name, int32_t a, Point where, ZBObjReference_t* b,
                         ZBRefRelOffset* offset, ZBBounds* bounds, int32_t c, uint32_t d, ZBObjRef** out,
                         unsigned char* errText, CreateNewVIObjAsyncRef** async) override;
    bool Equal(AppRefCore* other) override;
    bool IsThisApp() override { return true; }
    void DPrintfAppRef(char const* format, ...) override;

private:
    uint32_t m_selfRef = 0;
};
