// The application object behind every application reference: the abstract
// interface whose 34 operations open and release references, run property
// and method vectors, type-cast references and create VIs. The local
// implementation is ThisApp; an application of another engine has its own.
// The base part keeps the owner context, the pending asynchronous
// references and the open application-reference cookies of gAppRefJar.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

// Declarations are enough here, because the interface mostly passes these types by pointer or
// reference. Code that implements or calls a function taking one by value, such as Point or
// ZBMethCallRec, needs the full definition.
class AppRefCore;
class AsyncRef;
class CPStrList;
class CreateNewVIAsyncRef;
class CreateNewVIObjAsyncRef;
class GetObjAsyncRef;
class GetVIAsyncRef;
class MethAsyncRef;
class PropAsyncRefBase;
class PropMethOptions;
class TDR;
class TypeCastAsyncRef;
class VirtualInstrument;
class ZbVariant;
class ZBContext;
class ZBObjRef;
class ZBTargetRef;
struct DSHeader;
struct GenericListHdr;
struct Point;
struct VIRefAttrPB;
struct VIRefMethPB;
struct ZBMethCallRec;
struct ZBObjParamRec;
struct LStrArray;
struct Path_t;
struct ProjRef;
struct VIRef;
struct ZBBounds;
struct ZBRefRelOffset;
// The fixed underlying type lets the enumeration be passed by value before its values are known;
// the full definition has to name int32_t as well.
enum VIRefVIType : int32_t;

// The application-reference cookies: the object pointer under each cookie.
// Made when the VI server starts, disposed when it stops.
extern CookieJar<AppRefCore*> gAppRefJar;

// The order of the virtual functions is part of the interface. Under the Itanium C++ ABI the
// destructor takes slots 0 and 1 and the 32 pure functions follow, so inserting or moving one
// shifts the slots after it, and everything built against the class must be rebuilt. A derived
// class can be created only once it overrides all 32.
class AppRefCore {
public:
    // The context is borrowed: the destructor does not release it. It may be null, and
    // NewAppRefCookie then skips its test for a context marked for destruction.
    explicit AppRefCore(ZBContext* context) : m_context(context) {}
    // Disposes, last to first, the cookies still open, then the list.
    virtual ~AppRefCore();
    // A copy would share the m_openRefs handle, and both destructors would dispose of the same
    // cookies and the same list.
    AppRefCore(AppRefCore const&) = delete;
    AppRefCore& operator=(AppRefCore const&) = delete;

