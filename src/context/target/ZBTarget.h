// The target: the platform application contexts run on. It answers what the
// platform is (class names, instance name and URL, OS and CPU identity,
// kind), where its files live (its directory chain, library chain and
// folder), which per-target services it offers and which execution
// behaviour a context gets (IExecSubSystem). Subclasses give the kind.
//
// A target is made, initialised and released on the user-interface thread;
// it has no lock and its count is a plain integer.
#pragma once

#include <cstdint>

#include "context/target/Guid.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class CfgAccess;
class LibDirChain;
class ZBTarget;
class TargetExecBehavior;
class TargetTagService;
class ZBContext;
class ZBContextBinding;
class ZBTargetDirChain;
class ZbVariant;
struct Path_t;

enum : MgErr {
    kTargetNoShortClassNameErr = 1421,
    kTargetBadCommandErr = 1429
};

// Copies the target's class name into the long-string handle, making or
// resizing it (an empty name for a target without one); 1 for a null output.
MgErr CopyTargetClassName(ZBTarget const* target, LStr*** out);

// The longest command CallCommand runs.
inline constexpr int32_t kTargetCommandLimit = 99;

class ZBTarget {
public:
    // Every argument may be null: class name, URL (a Pascal string),
    // configuration access (referenced), user data (copied; a failed copy
    // throws ZBExcept 2) and identifier (zero when none).
    ZBTarget(LStr const* const* className, unsigned char const* url, CfgAccess* cfg, ZbVariant const* userData,
             GUID const* guid);
    virtual ~ZBTarget();
    ZBTarget(ZBTarget const&) = delete;
    ZBTarget& operator=(ZBTarget const&) = delete;

    // Takes the directory chain the targets share and this target's folder;
    // may run once (ZBExcept 1 "ZBTarget::Init() Already allocated
    // DirChains!!!" otherwise).
    virtual MgErr Init();
    // Gives up the tag service, the share of the chain and the folder: the
    // tag service's answer.
    virtual MgErr UnInit();
    virtual MgErr ApplyTargetAppPropertyChanges(ZBContext* context, CfgAccess* cfg);
    // The address of the class-name field (its string null when none).
    virtual LStr const* const* ClassName() const;
    virtual unsigned char const* ShortClassName() const;
    virtual unsigned char const* InstanceName() const;
    virtual unsigned char const* URL() const;
    // A null or empty URL keeps the old one; 0.
    virtual MgErr SetURL(unsigned char const* url);
    virtual ZBContext* ScratchCntxt();
    virtual ZBContext* ProbeContext(ZBContext* context);
    // Through the configuration access as long strings: 20 without access or
    // without a name.
    virtual MgErr GetTargetAttributes(LStr const* const* name, LStr*** value);
    virtual MgErr SetTargetAttributes(LStr const* const* name, LStr const* const* value, int32_t flag);
    virtual int32_t IgnoreUnresolvedDLLRef(ZBContext* context);
    virtual int32_t RequiredToGoOffLineBeforeClose(ZBContext* context);
    virtual int32_t GetTargetKind() const = 0;
    // "%H %p" of the class name and the instance name, as a long string.
    virtual MgErr Description(LStr*** out, ZBContext* context);
    virtual uint32_t IPAddress() const;
    virtual Path_t** GetTargetDir();
    virtual ZBTargetDirChain* TargetDirChain() const;
    virtual LibDirChain* TargetLibChain() const;
    virtual MgErr LocateFile(Path_t** path, unsigned int flags, int32_t mode);

protected:
    // Runs an internal debug command by name (at most 99 characters, else
    // 1429); a ZBExcept becomes its code. Never reachable from outside the
    // engine: a target that serves remote clients replaces it.
    virtual MgErr CallCommand(LStr** command, ZbVariant* input, ZbVariant** output);

public:
    // A command sent by a client (a target reference's "_CustomCommand"):
    // 1429 unless the target serves client commands; never an internal
    // debug command.
    virtual MgErr ClientCommand(LStr** command, ZbVariant* input, ZbVariant** output);
    virtual MgErr Register(ZBContext* context);
    // The tag service forgets what the context registered.
    virtual MgErr UnRegister(ZBContext* context);
    virtual TargetTagService const* TagService() const;
    virtual TargetTagService* TagService();
    virtual void const* SymbolService() const;
    virtual void* SymbolService();
    // A null or empty name gives 1421.
    virtual MgErr SetShortClassName(unsigned char const* name);
    virtual MgErr GoOnline(ZBContext* context, int32_t on, int32_t flags);
    // A new behaviour for the context, owned by the caller.
    virtual TargetExecBehavior* IExecSubSystem(ZBContext* context, int32_t flags, ZBContextBinding* binding) = 0;
    virtual int32_t SupportsZBProfiler() const;
    virtual int32_t PreallocateEnabled();
    virtual int32_t CanTargetAppBeCalledFromProxyVI(ZBContext* context) = 0;
    // Equal class names, and for == also URLs equal ignoring case.
    virtual bool operator==(ZBTarget const& other) const;
    virtual bool operator!=(ZBTarget const& other) const;
    // True when the targets differ.
    virtual bool IsAMatch(ZBTarget* other, int32_t* unused, unsigned char* unusedName);
    virtual bool IsCompatible(ZBTarget const& other) const;
    virtual int32_t AddRef();
    // At 0 (also when it was 0 already) runs UnInit and deletes the target.
    virtual int32_t ReleaseRef();
    virtual void GetVIBanner(ZBContext* context, unsigned char* banner, int32_t size);
    // The platform identity, from the directory chain's configuration: 0
    // and "Custom" when it holds none.
    virtual int32_t OSCode(ZBContext* context);
    virtual int32_t CPUCode(ZBContext* context);
    virtual unsigned char* OSName(ZBContext* context, unsigned char* buffer);
    virtual unsigned char* CPUName(ZBContext* context, unsigned char* buffer);
    virtual unsigned char* OSVersion(ZBContext* context, unsigned char* buffer);
    virtual int32_t ShouldLibraryAllowMembersToLeaveMemory() const;
    virtual int32_t AllowReentrantDebugging() const;
    virtual int32_t IndicatorConstantsEnabled();

    // Copies 16 bytes, or zeroes the identifier for null.
    void SetGuid(GUID const* guid);
    GUID const* GetGuid() const { return &m_guid; }
    int32_t RefCount() const { return m_refCount; }

private:
    // The attribute's name as a configuration key: false without access or
    // without a name.
    bool AttributeKey(LStr const* const* name, unsigned char* key) const;
    int32_t ReadCode(unsigned char const* key);
    unsigned char* ReadName(unsigned char const* key, unsigned char* buffer);
    void FreeOwned();

    ZBTargetDirChain* m_dirChain = nullptr;
    LibDirChain* m_libChain = nullptr;
    TargetTagService* m_tagService = nullptr;
    void* m_symbolService = nullptr;
    GUID m_guid = {};
    unsigned char m_url[256] = {};
    CfgAccess* m_cfg = nullptr;
    int32_t m_refCount = 0;
    Path_t** m_targetDir = nullptr;
    LStr* m_className = nullptr;
    ZbVariant* m_userData = nullptr;
    unsigned char m_shortClassName[256] = {};
    int32_t m_indicatorConstantsEnabled = 0;
};
