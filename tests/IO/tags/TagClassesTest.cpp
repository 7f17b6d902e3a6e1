// The tag types of I/O name tag classes.
#include <gtest/gtest.h>

#include "IO/tags/TagClasses.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

ConstPStr P(char const* text) {
    return reinterpret_cast<ConstPStr>(text);
}

TEST(TagClassesTest, TagTypes) {
    CapturedReports reports;
    struct Case {
        char const* name;
        int32_t tagType;
    } const cases[] = {
        {"\x04VISA", 4},          {"\x03IVI", 3},           {"\x06OldDAQ", 2},         {"\x0BSamplixTask", 9},
        {"\x0ESamplixChannel", 10}, {"\x0CSamplixScale", 11}, {"\x0DSamplixDevice", 12}, {"\x0AsxTerminal", 13},
        {"\x0FSamplixPhysChan", 14}, {"\x0ESamplixTrigger", 15}, {"\x0DSamplixSwitch", 16},
        {"\x0DSamplixSignal", 17}, {"\x08Terrapod", 7},      {"\x06Motion", 8},         {"\x07" "CANTask", 19},
        {"\x0C" "CANInterface", 20}, {"\x0A" "CANChannel", 21}, {"\x03Gen", 5},         {"\x0COpenSessions", 22},
    };
    for (Case const& c : cases)
        EXPECT_EQ(GetTagType(P(c.name)), c.tagType) << c.name + 1;
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(GetTagType(nullptr), 0);
    // Any other class is the generic one, reported; the case counts.
    EXPECT_EQ(GetTagType(P("\x04visa")), 5);
    EXPECT_EQ(reports.last().text, "GetTagType : tagClass 'visa' assinged tagType of kGenClassTagType");
    EXPECT_EQ(reports.last().level, kDPrintf);
    EXPECT_EQ(GetTagType(P("\x03VIS")), 5);
}

TEST(TagClassesTest, AnEmptyClassIsTheGenericOneWithItsReport) {
    CapturedReports reports;
    EXPECT_EQ(GetTagType(P("\x00")), 5);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "GetTagType : tagClass '' assinged tagType of kGenClassTagType");
}

}  // namespace ZB_FILE_LOCAL
