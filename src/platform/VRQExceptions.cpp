#include "platform/VRQExceptions.h"

#include <new>

namespace ql::vrq {

int32_t ExceptionReleaseAssert(std::exception const& caught, char const*, int32_t) {
    if (auto const* own = dynamic_cast<exception::Exception const*>(&caught))
        return own->getErrorCode();
    if (dynamic_cast<std::bad_alloc const*>(&caught))
        return 2;
    return -1;
}

}  // namespace ql::vrq
