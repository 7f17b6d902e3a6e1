// Arbitrary bytes read as a flattened I/O-name request, as development hosts
// and remote panels send it: a request read holds only string indices of the
// table (or the negative markers it carried), consumes exactly its header and
// slots, and flattens again to a request that reads back the same. The
// request then asks for its list as a remote client does, whose list
// flattens to the size it announces; the VISA and session kinds, which
// search the instrument library and the open sessions, are left out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "IO/tags/TagListDepot.h"
#include "IO/tags/TagListTransfer.h"
#include "IO/tags/TagStrings.h"

namespace {

// A negative index is carried as it came; a non-negative one names a slot.
bool IndexValid(int32_t index) {
    return index < 0 || index < TagStringCount();
}

constexpr unsigned char kClient[] = "\01110.0.0.9";
// Kind 7 makes a list a type class: the lists asked for are bounded.
constexpr int32_t kMostLists = 64;

// The request's list for a remote client, flattened as it is sent.
void SendList(CompatibilityTagInfo const& request) {
    if (request.kind == 4 || request.kind == 22)
        return;
    TagListDepot const* const depot = TagListDepot::Existing();
    if (depot && depot->ListCount() >= kMostLists)
        return;
    int32_t send = -1;
    TagList const* const list = GetTagListForRemote(request, kClient, 1, &send);
    if (list) {
        Check(send == 0 || send == 1);
        int32_t const size = FlattenTagList(list, nullptr);
        std::vector<uint8_t> flat(static_cast<size_t>(size));
        Check(FlattenTagList(list, flat.data()) == size);
    } else {
        Check(send == -1);
    }
    MarkIPForUpdateAllLists(kClient, 1);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size > (1u << 20))
        return 0;
    // The bytes in a block of their own size, so reading past it is caught.
    std::vector<uint8_t> const input(data, data + size);
    CompatibilityTagInfo request;
    int32_t consumed = -1;
    MgErr const err = UnflattenCompatibilityTagInfo(input.data(), static_cast<int32_t>(input.size()), &request,
                                                    &consumed);
    if (err) {
        Check(consumed == -1);
        return 0;
    }
    Check(consumed >= kFlatTagInfoHeader && static_cast<size_t>(consumed) <= size &&
          (consumed - kFlatTagInfoHeader) % kTagStringSlot == 0);
    for (int32_t index : {request.typeClass, request.subTypeClass, request.device}) {
        Check(IndexValid(index));
        char const* text = nullptr;
        Check(GetTagString(index, &text) == mgNoErr && (index < 0) == (text == nullptr));
    }
    std::vector<int32_t> set;
    int32_t flatSize = 0;
    FlattenCompatibilityTagInfo(request, nullptr, &flatSize, &set);
    std::vector<uint8_t> flat(static_cast<size_t>(flatSize));
    Check(FlattenCompatibilityTagInfo(request, flat.data(), &flatSize, &set) == flat.data() + flat.size());
    CompatibilityTagInfo again;
    Check(UnflattenCompatibilityTagInfo(flat.data(), flatSize, &again, &consumed) == mgNoErr && consumed == flatSize);
    Check(SameTagFilter(request, again) && again.flag == request.flag);
    SendList(request);
    // The table would grow without end under a long run.
    if (TagStringCount() > 4000)
        DisposeTagStringTable();
    return 0;
}
