#include "context/dirchain/DirChain.h"

#include "context/dirchain/ShellServices.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/FileManager.h"
#include "manager/format/ZBExcept.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "context/DirChain";

LibDirChain* gEmptyLibChain = nullptr;

}  // namespace

// DirChain --------------------------------------------------------------------------------

DirChain::DirChain(Path_t** path) {
    if (!path)
        return;
    Path_t** copy = path;
    if (FPathToPath(&copy) != mgNoErr)
        throw ZBExcept(mFullErr, "DirChain::DirChain():Out of Memory", kSource, __LINE__);
    m_path = copy;
}

DirChain::~DirChain() {
    FDestroyPath(&m_path);
}

Path_t** DirChain::GetPath() const {
    return m_path;
}

MgErr DirChain::ResolvePseudoPath(Path_t*** path) {
    if (!path || !*path)
        return mFullErr;
    auto const resolve = GetShellServices().resolvePseudoPath;
    return resolve ? resolve(*path, this) : MgErr{mgNotSupported};
}

MgErr DirChain::EncodePathToPseudoPath(Path_t** path, Path_t** out, int32_t kinds) {
    if (auto const encode = GetShellServices().encodePseudoPath)
        encode(path, out, kinds, this);
    return mgNoErr;
}

bool DirChain::IsRoot() const {
    return GetParentChain() == nullptr;
}

CfgAccess* DirChain::GetCfgAccess() {
    return nullptr;
}

// LibDirChain -----------------------------------------------------------------------------

LibDirChain::LibDirChain(Path_t** path) : DirChain(path) {}

LibDirChain* LibDirChain::GetParentChain() const {
    ZBTargetDirChain const* parent = m_owner ? m_owner->GetParentChain() : nullptr;
    return parent ? parent->FirstAvailTargetLibChain() : nullptr;
}

MgErr LibDirChain::FLibDir(Path_t** out) const {
    return FPathCpy(out, GetPath());
}

Path_t** LibDirChain::FLibDir() const {
    return GetPath();
}

void LibDirChain::SetOwningParent(ZBTargetDirChain const* owner) {
    m_owner = owner;
}

// ZBTargetDirChain ------------------------------------------------------------------------

ZBTargetDirChain::ZBTargetDirChain(Path_t** path, LibDirChain** libChain, CfgAccess* cfg) : DirChain(path) {
    if (libChain && *libChain) {
        (*libChain)->SetOwningParent(this);
        m_libChain = *libChain;
        *libChain = nullptr;
    }
    m_cfg = cfg;
    if (m_cfg)
        m_cfg->AddRef();
}

ZBTargetDirChain::~ZBTargetDirChain() {
    delete m_libChain;
    if (m_cfg)
        m_cfg->RemoveRef();
    m_cfg = nullptr;
}

ZBTargetDirChain* ZBTargetDirChain::GetParentChain() const {
    return m_parent;
}

MgErr ZBTargetDirChain::FLibDir(Path_t** out) const {
    if (m_libChain)
        return m_libChain->FLibDir(out);
    if (!out)
        return mgArgErr;
    FEmptyPath(out);
    return mgNoErr;
}

Path_t** ZBTargetDirChain::FLibDir() const {
    return m_libChain ? m_libChain->FLibDir() : nullptr;
}

CfgAccess* ZBTargetDirChain::GetCfgAccess() {
    return m_cfg;
}

LibDirChain* ZBTargetDirChain::FirstAvailTargetLibChain() const {
    for (ZBTargetDirChain const* chain = this; chain; chain = chain->GetParentChain()) {
        LibDirChain* lib = chain->TargetLibChain();
        if (lib && FExists(lib->GetPath()) != 0)
            return lib;
    }
    return nullptr;
}

LibDirChain* ZBTargetDirChain::TargetLibChain() const {
    return m_libChain;
}

MgErr ZBTargetDirChain::SetParentChain(ZBTargetDirChain* parent) {
    for (ZBTargetDirChain const* chain = parent; chain; chain = chain->GetParentChain()) {
        if (FPathCmp(chain->GetPath(), GetPath()) == 0) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Circular Linkage!";
            return kDirChainCircularErr;
        }
    }
    m_parent = parent;
    return mgNoErr;
}

// Free functions --------------------------------------------------------------------------

LibDirChain* GlobalEmptyLibChain() {
    if (!gEmptyLibChain) {
        AutoPath empty(FEmptyPath(nullptr));
        gEmptyLibChain = new LibDirChain(empty.Get());
    }
    return gEmptyLibChain;
}

void DisposeGlobalEmptyLibChain() {
    delete gEmptyLibChain;
    gEmptyLibChain = nullptr;
}

ZBTargetDirChain* MakeRunTimeDirChain(Path_t** folder, Path_t** libFolder) {
    LibDirChain* lib = new LibDirChain(libFolder);
    ZBTargetDirChain* chain = nullptr;
    try {
        chain = new ZBTargetDirChain(folder, &lib, nullptr);
    } catch (...) {
        delete lib;
        throw;
    }
    delete lib;  // not taken
    return chain;
}

void DestroyDirChain(ZBTargetDirChain* chain) {
    while (chain) {
        ZBTargetDirChain* parent = chain->GetParentChain();
        delete chain;
        chain = parent;
    }
}

MgErr DirChainCfgGetDefault(DirChain*, int32_t, unsigned char const*, void*, int32_t* found) {
    if (found)
        *found = 0;
    return kCfgNoValueErr;
}
