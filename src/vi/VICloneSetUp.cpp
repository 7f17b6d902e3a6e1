#include "vi/VICloneSetUp.h"

#include <new>

#include "context/app/ZBContext.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/cloneVI";
// viFlags2 bits a clone does not keep; instrState bits it starts without and with.
constexpr uint32_t kClearedInClone2 = 0x10C1;
constexpr uint32_t kClearedInCloneState = 0x480000;
constexpr uint32_t kSetInCloneState = 0x800000;
// The viFlags3 bit a clone takes over; instrState bits reserved for running.
constexpr uint32_t kKeptInClone3 = 0x10000;
constexpr uint32_t kRunningState = 0x13000;

// A handle of its own with the bytes of src; null for null.
MgErr CopyOwn(UHandle src, UHandle* out) {
    *out = nullptr;
    return src ? DSCopyHandle(out, src) : mgNoErr;
}

}  // namespace

MgErr SetUpCloneVI(VirtualInstrument* clone, VirtualInstrument* source, int32_t cNum) {
    if (source->GetVIInstrState() & kRunningState)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "Cloning:  \"" << DbgFmtPStr(source->Identity().GetQualifiedPName()) << "\" ("
            << source->GetContext() << ") " << source->GetVIPath();
    // The constructor copied the source's handles; the clone's own are
    // copies, so that each frees its own.
    clone->SetDisplayNameHandle(nullptr);
    clone->SetExtraHandle(nullptr);
    clone->SetVIFlags(clone->GetVIFlags() & ~VirtualInstrument::kReentrant);
    clone->SetVIFlags2(clone->GetVIFlags2() & ~kClearedInClone2);
    clone->SetVIFlags3((source->GetVIFlags3() & kKeptInClone3) | VirtualInstrument::kCloneFlag);
    clone->SetCloneSource(source);
    clone->SetCloneNameMap(nullptr);
    clone->SetVIInstrState((clone->GetVIInstrState() & ~kClearedInCloneState) | kSetInCloneState);
    clone->SetExecState(1);
    UHandle copy = nullptr;
    if (MgErr const err = CopyOwn(source->GetDisplayName(), &copy))
        return err;
    clone->SetDisplayNameHandle(copy);
    if (MgErr const err = CopyOwn(source->GetExtraHandle(), &copy))
        return err;
    clone->SetExtraHandle(copy);
    VIList* clones = source->Clones();
    if (!clones) {
        clones = new (std::nothrow) VIList;
        if (!clones)
            return mFullErr;
        source->SetClones(clones);
    }
    if (clones->Insert(clone, VIList::kEnd) != 0)
        return mFullErr;
    clone->SetCNum(cNum);
    return mgNoErr;
}

void TakeDownCloneVI(VirtualInstrument* clone) {
    VirtualInstrument* const source = clone->CloneSource();
    if (!source)
        return;
    if (source->GetCloneNameMap())
        if (auto const forget = gVILinkHooks.forgetParkedClone.load())
            forget(source, clone);
    // What the clone shares with its source, which frees it.
    clone->SetCodeHandle(nullptr);
    clone->SetIcon(nullptr);
    clone->SetAuxHandle(nullptr);
    clone->SetProbeWordsHandle(nullptr);
    clone->SetVIPath(nullptr);
    clone->SetPathHandle(nullptr);
    clone->SetDSTM(nullptr);
    if (VIList* clones = source->Clones()) {
        clones->FindAndDelete(clone);
        if (clones->Size() == 0) {
            delete clones;
            source->SetClones(nullptr);
        }
    }
}
