#include "context/target/ZBTarget.h"

#include <cstring>
#include <new>

#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/target/ContextLink.h"
#include "context/target/PlainRefCount.h"
#include "context/target/TargetRegistry.h"
#include "context/target/TargetTagService.h"
#include "data/variant/ZbVariant.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/PrintfEntry.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZbString.h"

namespace {

constexpr char kSource[] = "context/ZBTarget";
constexpr unsigned char kCustom[] = "\x06" "Custom";

}  // namespace

ZBTarget::ZBTarget(LStr const* const* className, unsigned char const* url, CfgAccess* cfg,
                   ZbVariant const* userData, GUID const* guid) {
    m_tagService = NewTargetTagService();
    if (className && *className && LStrLen(*className) > 0) {
        const int32_t n = LStrLen(*className);
        m_className = reinterpret_cast<LStr*>(DSNewPtr(static_cast<uint32_t>(n) + 8));
        if (m_className) {
            m_className->cnt = n;
            std::memcpy(m_className->str, (*className)->str, static_cast<size_t>(n));
        }
    }
    if (userData && ZbVariantCopy(userData, &m_userData) != mgNoErr) {
        FreeOwned();
        throw ZBExcept(mFullErr, "CopyUserData(): ZbVariantCopy failed.", kSource, __LINE__);
    }
    SetURL(url);
    m_cfg = cfg;
    if (m_cfg)
        m_cfg->AddRef();
    SetGuid(guid);
}

ZBTarget::~ZBTarget() {
    if (m_cfg)
        m_cfg->RemoveRef();
    m_cfg = nullptr;
    FreeOwned();
}

void ZBTarget::FreeOwned() {
    DSDisposePtr(reinterpret_cast<UPtr>(m_className));
    m_className = nullptr;
    ZbVariantDestroy(m_userData);
    m_userData = nullptr;
    delete m_tagService;
    m_tagService = nullptr;
}

MgErr ZBTarget::Init() {
    if (MgErr err = RegisterNewTarget(this))
        throw ZBExcept(err, "ZBTarget::Init() Failed to Register new Target", kSource, __LINE__);
    if (m_targetDir || m_libChain || m_dirChain)
        throw ZBExcept(mgArgErr, "ZBTarget::Init() Already allocated DirChains!!!", kSource, __LINE__);
    m_dirChain = GetTargetClassDirChain(ClassName());
    if (m_dirChain) {
        m_libChain = m_dirChain->FirstAvailTargetLibChain();
        if (Path_t** path = m_dirChain->GetPath()) {
            if (FPathToPath(&path) != mgNoErr)
                throw ZBExcept(mFullErr, "ZBTarget::Init(): FPathToPath failed", kSource, __LINE__);
            m_targetDir = path;
        }
    }
    static constexpr unsigned char kKey[] = "\x19" "indicatorConstantsEnabled";
    const MgErr err = m_cfg ? m_cfg->CfgGetDefault(kCfgBoolean, kKey, &m_indicatorConstantsEnabled)
                            : MgErr{kCfgNoValueErr};
    if (err == kCfgNoValueErr)
        DirChainCfgGetDefault(m_dirChain, kCfgBoolean, kKey, &m_indicatorConstantsEnabled, nullptr);
    return mgNoErr;
}

MgErr ZBTarget::UnInit() {
    if (auto const gone = GetContextLink().targetGone)
        gone(this);
    MgErr result = mgNoErr;
    if (m_tagService) {
        result = m_tagService->UnInit();
        delete m_tagService;
        m_tagService = nullptr;
    }
    UnRegisterTarget(this);
    m_dirChain = nullptr;
    m_libChain = nullptr;
    FDestroyPath(&m_targetDir);
    return result;
}

MgErr ZBTarget::ApplyTargetAppPropertyChanges(ZBContext*, CfgAccess*) {
    return mgNoErr;
}

LStr const* const* ZBTarget::ClassName() const {
    return &m_className;
}

