// The source names under which the data operations report.
#pragma once

// Sizes, alignment, descriptor comparison and flat-descriptor navigation.
inline constexpr char kDataTypeSource[] = "data/datatype";
// Array sizing and data comparison.
inline constexpr char kDataSuppSource[] = "data/datasupp";
