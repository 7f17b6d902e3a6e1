#include "gfactory/GAbility.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

// The extension-node abilities are made here by kind; until their classes
// exist, every kind of the range gives none.
ImplGAbility* GAbility::ZIdevAbilityFactory(GAEnum kind) const {
    if (kind < kFirstZIdev || kind > kLastZIdev)
        DebugStream("xstuff/gabilityxnodefactory", 120, _rcsid_, kDWarn) << "invalid GAEnum";
    return nullptr;
}
