#include "IO/instruments/GpibDriverStubs.h"

#include <utility>

#include "IO/instruments/GpibBus.h"

std::atomic<uint16_t> ibsta{0};
std::atomic<uint16_t> iberr{0};
std::atomic<int32_t> ibcnt{0};

namespace {

void NoDriver() {
    iberr = kGpibNoDriverErr;
    ibcnt = 0;
    ibsta = kGpibNoDriverStatus;
}

// One entry point per number: the driver's entries differ in nothing else.
template <size_t>
int16_t StatusStub() {
    NoDriver();
    return static_cast<int16_t>(ibsta.load());
}

template <size_t>
void SilentStub() {
    NoDriver();
}

template <size_t... N>
constexpr std::array<int16_t (*)(), sizeof...(N)> StatusStubs(std::index_sequence<N...>) {
    return {&StatusStub<N>...};
}

template <size_t... N>
constexpr std::array<void (*)(), sizeof...(N)> SilentStubs(std::index_sequence<N...>) {
    return {&SilentStub<N>...};
}

}  // namespace

std::array<int16_t (*)(), kGpibStatusStubCount> const gGpibStatusStubs =
    StatusStubs(std::make_index_sequence<kGpibStatusStubCount>());
std::array<void (*)(), kGpibSilentStubCount> const gGpibSilentStubs =
    SilentStubs(std::make_index_sequence<kGpibSilentStubCount>());
