#include "execsupp/PostedProcSelector.h"

#include <array>
#include <atomic>
#include <cstring>
#include <iterator>
#include <utility>

#include "exec/sync/PostedProcHooks.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "execsupp/PostedProcSelector";

constexpr char const* kNames[] = {
#define ZB_POSTED_PROC_NAME(name) #name,
    ZB_POSTED_PROCS(ZB_POSTED_PROC_NAME)
#undef ZB_POSTED_PROC_NAME
};
constexpr int32_t kCount = static_cast<int32_t>(std::size(kNames));

// A row not installed yet reports itself and finishes, so that its element
// goes on.
template <int32_t kSelector>
int32_t NotServedYet(ExecPostedProcPB*) {
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "posted procedure " << kNames[kSelector] << " is not served yet";
    return 0;
}

template <size_t... kSelectors>
constexpr std::array<PostedProcFn, kCount> StandIns(std::index_sequence<kSelectors...>) {
    return {&NotServedYet<static_cast<int32_t>(kSelectors)>...};
}
constexpr std::array<PostedProcFn, kCount> kStandIns = StandIns(std::make_index_sequence<kCount>());

// The installed rows; null: the stand-in.
std::atomic<PostedProcFn> gRows[kCount] = {};

bool Known(int32_t selector) {
    return selector >= 0 && selector < kCount;
}

}  // namespace

PostedProcFn ExecPostedProcSelector(int32_t selector) {
    if (Known(selector)) {
        PostedProcFn const proc = gRows[selector].load();
        return proc ? proc : kStandIns[static_cast<size_t>(selector)];
    }
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "invalid dialog " << selector;
    return nullptr;
}

char const* PostedProcName(int32_t selector) {
    return Known(selector) ? kNames[selector] : nullptr;
}

MgErr InstallPostedProcs(std::span<PostedProcRow const> rows) {
    for (PostedProcRow const& r : rows) {
        if (!Known(r.selector) || !r.name || std::strcmp(r.name, kNames[r.selector]) != 0)
            return mgArgErr;
        gRows[r.selector].store(r.proc);
    }
    return mgNoErr;
}

void InstallPostedProcServices() {
    gExecPostedProcSelector.store(ExecPostedProcSelector);
}
