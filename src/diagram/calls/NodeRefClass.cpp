/*
 * Sorts a refnum class into the few kinds the VI-server nodes treat differently, and replaces an
 * all-ones reference by one that belongs to the calling VI. The class chosen by the first function
 * selects the source in the second: the VI's own reference, the application's, or an implicit
 * control reference. Lookups owned by other parts go through hooks that may be absent.
 */
#include "diagram/calls/NodeRefClass.h"

#include "context/app/ZBContext.h"
#include "context/app/ZBTargetRef.h"
#include "diagram/calls/PostedBlock.h"
#include "diagram/calls/VIServerNodeHooks.h"
#include "exec/entry/EntryPointRefs.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"
#include "vi/VirtualInstrument.h"

namespace {

// Open options of a VI's own reference, and of a template's.
constexpr uint32_t kOwnVIRefOptions = 0x600;
constexpr uint32_t kOwnTemplateRefOptions = 0x602;

// The range test protects the narrowing to 16 bits: 0x10002 would otherwise be cut to 2 and pass
// for kVIRefClass.
bool IsA(int32_t classId, int32_t base) {
    return classId >= 0 && classId <= 0xFFFF &&
           TDZBObjClassIsA(static_cast<uint16_t>(classId), static_cast<uint16_t>(base));
}

bool IsProject(int32_t classId) {
    auto const test = gIsProjRefClass.load();
    // Until the hook is installed no class counts as a project item, and the later tests decide.
    return test && test(classId);
}

MgErr OwnVIRef(VirtualInstrument* vi, uint32_t* out) {
    if (!vi)
        return mgArgErr;
    // A reference the VI already holds is reused; a new one is opened only when there is none.
    if (void* const cached = vi->GetThisVIRef()) {
        *out = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cached));
        return mgNoErr;
    }
    return EPOpenVIRef(vi, vi->IsTemplate() ? kOwnTemplateRefOptions : kOwnVIRefOptions, out);
}

MgErr ImplicitControlRef(VirtualInstrument* vi, int32_t uid, uint32_t* out) {
    auto const get = gZBObjUIDGetImplicitControlRef.load();
    return get ? get(vi, uid, 0, -1, 0, out) : kPostedNotSupported;
}

}  // namespace

// The order matters for a class that fits more than one test: a target class that is also an
// application class comes out as kTarget.
NodeRefClass NodeRefClassOf(int32_t classId) {
    if (IsA(classId, kVIRefClass))
        return NodeRefClass::kVI;
    if (IsProject(classId))
        return NodeRefClass::kProject;
    if (IsZBTargetClass(classId))
        return NodeRefClass::kTarget;
    if (IsA(classId, kAppRefClass))
        return NodeRefClass::kApp;
    return NodeRefClass::kObject;
}

MgErr ResolveNodeRef(NodeRefClass cls, uint32_t ref, VirtualInstrument* caller, int32_t uid, uint32_t* out) {
    *out = ref;
    // Any other reference is passed through unchecked, without looking at the caller. As *out is
    // set beforehand, a failed kVI or kApp lookup for a null caller leaves all ones in it.
    if (ref != kAllOnesRef)
        return mgNoErr;
    switch (cls) {
        case NodeRefClass::kVI:
            return OwnVIRef(caller, out);
        case NodeRefClass::kApp: {
            ZBContext* const context = caller ? caller->GetContext() : nullptr;
            if (!context)
                return mgArgErr;
            *out = context->App().SelfRef();
            return mgNoErr;
        }
        case NodeRefClass::kObject:
            return ImplicitControlRef(caller, uid, out);
        // Project items and targets have no reference of the caller's own: all ones stays in *out
        // and no error is given.
        default:
            return mgNoErr;
    }
}
