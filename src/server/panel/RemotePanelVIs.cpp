#include "server/panel/RemotePanelVIs.h"

#include <algorithm>
#include <string_view>

#include "context/app/HierarchyOpen.h"
#include "manager/text/ZBSubString.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkNameSegments.h"
#include "vi/VILookup.h"

VirtualInstrument* FindVIForRemotePanelName(unsigned char const* name) {
    if (!name || !gMyComputerZBContext)
        return nullptr;
    std::string_view qualified(reinterpret_cast<char const*>(name + 1), name[0]);
    auto const slashes = std::count(qualified.begin(), qualified.end(), '/');
    if (slashes == 2)
        qualified.remove_prefix(qualified.rfind('/') + 1);
    else if (slashes != 0)
        return nullptr;
    CPStrList names;
    if (qualified.empty() ||
        DelimitedNameToCPStrList(ZBSubString(qualified.data(), static_cast<int32_t>(qualified.size())), &names) !=
            mgNoErr)
        return nullptr;
    return FindVIByIdentity(LinkIdentity(names, gMyComputerZBContext, nullptr, LinkIdentity::kArchiveUnknown));
}
