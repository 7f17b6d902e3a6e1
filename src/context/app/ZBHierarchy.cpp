/*
 * Builds and takes down the tree of systems, machine nodes and processes above the contexts. A
 * constructor checks the name, enters the object in its global list and links it through the
 * parent's Add, which calls the child's AddedTo, where the reference on the parent is taken.
 * Destruction calls the parent's Remove, which calls the child's RemovedFrom, where that reference
 * is given back; losing its last child can therefore delete a parent too. The m_dying flags keep
 * such releases from deleting an object that is already being destroyed.
 */
#include "context/app/ZBHierarchy.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "context/app/ZBContext.h"
#include "context/target/PlainRefCount.h"
#include "context/target/ZBTarget.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/ZBExcept.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "context/ZBHierarchy";

// These lists hold no references: constructors enter the objects and destructors take them out.
PtrList<ZBSystem> gZBSystemsList;
PtrList<CompNode> gZBCompNodeList;
PtrList<ZBProcess> gZBProcessList;

// Names are Pascal strings, so a zero first byte means an empty name.
bool NameMissing(unsigned char const* name) {
    return !name || name[0] == 0;
}

bool SameName(unsigned char const* a, unsigned char const* b) {
    return a && b && PStrCmp(a, b) == 0;
}

[[noreturn]] void Throw(MgErr err, char const* detail) {
    throw ZBExcept(err, detail, kSource, __LINE__);
}

// Rethrows the exception being handled as a ZBExcept of its code.
[[noreturn]] void RethrowCode() {
    throw ZBExcept(ConvertCurrentException().err(), nullptr, kSource, __LINE__);
}

// Does not release what the field held before, so it suits only a field that is still null, as in
// the constructors.
void TakeCfg(CfgAccess** field, CfgAccess* cfg) {
    *field = cfg;
    if (cfg)
        cfg->AddRef();
}

void DropCfg(CfgAccess** field) {
    if (*field)
        (*field)->RemoveRef();
    *field = nullptr;
}

// A parent-side Add: lists the child, links it, and takes it out again when
// linking throws.
template <typename Parent, typename Child>
MgErr AddChild(PtrList<Child>& list, Parent* parent, Child* child) {
    // The child is listed before AddedTo runs. If AddedTo throws, for example because a node
    // already has a parent, the entry is removed again and the error code goes on to the caller as
    // a ZBExcept.
    list.Add(child);
    try {
        child->AddedTo(parent);
    } catch (...) {
        const MgErr err = ConvertCurrentException().err();
        list.Remove(child);
        Throw(err, nullptr);
    }
    return mgNoErr;
}

// The release of the hierarchy: at 0 (also at 0 already) UnInit and delete,
// except for an object already being destroyed.
template <typename T>
int32_t ReleaseHierarchyRef(T* object, int32_t& count, bool dying) {
    // While an object is being destroyed, its children give back their references through this
    // same path. Without the dying test the release that reaches 0 would delete the object a
    // second time.
    if (!ReleasePlainRef(count) || dying)
        return count;
    try {
        // Runs before the delete so that an override of UnInit in a derived class is still
        // reached; an exception from it does not stop the deletion.
        object->UnInit();
    } catch (...) {
    }
    delete object;
    // count refers to a member of the deleted object, so it must not be read here.
    return 0;
}

// The pointer is looked up in the global list before it is used. One that is not listed is neither
// released nor cleared, and the result is still 0.
template <typename T>
MgErr CloseObj(T** object, bool (*valid)(T const*)) {
    if (object && *object && valid(*object)) {
        (*object)->ReleaseRef();
        *object = nullptr;
    }
    return mgNoErr;
}

// Calls visit for each context of the valid system, nodes, processes and
// contexts in order, until it answers true.
template <typename Visit>
void WalkContexts(ZBSystem* system, Visit visit) {
    if (!ZBSystemIsValid(system))
        return;
    // Covers only the system's own nodes, not those of its child systems. The lists are walked in
    // place, so visit must not add or remove nodes, processes or contexts.
    for (CompNode* node : system->Nodes().Items())
        for (ZBProcess* process : node->Processes().Items())
            for (ZBContext* context : process->Contexts().Items())
                if (visit(context))
                    return;
}

