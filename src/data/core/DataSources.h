// The source names under which the data operations report.
#pragma once

// Sizes, alignment, descriptor comparison and flat-descriptor navigation.
inline constexpr char kDataTypeSource[] = "data/datatype";
// Array sizing and data comparison.
inline constexpr char kDataSuppSource[] = "data/datasupp";
// Default data, copies and resets.
inline constexpr char kDataSource[] = "data/data";
// The variant object.
inline constexpr char kZbVariantSource[] = "data/ZbVariant";
