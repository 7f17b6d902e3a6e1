#include "manager/config/CfgTokenKeys.h"

namespace {

constexpr CfgTokenKey kKeys[] = {
#define ZB_CFG_TOKEN(token, key) {token, key},
#include "manager/config/CfgTokenKeys.inc"
#undef ZB_CFG_TOKEN
};

constexpr bool Rising() {
    for (size_t i = 1; i < std::size(kKeys); ++i)
        if (kKeys[i - 1].token >= kKeys[i].token)
            return false;
    return true;
}
static_assert(Rising(), "token keys must rise by token number");

}  // namespace

std::span<CfgTokenKey const> CfgTokenKeys() {
    return kKeys;
}