std::string NameText(unsigned char const* name) {
    return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
}

// The name is read only when p is not null, so callers pass a null name along with a null object.
// That prints, for a node, [CompNode "" (NULL)].
void PrintNamed(DebugStream& s, char const* kind, unsigned char const* name, void const* p) {
    s << '[' << kind << " \"";
    if (p) {
        s << NameText(name).c_str() << "\" (";
        AppendAddress(s, p);
        s << ")]";
    } else {
        s << "\" (NULL)]";
    }
}

}  // namespace

void AppendAddress(DebugStream& s, void const* p) {
    // Room for "0x", two digits for each byte of a pointer and the closing zero: 2 + 16 + 1 = 19
    // characters with 8-byte pointers. The address 0x1234 then prints as 0x0000000000001234.
    char text[2 + 2 * sizeof(void*) + 1];
    std::snprintf(text, sizeof text, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(p));
    s << text;
}

// Serves as the deleter of a ZBTargetHolder and is also called directly by the CompNode
// destructor, where the target may be null.
void ReleaseZBTarget(ZBTarget* target) {
    if (target)
        target->ReleaseRef();
}

PtrList<ZBSystem> const& ZBSystemsList() {
    return gZBSystemsList;
}

PtrList<CompNode> const& ZBCompNodeList() {
    return gZBCompNodeList;
}

PtrList<ZBProcess> const& ZBProcessList() {
    return gZBProcessList;
}

// ZBSystem ---------------------------------------------------------------------------------

ZBSystem::ZBSystem(ZBSystem* parent, unsigned char const* name, CfgAccess* cfg) {
    // Checked before the object is listed or linked, so this throw leaves nothing to undo.
    if (NameMissing(name))
        Throw(mgArgErr, "ZBSystem::ZBSystem(): Name is missing");
    PStrCpy(m_name, name);
    gZBSystemsList.Add(this);
    if (parent) {
        // When a constructor throws, the destructor does not run, so the global entry must be
        // taken out by hand. The configuration access is taken only after linking, so a failure
        // here has no reference to give back.
        try {
            parent->Add(this);
        } catch (...) {
            const MgErr err = ConvertCurrentException().err();
            gZBSystemsList.Remove(this);
            Throw(err, nullptr);
        }
    }
    // A child system holds the one reference its link took.
    TakeCfg(&m_cfg, cfg);
}

ZBSystem::~ZBSystem() {
    // Set before any unlinking, because each child removed below releases this system.
    m_dying = true;
    DropCfg(&m_cfg);
    if (!m_children.Empty()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "Failed to empty ZBSystem before destroying it";
        // Remove shortens the list, which ends the loop. When it throws, the entry is taken out
        // directly so that the loop still moves on.
        while (ZBSystem* child = m_children.First()) {
            try {
                Remove(child);
            } catch (...) {
                m_children.Remove(child);
            }
        }
    }
    // The parent's Remove calls RemovedFrom on this system, which takes the parent off m_parents
    // and releases it, possibly deleting it. The removal that follows covers a Remove that threw
    // before getting that far.
    while (ZBSystem* parent = m_parents.First()) {
        try {
            parent->Remove(this);
        } catch (...) {
        }
        m_parents.Remove(parent);
    }
    gZBSystemsList.Remove(this);
}

MgErr ZBSystem::Init() {
    return mgNoErr;
}

MgErr ZBSystem::UnInit() {
    return mgNoErr;
}

int32_t ZBSystem::AddRef() {
    return ++m_refCount;
}

// A new system has count 0, and linking a node or child system raises it. A system with one node
// and no other holder has count 1; removing that node brings it to 0 and deletes the system. Code
// that must keep a system without children needs its own AddRef.
int32_t ZBSystem::ReleaseRef() {
    return ReleaseHierarchyRef(this, m_refCount, m_dying);
}

MgErr ZBSystem::Add(CompNode* node) {
    return AddChild(m_nodes, this, node);
}

// RemovedFrom can release the last reference and delete this system, so the list is updated first
// and no member may be touched after the call.
MgErr ZBSystem::Remove(CompNode* node) {
    m_nodes.Remove(node);
    if (node)
        node->RemovedFrom(this);
    return mgNoErr;
}

