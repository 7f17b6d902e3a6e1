// The words and punctuation of the type notation, shared by its reader and
// its printer.
#pragma once

#include <string_view>

namespace tdnotation {

// Scalar kinds.
inline constexpr std::string_view kVoid = "Void";
// The printer writes Int8 to ComplexExt for type codes 0x01 to 0x0E, in the order they stand here;
// an enum or units attribute keeps the word and adds its own after it.
inline constexpr std::string_view kInt8 = "Int8";
inline constexpr std::string_view kInt16 = "Int16";
inline constexpr std::string_view kInt32 = "Int32";
inline constexpr std::string_view kInt64 = "Int64";
inline constexpr std::string_view kUInt8 = "UInt8";
inline constexpr std::string_view kUInt16 = "UInt16";
inline constexpr std::string_view kUInt32 = "UInt32";
inline constexpr std::string_view kUInt64 = "UInt64";
inline constexpr std::string_view kFloat32 = "Float32";
inline constexpr std::string_view kFloat64 = "Float64";
inline constexpr std::string_view kFloatExt = "FloatExt";
inline constexpr std::string_view kComplex64 = "Complex64";
inline constexpr std::string_view kComplex128 = "Complex128";
inline constexpr std::string_view kComplexExt = "ComplexExt";
inline constexpr std::string_view kBoolean = "Boolean";
inline constexpr std::string_view kCStr = "CStr";
inline constexpr std::string_view kPStr = "PStr";
inline constexpr std::string_view kVariant = "Variant";
// Written for external data of kind 1, whereas Variant has the type code 0x53.
inline constexpr std::string_view kOleVariant = "OleVariant";
// Timestamp, DigitalTable, DigitalWaveform and Dynamic share one type code; the flavor of the
// measurement data picks the word.
inline constexpr std::string_view kTimestamp = "Timestamp";
inline constexpr std::string_view kDigitalTable = "DigitalTable";
inline constexpr std::string_view kDigitalWaveform = "DigitalWaveform";
inline constexpr std::string_view kDynamic = "Dynamic";
// String, Path, Pict and SubString may carry a size, as in String(16); without one the size is
// unbounded.
inline constexpr std::string_view kString = "String";
inline constexpr std::string_view kPath = "Path";
inline constexpr std::string_view kPict = "Pict";
inline constexpr std::string_view kSubString = "SubString";

// Composite and other kinds.
inline constexpr std::string_view kCluster = "Cluster";
inline constexpr std::string_view kFunction = "Function";
inline constexpr std::string_view kArray = "Array";
inline constexpr std::string_view kSubArray = "SubArray";
inline constexpr std::string_view kBlock = "Block";
inline constexpr std::string_view kWaveform = "Waveform";
inline constexpr std::string_view kOldWaveform = "OldWaveform";
inline constexpr std::string_view kTag = "Tag";
inline constexpr std::string_view kRefnum = "Refnum";
// Stands for an absent type, and after class or interface for an absent class or identity.
inline constexpr std::string_view kNull = "null";

// Attribute and clause words.
inline constexpr std::string_view kEnum = "enum";
inline constexpr std::string_view kUnits = "units";
// Takes its path in brackets and then the type, as in typedef ["a", "b"] of Int32.
inline constexpr std::string_view kTypedef = "typedef";
inline constexpr std::string_view kOf = "of";
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kAssembly = "assembly";
// Stands without quotes where an assembly's quoted full name would.
inline constexpr std::string_view kCoreLibrary = "corelib";
inline constexpr std::string_view kClass = "class";
inline constexpr std::string_view kInterface = "interface";

// Lines.
inline constexpr std::string_view kSection = "section";
inline constexpr std::string_view kComment = "//";
inline constexpr char kEntryColon = ':';

// Punctuation.
inline constexpr char kOpenBrace = '{';
inline constexpr char kCloseBrace = '}';
inline constexpr char kOpenParen = '(';
inline constexpr char kCloseParen = ')';
inline constexpr char kOpenBracket = '[';
inline constexpr char kCloseBracket = ']';
inline constexpr char kComma = ',';
inline constexpr char kQuote = '"';
inline constexpr char kEscape = '\\';
// Precedes an entry's number, as in #3; the lexer gives it as a token apart from the number.
inline constexpr char kEntryRef = '#';

}  // namespace tdnotation
