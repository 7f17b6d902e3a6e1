// The ids of the library's write status messages: found after the first
// prefix, digits only, within the message's length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "execsupp/sharewire/WriteStatusText.h"

namespace ZB_FILE_LOCAL {

struct ParseRow {
    char const* message;
    char const* prefix;
    WriteStatusParse want;
    uint32_t id;
};

TEST(WriteStatusTextTest, IdsAreReadStrictly) {
    using P = WriteStatusParse;
    ParseRow const rows[] = {
        {"Write ack: 12", kSWWriteAck, P::kFound, 12},
        {"status: Write begin: 7 of 9", kSWWriteBegin, P::kFound, 7},
        {"Write end: 4294967295", kSWWriteEnd, P::kFound, 4294967295u},
        {"Write end: 0\n", kSWWriteEnd, P::kFound, 0},
        // The first occurrence counts.
        {"Write ack: x Write ack: 5", kSWWriteAck, P::kMalformed, 0},
        {"Write ack: 12x", kSWWriteAck, P::kMalformed, 0},
        {"Write ack: ", kSWWriteAck, P::kMalformed, 0},
        {"Write ack: -3", kSWWriteAck, P::kMalformed, 0},
        {"Write ack: +3", kSWWriteAck, P::kMalformed, 0},
        {"Write ack: 4294967296", kSWWriteAck, P::kMalformed, 0},
        {"Write ack: 00000000001", kSWWriteAck, P::kMalformed, 0},
        {"Write ack:12", kSWWriteAck, P::kNoPrefix, 0},
        {"write ack: 12", kSWWriteAck, P::kNoPrefix, 0},
        {"Write begin: 12", kSWWriteAck, P::kNoPrefix, 0},
        {"", kSWWriteAck, P::kNoPrefix, 0},
    };
    for (ParseRow const& row : rows) {
        uint32_t id = 0;
        EXPECT_EQ(ParseWriteStatusId(row.message, std::strlen(row.message), row.prefix, &id), row.want)
            << row.message;
        EXPECT_EQ(id, row.id) << row.message;
    }
}

TEST(WriteStatusTextTest, OnlyTheGivenLengthIsRead) {
    std::string const text = std::string("Write ack: 34") + '\0' + "5";
    uint32_t id = 0;
    EXPECT_EQ(ParseWriteStatusId(text.data(), 12, kSWWriteAck, &id), WriteStatusParse::kFound);
    EXPECT_EQ(id, 3u);
    // An embedded zero ends no number.
    EXPECT_EQ(ParseWriteStatusId(text.data(), text.size(), kSWWriteAck, &id), WriteStatusParse::kMalformed);
    EXPECT_EQ(ParseWriteStatusId(text.data(), 5, kSWWriteAck, &id), WriteStatusParse::kNoPrefix);
    EXPECT_EQ(ParseWriteStatusId(nullptr, 5, kSWWriteAck, &id), WriteStatusParse::kNoPrefix);
}

}  // namespace ZB_FILE_LOCAL
