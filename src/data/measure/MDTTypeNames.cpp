/*
 * Reads flavor names from a string list through an accessor that is installed at run time. Both
 * lookups end in ReadName, which turns a missing accessor, file or item into the empty Pascal
 * string; only the free function checks the flavor's range first.
 */
#include "data/measure/MDTTypeNames.h"

#include "data/measure/MDTBuiltIn.h"
#include "manager/report/DebugStream.h"
#include "manager/report/HookCensus.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/mdtmgr";
constexpr int32_t kLastFlavor = 20;

HookSlot<MDTResFileProc> gResFile{"data.SetMDTResFile"};

void ReadName(int32_t flavor, unsigned char* name) {
    // Pairs with the release store in SetMDTResFile, so what the installing thread wrote
    // beforehand is visible when the accessor runs.
    MDTResFileProc const file = gResFile.load(std::memory_order_acquire);
    RsrcFile_t* const res = file ? file() : nullptr;
    if (!res || RGetIndString(res, name, kMDTTypeNameList, flavor) != mgNoErr)
        name[0] = 0;
}

}  // namespace

void SetMDTResFile(MDTResFileProc proc) {
    gResFile.store(proc, std::memory_order_release);
}

void MDTBuiltIn::TypeName(unsigned char* name) const {
    ReadName(Flavor(), name);
}

void MDTTypeNameFromFlavor(int32_t flavor, unsigned char* name) {
    name[0] = 0;
    if (flavor < 1 || flavor > kLastFlavor) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "MDTTypeNameFromFlavor: bad flavor " << flavor;
        return;
    }
    ReadName(flavor, name);
}
