#include "gfactory/GAbility.h"
#include "gfactory/GFactoryServices.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

// The extension-node abilities are made by the layer that defines them.
ImplGAbility* GAbility::ZIdevAbilityFactory(GAEnum kind) const {
    if (kind < kFirstZIdev || kind > kLastZIdev) {
        DebugStream("xstuff/gabilityxnodefactory", 120, _rcsid_, kDWarn) << "invalid GAEnum";
        return nullptr;
    }
    auto const make = gGFactoryHooks.zidevAbility.load();
    return make ? make(kind) : nullptr;
}
