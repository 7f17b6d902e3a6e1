#include "typedesc/TypeDescFamilies.h"

#include <mutex>

#include "typedesc/standin/TDStandInFamily.h"

void RegisterTypeDescFamilies() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { RegisterTDStandInKinds(); });
}