MgErr ZBSystem::Add(ZBSystem* child) {
    // A system listed under itself would hold a reference on itself, which would keep its count
    // from reaching 0.
    if (child == this)
        Throw(mgArgErr, nullptr);
    return AddChild(m_children, this, child);
}

MgErr ZBSystem::Remove(ZBSystem* child) {
    m_children.Remove(child);
    if (child)
        child->RemovedFrom(this);
    return mgNoErr;
}

// A system may have several parents and holds a reference on each, unlike a node or a process,
// which has one.
MgErr ZBSystem::AddedTo(ZBSystem* parent) {
    m_parents.Add(parent);
    if (parent)
        parent->AddRef();
    return mgNoErr;
}

MgErr ZBSystem::RemovedFrom(ZBSystem* parent) {
    // Releases only a parent that was still listed, so a repeated call for the same parent does
    // not release it twice.
    if (parent && m_parents.Remove(parent))
        parent->ReleaseRef();
    return mgNoErr;
}

unsigned char const* ZBSystem::Name() const {
    return m_name;
}

CompNode* ZBSystem::FindCompNode(unsigned char const* name, ZBTarget* target) {
    for (CompNode* node : m_nodes.Items())
        if (SameName(node->Name(), name) && (!target || node->IsIdentical(target)))
            return node;
    return nullptr;
}

// Looks at direct children only, not at their children.
ZBSystem* ZBSystem::FindZBSystem(unsigned char const* name) {
    for (ZBSystem* child : m_children.Items())
        if (SameName(child->Name(), name))
            return child;
    return nullptr;
}

// CompNode ---------------------------------------------------------------------------------

CompNode::CompNode(ZBSystem* system, unsigned char const* alias, ZBTargetHolder& target, CfgAccess* cfg) {
    if (NameMissing(alias))
        Throw(kNoMachineAliasErr, "THROW CompNode::CompNode(): Missing machine alias");
    PStrCpy(m_name, alias);
    gZBCompNodeList.Add(this);
    try {
        // Comes before the target is taken out of its holder: if linking throws, the holder still
        // owns the target and releases it.
        system->Add(this);
    } catch (...) {
        const MgErr err = ConvertCurrentException().err();
        gZBCompNodeList.Remove(this);
        Throw(err, nullptr);
    }
    TakeCfg(&m_cfg, cfg);
    // From here the node is responsible for the target. The reference added below is the one its
    // destructor gives back.
    m_target = target.release();
    if (m_target)
        m_target->AddRef();
}

CompNode::~CompNode() {
    m_dying = true;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Destroying " << static_cast<CompNode const*>(this);
    if (!m_processes.Empty()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << static_cast<CompNode const*>(this) << " has " << static_cast<unsigned int>(m_processes.Size())
            << " ZBProcesses loaded under them at destruction";
        // Each process removed releases this node; m_dying, set above, keeps that from starting a
        // second deletion.
        while (ZBProcess* process = m_processes.First()) {
            try {
                Remove(process);
            } catch (...) {
                m_processes.Remove(process);
            }
        }
    }
    // Works on a copy because RemovedFrom clears m_parent. The system may be gone when Remove
    // returns, if this node held its last reference.
    if (ZBSystem* parent = m_parent)
        parent->Remove(this);
    m_parent = nullptr;
    ReleaseZBTarget(m_target);
    m_target = nullptr;
    DropCfg(&m_cfg);
    gZBCompNodeList.Remove(this);
}

MgErr CompNode::Init() {
    return mgNoErr;
}

MgErr CompNode::UnInit() {
    return mgNoErr;
}

int32_t CompNode::AddRef() {
    return ++m_refCount;
}

int32_t CompNode::ReleaseRef() {
    return ReleaseHierarchyRef(this, m_refCount, m_dying);
}

MgErr CompNode::AddedTo(ZBSystem* system) {
    if (!system)
        Throw(mgArgErr, "CompNode::AddedTo compNode can not be child of null parent");
    // Moving a node takes a Remove from the old system first. The throw reaches AddChild, which
    // takes the node off the new system's list again.
    if (m_parent)
        Throw(mgArgErr, "Compnode already has a parent");
    m_parent = system;
    system->AddRef();
    return mgNoErr;
}

