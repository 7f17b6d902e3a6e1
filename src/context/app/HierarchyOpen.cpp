#include "context/app/HierarchyOpen.h"

#include <cstring>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/dirchain/ShellServices.h"
#include "context/localtarget/RTLocalTarget.h"
#include "context/target/DeviceTypeNames.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

ZBSystem* gDefaultZBSystem = nullptr;
CompNode* gLocalHost = nullptr;
ZBProcess* gDefaultZBProcess = nullptr;
ZBSystem* gFPZBSystem = nullptr;
ZBContext* gMyComputerZBContext = nullptr;

namespace {

constexpr char kSource[] = "context/HierarchyOpen";

[[noreturn]] void Throw(MgErr err, char const* detail) {
    throw ZBExcept(err, detail, kSource, __LINE__);
}

// Deletes what was made when a step after its construction throws.
template <typename T>
struct Made {
    T* object = nullptr;
    ~Made() { delete object; }
    T* Hand() { return std::exchange(object, nullptr); }
};

// The library folder through the shell; a failure aborts.
void CheckLibDir() {
    AutoPath libDir(FEmptyPath(nullptr));
    if (!libDir.Get())
        Throw(mFullErr, nullptr);
    auto const shellLibDir = GetShellServices().libDir;
    const MgErr err = shellLibDir ? shellLibDir(libDir.Get()) : FAppPath(libDir.Get());
    if (err != mgNoErr)
        Throw(err, nullptr);
}

struct ClassNameBlock {
    LStr* s = nullptr;
    ~ClassNameBlock() { DSDisposePtr(reinterpret_cast<UPtr>(s)); }
};

}  // namespace

void ReleaseZBContextRef(ZBContext* context) {
    if (context && ZBContextIsValid(context))
        context->ReleaseRef();
}

ZBSystem* OpenZBSystemObj(unsigned char const* name, int32_t reuse, MgErr* errOut, CfgAccess*) {
    MgErr local = mgNoErr;
    MgErr& err = errOut ? *errOut : local;
    if (!name || name[0] == 0)
        name = kDefaultZBSystemName;
    err = kOpenFoundErr;
    ZBSystem* const found = FindZBSystemByName(name);
    if (reuse && found) {
        found->AddRef();
        return found;
    }
    ZBSystem* system = nullptr;
    try {
        system = new ZBSystem(nullptr, name, nullptr);
        system->Init();
        system->AddRef();
        err = mgNoErr;
        return system;
    } catch (...) {
        const MgErr code = ConvertCurrentException().err();
        if (system) {
            system->UnInit();
            delete system;
        }
        err = code;
        return nullptr;
    }
}

CompNode* OpenCompNodeObj(ZBSystem* system, unsigned char const* alias, ZBTargetHolder& target, CfgAccess* cfg) {
    if (!system)
        Throw(mgArgErr, "Computing Node can only be created under a valid ZBSystem");
    if (CompNode* found = system->FindCompNode(alias, target.get())) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "Found existing IP node=" << DbgFmtPStr(target ? target->URL() : alias);
        found->AddRef();
        return found;
    }
    Made<CompNode> node;
    try {
        node.object = new CompNode(system, alias, target, cfg);
        node.object->Init();
        node.object->AddRef();
        return node.Hand();
    } catch (...) {
        const MgErr code = ConvertCurrentException().err();
        delete node.Hand();
        Throw(code, "Failed to create Local host: Fatal Error");
    }
}

CompNode* GetLocalHostNode(CfgAccess* cfg) {
    if (gLocalHost)
        return gLocalHost;
    ZBTargetHolder target(nullptr, ReleaseZBTarget);
    try {
        unsigned char const* const kind = GetDeviceTypeName(kDeviceRT);
        ClassNameBlock className;
        className.s = reinterpret_cast<LStr*>(DSNewPtr(static_cast<uint32_t>(kind[0]) + sizeof(int32_t)));
        if (!className.s)
            Throw(mFullErr, nullptr);
        className.s->cnt = kind[0];
        std::memcpy(className.s->str, kind + 1, kind[0]);
        CheckLibDir();
        target.reset(new RTLocalTarget(&className.s, kLocalHostName, cfg, nullptr, nullptr));
        target->Init();
        gLocalHost = OpenCompNodeObj(gDefaultZBSystem, kLocalHostName, target, CfgGlobalAccess());
    } catch (...) {
        ConvertCurrentException();
        gLocalHost = nullptr;
    }
    // A target no new node took (an equal one was there) goes with the holder.
    return gLocalHost;
}

ZBProcess* OpenZBProcessObj(CompNode* node, unsigned char const* name, CfgAccess* cfg) {
    if (!node)
        Throw(mgArgErr, "OpenZBProcessObj():A Process can exist only under a valid computing node");
    if (ZBProcess* found = node->FindZBProcess(name)) {
        found->AddRef();
        return found;
    }
    Made<ZBProcess> process;
    try {
        process.object = new ZBProcess(node, name, cfg);
        process.object->Init();
        process.object->AddRef();
        return process.Hand();
    } catch (...) {
        const MgErr code = ConvertCurrentException().err();
        delete process.Hand();
        Throw(code, "OpenZBProcessObj():Failed to create ZBProcess object");
    }
}

ZBProcess* GetDefaultZBProcess() {
    if (!gDefaultZBProcess)
        gDefaultZBProcess = OpenZBProcessObj(gLocalHost, kDefaultZBProcessName, CfgGlobalAccess());
    return gDefaultZBProcess;
}

ZBContextHolder ZBProcess::OpenZBContextObj(unsigned char const* name, int32_t execArg, ZBContextBindingHolder& binding,
                                            uint32_t conceptionFlags, uint32_t stateFlags, int32_t mustBeNew,
                                            CfgAccess* cfg, GUID const* guid) {
    ZBContextHolder result(nullptr, ReleaseZBContextRef);
    if (ZBContext* found = FindZBContext(name)) {
        if (mustBeNew)
            Throw(kContextNameTakenErr, "ZBProcess::OpenZBContextObj() ZBContext with same name already exist");
        if (found->ConceptionFlags() != conceptionFlags)
            Throw(kContextOtherConceptionErr,
                  "ZBProcess::OpenZBContextObj(): Existing ZBContext doesn't have specified conception flags");
        found->AddRef();
        result.reset(found);
        return result;
    }
    ZBContext* made = nullptr;
    try {
        made = new ZBContext(this, name, binding, conceptionFlags, stateFlags, cfg);
        if (guid)
            made->SetGuid(guid);
        made->Init(execArg, 0);
    } catch (...) {
        const MgErr code = ConvertCurrentException().err();
        // A context goes through its own release and destruction.
        if (made) {
            made->AddRef();
            made->ReleaseRef();
        }
        Throw(code, "ZBProcess::OpenZBContextObj() : Failed to create/Init new ZBContext");
    }
    made->AddRef();
    result.reset(made);
    return result;
}
