// kOpSendAliasInfo (45).
#include "server/remote/commands/RTAliases.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandHandlers.h"

static const char _rcsid_[] = "";

RTAliasHooks gRTAliasHooks;

namespace {

constexpr int32_t kLengthSize = 4;

// One long string at *at, within end.
bool ReadLString(uint8_t const* tail, int32_t* at, int32_t end, std::string* out) {
    if (end - *at < kLengthSize)
        return false;
    int32_t const n = GetALong(tail + *at);
    if (n < 0 || n > end - *at - kLengthSize)
        return false;
    out->assign(reinterpret_cast<char const*>(tail + *at + kLengthSize), static_cast<size_t>(n));
    *at += kLengthSize + n;
    return true;
}

}  // namespace

MgErr RTReadAliasTail(uint8_t const* tail, int32_t tailSz, RTAliasPairs* pairs) {
    if (!tail || tailSz < 2 * kLengthSize)
        return mgArgErr;
    int32_t const n = GetALong(tail);
    int32_t const length = GetALong(tail + kLengthSize);
    if (n < 0 || length < 0 || length > tailSz - 2 * kLengthSize)
        return mgArgErr;
    int32_t at = 2 * kLengthSize;
    int32_t const end = at + length;
    for (int32_t i = 0; i < n; ++i) {
        std::string name;
        std::string value;
        if (!ReadLString(tail, &at, end, &name) || !ReadLString(tail, &at, end, &value))
            return mgArgErr;
        pairs->emplace_back(std::move(name), std::move(value));
    }
    return mgNoErr;
}

int32_t AddAliases(RTEmbConnection*, RTCommandArgs const& args) {
    auto const setAlias = gRTAliasHooks.setMachineAlias.load();
    if (!setAlias)
        return 1;
    RTAliasPairs pairs;
    if (RTReadAliasTail(args.tail, args.tailSize, &pairs))
        DebugStream("server/rtprotocolsupp", __LINE__, _rcsid_, kDWarn)
            << "AddAliases: the tail does not hold alias " << pairs.size() + 1;
    for (auto const& [name, value] : pairs) {
        DebugStream("server/rtprotocolsupp", __LINE__, _rcsid_, kDPrintf)
            << "Adding Alias: " << name.c_str() << "=" << value.c_str();
        setAlias(name, value);
    }
    return 1;
}