    // Slots 2 to 33.
    virtual MgErr GetRefByName(ZBAppReference_t* app, CPStrList const& name, TDR const& type, uint32_t options,
                               LStr** pw, VirtualInstrument* caller, VIRef** out, unsigned char* errText,
                               GetVIAsyncRef** async) = 0;
    // Differs from GetRefByName only in taking a path handle in place of the name list.
    virtual MgErr GetRefByPath(ZBAppReference_t* app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                               VirtualInstrument* caller, VIRef** out, unsigned char* errText,
                               GetVIAsyncRef** async) = 0;
    virtual MgErr CheckVIRefObj(VIRef* ref) = 0;
    // The count is unsigned here but signed in VIDoMethod and AppDoMethod. An override has to
    // repeat the exact types; otherwise it is a separate function and the class stays abstract.
    virtual MgErr VIAttrVector(VIRef* ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                               int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async,
                               DSHeader* callerDS) = 0;
    // Takes the application as a pointer to its cookie, where VIAttrVector takes the VIRef itself,
    // and has no callerDS.
    virtual MgErr AppAttrVector(ZBAppReference_t* app, uint32_t n, ZBObjParamRec* params,
                                PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                                unsigned char* errText, PropAsyncRefBase** async) = 0;
    virtual MgErr VIDoMethod(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params,
                             PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                             VIRefMethPB* pb) = 0;
    virtual MgErr AppDoMethod(ZBAppReference_t* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                              PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                              void const* conn) = 0;
    // The VI and the owner object come in as pointers to 32-bit cookies, while the result is a
    // ZBObjRef object.
    virtual MgErr GetObjRef(VIReference_t* vi, ZBObjReference_t* obj, TDR const& type, int32_t a, LStr** b,
                            LStrArray** c, int32_t d, LStr** e, uint32_t f, ZBObjRef** out, unsigned char* errText,
                            GetObjAsyncRef** async) = 0;
    // Works on a cookie, whereas the other release functions take the reference object.
    virtual MgErr ReleaseAppRef(ZBAppReference_t* app) = 0;
    virtual MgErr Release(VIRef* ref) = 0;
    // Declared with a plain int32_t where its neighbours answer an MgErr, so do not read the
    // result as an error code.
    virtual int32_t DieIfUnreferenced() = 0;
    // Object, project and target references each have a Release and a Destroy function; a VIRef
    // has Release alone.
    virtual MgErr ReleaseObjRef(ZBObjRef* ref) = 0;
    virtual MgErr DestroyObjRef(ZBObjRef* ref) = 0;
    virtual MgErr ReleaseProjRef(ProjRef* ref) = 0;
    virtual MgErr DestroyProjRef(ProjRef* ref) = 0;
    virtual MgErr ReleaseZBTargetRef(ZBTargetRef* ref) = 0;
    virtual MgErr DestroyZBTargetRef(ZBTargetRef* ref) = 0;
    virtual MgErr ObjAttrVector(ZBObjRef* ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                                PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                                unsigned char* errText, PropAsyncRefBase** async, VIRefAttrPB* pb) = 0;
    // The call record is passed by value, so an implementation works on its own copy of the
    // record, though pointers inside it would still be shared.
    virtual MgErr ObjDoMethod(ZBObjRef* ref, int32_t classId, ZBMethCallRec call, PropMethOptions const& options,
                              unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb) = 0;
    virtual MgErr TypeCastObjRef(ZBObjRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                                 unsigned char* errText, TypeCastAsyncRef** async) = 0;
    // Has no count, parameter array or class id as ObjAttrVector has; the request travels in the
    // options and the one parameter block.
    virtual MgErr ProjAttrVector(ProjRef* ref, PropMethOptions const& options, VIRefAttrPB* pb,
                                 unsigned char* errText, PropAsyncRefBase** async) = 0;
    virtual MgErr ProjDoMethod(ProjRef* ref, PropMethOptions const& options, VIRefMethPB* pb, unsigned char* errText,
                               MethAsyncRef** async) = 0;
    virtual MgErr TypeCastProjRef(ProjRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                                  unsigned char* errText, TypeCastAsyncRef** async) = 0;
    virtual MgErr TypeCastVIRef(VIRef* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                                unsigned char* errText, TypeCastAsyncRef** async) = 0;
    // Default arguments come from the static type at the call. A call through AppRefCore uses the
    // nulls given here even if an override declares other defaults, so implementations must expect
    // a null errText and async.
    virtual MgErr ZBTargetAttrVector(ZBTargetRef* ref, PropMethOptions const& options, VIRefAttrPB* pb,
                                     unsigned char* errText = nullptr, PropAsyncRefBase** async = nullptr) = 0;
    virtual MgErr ZBTargetDoMethod(ZBTargetRef* ref, PropMethOptions const& options, VIRefMethPB* pb,
                                   unsigned char* errText = nullptr, MethAsyncRef** async = nullptr) = 0;
    // The two types are pointers here and references in the other casts, which is what lets them
    // default to null; an override has to test them before use.
    virtual MgErr TypeCastZBTargetRef(ZBTargetRef* ref, TDR const* from = nullptr, TDR const* to = nullptr,
                                      int32_t a = 0, unsigned char*** out = nullptr, unsigned char* errText = nullptr,
                                      TypeCastAsyncRef** async = nullptr) = 0;
    virtual MgErr CreateNewVI(ZBAppReference_t* app, uint32_t options, VIRefVIType type, VIReference_t* tmpl,
                              Path_t** path, LStr** pw, TDR const& conPane, VIRef** out, unsigned char* errText,
                              CreateNewVIAsyncRef** async) = 0;
    virtual MgErr CreateNewVIObj(VIReference_t* vi, ZBObjReference_t* owner, TDR const& type, int32_t style,
                                 ZbVariant* value, Path_t** path, CPStrList const& name, int32_t a, Point where,
                                 ZBObjReference_t* b, ZBRefRelOffset* offset, ZBBounds* bounds, int32_t c,
                                 uint32_t d, ZBObjRef** out, unsigned char* errText,
                                 CreateNewVIObjAsyncRef** async) = 0;
    virtual bool Equal(AppRefCore* other) = 0;
    virtual bool IsThisApp() = 0;
    virtual void DPrintfAppRef(char const* format, ...) = 0;

    ZBContext* GetContext() const { return m_context; }
    // Returned by reference so that callers can replace the pointer itself. This class only sets
    // it to null at the start.
    AsyncRef*& PendingRefs() { return m_pending; }
    // The open cookies issued through NewAppRefCookie.
    int32_t OpenAppRefCount() const;
    // False when no list has been made yet or the search deletes nothing.
    bool RemoveOpenAppRef(uint32_t cookie);

private:
    // A friend because it creates m_openRefs on first use and adds to it directly.
    friend uint32_t NewAppRefCookie(AppRefCore* app);

    ZBContext* m_context;
    AsyncRef* m_pending = nullptr;
    // Null until the first cookie is recorded, which OpenAppRefCount reads as 0. Its elements are
    // the cookies, four bytes each, not pointers.
    GenericListHdr** m_openRefs = nullptr;
};

// A new cookie for the object, recorded in its open list: 0 when its
// context takes no new application references or none can be made.
uint32_t NewAppRefCookie(AppRefCore* app);
// 0: null; all ones: the unknown context's application; else the jar's.
AppRefCore* ResolveZBAppRef(ZBAppReference_t cookie);
// Whether the cookie is live (0 is not).
bool IsLiveAppRef(ZBAppReference_t cookie);
