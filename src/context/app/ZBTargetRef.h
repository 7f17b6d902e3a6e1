// Target references of the VI server: a refnum (cookie) of gZBTargetRefJar
// standing for a reference object that names the application it came from
// and the target (neither counted). Their properties and methods act on the
// target; a reference whose target has gone answers 1055. The jar lives
// between InitZBTargetRefJar and DisposeZBTargetRefJar.
#pragma once

#include <cstdint>

#include "context/app/TargetRefRequests.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class DirChain;
class AppRefCore;
class ZBTarget;
struct Path_t;

enum : MgErr {
    kTargetRefNotLiveErr = 1055,
    kTargetRefNoAppErr = 1025,
    kTargetRefUnhandledPropErr = 1028,
    kTargetRefUnknownMethodErr = 1036,
    kTargetRefTypeCastErr = 1043
};

inline constexpr int32_t kZBTargetClassID = 91;
inline constexpr int32_t kZBTargetRefnumType = 589;
inline constexpr uint32_t kZBTargetPropBase = 0x5D37C000;
inline constexpr int32_t kZBTargetPropCount = 11;
inline constexpr uint32_t kZBTargetMethBase = 0x5D37BC00;

using ZBTargetReference_t = uint32_t;

class ZBTargetRef {
public:
    ZBTargetRef(AppRefCore* app, int32_t classID, ZBTarget* target) : m_app(app), m_classID(classID), m_target(target) {}
    virtual ~ZBTargetRef() = default;
    ZBTargetRef(ZBTargetRef const&) = delete;
    ZBTargetRef& operator=(ZBTargetRef const&) = delete;

    virtual uint32_t GetObroFlags() const { return m_flags; }
    virtual void SetObroFlags(uint32_t flags) { m_flags = flags; }
    virtual int32_t IsProxy() const { return 0; }
    // Deletes the object.
    virtual void Release() { delete this; }
    virtual MgErr Disconnect() { return mgNoErr; }
    virtual MgErr Register() { return mgNoErr; }
    // A new reference of the same application, class, flags and target;
    // another class id is reported and gives 1.
    virtual MgErr Clone(ZBTargetRef** out);
    virtual ZBTarget* GetZBTarget() const { return m_target; }

    AppRefCore* App() const { return m_app; }
    int32_t ClassID() const { return m_classID; }
    MagicCookie_t Cookie() const { return m_cookie; }
    void SetCookie(MagicCookie_t cookie) { m_cookie = cookie; }
    // The target went: the reference no longer names one.
    void ForgetTarget() { m_target = nullptr; }

private:
    AppRefCore* m_app;
    uint32_t m_flags = 0;
    int32_t m_classID;
    MagicCookie_t m_cookie = 0;
    ZBTarget* m_target;
};

extern CookieJar<ZBTargetRef*> gZBTargetRefJar;
MgErr InitZBTargetRefJar();
// Releases the references left in the jar, then disposes of it.
MgErr DisposeZBTargetRefJar();

// A reference of class 91 with its cookie: 2 for another class (reported)
// or without a cookie; 0 and nothing made for a null result address.
MgErr NewZBTargetRefObj(AppRefCore* app, int32_t classID, uint32_t flags, ZBTarget* target, ZBTargetRef** out);
// The same from an application-reference cookie: 1025 when it names none.
MgErr NewZBTargetRefObj(uint32_t appRef, int32_t classID, uint32_t flags, ZBTarget* target, ZBTargetRef** out);
// The cookie of a new reference (flags 1 when mark > 0) into *refnum.
MgErr MakeZBTargetRefnum(uint32_t appRef, ZBTarget* target, ZBTargetReference_t* refnum, int32_t mark);
// 1055 for a cookie not in the jar, and with live set also for a reference
// that is no proxy and has no target.
MgErr LookupZBTargetRef(ZBTargetReference_t cookie, ZBTargetRef** out, int32_t live);
// Asks the reference's application to release it.
MgErr CloseZBTargetRef(ZBTargetReference_t cookie);
// Deletes the reference and frees its cookie: the jar's answer; 1 for null.
MgErr ObroReleaseCore(ZBTargetRef* ref);
// Forgets the target in every reference that names it.
void ForgetTargetInZBTargetRefs(ZBTarget const* target);

// The entry points of property and invoke nodes and of the TCP requests.
MgErr ZBTargetRefAttrVector(VIRefAttrPB* pb, PropMethOptions const& options);
MgErr ZBTargetRefDoMethod(VIRefMethPB* pb, PropMethOptions const& options);
MgErr DoZBTargetProperty(ZBTargetReference_t refnum, VIRefAttrEntry& entry);
MgErr ZBTargetRefDoMethodSub(ZBTargetReference_t refnum, uint32_t selector, std::vector<RequestValue>& params);
// 53.
MgErr ZBTargetRefTypeCastRef(ZBTargetReference_t* refnum);

// 91 or a class the VI server's class table derives from it; without the
// table only 91 itself. False for an id outside the table's 16-bit range.
bool IsZBTargetClass(int32_t classID);
// 1 for a live cookie of the jar.
int32_t IsValidZBTargetRefnum(ZBTargetReference_t cookie);
void MarkZBTargetRef(ZBTargetRef* ref);
bool IsZBTargetRefMarked(ZBTargetRef const* ref);

// The path resolved against the chain and each of its parents when it is a
// pseudo path, else a copy of it, as an array of paths.
MgErr ResolveSymbolicPaths(Path_t** path, DirChain* chain, UHandle* out);
