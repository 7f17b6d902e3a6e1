// Numeric classes and precisions by type code, and the lowering of
// floating-point codes to the largest precision a context computes in.
#pragma once

#include <cstdint>

class ZBContext;

// By the low byte of the code (0 to 31; 0 elsewhere): class 0 signed
// integer, 1 unsigned integer or enumeration, 2 floating point, 3 complex,
// 4 and 5 the same with units; precision 0 to 3 for integers of 8 to 64
// bits, 0 single, 1 double, 2 extended for the others.
int32_t NumericClassOfCode(int32_t code);
int32_t NumericPrecisionOfCode(int32_t code);
// The code of a class (0 to 5) at a precision (0 to 3); 0 outside.
int32_t NumericCodeOf(int32_t numClass, int32_t precision);

// Codes of low byte 0 or above 30 and integer codes unchanged; else, when
// the code's precision exceeds largest, the code of its class at largest.
int32_t ClampFloatPrecision(int32_t code, int32_t largest);

// The largest floating-point precision of a context, which the context
// layer installs; without it every context computes in extended precision.
using ContextFloatPrecisionFn = int32_t (*)(ZBContext* context);
void SetContextFloatPrecision(ContextFloatPrecisionFn fn);
int32_t ContextFloatPrecision(ZBContext* context);
// With the context's largest precision (null: the unknown context's).
int32_t ClampFloatPrecisionForContext(int32_t code, ZBContext* context);
