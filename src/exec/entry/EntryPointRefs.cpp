#include "exec/entry/EntryPointRefs.h"

EntryPointRefServices& GetEntryPointRefServices() {
    static EntryPointRefServices services;
    return services;
}

HookNames EmptyEntryPointRefServices() {
    EntryPointRefServices const& s = GetEntryPointRefServices();
    HookCensus census("EntryPointRefServices");
    ZB_HOOK_ENTRY(census, s, openVIRef);
    ZB_HOOK_ENTRY(census, s, resolveVIRef);
    ZB_HOOK_ENTRY(census, s, viRefHeader);
    ZB_HOOK_ENTRY(census, s, releaseVIRef);
    ZB_HOOK_ENTRY(census, s, markVIRefForRelease);
    ZB_HOOK_ENTRY(census, s, setVIRefAttribute);
    return census.Take();
}

MgErr EPOpenVIRef(VirtualInstrument* vi, uint32_t options, uint32_t* ref) {
    auto const fn = GetEntryPointRefServices().openVIRef;
    return fn ? fn(vi, options, ref) : 1026;
}

VirtualInstrument* EPResolveVIRef(uint32_t ref) {
    auto const fn = GetEntryPointRefServices().resolveVIRef;
    return fn ? fn(ref) : nullptr;
}

MgErr EPVIRefHeader(uint32_t ref, DSHeader** header) {
    auto const fn = GetEntryPointRefServices().viRefHeader;
    *header = nullptr;
    return fn ? fn(ref, header) : 42;
}

MgErr EPReleaseVIRef(uint32_t ref) {
    auto const fn = GetEntryPointRefServices().releaseVIRef;
    return fn ? fn(ref) : 1026;
}

void EPMarkVIRefForRelease(uint32_t ref) {
    if (auto const fn = GetEntryPointRefServices().markVIRefForRelease)
        fn(ref);
}

MgErr EPSetVIRefAttribute(uint32_t ref, int32_t attribute, void const* value) {
    auto const fn = GetEntryPointRefServices().setVIRefAttribute;
    return fn ? fn(ref, attribute, value) : 1026;
}
