// The negative VI files are what their names say when read through the
// engine's readers: the version stamp and 'vers' 4, the missing resource,
// the code block of another processor, default data that does not expand
// and a link record no reader is registered for.
#include <gtest/gtest.h>

#include <cstring>

#include "FixGenTestSupport.h"
#include "FixResImage.h"
#include "exec/code/CodeBlockProfile.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/FourCharCode.h"

namespace {

class BadVIFixtureTest : public testing::Test {
protected:
    void SetUp() override { StartFixGen(); }
};

}  // namespace

TEST_F(BadVIFixtureTest, VersionStampsAndTheirVers4) {
    struct Case {
        char const* file;
        uint32_t stamp;
        bool vers4;
    } const cases[] = {
        {"bad/version-8207fff.vi", 0x08207FFF, false}, {"bad/version-8207fff-vers4.vi", 0x08207FFF, true},
        {"bad/version-7500000.vi", 0x07500000, false}, {"bad/version-7500000-vers4.vi", 0x07500000, true},
        {"bad/version-8208003.vi", 0x08208003, false}, {"bad/version-8208003-vers4.vi", 0x08208003, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        FixResImage file(WrittenFixture(c.file));
        ASSERT_EQ(file.Error(), mgNoErr);
        FixBytes const record = file.Bytes(FixCode("ZBSR"));
        ASSERT_GE(record.size(), 4u);
        EXPECT_EQ(uint32_t(GetALong(record.data())), c.stamp);
        FixBytes const vers = file.Bytes(FixCode("vers"), 4);
        EXPECT_EQ(!vers.empty(), c.vers4);
        if (c.vers4) {
            ASSERT_GE(vers.size(), 4u);
            EXPECT_EQ(uint32_t(GetALong(vers.data())), 0x08208002u) << "the oldest engine that may load it";
        }
    }
}

TEST_F(BadVIFixtureTest, EachMissingResourceIsMissingAndOnlyIt) {
    struct Case {
        char const* file;
        uint32_t missing;
    } const cases[] = {{"bad/no-zbsr.vi", FixCode("ZBSR")},
                       {"bad/no-livi.vi", FixCode("LIvi")},
                       {"bad/no-conp.vi", FixCode("CONP")}};
    uint32_t const all[] = {FixCode("ZBSR"), FixCode("LIvi"), FixCode("CONP"), FixCode("TM80"), FixCode("DFDS"),
                            FixCode("VICD")};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        FixResImage file(WrittenFixture(c.file));
        ASSERT_EQ(file.Error(), mgNoErr);
        for (uint32_t type : all)
            EXPECT_EQ(file.Has(type), type != c.missing) << FixCodeText(type);
    }
}

TEST_F(BadVIFixtureTest, TheTargetBlockNeverReadsAsThisProcessorAndIsRefused) {
    FixResImage file(WrittenFixture("bad/powe.vi"));
    ASSERT_EQ(file.Error(), mgNoErr);
    FixBytes const block = file.Expanded(FixCode("VICD"));
    ASSERT_EQ(block.size(), 13u * 4u) << "32-bit words";
    EXPECT_EQ(uint32_t(GetALong(block.data() + 4)), FixCode("POWE"));
    EXPECT_EQ(uint32_t(GetALong(block.data() + 20)), FixCode("code"));
    CodeWord processor = 0;
    MgErr const err = CodeBlockProcessor(block.data(), int32_t(block.size()), &processor);
    if (sizeof(CodeWord) == 4 && kMachineByteOrder == ByteOrder::kBig) {
        EXPECT_EQ(err, mgNoErr);
        EXPECT_EQ(processor, FixCode("POWE")) << "the target's own word format";
    }
    EXPECT_NE(processor, CodeWord(kZBProcessorCode));
    int32_t loadError = 0;
    EXPECT_EQ(CheckCodeBlockProcessor(block.data(), int32_t(block.size()), &loadError), kVILoadFailedErr);
    EXPECT_EQ(loadError, kLoadErrWrongProcessor);
}

TEST_F(BadVIFixtureTest, CorruptDefaultDataDoesNotExpand) {
    FixResImage file(WrittenFixture("bad/corrupt-dfds.vi"));
    ASSERT_EQ(file.Error(), mgNoErr);
    EXPECT_FALSE(file.Bytes(FixCode("DFDS")).empty());
    EXPECT_TRUE(file.Expanded(FixCode("DFDS")).empty());
}

TEST_F(BadVIFixtureTest, TheUnknownLinkRecordCarriesItsCode) {
    FixResImage file(WrittenFixture("bad/unknown-link.vi"));
    ASSERT_EQ(file.Error(), mgNoErr);
    FixBytes const info = file.Bytes(FixCode("LIvi"));
    std::string const text(info.begin(), info.end());
    EXPECT_NE(text.find("ZZZZ"), std::string::npos);
}
