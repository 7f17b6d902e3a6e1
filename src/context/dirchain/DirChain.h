// Directory chains: the search path of folders of a target. A chain names a
// folder and may have a parent chain, so that a look-up runs from a specific
// folder up to more general ones; a target chain owns the library chain that
// names the folder of the target's libraries. Chains resolve and encode
// pseudo paths relative to themselves.
//
// Chains are made and freed on the user-interface thread at start-up and
// shutdown; look-ups only read them. There is no lock.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class CfgAccess;
class ZBTargetDirChain;
struct Path_t;

enum : MgErr { kDirChainCircularErr = 42 };

class DirChain {
public:
    // Keeps a copy of the path (none for null); a failed copy throws ZBExcept 2.
    explicit DirChain(Path_t** path);
    virtual ~DirChain();
    DirChain(DirChain const&) = delete;
    DirChain& operator=(DirChain const&) = delete;

    virtual Path_t** GetPath() const;
    virtual DirChain* GetParentChain() const = 0;
    // Resolves the pseudo path in the variable in place against this chain:
    // 2 for no path, else the resolver's answer.
    virtual MgErr ResolvePseudoPath(Path_t*** path);
    // Puts into out the path with a leading folder replaced by its marker
    // (markers of the kinds given); 0.
    virtual MgErr EncodePathToPseudoPath(Path_t** path, Path_t** out, int32_t kinds);
    // True when the chain has no parent.
    virtual bool IsRoot() const;
    // Copies the library folder into the path.
    virtual MgErr FLibDir(Path_t** out) const = 0;
    // The library folder, null without one.
    virtual Path_t** FLibDir() const = 0;
    virtual CfgAccess* GetCfgAccess();

private:
    Path_t** m_path = nullptr;
};

// The chain of a target's library folder.
class LibDirChain : public DirChain {
public:
    explicit LibDirChain(Path_t** path);

    // Null without an owning chain; else the first library chain up the
    // owning chain's parents whose folder exists (null when none does).
    LibDirChain* GetParentChain() const override;
    // Copies this chain's path into out.
    MgErr FLibDir(Path_t** out) const override;
    Path_t** FLibDir() const override;
    virtual void SetOwningParent(ZBTargetDirChain const* owner);

private:
    ZBTargetDirChain const* m_owner = nullptr;
};

class ZBTargetDirChain : public DirChain {
public:
    // Takes the library chain out of the holder (when it holds one) and a
    // reference to the configuration access (when given).
    ZBTargetDirChain(Path_t** path, LibDirChain** libChain, CfgAccess* cfg);
    // Deletes the library chain; the parent is not touched.
    ~ZBTargetDirChain() override;

    ZBTargetDirChain* GetParentChain() const override;
    // Through the library chain; without one out becomes an empty path.
    MgErr FLibDir(Path_t** out) const override;
    Path_t** FLibDir() const override;
    CfgAccess* GetCfgAccess() override;
    // The first library chain, from this chain up its parents, whose folder
    // exists; null when none does.
    virtual LibDirChain* FirstAvailTargetLibChain() const;
    virtual LibDirChain* TargetLibChain() const;
    // Refuses, with "Circular Linkage!" and 42, a parent line holding a chain
    // with this chain's path; null makes this chain a root.
    virtual MgErr SetParentChain(ZBTargetDirChain* parent);

private:
    ZBTargetDirChain* m_parent = nullptr;
    LibDirChain* m_libChain = nullptr;
    CfgAccess* m_cfg = nullptr;
};

// The library chain over an empty path, made on first use; UninitDirChains
// deletes it.
LibDirChain* GlobalEmptyLibChain();
void DisposeGlobalEmptyLibChain();

// A target chain over the folder whose library chain is over libFolder,
// without configuration access.
ZBTargetDirChain* MakeRunTimeDirChain(Path_t** folder, Path_t** libFolder);

// Deletes the chain and then each of its parents; null does nothing.
void DestroyDirChain(ZBTargetDirChain* chain);

// The configuration look-up through a chain. No chain carries configuration
// on this target: the found flag (when given) becomes 0, out is left alone
// and the answer is 20.
MgErr DirChainCfgGetDefault(DirChain* chain, int32_t type, unsigned char const* key, void* out, int32_t* found);
