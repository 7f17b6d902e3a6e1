// The levels above the application context: a system holds machine nodes
// and child systems, a machine node (one computer) holds its target and its
// processes, a process holds contexts. A child holds one counted reference
// on its parent; a parent lists its children without references. Each level
// keeps a global list of its live objects, so that any pointer can be
// checked.
//
// Everything here is changed on the user-interface thread only; counts are
// plain integers.
#pragma once

#include <cstdint>
#include <memory>

#include "context/app/PtrList.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"

class CfgAccess;
class CompNode;
class ZBContext;
class ZBProcess;
class ZBSystem;
class ZBTarget;

enum : MgErr { kNoMachineAliasErr = 1418 };

// The target a node receives at construction; the node empties it.
using ZBTargetHolder = std::unique_ptr<ZBTarget, void (*)(ZBTarget*)>;
// Releases a target that no node took.
void ReleaseZBTarget(ZBTarget* target);

class ZBContextBinding;
using ZBContextBindingHolder = std::unique_ptr<ZBContextBinding>;
struct GUID;
// A context handed over with one reference, which the holder releases when
// the context is not taken out of it.
void ReleaseZBContextRef(ZBContext* context);
using ZBContextHolder = std::unique_ptr<ZBContext, void (*)(ZBContext*)>;

class ZBSystem {
public:
    // A null or empty name throws ZBExcept 1; with a parent the system is
    // linked under it (one counted reference).
    ZBSystem(ZBSystem* parent, unsigned char const* name, CfgAccess* cfg);
    virtual ~ZBSystem();
    ZBSystem(ZBSystem const&) = delete;
    ZBSystem& operator=(ZBSystem const&) = delete;

    virtual MgErr Init();
    virtual MgErr UnInit();
    virtual int32_t AddRef();
    // At 0 (also when it was 0 already) runs UnInit and deletes the object: 0.
    virtual int32_t ReleaseRef();
    virtual MgErr Add(CompNode* node);
    virtual MgErr Remove(CompNode* node);
    virtual MgErr Add(ZBSystem* child);
    virtual MgErr Remove(ZBSystem* child);
    virtual MgErr AddedTo(ZBSystem* parent);
    virtual MgErr RemovedFrom(ZBSystem* parent);
    virtual unsigned char const* Name() const;
    // The first node of the name whose target is identical to the given one
    // (any target when null).
    virtual CompNode* FindCompNode(unsigned char const* name, ZBTarget* target);
    virtual ZBSystem* FindZBSystem(unsigned char const* name);

    PtrList<CompNode> const& Nodes() const { return m_nodes; }
    PtrList<ZBSystem> const& Parents() const { return m_parents; }
    PtrList<ZBSystem> const& Children() const { return m_children; }
    int32_t RefCount() const { return m_refCount; }

private:
    PtrList<CompNode> m_nodes;
    PtrList<ZBSystem> m_parents;
    PtrList<ZBSystem> m_children;
    int32_t m_refCount = 0;
    unsigned char m_name[256] = {};
    CfgAccess* m_cfg = nullptr;
    bool m_dying = false;
};

class CompNode {
public:
    // A null or empty alias throws ZBExcept 1418. The node is linked under the
    // system and takes the target with one reference.
    CompNode(ZBSystem* system, unsigned char const* alias, ZBTargetHolder& target, CfgAccess* cfg);
    virtual ~CompNode();
    CompNode(CompNode const&) = delete;
    CompNode& operator=(CompNode const&) = delete;

    virtual MgErr Init();
    virtual MgErr UnInit();
    virtual int32_t AddRef();
    virtual int32_t ReleaseRef();
    // Throws ZBExcept 1 for a null system or when the node has a parent.
    virtual MgErr AddedTo(ZBSystem* system);
    // Releases the system only when it is the recorded parent.
    virtual MgErr RemovedFrom(ZBSystem* system);
    virtual MgErr Add(ZBProcess* process);
    virtual MgErr Remove(ZBProcess* process);
    virtual unsigned char const* Name() const;
    virtual ZBTarget* GetZBTarget();
    virtual ZBTarget const* GetZBTarget() const;
    virtual ZBSystem* GetParent() const;
    virtual ZBProcess* FindZBProcess(unsigned char const* name);
    // The node's target is the same target as the given one.
    virtual bool IsIdentical(ZBTarget* target);