unsigned char const* ZBTarget::ShortClassName() const {
    return m_shortClassName;
}

unsigned char const* ZBTarget::InstanceName() const {
    return m_url;
}

unsigned char const* ZBTarget::URL() const {
    return m_url;
}

MgErr ZBTarget::SetURL(unsigned char const* url) {
    if (url && url[0] != 0)
        PStrCpy(m_url, url);
    return mgNoErr;
}

ZBContext* ZBTarget::ScratchCntxt() {
    return gEditorZBContext;
}

ZBContext* ZBTarget::ProbeContext(ZBContext* context) {
    return context;
}

bool ZBTarget::AttributeKey(LStr const* const* name, unsigned char* key) const {
    key[0] = 0;
    if (m_cfg && name && *name)
        LToPStr(*name, key);
    return key[0] != 0;
}

MgErr ZBTarget::GetTargetAttributes(LStr const* const* name, LStr*** value) {
    unsigned char key[256];
    return AttributeKey(name, key) ? m_cfg->CfgGetDefault(kCfgLStr, key, value) : MgErr{kCfgNoValueErr};
}

MgErr ZBTarget::SetTargetAttributes(LStr const* const* name, LStr const* const* value, int32_t flag) {
    unsigned char key[256];
    return AttributeKey(name, key) ? m_cfg->CfgWrite(kCfgLStr, key, value, flag) : MgErr{kCfgNoValueErr};
}

int32_t ZBTarget::IgnoreUnresolvedDLLRef(ZBContext*) {
    return 0;
}

int32_t ZBTarget::RequiredToGoOffLineBeforeClose(ZBContext*) {
    return 0;
}

MgErr ZBTarget::Description(LStr*** out, ZBContext*) {
    if (!out)
        return mgNoErr;
    unsigned char text[256];
    PPrintf(text, reinterpret_cast<unsigned char const*>("%H %p"), ClassName(), InstanceName());
    const int32_t n = text[0];
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(out), static_cast<uint32_t>(n) + 8))
        return err;
    (**out)->cnt = n;
    std::memcpy((**out)->str, text + 1, static_cast<size_t>(n));
    return mgNoErr;
}

uint32_t ZBTarget::IPAddress() const {
    return 0;
}

Path_t** ZBTarget::GetTargetDir() {
    return m_targetDir;
}

ZBTargetDirChain* ZBTarget::TargetDirChain() const {
    return m_dirChain;
}

LibDirChain* ZBTarget::TargetLibChain() const {
    return m_libChain;
}

MgErr ZBTarget::LocateFile(Path_t**, unsigned int, int32_t) {
    return mgNotSupported;
}

