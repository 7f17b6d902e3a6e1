/*
 * Binds a handful of VISA functions from the visa32 library at run time and forwards calls to
 * them. The first call loads the library and looks up its symbols; later ones reuse the binding
 * until VisaTagUnbind clears it. Most calls pass through Call, which copies a function pointer
 * under the mutex and runs it outside. One default resource manager session is kept in the binding
 * and shared by those who ask for it.
 */
#include "IO/instruments/VisaTagLib.h"

#include <mutex>

#include "manager/app/LibExtensions.h"
#include "manager/path/AutoPath.h"
#include "manager/text/StringCPStr.h"
#include "objmgr/generic/RCGenLibraries.h"
#include "platform/PlatformModules.h"

namespace {

using OpenDefaultRMProc = ViStatus (*)(ViSession*);
using FindRsrcProc = ViStatus (*)(ViSession, char const*, ViSession*, uint32_t*, char*);
using FindNextProc = ViStatus (*)(ViSession, char*);
using CloseProc = ViStatus (*)(ViSession);
using GetAttributeProc = ViStatus (*)(ViSession, ViAttr, void*);
using SetAttributeProc = ViStatus (*)(ViSession, ViAttr, ViAttrState);

// The mutex guards all other fields. A null function pointer means not bound or not found in the
// library.
struct VisaTagBinding {
    std::mutex mutex;
    MODULE_ID library = nullptr;
    ViSession tagRM = 0;
    OpenDefaultRMProc openDefaultRM = nullptr;
    FindRsrcProc findRsrc = nullptr;
    FindNextProc findNext = nullptr;
    CloseProc close = nullptr;
    GetAttributeProc getAttribute = nullptr;
    SetAttributeProc setAttribute = nullptr;
};

VisaTagBinding& Binding() {
    static VisaTagBinding* const s_binding = new VisaTagBinding;
    return *s_binding;
}

// A missing symbol is no failure of the binding; it shows only when that function is called.
template <class Proc>
void Bind(MODULE_ID library, char const* name, Proc* proc) {
    char* value = nullptr;
    *proc = moduleSymFind(library, name, &value) == OK ? reinterpret_cast<Proc>(value) : nullptr;
}

// The library, bound under the lock; its status.
ViStatus BindLocked(VisaTagBinding& b) {
    // A failed load leaves this null, so the next call tries again.
    if (b.library)
        return mgNoErr;
    unsigned char name[256];
    CToPStr("visa32.out", name);
    AutoPath path(FEmptyPath(nullptr));
    if (!path.Get() || ReplaceLibExtension(name, kLibExtPlatform) != mgNoErr || FAppendName(path.Get(), name) != mgNoErr ||
        FSetPathType(path.Get(), fRelPath) != mgNoErr)
        return kVisaLibraryNotFound;
    b.library = RCGenLoadLibrary(path.Get(), RCGenLibraryOrigin::kCode);
    if (!b.library)
        return kVisaLibraryNotFound;
    Bind(b.library, "viOpenDefaultRM", &b.openDefaultRM);
    Bind(b.library, "viFindRsrc", &b.findRsrc);
    Bind(b.library, "viFindNext", &b.findNext);
    Bind(b.library, "viClose", &b.close);
    Bind(b.library, "viGetAttribute", &b.getAttribute);
    Bind(b.library, "viSetAttribute", &b.setAttribute);
    return mgNoErr;
}

// Calls the bound function with the arguments; the binding's status when
// there is no library, 15 when it lacks the function.
template <class Proc, class... Args>
ViStatus Call(Proc VisaTagBinding::*member, Args... args) {
    VisaTagBinding& b = Binding();
    Proc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        if (ViStatus status = BindLocked(b))
            return status;
        // Only the pointer is read under the lock, so a slow search in one thread does not hold up
        // the others.
        proc = b.*member;
    }
    return proc ? proc(args...) : kVisaFunctionNotBound;
}

}  // namespace

ViStatus VisaTagOpenDefaultRM(ViSession* session) {
    if (!session)
        return mgArgErr;
    *session = 0;
    VisaTagBinding& b = Binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (ViStatus status = BindLocked(b))
        return status;
    // The lock is held across the open, so two first callers cannot each open a resource manager.
    // A warning counts as success and is returned as mgNoErr.
    if (!b.tagRM) {
        if (!b.openDefaultRM)
            return kVisaFunctionNotBound;
        ViSession rm = 0;
        ViStatus const status = b.openDefaultRM(&rm);
        if (status < 0)
            return status;
        b.tagRM = rm;
    }
    *session = b.tagRM;
    return mgNoErr;
}

ViStatus VisaTagFindRsrc(ViSession session, char const* pattern, ViSession* findList, uint32_t* count, char* desc) {
    return Call(&VisaTagBinding::findRsrc, session, pattern, findList, count, desc);
}

ViStatus VisaTagFindNext(ViSession findList, char* desc) {
    return Call(&VisaTagBinding::findNext, findList, desc);
}

ViStatus VisaTagClose(ViSession object) {
    return Call(&VisaTagBinding::close, object);
}

ViStatus VisaTagGetAttribute(ViSession object, ViAttr attr, void* value) {
    ViStatus const status = Call(&VisaTagBinding::getAttribute, object, attr, value);
    // For this attribute any failure, even a missing library, reads as a 16-bit 0 without an
    // error.
    if (status < 0 && attr == kVisaTagRefreshAttr && value) {
        *static_cast<uint16_t*>(value) = 0;
        return mgNoErr;
    }
    return status;
}

ViStatus VisaTagSetAttribute(ViSession object, ViAttr attr, ViAttrState value) {
    return Call(&VisaTagBinding::setAttribute, object, attr, value);
}

// Call runs the driver outside the mutex, so no forwarded call may be in progress when this
// unloads the library.
void VisaTagUnbind() {
    VisaTagBinding& b = Binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    // The session is closed first, while the library that holds viClose is still loaded.
    if (b.tagRM && b.close)
        b.close(b.tagRM);
    if (b.library)
        UnloadExternalLibrary(b.library);
    // With the library null again, a later call binds afresh.
    b.library = nullptr;
    b.tagRM = 0;
    b.openDefaultRM = nullptr;
    b.findRsrc = nullptr;
    b.findNext = nullptr;
    b.close = nullptr;
    b.getAttribute = nullptr;
    b.setAttribute = nullptr;
}
