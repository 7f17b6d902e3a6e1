// Mapped windows: direct access where the library allows it, byte swapping,
// the window's bounds, mapping twice and unmapping twice, and access
// through the library's peek and poke.
#include <gtest/gtest.h>

#include <cstring>

#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaTestSupport.h"
#include "IO/instruments/VisaWindow.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

class VisaWindowTest : public VisaTest {
protected:
    void SetUp() override {
        VisaTest::SetUp();
        m_window = Sim<uint8_t* (*)()>("zbsim_visa_window")();
    }
    // The register-based resource with the window access the library
    // reports, mapped over 16 bytes at offset 0.
    uint32_t Mapped(uint16_t access) {
        EXPECT_EQ(Sim<int (*)(char const*, ViAttr, ViAttrState)>("zbsim_visa_set_attr")(kRegister, kViAttrWinAccess,
                                                                                        access),
                  0);
        uint32_t const refnum = Open(kRegister);
        EXPECT_EQ(VisaMapAddress(refnum, 1, 0, kSize, 0, nullptr, &m_map, kVisaEntry), kViSuccess);
        return refnum;
    }
    static constexpr ViBusSize kSize = 16;
    uint8_t* m_window = nullptr;
};

TEST_F(VisaWindowTest, ADereferenceableWindowIsReadAndWrittenDirectly) {
    uint32_t const refnum = Mapped(kViWinAccessDeref);
    VisaSessionRecord const rec = Record(refnum);
    EXPECT_EQ(rec.flags & (kVisaFlagDirect | kVisaFlagMapped | kVisaFlagSwap), kVisaFlagDirect | kVisaFlagMapped);
    EXPECT_EQ(rec.mappedSize, kSize);
    uint32_t const value = 0x01020304u;
    EXPECT_EQ(VisaPokeXX(refnum, 4, &value, kVisaWidth32), kViSuccess);
    uint32_t stored = 0;
    std::memcpy(&stored, m_window + 4, 4);
    EXPECT_EQ(stored, value);
    uint32_t read = 0;
    EXPECT_EQ(VisaPeekXX(refnum, 4, &read, kVisaWidth32), kViSuccess);
    EXPECT_EQ(read, value);
    EXPECT_EQ(Count("viPeek32"), 0);
}

TEST_F(VisaWindowTest, ASwappingWindowStoresAndReadsTheBytesReversed) {
    uint32_t const refnum = Mapped(kViWinAccessDerefSwap);
    EXPECT_NE(Record(refnum).flags & kVisaFlagSwap, 0u);
    uint32_t const value = 0x01020304u;
    EXPECT_EQ(VisaPokeXX(refnum, 0, &value, kVisaWidth32), kViSuccess);
    uint32_t stored = 0;
    std::memcpy(&stored, m_window, 4);
    uint32_t swapped = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
    EXPECT_EQ(stored, swapped);
    uint16_t const half = 0xA1B2;
    EXPECT_EQ(VisaPokeXX(refnum, 8, &half, kVisaWidth16), kViSuccess);
    uint16_t h = 0;
    std::memcpy(&h, m_window + 8, 2);
    EXPECT_EQ(h, 0xB2A1);
    uint32_t read = 0;
    EXPECT_EQ(VisaPeekXX(refnum, 0, &read, kVisaWidth32), kViSuccess);
    EXPECT_EQ(read, value);
}

TEST_F(VisaWindowTest, AValueMustLieInsideTheWindow) {
    uint32_t const refnum = Mapped(kViWinAccessDeref);
    uint32_t value = 7;
    EXPECT_EQ(VisaPeekXX(refnum, kSize - 4, &value, kVisaWidth32), kViSuccess);
    value = 7;
    EXPECT_EQ(VisaPeekXX(refnum, kSize - 3, &value, kVisaWidth32), kViErrorInvOffset);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(VisaPeekXX(refnum, kSize - 1, &value, kVisaWidth8), kViSuccess);
    EXPECT_EQ(VisaPokeXX(refnum, kSize - 1, &value, kVisaWidth16), kViErrorInvOffset);
    EXPECT_EQ(VisaPokeXX(refnum, ~ViBusAddress{0}, &value, kVisaWidth8), kViErrorInvOffset);
    value = 5;
    EXPECT_EQ(VisaPeekXX(refnum, 0, &value, 3), kViSuccess);
    EXPECT_EQ(value, 5u);
}

