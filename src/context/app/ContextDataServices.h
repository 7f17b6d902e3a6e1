// What the data operations ask of application contexts: the largest
// floating-point precision a context computes in, its configuration's
// default precision (the unknown context's for none).
#pragma once

#include <cstdint>

class ZBContext;

// 0 single, 1 double, 2 extended; extended when no context exists.
int32_t ContextLargestFloatPrecision(ZBContext* context);

void InstallContextDataServices();
