// Object references: one object of a VI's front panel named by its VI and
// unique id, a record in gZBObjRefJar. Each VI keeps the cookies of the
// references on its objects sorted by (UID, sub-kind, index, flags); the
// VI's lock guards that list, since execution threads insert while the
// user-interface thread releases. Properties and methods go to the VI's
// panel observers: this target has no panel of its own.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class AppRefCore;
class MethAsyncRef;
class PropAsyncRefBase;
class PropMethOptions;
class ThisApp;
class VirtualInstrument;
struct VIRefAttrPB;
struct VIRefMethPB;
struct ZBMethCallRec;
struct ZBObjParamRec;

enum ZBObjSubKindEnum : int32_t { kZBObjSubKindNone = 0 };

// Flag bits of a ZBObjRef.
enum : uint32_t {
    kObroMarked = 0x00010000,
    kObroImplicit = 0x00040000,
    kObroKeep = 0x00080000,
    kObroImplicitMask = 0x000C0000,
    kObroImplicitVI = 0x20000000
};

enum : MgErr { kObroBadRefErr = 1055, kObroNoConnectionErr = 64 };

// The SubPanel's InsertVI method.
inline constexpr int32_t kSubPanelInsertVIMethod = 0x72583C00;

class ZBObjRef {
public:
    ZBObjRef(AppRefCore* owner, VirtualInstrument* vi, int32_t uid, int32_t classId);
    virtual ~ZBObjRef() = default;
    ZBObjRef(ZBObjRef const&) = delete;
    ZBObjRef& operator=(ZBObjRef const&) = delete;

    virtual VirtualInstrument* GetOwnerVI() { return m_vi; }
    virtual int32_t GetUID() { return m_uid; }
    virtual void SetUID(int32_t uid) { m_uid = uid; }
    virtual int32_t GetObjIndex() { return m_index; }
    virtual void SetObjIndex(int32_t index) { m_index = index; }
    virtual ZBObjSubKindEnum GetObjSubKind() { return m_subKind; }
    virtual void SetObjSubKind(ZBObjSubKindEnum kind) { m_subKind = kind; }
    virtual uint32_t GetObroFlags() { return m_flags; }
    virtual void SetObroFlags(uint32_t flags) { m_flags = flags; }

    AppRefCore* owner;
    ZBObjReference_t cookie = 0;
    int32_t classId;

private:
    uint32_t m_flags = 0;
    VirtualInstrument* m_vi;
    int32_t m_uid;
    int32_t m_index = -1;
    ZBObjSubKindEnum m_subKind = kZBObjSubKindNone;
};

extern CookieJar<ZBObjRef*> gZBObjRefJar;

// The jar (initial size 4) and its disposal.
MgErr ZBObjRefJarStart();
void ZBObjRefJarStop();

// 1055 for 0 or an unknown cookie.
MgErr ZBObjRefResolve(ZBObjReference_t ref, ZBObjRef** out);
bool IsLiveZBObjRef(ZBObjReference_t ref);

// 0 and nothing for a null out; 2 when memory fails.
MgErr NewZBObjRef(VirtualInstrument* vi, int32_t uid, int32_t classId, uint32_t flags, int32_t index,
                  ZBObjSubKindEnum subKind, ZBObjRef** out, int32_t notifyPanels);
// Removes the cookie from its VI's list, disposes it and deletes the record.
MgErr ObroReleaseCore(ZBObjRef* ref);
// When a VI goes: every reference on it destroyed, the list freed.
MgErr ZBObjRefReleaseAll(VirtualInstrument* vi);

extern "C" {

MgErr ZBObjUIDGetImplicitControlRef(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index,
                                    ZBObjSubKindEnum subKind, ZBObjReference_t* out);
MgErr ZBObjRefRelease(ZBObjReference_t ref);
int32_t CompareZBObjRefs(ZBObjReference_t a, ZBObjReference_t b);

}  // extern "C"

// The cookie-level property vector and method of an object reference.
MgErr ZBObjRefAttrVector(ZBObjReference_t ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                         PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                         PropAsyncRefBase** async, VIRefAttrPB* pb);
MgErr ZBObjRefDoMethod(ZBObjReference_t ref, int32_t classId, ZBMethCallRec* call, PropMethOptions const& options,
                       unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb);

// The operations behind the serialization guard: forwarded to the VI's
// panel observers.
MgErr ObjAttrVectorInternal(ThisApp* app, ZBObjRef* ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                            PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                            unsigned char* errText, PropAsyncRefBase** async, VIRefAttrPB* pb);
MgErr ObjDoMethodInternal(ThisApp* app, ZBObjRef* ref, int32_t classId, ZBMethCallRec const& call,
                          PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                          VIRefMethPB* pb);

// Enters the object-reference operations into ThisApp.
void InstallObjRefDispatch();
