// Reads arbitrary texts as data-connection URLs: the options are split off
// (a base parsed again keeps itself and carries no option), and the text as
// a resource name becomes a bounded network path or fails cleanly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "execsupp/sharewire/SharewireURL.h"
#include "manager/text/StringLStr.h"

namespace {

// URLs are short; longer inputs are cut.
constexpr std::size_t kMaxInput = 4096;

void CheckOptions(char const* text, std::size_t length) {
    SWURLOptions o;
    Check(ParseBufferOptions(text, length, &o));
    Check(o.maxBytes > 0 && o.maxPackets > 0 && o.base.size() <= length);
    std::size_t const head = std::min(o.base.find('?'), o.base.size());
    Check(o.base.compare(0, head, text, head) == 0);
    SWURLOptions again;
    Check(ParseBufferOptions(o.base.data(), o.base.size(), &again));
    Check(again.base == o.base && !again.buffered && again.noBlock == -1 && again.diag == 0);
}

void CheckResolve(char const* text, std::size_t length) {
    LStrHandle name = nullptr;
    LStrHandle result = nullptr;
    if (LStrFromPtr(&name, static_cast<int32_t>(length), text) != mgNoErr)
        return;
    MgErr const err = ResolveLocalURL(name, &result, nullptr);
    Check(err == mgNoErr || err == mgArgErr);
    Check(err == mgNoErr || !result);
    // The longest growth: "\\localhost\Zembrol\" and each separator widened.
    Check(LHStrLen(result) <= static_cast<int32_t>(3 * length + 32));
    for (LStrHandle h : {name, result})
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::size_t const length = std::min(size, kMaxInput);
    char const* const text = reinterpret_cast<char const*>(data);
    CheckOptions(text, length);
    CheckResolve(text, length);
    return 0;
}
