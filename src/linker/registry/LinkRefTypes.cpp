#include "linker/registry/LinkRefTypes.h"

#include <algorithm>

#include "linker/base/LinkObjTypes.h"
#include "linker/registry/LinkRefRegistry.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/LinkRefReg";

constexpr uint32_t kVI = FourCharCode("ZBIN");
constexpr uint32_t kCC = FourCharCode("ZBCC");

// Registration order is lookup order.
constexpr LinkRefCompatMap kCompatMaps[] = {
    {FourCharCode("DSDS"), kLinkObjDataSpace, kLinkObjDataSpace},
    {FourCharCode("DSEF"), kLinkObjDataSpace, kLinkObjExtFunc},
    {FourCharCode("DSCN"), kLinkObjDataSpace, kLinkObjCIN},
    {FourCharCode("DSSC"), kLinkObjDataSpace, kLinkObjScriptDLL},
    {FourCharCode("VIVI"), kVI, kVI},
    {FourCharCode("VIPR"), kVI, FourCharCode("ZBPR")},
    {FourCharCode("VIPV"), kVI, FourCharCode("POLY")},
    {FourCharCode("VICC"), kVI, kCC},
    {FourCharCode("CCCC"), kCC, kCC},
    {FourCharCode("BSVR"), kVI, FourCharCode("BSVR")},
    {FourCharCode("AXVT"), kVI, kLinkObjActiveXTLib},
    {FourCharCode("DNVA"), kVI, kLinkObjDotNetAsm},
};

std::vector<void (*)()>& Registrars() {
    static std::vector<void (*)()> registrars;
    return registrars;
}

}  // namespace

void AddLinkRefTypeRegistrar(void (*registrar)()) {
    auto& all = Registrars();
    if (std::find(all.begin(), all.end(), registrar) == all.end())
        all.push_back(registrar);
}

void RunLinkRefTypeRegistrars() {
    for (auto* const registrar : Registrars())
        registrar();
}

void RegisterLinkerCoreRefTypes() {
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    for (LinkRefCompatMap const& map : kCompatMaps)
        map.Register();
}

std::vector<uint32_t> MissingLinkRefTypes() {
    std::vector<uint32_t> missing;
    for (uint32_t code : kLinkRefTypeCodes)
        if (!LinkRefReg::Find(code))
            missing.push_back(code);
    return missing;
}

int32_t CheckLinkRefTypes() {
    std::vector<uint32_t> const missing = MissingLinkRefTypes();
    for (uint32_t code : missing)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "Ref type(" << DbgFmtQuadChar(code) << ") not registered";
    return static_cast<int32_t>(missing.size());
}
