// What the object managers ask of the layers above them: the application
// resource file, the object class table and its queries (the VI server),
// and the firing of a generic event. Those layers install them at start-up;
// until then each gives the answer stated with it.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "objmgr/core/AbstractEvent.h"

struct GenericRefObject;
class OMEvent;
class TDROMId;
struct RsrcFile_t;
struct Path_t;

struct ObjMgrServices {
    // The engine's own resource file. Without it: none, so every text falls
    // back to its default.
    RsrcFile_t* (*appResFile)() = nullptr;
    // The object class table: its record count, word w of record r (word 0
    // the built-in type index of the class's refnum type, word 7 the parent
    // record or -1), and the record of a class id (negative: none). Without
    // it: no records.
    int32_t (*numZBObjs)() = nullptr;
    int32_t (*zbObjWord)(int32_t record, int32_t word) = nullptr;
    int32_t (*classIdToObjTableIdx)(int32_t classId) = nullptr;
    // Class a is b or descends from it. Without it: a is only itself.
    bool (*zbObjClassIsA)(int32_t a, int32_t b) = nullptr;
    // The class of the kind-8 id is hidden on this target. Without it: no.
    bool (*zbObjClassHidden)(TDROMId const& id) = nullptr;
    // The flags of the class's property (or method) of that selector have a
    // bit of the mask set. Without it: no.
    bool (*zbObjMemberFlagsAny)(int32_t classId, int32_t selector, uint64_t mask, bool isProperty) = nullptr;
    // Fires the event for the session with the id and data (the generic
    // events of registered kinds). Without it: 0, nothing delivered.
    MgErr (*fireEvent)(OMEvent* event, uint32_t session, TDROMId const& id, void* data) = nullptr;
    // Delivers the events pending for the session's refnum of the id's
    // refnum type (the event oracle). Without it: 0.
    MgErr (*flushPendingEvents)(uint32_t session, TDROMId const& id) = nullptr;
    // A registration for events of the kind and posted code exists for the
    // session (the event oracle). Without it: none.
    bool (*eventRegistered)(int32_t kind, int32_t code, uint32_t session) = nullptr;
    // Queues the event of a registered class for its handlers, each queue
    // holding it by a copy of the pointer (the event oracle). Without it:
    // nothing delivered.
    void (*postGenClassEvent)(EventPtr const& event) = nullptr;
    // Undoes the dynamic event registrations that name the refnum record's
    // session (the event oracle), with the registry's lock held. Without it:
    // none are undone.
    void (*releaseSessionEvents)(GenericRefObject* obj) = nullptr;
    // Turns the pseudo-path elements of the path into a real path in place
    // (the directory chains). Without it: the path stays as it is.
    MgErr (*resolvePseudoPath)(Path_t** path) = nullptr;
    // The URL of the target of the context of the object's link identity
    // (the object is a link object). Without it: none (false).
    bool (*objectTargetURL)(void const* object, std::string* url) = nullptr;
};

ObjMgrServices& GetObjMgrServices();

// The entries of the installed table that no layer has filled, as "ObjMgrServices.entry".
HookNames EmptyObjMgrServices();