    PtrList<ZBProcess> const& Processes() const { return m_processes; }
    int32_t RefCount() const { return m_refCount; }

private:
    unsigned char m_name[256] = {};
    CfgAccess* m_cfg = nullptr;
    int32_t m_refCount = 0;
    ZBTarget* m_target = nullptr;
    PtrList<ZBProcess> m_processes;
    ZBSystem* m_parent = nullptr;
    bool m_dying = false;
};

class ZBProcess {
public:
    // A null or empty name throws ZBExcept 1; the process is linked under the
    // node.
    ZBProcess(CompNode* node, unsigned char const* name, CfgAccess* cfg);
    virtual ~ZBProcess();
    ZBProcess(ZBProcess const&) = delete;
    ZBProcess& operator=(ZBProcess const&) = delete;

    virtual MgErr Add(ZBContext* context);
    virtual MgErr Remove(ZBContext* context);
    virtual MgErr AddedTo(CompNode* node);
    virtual MgErr RemovedFrom(CompNode* node);
    virtual int32_t AddRef();
    virtual int32_t ReleaseRef();
    virtual unsigned char const* Name() const;
    virtual ZBTarget const* GetZBTarget() const;
    virtual ZBTarget* GetZBTarget();
    // Skips contexts marked for destruction; null finds the first other one.
    virtual ZBContext* FindZBContext(unsigned char const* name);
    virtual MgErr Init();
    virtual MgErr UnInit();
    // Each live context's GoOnline; the first error, and with a nonzero first
    // argument the walk stops there.
    virtual MgErr GoOnline(int32_t a, int32_t b);
    // The context of the name with one more reference, or a new one made
    // over the binding (taken out of its holder) and initialised. Throws
    // ZBExcept 5 when one must be new and the name is taken, 1427 when the
    // existing one has other conception flags, and the failure's code when a
    // new one cannot be made.
    virtual ZBContextHolder OpenZBContextObj(unsigned char const* name, int32_t execArg,
                                             ZBContextBindingHolder& binding, uint32_t conceptionFlags,
                                             uint32_t stateFlags, int32_t mustBeNew, CfgAccess* cfg,
                                             GUID const* guid);

    CompNode* GetParent() const { return m_parent; }
    PtrList<ZBContext> const& Contexts() const { return m_contexts; }
    int32_t RefCount() const { return m_refCount; }

private:
    PtrList<ZBContext> m_contexts;
    CompNode* m_parent = nullptr;
    int32_t m_refCount = 0;
    unsigned char m_name[256] = {};
    CfgAccess* m_cfg = nullptr;
    bool m_dying = false;
};

// The children of a parent, for DZBNodeChldrnIter.
inline PtrList<CompNode> const& ChildrenOf(ZBSystem* system) { return system->Nodes(); }
inline PtrList<ZBProcess> const& ChildrenOf(CompNode* node) { return node->Processes(); }
inline PtrList<ZBContext> const& ChildrenOf(ZBProcess* process) { return process->Contexts(); }

extern "C" {
ZBSystem* FindZBSystemByName(unsigned char const* name);
bool ZBSystemIsValid(ZBSystem const* system);
bool CompNodeIsValid(CompNode const* node);
bool ZBProcessIsValid(ZBProcess const* process);
// Release the object when it is still live and clear the pointer; 0.
MgErr CloseZBSystemObj(ZBSystem** system);
MgErr CloseCompNodeObj(CompNode** node);
MgErr CloseZBProcessObj(ZBProcess** process);
int32_t ZBSystemCountContexts(ZBSystem* system);
ZBContext* ZBSystemGetNthContext(ZBSystem* system, int32_t position);
}

// The live objects of each level, in order of construction.
PtrList<ZBSystem> const& ZBSystemsList();
PtrList<CompNode> const& ZBCompNodeList();
PtrList<ZBProcess> const& ZBProcessList();

DebugStream& operator<<(DebugStream& s, CompNode const* node);
DebugStream& operator<<(DebugStream& s, ZBProcess const* process);
DebugStream& operator<<(DebugStream& s, ZBSystem const* system);

// An address as the engine's reports print pointers: "0x" and
// 2 * sizeof(void*) hex digits.
void AppendAddress(DebugStream& s, void const* p);
