/*
 * Answers the automation node calls on a target that hosts no foreign objects. AutoOpen and
 * AutoClose look up the type of a map entry and choose a result from it, while the invoke and
 * property calls return 3001 outright. InitAutomation and DisposeAutomation bracket the life of
 * one cookie jar, and a flag records whether it exists.
 */
#include "diagram/nodes/AutomationNodes.h"

#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/refnum/TDOMIdHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "diagram/nodes/AutomationNodes";
constexpr int32_t kJarCookieSize = 4;

BaseCookieJar gAutoRefnumJar;
bool gInitAutomation = false;

// A null map or an index outside it gives a default TDR, so callers need no range check of their
// own.
TDR EntryType(DSTM const* map, int32_t index) {
    if (!map || index < 0 || static_cast<uint32_t>(index) >= map->GetNumEntries())
        return TDR();
    return map->GetEntry(static_cast<uint32_t>(index)).GetTD();
}

// The refnum names a class of the foreign system.
bool HasClass(TDR const& type) {
    return type.GetTDImpPtr() && type.GetTDImpPtr()->GetRIDoClassWord() != 0;
}

}  // namespace

int32_t AutomationKind(TDROMId const& id) {
    if (id.IsAutoRIDo())
        return 1;
    return id.IsDotNetRIDo() ? 2 : 0;
}

// Zero means equal. An identity that fails IsAutoRIDo makes the result 1 in either position, so
// that 1 gives no order.
int32_t AutoRIDoCmp(TDROMId const& a, TDROMId const& b) {
    if (!a.IsAutoRIDo() || !b.IsAutoRIDo())
        return 1;
    int32_t const ka = AutomationKind(a);
    int32_t const kb = AutomationKind(b);
    if (ka != kb)
        return ka - kb;
    return ka == 1 ? 0 : 1;
}

MgErr InitAutomation() {
    if (gInitAutomation)
        return mgNoErr;
    if (MgErr err = gAutoRefnumJar.Create(kJarCookieSize)) {
        gAutoRefnumJar.Dispose();
        return err;
    }
    // Set only once the jar exists, so after a failed Create a later call tries again.
    gInitAutomation = true;
    return mgNoErr;
}

void DisposeAutomation() {
    if (!gInitAutomation)
        return;
    gAutoRefnumJar.Dispose();
    gInitAutomation = false;
}

void InstallAutoRIDoServices() {
    GetTDServices().autoRIDoKindCmp = AutoRIDoCmp;
}

extern "C" {

MgErr AutoOpen(DSTM const* map, int32_t index, void*, void*, void*) {
    TDR const type = EntryType(map, index);
    if (!type.IsAutoRef())
        return mgArgErr;
    return HasClass(type) ? kAutoNotSupportedErr : mgNoErr;
}

MgErr AutoClose(DSTM const* map, int32_t index, uint32_t* refnum) {
    TDR const type = EntryType(map, index);
    // The .NET case is settled without looking at refnum: a class answers 1043 even when refnum is
    // null.
    if (type.IsDotNetRef())
        return HasClass(type) ? kAutoDotNetCloseErr : mgNoErr;
    // Types without a class leave here with 0, so a null refnum is an error only for an automation
    // refnum of a class.
    if (!type.IsAutoRef() || !HasClass(type))
        return mgNoErr;
    if (!refnum) {
        // Reported, not fatal: compiled code gets its error and the engine goes on.
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Null TDP in AutoClose";
        return kAutoNullRefnumErr;
    }
    return kAutoNotSupportedErr;
}

MgErr AutoInvoke(void) {
    return kAutoNotSupportedErr;
}

MgErr AutoPropGet(void) {
    return kAutoNotSupportedErr;
}

MgErr AutoPropSet(void) {
    return kAutoNotSupportedErr;
}

}  // extern "C"
