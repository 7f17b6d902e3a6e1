// The service name under which a context's VI server is published: the
// configured one, else "<context name>/VI Server".
#include "context/app/ZBContext.h"

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "manager/format/PrintfEntry.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"

namespace {

// A Pascal string: the length byte 9, then the nine characters.
constexpr unsigned char kDefaultSuffix[] = "\x09" "VI Server";

void Dispose(LStr*** name) {
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(name));
}

bool EmptyName(LStr const* const* name) {
    return LHStrLen(name) == 0;
}

// With no publisher installed this succeeds without doing anything. SetServiceName passes reg 0 to
// withdraw a name and 1 to publish one.
MgErr Register(int32_t reg, uint16_t port, LStr const* const* name) {
    auto const publish = GetContextServices().registerServiceName;
    return publish ? publish(reg, port, name) : mgNoErr;
}

}  // namespace

LStr** ZBContext::GetServiceName() const {
    return EmptyName(m_config.serviceName) ? m_config.defaultServiceName : m_config.serviceName;
}

MgErr ZBContext::BuildDefaultServiceName(unsigned char const* name) {
    unsigned char suffix[256] = {};
    auto const appResFile = GetShellServices().appResFile;
    if (!appResFile || RGetIndString(appResFile(), suffix, kServiceNameSuffixList, 1) != mgNoErr || suffix[0] == 0)
        PStrCpy(suffix, kDefaultSuffix);
    if (!name || name[0] == 0)
        return mgArgErr;
    auto** made = reinterpret_cast<LStr**>(DSNewHandle(sizeof(int32_t)));
    if (!made)
        return mFullErr;
    // Here %p takes a Pascal string: the name "Main" with the default suffix gives "Main/VI
    // Server".
    const MgErr err = LStrPrintf(made, reinterpret_cast<unsigned char const*>("%p/%p"), name, suffix);
    if (err != mgNoErr) {
        Dispose(&made);
        return err;
    }
    // The old default goes only once the new one is complete, so a failure above leaves it in
    // force.
    Dispose(&m_config.defaultServiceName);
    m_config.defaultServiceName = made;
    return mgNoErr;
}

// Apart from the same-handle case, the handle in *name is used up, either kept or disposed of, and
// *name must not be used for it afterwards.
MgErr ZBContext::SetServiceName(LStr*** name) {
    if (!name)
        return mgNoErr;
    LStr** const current = GetServiceName();
    // The caller passed the very handle in use, so disposing of it would destroy the current name.
    if (*name == current)
        return mgNoErr;
    if (*name && current && LStrCmp(**name, *current) == 0) {
        Dispose(name);
        return mgNoErr;
    }
    if (current == m_config.defaultServiceName && EmptyName(*name)) {
        Dispose(name);
        return mgNoErr;
    }
    const bool listening = m_listener.connection != 0;
    // The old name must be withdrawn before the Dispose below, which may free the handle current
    // points to.
    if (listening)
        Register(0, 0, current);
    Dispose(&m_config.serviceName);
    m_config.serviceName = *name;
    *name = nullptr;
    // Asks GetServiceName again because an empty new name brings the default back into force.
    if (listening)
        Register(1, m_listener.port, GetServiceName());
    return mgNoErr;
}