TEST_F(VisaWindowTest, MappingTwiceAndUnmappingTwiceAreRefused) {
    uint32_t const refnum = Mapped(kViWinAccessDeref);
    EXPECT_EQ(VisaMapAddress(refnum, 1, 0, kSize, 0, nullptr, &m_map, kVisaEntry), kViErrorWindowMapped);
    EXPECT_EQ(VisaUnmapAddress(refnum), kViSuccess);
    EXPECT_EQ(VisaUnmapAddress(refnum), kViErrorWindowNMapped);
    EXPECT_EQ(Record(refnum).flags & (kVisaFlagDirect | kVisaFlagMapped), 0u);
    EXPECT_EQ(Count("viUnmapAddress VXI0::2::INSTR"), 1);
    uint32_t value = 1;
    EXPECT_EQ(VisaPeekXX(refnum, 0, &value, kVisaWidth8), kViErrorInvOffset);
    EXPECT_EQ(VisaMapAddress(refnum, 1, 0, kSize, 0, nullptr, &m_map, kVisaEntry), kViSuccess);
}

TEST_F(VisaWindowTest, AWindowThatMayNotBeDereferencedGoesThroughTheLibrary) {
    uint32_t const refnum = Mapped(kViWinAccessUsePrivate);
    EXPECT_EQ(Record(refnum).flags & kVisaFlagDirect, 0u);
    uint16_t const value = 0x1234;
    EXPECT_EQ(VisaPokeXX(refnum, 2, &value, kVisaWidth16), kViSuccess);
    uint16_t stored = 0;
    std::memcpy(&stored, m_window + 2, 2);
    EXPECT_EQ(stored, 0x1234);
    uint16_t read = 0;
    EXPECT_EQ(VisaPeekXX(refnum, 2, &read, kVisaWidth16), kViSuccess);
    EXPECT_EQ(read, 0x1234);
}

TEST_F(VisaWindowTest, UnboundPeekAndPokeAnswerFifteen) {
    uint32_t const refnum = Mapped(kViWinAccessUsePrivate);
    void* const peek = gVisaLib[kViPeek32].proc.exchange(nullptr);
    void* const poke = gVisaLib[kViPoke32].proc.exchange(nullptr);
    uint32_t value = 9;
    EXPECT_EQ(VisaPeekXX(refnum, 0, &value, kVisaWidth32), kVisaFunctionNotBound);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(VisaPokeXX(refnum, 0, &value, kVisaWidth32), kVisaFunctionNotBound);
    gVisaLib[kViPeek32].proc.store(peek);
    gVisaLib[kViPoke32].proc.store(poke);
}

TEST_F(VisaWindowTest, ARemoteWindowIsReachedWithRegisterAccessAtTheWindowOffset) {
    auto const set = Sim<int (*)(char const*, ViAttr, ViAttrState)>("zbsim_visa_set_attr");
    ASSERT_EQ(set(kRegister, kViAttrRsrcName, reinterpret_cast<ViAttrState>("visa://far/VXI0::2::INSTR")), 0);
    ASSERT_EQ(set(kRegister, kViAttrWinAccess, kViWinAccessUsePrivate), 0);
    uint32_t const refnum = Open(kRegister);
    ASSERT_EQ(VisaMapAddress(refnum, 1, 8, 8, 0, nullptr, &m_map, kVisaEntry), kViSuccess);
    uint8_t const value = 0x5A;
    EXPECT_EQ(VisaPokeXX(refnum, 1, &value, kVisaWidth8), kViSuccess);
    EXPECT_EQ(m_window[9], 0x5A);
    EXPECT_EQ(Count("viOut8 VXI0::2::INSTR"), 1);
}

TEST_F(VisaWindowTest, WindowOperationsOnAnUnknownRefnumAreInvalidObjects) {
    uint32_t value = 0;
    EXPECT_EQ(VisaPeekXX(0x1357u, 0, &value, kVisaWidth8), kViErrorInvObject);
    EXPECT_EQ(VisaPokeXX(0x1357u, 0, &value, kVisaWidth8), kViErrorInvObject);
    EXPECT_EQ(VisaUnmapAddress(0x1357u), kViErrorInvObject);
    EXPECT_EQ(VisaMapAddress(0x1357u, 1, 0, 4, 0, nullptr, &m_map, kVisaEntry), kViErrorInvObject);
}

}  // namespace ZB_FILE_LOCAL
