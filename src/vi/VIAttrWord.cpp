// The attribute setter of the VI server: one attribute word of a VI, passed on
// to the VI's clones.
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "vi/FPHeapRecord.h"
#include "vi/VirtualInstrument.h"

namespace {

// The clone's value for the selector.
uint32_t CloneValue(uint32_t value, int32_t which) {
    // Selector 2 swaps state bit 0x80000 for 0x800000, so 0x80001 becomes 0x800001. Selector 3
    // strips the reentrancy bits, and selector 5 ignores the value and gives the clone flag alone.
    switch (which) {
        case 2: return (value & ~0x80000u) | 0x800000u;
        case 3: return value & ~VirtualInstrument::kReentrancyMask;
        case 5: return VirtualInstrument::kCloneFlag;
        default: return value;
    }
}

// Window flag: while set, the heap keeps the panel's screen size.
constexpr uint16_t kKeepPanelSize = 0x400;

// The bottom and right of the screen rectangle while the flag is set, else 0.
void SavePanelSize(VirtualInstrument* vi, bool keep) {
    // A panel heap without a record has nowhere to keep the size, so nothing is saved.
    FPHeapRecord* const record = FPHeapRecordOf(vi->GetPanelHeap());
    if (!record)
        return;
    record->savedPanelSize =
        keep ? Point{record->screenRect.bottom, record->screenRect.right} : Point{0, 0};
}

void SetPanelBit(uint8_t& byte, uint8_t bit, bool on) {
    byte = static_cast<uint8_t>(on ? byte | bit : byte & ~bit);
}

}  // namespace

// Stores the word that the selector names, brings what depends on it up to date, then calls itself
// for each clone with the value adapted by CloneValue. The clone handle selector is refused before
// the null check, so it gives mgNotSupported even for a null VI; other selectors do nothing on
// null and return mgNoErr.
MgErr SetVIAttrWord(VirtualInstrument* vi, uint32_t value, int32_t which) {
    if (which == kVIAttrCloneHandle)
        return mgNotSupported;
    if (!vi)
        return mgNoErr;
    // Null without a data block; selectors 3 and 4 then change only the VI's own flags.
    DSHeader* const header = vi->GetDataBlock() ? vi->GetDataBlock()->Header() : nullptr;
    switch (which) {
        case 0: {
            uint16_t flags = static_cast<uint16_t>(value);
            // Bit 0x4 is derived, whatever the caller passed: it is set just when 0x8 and 0x10 are
            // both set. So 0x18 is stored as 0x1C, and 0x0C as 0x08.
            flags = (flags & 0x18) == 0x18 ? flags | 0x4 : flags & ~0x4;
            vi->SetWindowFlags(flags);
            SavePanelSize(vi, (flags & kKeepPanelSize) != 0);
            break;
        }
        case 1:
            vi->SetButtonsHidden(static_cast<uint16_t>(value));
            break;
        case 2:
            // Bits 0x8020 can't be changed through this setter: they keep their current values.
            // With a current state of 0x20, the value 0x8001 is stored as 0x21.
            vi->SetVIInstrState((value & ~0x8020u) | (vi->GetVIInstrState() & 0x8020u));
            break;
        case 3: {
            uint32_t const old = vi->GetVIFlags();
            vi->SetVIFlags(value);
            // The panel options follow flags 0x8000 and 0x40, so they are rebuilt only when one of
            // these changes.
            if (((old ^ value) & 0x8040) && header) {
                uint8_t& panel = header->panelOptions;
                if (!(value & 0x8000))
                    panel = 0;
                else
                    panel |= 0x1;
                // Comes after the reset above, which would otherwise wipe this bit.
                SetPanelBit(panel, 0x2, (value & 0x40) != 0);
                DSRecomputePanelFlags(vi->GetDataBlock());
            }
            break;
        }
        case 4: {
            uint32_t const old = vi->GetVIFlags2();
            vi->SetVIFlags2(value);
            if (((old ^ value) & 0x1000000) && header)
                SetPanelBit(header->panelOptions, 0x4, (value & 0x1000000) != 0);
            break;
        }
        case 5:
            vi->SetVIFlags3(value);
            break;
        case 6:
            vi->SetVIFlags4(value);
            break;
        case 7:
            vi->SetRunOptions(static_cast<uint16_t>(value));
            break;
        case kVIAttrPanelPosition:
        case kVIAttrPanelPosition + 1:
            // The selector's offset from kVIAttrPanelPosition, 0 or 1, picks the coordinate.
            vi->SetPanelPosition(which - kVIAttrPanelPosition, static_cast<uint16_t>(value));
            break;
        default:
            break;
    }
    // Unknown selectors get this far too. Each clone keeps its own 0x8020 state bits, since
    // selector 2 merges them again in the nested call.
    if (VIList* clones = vi->Clones())
        for (int32_t i = 0; i < clones->Size(); ++i)
            SetVIAttrWord((*clones)[i], CloneValue(value, which), which);
    return mgNoErr;
}