MgErr CompNode::RemovedFrom(ZBSystem* system) {
    if (!system || system != m_parent)
        return mgNoErr;
    // Cleared before the release, which may delete the system, so the node is never left pointing
    // to a deleted parent.
    m_parent = nullptr;
    system->ReleaseRef();
    return mgNoErr;
}

MgErr CompNode::Add(ZBProcess* process) {
    return AddChild(m_processes, this, process);
}

MgErr CompNode::Remove(ZBProcess* process) {
    m_processes.Remove(process);
    if (process)
        process->RemovedFrom(this);
    return mgNoErr;
}

unsigned char const* CompNode::Name() const {
    return m_name;
}

ZBTarget* CompNode::GetZBTarget() {
    return m_target;
}

ZBTarget const* CompNode::GetZBTarget() const {
    return m_target;
}

ZBSystem* CompNode::GetParent() const {
    return m_parent;
}

ZBProcess* CompNode::FindZBProcess(unsigned char const* name) {
    for (ZBProcess* process : m_processes.Items())
        if (SameName(process->Name(), name))
            return process;
    return nullptr;
}

// A zero answer from IsAMatch is what counts as identical, hence the negation. A node without a
// target is identical to nothing.
bool CompNode::IsIdentical(ZBTarget* target) {
    return m_target && !m_target->IsAMatch(target, nullptr, nullptr);
}

// ZBProcess --------------------------------------------------------------------------------

ZBProcess::ZBProcess(CompNode* node, unsigned char const* name, CfgAccess* cfg) {
    if (NameMissing(name))
        Throw(mgArgErr, "ZBProcess::ZBProcess(): Missing ZBProcess name");
    PStrCpy(m_name, name);
    gZBProcessList.Add(this);
    // As for a system, a failed link takes the process out of the global list by hand, since its
    // destructor will not run.
    try {
        node->Add(this);
    } catch (...) {
        const MgErr err = ConvertCurrentException().err();
        gZBProcessList.Remove(this);
        Throw(err, nullptr);
    }
    TakeCfg(&m_cfg, cfg);
}

ZBProcess::~ZBProcess() {
    m_dying = true;
    // Remove takes the context off the list before anything else, so each pass shortens the list.
    while (ZBContext* context = m_contexts.First())
        Remove(context);
    if (CompNode* parent = m_parent) {
        // RemovedFrom throws when the node is not the recorded parent, and an exception leaving a
        // destructor would end the program.
        try {
            parent->Remove(this);
        } catch (...) {
        }
    }
    m_parent = nullptr;
    DropCfg(&m_cfg);
    gZBProcessList.Remove(this);
}

MgErr ZBProcess::Add(ZBContext* context) {
    return AddChild(m_contexts, this, context);
}

MgErr ZBProcess::Remove(ZBContext* context) {
    // A context that is not listed is only noted in the debug output and the result is 0, so a
    // second Remove changes nothing.
    if (!m_contexts.Remove(context)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "No linkage from Parent ZBProcess to child ZBContext. Possible mFullError during adoption";
        return mgNoErr;
    }
    // A context that has no owner is taken off the list without being told.
    if (context->GetOwner())
        context->RemovedFrom(this);
    return mgNoErr;
}

MgErr ZBProcess::AddedTo(CompNode* node) {
    if (m_parent) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "ZBProcess already belong to other CompNode";
        Throw(mgArgErr, nullptr);
    }
    m_parent = node;
    if (node)
        node->AddRef();
    return mgNoErr;
}

MgErr ZBProcess::RemovedFrom(CompNode* node) {
    // Stricter than CompNode::RemovedFrom, which ignores a system that is not its parent. Null
    // passes only when the process has no parent, and then nothing happens.
    if (node != m_parent) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "ZB Process doesn't belong to different compNode";
        Throw(mgArgErr, nullptr);
    }
    if (CompNode* parent = m_parent) {
        m_parent = nullptr;
        parent->ReleaseRef();
    }
    return mgNoErr;
}

int32_t ZBProcess::AddRef() {
    return ++m_refCount;
}

int32_t ZBProcess::ReleaseRef() {
    return ReleaseHierarchyRef(this, m_refCount, m_dying);
}

unsigned char const* ZBProcess::Name() const {
    return m_name;
}

