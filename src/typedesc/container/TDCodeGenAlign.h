// The alignment mode of the code-generation settings, which the composite
// kinds that lay out several data (clusters, repeated blocks) follow: in
// mode 1 they are aligned on 8 bytes.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDServices.h"

inline constexpr int32_t kCodeGenAlignMode8 = 1;
inline constexpr int32_t kCodeGenMaxAlignment = 8;

inline int32_t CodeGenAlignMode() {
    auto const mode = GetTDServices().codeGenAlignMode;
    return mode ? mode(0) : 0;
}