MgErr ZBTarget::CallCommand(LStr** command, ZbVariant* input, ZbVariant** output) {
    if (!command || !*command || LStrLen(*command) > kTargetCommandLimit)
        return kTargetBadCommandErr;
    char name[kTargetCommandLimit + 1];
    LToCStr(*command, name);
    auto const execute = GetShellServices().executeNamedAction;
    if (!execute)
        return mgNoErr;
    try {
        return execute(name, input, output, 0);
    } catch (ZBExcept const& e) {
        return e.err();
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

MgErr ZBTarget::ClientCommand(LStr**, ZbVariant*, ZbVariant**) {
    return kTargetBadCommandErr;
}

MgErr ZBTarget::Register(ZBContext*) {
    return mgNoErr;
}

MgErr ZBTarget::UnRegister(ZBContext* context) {
    if (m_tagService)
        m_tagService->ForgetContextRegistrations(context);
    return mgNoErr;
}

TargetTagService const* ZBTarget::TagService() const {
    return m_tagService;
}

TargetTagService* ZBTarget::TagService() {
    return m_tagService;
}

void const* ZBTarget::SymbolService() const {
    return m_symbolService;
}

void* ZBTarget::SymbolService() {
    return m_symbolService;
}

MgErr ZBTarget::SetShortClassName(unsigned char const* name) {
    if (!name || name[0] == 0)
        return kTargetNoShortClassNameErr;
    PStrCpy(m_shortClassName, name);
    return mgNoErr;
}

MgErr ZBTarget::GoOnline(ZBContext*, int32_t, int32_t) {
    return mgNoErr;
}

int32_t ZBTarget::SupportsZBProfiler() const {
    return 0;
}

int32_t ZBTarget::PreallocateEnabled() {
    return 0;
}

bool ZBTarget::operator==(ZBTarget const& other) const {
    return IsCompatible(other) && PStrCaseEqual(URL(), other.URL());
}

bool ZBTarget::operator!=(ZBTarget const& other) const {
    return !(*this == other);
}

bool ZBTarget::IsAMatch(ZBTarget* other, int32_t*, unsigned char*) {
    return !other || *other != *this;
}

bool ZBTarget::IsCompatible(ZBTarget const& other) const {
    LStr const* mine = *ClassName();
    LStr const* theirs = *other.ClassName();
    return mine && theirs && LStrCmp(mine, theirs) == 0;
}

int32_t ZBTarget::AddRef() {
    return ++m_refCount;
}

int32_t ZBTarget::ReleaseRef() {
    if (!ReleasePlainRef(m_refCount))
        return m_refCount;
    UnInit();
    delete this;
    return 0;
}

void ZBTarget::GetVIBanner(ZBContext*, unsigned char*, int32_t) {}

int32_t ZBTarget::ReadCode(unsigned char const* key) {
    int32_t value = 0;
    return DirChainCfgGetDefault(TargetDirChain(), kCfgLong, key, &value, nullptr) == mgNoErr ? value : 0;
}

unsigned char* ZBTarget::ReadName(unsigned char const* key, unsigned char* buffer) {
    if (!buffer)
        return nullptr;
    PStrCpy(buffer, kCustom);
    DirChainCfgGetDefault(TargetDirChain(), kCfgPStrInPlace, key, buffer, nullptr);
    return buffer;
}

int32_t ZBTarget::OSCode(ZBContext*) {
    return ReadCode(reinterpret_cast<unsigned char const*>("\x02" "OS"));
}

int32_t ZBTarget::CPUCode(ZBContext*) {
    return ReadCode(reinterpret_cast<unsigned char const*>("\x03" "CPU"));
}

unsigned char* ZBTarget::OSName(ZBContext*, unsigned char* buffer) {
    return ReadName(reinterpret_cast<unsigned char const*>("\x06" "OSName"), buffer);
}

unsigned char* ZBTarget::CPUName(ZBContext*, unsigned char* buffer) {
    return ReadName(reinterpret_cast<unsigned char const*>("\x07" "CPUName"), buffer);
}

unsigned char* ZBTarget::OSVersion(ZBContext*, unsigned char* buffer) {
    return ReadName(reinterpret_cast<unsigned char const*>("\x09" "OSVersion"), buffer);
}

int32_t ZBTarget::ShouldLibraryAllowMembersToLeaveMemory() const {
    return 1;
}

int32_t ZBTarget::AllowReentrantDebugging() const {
    return 1;
}

int32_t ZBTarget::IndicatorConstantsEnabled() {
    return m_indicatorConstantsEnabled;
}

void ZBTarget::SetGuid(GUID const* guid) {
    if (guid)
        std::memcpy(&m_guid, guid, sizeof m_guid);
    else
        m_guid = GUID{};
}

MgErr CopyTargetClassName(ZBTarget const* target, LStr*** out) {
    if (!out || !target)
        return mgArgErr;
    LStr const* const name = *target->ClassName();
    const int32_t n = LStrLen(name);
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(out), static_cast<uint32_t>(n) + 4))
        return err;
    (**out)->cnt = n;
    if (n > 0)
        std::memcpy((**out)->str, name->str, static_cast<size_t>(n));
    return mgNoErr;
}