// The process must be linked under a node: m_parent is used without a test, and it is null after
// RemovedFrom.
ZBTarget const* ZBProcess::GetZBTarget() const {
    return m_parent->GetZBTarget();
}

ZBTarget* ZBProcess::GetZBTarget() {
    return m_parent->GetZBTarget();
}

ZBContext* ZBProcess::FindZBContext(unsigned char const* name) {
    for (ZBContext* context : m_contexts.Items())
        if (!context->IsMarkedForDestruction() && (!name || SameName(context->GetName(), name)))
            return context;
    return nullptr;
}

MgErr ZBProcess::Init() {
    return mgNoErr;
}

MgErr ZBProcess::UnInit() {
    return mgNoErr;
}

MgErr ZBProcess::GoOnline(int32_t a, int32_t b) {
    MgErr result = mgNoErr;
    try {
        // A copy: going on line may change the list.
        const std::vector<ZBContext*> contexts = m_contexts.Items();
        for (ZBContext* context : contexts) {
            // An earlier context's GoOnline may have destroyed one that is still in the copy, so
            // each pointer is checked just before use.
            if (!ZBContextIsValid(context))
                continue;
            const MgErr err = context->GoOnline(a, b);
            // Only the first error is kept. If three contexts answer 0, 5 and 7, a zero a calls
            // all three and returns 5; a nonzero a stops after the second and also returns 5.
            if (err != mgNoErr && result == mgNoErr) {
                result = err;
                if (a != 0)
                    break;
            }
        }
    } catch (...) {
        RethrowCode();
    }
    return result;
}

// Free functions ---------------------------------------------------------------------------

ZBSystem* FindZBSystemByName(unsigned char const* name) {
    if (NameMissing(name))
        return nullptr;
    // Searches all live systems, child systems included; of several with the same name the one
    // listed first is returned.
    for (ZBSystem* system : gZBSystemsList.Items())
        if (SameName(system->Name(), name))
            return system;
    return nullptr;
}

bool ZBSystemIsValid(ZBSystem const* system) {
    return gZBSystemsList.Contains(system);
}

bool CompNodeIsValid(CompNode const* node) {
    return gZBCompNodeList.Contains(node);
}

bool ZBProcessIsValid(ZBProcess const* process) {
    return gZBProcessList.Contains(process);
}

MgErr CloseZBSystemObj(ZBSystem** system) {
    return CloseObj(system, ZBSystemIsValid);
}

MgErr CloseCompNodeObj(CompNode** node) {
    return CloseObj(node, CompNodeIsValid);
}

MgErr CloseZBProcessObj(ZBProcess** process) {
    return CloseObj(process, ZBProcessIsValid);
}

int32_t ZBSystemCountContexts(ZBSystem* system) {
    int32_t count = 0;
    // Answering false each time keeps the walk going to the end. A system that is not valid is
    // never walked and counts 0.
    WalkContexts(system, [&](ZBContext*) {
        ++count;
        return false;
    });
    return count;
}

ZBContext* ZBSystemGetNthContext(ZBSystem* system, int32_t position) {
    ZBContext* found = nullptr;
    int32_t counter = 0;
    WalkContexts(system, [&](ZBContext* context) {
        // Positions start at 0: for position 1 the first context compares 0 and is passed over,
        // the second compares 1 and is taken. A negative position, or one not below the count,
        // gives null.
        if (counter++ != position)
            return false;
        found = context;
        return true;
    });
    return found;
}

DebugStream& operator<<(DebugStream& s, CompNode const* node) {
    PrintNamed(s, "CompNode", node ? node->Name() : nullptr, node);
    return s;
}

DebugStream& operator<<(DebugStream& s, ZBProcess const* process) {
    PrintNamed(s, "ZBProcess", process ? process->Name() : nullptr, process);
    return s;
}

DebugStream& operator<<(DebugStream& s, ZBSystem const* system) {
    if (!system)
        return s << "ZBSystem{NULL,\"\"}";
    // Prints the address before the name, as in ZBSystem{0x...,"Name"}, unlike the bracketed form
    // used for nodes and processes.
    s << "ZBSystem{";
    AppendAddress(s, system);
    return s << ",\"" << NameText(system->Name()).c_str() << "\"}";
}
