// The numbers of the library's write status messages ("Write ack: ",
// "Write begin: ", "Write end: " followed by a decimal id). The text comes
// from the library: it is read within its length, and only a plain number
// of digits counts.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char kSWWriteAck[] = "Write ack: ";
inline constexpr char kSWWriteBegin[] = "Write begin: ";
inline constexpr char kSWWriteEnd[] = "Write end: ";

enum class WriteStatusParse {
    kNoPrefix,   // the message does not carry the prefix
    kMalformed,  // the prefix without a plain 32-bit number after it
    kFound
};

// The number after the first occurrence of the prefix in the length bytes
// of the message: 1 to 10 digits, at most 4294967295, followed by the end of
// the text or a blank.
WriteStatusParse ParseWriteStatusId(char const* message, std::size_t length, char const* prefix, uint32_t* id);
