#include "vi/VICloneSetUp.h"

#include <new>

#include "vi/VirtualInstrument.h"

namespace {

// viFlags2 bits a clone does not keep; instrState bits it starts without and with.
constexpr uint32_t kClearedInClone2 = 0x10C1;
constexpr uint32_t kClearedInCloneState = 0x480000;
constexpr uint32_t kSetInCloneState = 0x800000;

}  // namespace

MgErr SetUpCloneVI(VirtualInstrument* clone, VirtualInstrument* source, int32_t cNum) {
    VIList* clones = source->Clones();
    if (!clones) {
        clones = new (std::nothrow) VIList;
        if (!clones)
            return mFullErr;
        source->SetClones(clones);
    }
    if (clones->Insert(clone, VIList::kEnd) != 0)
        return mFullErr;
    clone->SetVIFlags3(clone->GetVIFlags3() | VirtualInstrument::kCloneFlag);
    clone->SetCloneSource(source);
    clone->SetCNum(cNum);
    clone->SetVIFlags(clone->GetVIFlags() & ~VirtualInstrument::kReentrant);
    clone->SetVIFlags2(clone->GetVIFlags2() & ~kClearedInClone2);
    clone->SetVIInstrState((clone->GetVIInstrState() & ~kClearedInCloneState) | kSetInCloneState);
    clone->SetExecState(1);
    return mgNoErr;
}

void TakeDownCloneVI(VirtualInstrument* clone) {
    VirtualInstrument* const source = clone->CloneSource();
    if (!source)
        return;
    if (VIList* clones = source->Clones()) {
        clones->FindAndDelete(clone);
        if (clones->Size() == 0) {
            delete clones;
            source->SetClones(nullptr);
        }
    }
    clone->SetProbeWordsHandle(nullptr);
    clone->SetVIPath(nullptr);
    clone->SetPathHandle(nullptr);
}
