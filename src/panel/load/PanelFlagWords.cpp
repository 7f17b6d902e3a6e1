#include "panel/load/PanelFlagWords.h"

#include "linker/base/LoadState.h"
#include "vi/VirtualInstrument.h"

uint32_t* GetObjFlags(HOPair const& obj) {
    return reinterpret_cast<uint32_t*>(*obj.heap + obj.offset);
}

uint32_t* GetVIFlags(VirtualInstrument* const& vi) {
    return vi->VIFlagsAddr();
}

uint32_t* GetVIFlags2(VirtualInstrument* const& vi) {
    return vi->VIFlags2Addr();
}

uint32_t* GetVIFlags3(VirtualInstrument* const& vi) {
    return vi->VIFlags3Addr();
}

uint32_t* GetVIFlags4(VirtualInstrument* const& vi) {
    return vi->VIFlags4Addr();
}

uint32_t* GetVIInstrState(VirtualInstrument* const& vi) {
    return vi->VIInstrStateAddr();
}

uint32_t* GetLoadStateFlags(LoadState* const& ls) {
    return ls->FlagWordAddr();
}

uint32_t* GetHeapFlags(unsigned char** const& heap) {
    return reinterpret_cast<uint32_t*>(*heap);
}
