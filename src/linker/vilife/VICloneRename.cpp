#include "linker/vilife/VICloneRename.h"

#include <cstdio>
#include <vector>

#include "linker/vilife/VIRename.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kCarriesClones = 0x1000020;

}  // namespace

void RenameClones(VirtualInstrument* vi) {
    VIList const* const clones = vi ? vi->Clones() : nullptr;
    if (!clones || !(vi->GetVIFlags() & kCarriesClones) || clones->Size() == 0)
        return;
    DebugStream("linker/VIClone", __LINE__, _rcsid_, kDPrintf)
        << "RenameClones of vi " << vi->Identity() << ", has " << clones->Size() << " clones";
    LinkIdentity const& source = vi->Identity();
    // A copy: renaming may not change the list, but keep to what was there.
    std::vector<VirtualInstrument*> list;
    for (int32_t i = 0; i < clones->Size(); ++i)
        list.push_back((*clones)[i]);
    for (VirtualInstrument* clone : list) {
        if (!clone)
            continue;
        CPStrList names;
        if (names.CopyFrom(source.GetName()) != mgNoErr)
            continue;
        char digits[16];
        int const n = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(clone->GetCNum()));
        unsigned char segment[17];
        segment[0] = static_cast<unsigned char>(n);
        for (int k = 0; k < n; ++k)
            segment[k + 1] = static_cast<unsigned char>(digits[k]);
        if (names.Insert(segment, -1) != mgNoErr)
            continue;
        ChangeVIName(clone, LinkIdentity(names, source.GetContext(), source.GetPath(), LinkIdentity::kArchiveUnknown), 1,
                     0);
    }
}

void RenameCallerInCloneMap(VirtualInstrument*, LinkIdentity const&, LinkIdentity const&) {}
