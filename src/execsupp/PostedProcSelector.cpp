#include "execsupp/PostedProcSelector.h"

#include <iterator>

#include "exec/sync/PostedProcHooks.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "execsupp/PostedProcSelector";

// The procedures are not built yet: each reports itself and finishes, so
// that its element goes on.
int32_t NotServedYet(char const* name) {
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "posted procedure " << name << " is not served yet";
    return 0;
}

constexpr PostedProcFn kPostedProcs[] = {
#define ZB_POSTED_PROC_ROW(name) &name,
    ZB_POSTED_PROCS(ZB_POSTED_PROC_ROW)
#undef ZB_POSTED_PROC_ROW
};

}  // namespace

extern "C" {

#define ZB_DEFINE_POSTED_PROC(name) \
    int32_t name(ExecPostedProcPB*) { return NotServedYet(#name); }
ZB_POSTED_PROCS(ZB_DEFINE_POSTED_PROC)
#undef ZB_DEFINE_POSTED_PROC

}  // extern "C"

PostedProcFn ExecPostedProcSelector(int32_t selector) {
    if (selector >= 0 && selector < static_cast<int32_t>(std::size(kPostedProcs)))
        return kPostedProcs[selector];
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "invalid dialog " << selector;
    return nullptr;
}

void InstallPostedProcServices() {
    gExecPostedProcSelector.store(ExecPostedProcSelector);
}
