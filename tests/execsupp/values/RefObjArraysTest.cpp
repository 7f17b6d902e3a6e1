// Arrays of refnum objects: sizing arrays of names and numbers, and the
// conversions between them and arrays of instrument refnums.
#include "execsupp/values/RefObjArrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dotnet/DNTypeDescServices.h"
#include "execsupp/values/RefObjList.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/text/StringLStr.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/support/BuiltInTableScope.h"

namespace ZB_FILE_LOCAL {

// These tests turn arrays of resource names and numbers into arrays of refnums and back, and
// resize the arrays that hold them. The fixture installs the type services and builds a map whose
// entry 0 is an array of VISA refnums; the conversions take that map and an entry index to learn
// the element type. The four handles start null, are filled by the routines under test and are
// released in TearDown. The static helpers read the raw blocks directly, so a check does not
// depend on the code it checks.
class RefObjArraysTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        // A copy taken before the two installers below change the services in place; TearDown puts
        // it back, so the installed routines don't reach later tests.
        m_saved = GetTDServices();
        InstallDotNetTDServices();
        ASSERT_EQ(m_table.Make(), mgNoErr);
        InstallRefObjListServices();
        ASSERT_EQ(m_map.AppendEntry(DSTMEntry(TDR(TDWArray(1, TDRVisaRefnum())), 0)), mgNoErr);
    }
    void TearDown() override {
        // String arrays go through a resize to 0 because their elements are handles of their own,
        // and disposing of the outer block alone would leave the strings allocated. The refnum and
        // number arrays hold plain values, so DSDisposeHandle is enough for them.
        FreeStrings(&m_strings);
        FreeStrings(&m_back);
        DSDisposeHandle(m_refnums);
        DSDisposeHandle(m_numbers);
        GetTDServices() = m_saved;
        MemoryTest::TearDown();
    }

    // A null handle is accepted too: TearDown calls this for arrays that a test never filled, and
    // the resize to 0 must still succeed and leave null.
    static void FreeStrings(DSHandle* h) {
        EXPECT_EQ(ResizeStrArray(h, 0), mgNoErr);
        EXPECT_EQ(*h, nullptr);
    }
    static int32_t Count(DSHandle h) {
        int32_t n = 0;
        // A null handle is how an empty array may be stored, so it counts as 0 elements.
        if (h)
            std::memcpy(&n, *h, sizeof n);
        return n;
    }
    // The dimension word, then the elements at their alignment.
    template <class T>
    static size_t Header() {
        // The elements can't start before the 4-byte count ends, nor off their own alignment. For
        // uint32_t that is max(4, 4) = 4; for a handle aligned to 8 it is max(4, 8) = 8, with 4
        // bytes of padding after the count.
        return std::max(sizeof(int32_t), alignof(T));
    }
    template <class T>
    static T At(DSHandle h, int32_t i) {
        T v{};
        // The index isn't checked against the count, so callers assert the count first. For
        // uint32_t element 2 lies at 4 + 2 * 4 = 12.
        std::memcpy(&v, *h + Header<T>() + i * sizeof(T), sizeof v);
        return v;
    }
    static std::string StringAt(DSHandle h, int32_t i) {
        // A null string reads as "", so a test that must tell a null slot from an empty string
        // uses At instead.
        LStrHandle const s = At<LStrHandle>(h, i);
        return s ? std::string(reinterpret_cast<char const*>(LStrBuf(*s)), static_cast<size_t>(LHStrLen(s))) : "";
    }
    void SetStrings(std::vector<char const*> const& names) {
        ASSERT_EQ(ResizeStrArray(&m_strings, static_cast<int32_t>(names.size())), mgNoErr);
        for (size_t i = 0; i < names.size(); ++i) {
            LStrHandle s = nullptr;
            ASSERT_EQ(LStrHAppendCStr(&s, names[i]), mgNoErr);
            // The array takes over the string handle here, and s must not be disposed of. The
            // slot's old value is overwritten without being freed, so this is meant for a freshly
            // sized array with null slots.
            std::memcpy(*m_strings + Header<LStrHandle>() + i * sizeof s, &s, sizeof s);
        }
    }

    BuiltInTableScope m_table;
    TDServices m_saved;
    DSTM m_map;
    DSHandle m_strings = nullptr;
    DSHandle m_refnums = nullptr;
    DSHandle m_numbers = nullptr;
    DSHandle m_back = nullptr;
};

TEST_F(RefObjArraysTest, ResizingKeepsTheCountAndFreesDroppedStrings) {
    SetStrings({"a", "b", "c"});
    EXPECT_EQ(Count(m_strings), 3);
    EXPECT_EQ(StringAt(m_strings, 2), "c");
    ASSERT_EQ(ResizeStrArray(&m_strings, 1), mgNoErr);
    EXPECT_EQ(Count(m_strings), 1);
    EXPECT_EQ(StringAt(m_strings, 0), "a");
    // Growing from 1 to 4 must clear the new slots: a leftover handle there would later be freed
    // as if it were a string.
    ASSERT_EQ(ResizeStrArray(&m_strings, 4), mgNoErr);
    EXPECT_EQ(Count(m_strings), 4);
    EXPECT_EQ(At<LStrHandle>(m_strings, 3), nullptr);
    ASSERT_EQ(ResizeUIntArray(&m_numbers, 5), mgNoErr);
    EXPECT_EQ(Count(m_numbers), 5);
    EXPECT_EQ(At<uint32_t>(m_numbers, 4), 0u);
    // Size 0 gives a null handle, not a block with a count of 0.
    ASSERT_EQ(ResizeUIntArray(&m_numbers, 0), mgNoErr);
    EXPECT_EQ(m_numbers, nullptr);
    // A null handle address and a negative count are both argument errors.
    EXPECT_EQ(ResizeStrArray(nullptr, 1), mgArgErr);
    EXPECT_EQ(ResizeUIntArray(&m_numbers, -1), mgArgErr);
}

TEST_F(RefObjArraysTest, NamesBecomeRefnumsOfOneObjectPerResourceAndBack) {
    SetStrings({"ASRL1::INSTR", "asrl1::instr", "GPIB0::5::INSTR"});
    ASSERT_EQ(CpyCvtStrArrayToRsrcObjArray(m_strings, &m_map, 0, &m_refnums), mgNoErr);
    ASSERT_EQ(Count(m_refnums), 3);
    uint32_t const first = At<uint32_t>(m_refnums, 0);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(At<uint32_t>(m_refnums, 1), first) << "VISA names compare ignoring case";
    EXPECT_NE(At<uint32_t>(m_refnums, 2), first);
    ASSERT_EQ(CpyCvtRsrcObjArrayToStrArray(&m_map, 0, m_refnums, &m_back, 0), mgNoErr);
    ASSERT_EQ(Count(m_back), 3);
    // Both spellings share the object that the first one created, so "asrl1::instr" comes back in
    // the first spelling.
    EXPECT_EQ(StringAt(m_back, 0), "ASRL1::INSTR");
    EXPECT_EQ(StringAt(m_back, 1), "ASRL1::INSTR");
    EXPECT_EQ(StringAt(m_back, 2), "GPIB0::5::INSTR");
    // The numbers are the refnums; a number names no VISA resource, so the
    // way back is the conversion's refusal.
    ASSERT_EQ(CpyCvtRsrcObjArrayToUIntArray(&m_map, 0, m_refnums, &m_numbers), mgNoErr);
    ASSERT_EQ(Count(m_numbers), 3);
    EXPECT_EQ(At<uint32_t>(m_numbers, 0), first);
    EXPECT_EQ(At<uint32_t>(m_numbers, 2), At<uint32_t>(m_refnums, 2));
    // Disposed of even though the conversion is refused, since the call may have set it before
    // failing.
    DSHandle fromNumbers = nullptr;
    EXPECT_EQ(CpyCvtUIntArrayToRsrcObjArray(m_numbers, &m_map, 0, &fromNumbers), mgArgErr);
    DSDisposeHandle(fromNumbers);
    RefObjUnInit();
}

TEST_F(RefObjArraysTest, CompletionMakesAnEmptyArrayAndBadTypesAreRefused) {
    ASSERT_EQ(CpyCvtRsrcObjArrayToStrArray(&m_map, 0, nullptr, &m_back, 1), mgNoErr);
    EXPECT_EQ(Count(m_back), 0);
    // An entry that is no array, or no entry.
    DSTM scalar;
    ASSERT_EQ(scalar.AppendEntry(DSTMEntry(TDRVisaRefnum(), 0)), mgNoErr);
    // The index is valid here, but the entry is a single refnum and not an array. The three calls
    // after it fail on a null map, a negative index and a null destination, all with the same
    // code.
    EXPECT_EQ(CpyCvtStrArrayToRsrcObjArray(m_strings, &scalar, 0, &m_refnums), mgArgErr);
    EXPECT_EQ(CpyCvtUIntArrayToRsrcObjArray(m_numbers, nullptr, 0, &m_refnums), mgArgErr);
    EXPECT_EQ(CpyCvtRsrcObjArrayToUIntArray(&m_map, -1, m_refnums, &m_numbers), mgArgErr);
    EXPECT_EQ(CpyCvtRsrcObjArrayToUIntArray(&m_map, 0, m_refnums, nullptr), mgArgErr);
}

TEST_F(RefObjArraysTest, TheRoutinesAreInTheirSlots) {
    ASSERT_EQ(InstallRefObjGenCallbacks(), mgNoErr);
    // Comparing addresses catches two swapped routines, which a check for filled slots would miss.
    EXPECT_EQ(GenCallbackSlotRoutine(362), reinterpret_cast<uintptr_t>(&ResizeStrArray));
    EXPECT_EQ(GenCallbackSlotRoutine(363), reinterpret_cast<uintptr_t>(&ResizeUIntArray));
    EXPECT_EQ(GenCallbackSlotRoutine(364), reinterpret_cast<uintptr_t>(&CpyCvtStrArrayToRsrcObjArray));
    EXPECT_EQ(GenCallbackSlotRoutine(365), reinterpret_cast<uintptr_t>(&CpyCvtRsrcObjArrayToStrArray));
    EXPECT_EQ(GenCallbackSlotRoutine(366), reinterpret_cast<uintptr_t>(&CpyCvtUIntArrayToRsrcObjArray));
    EXPECT_EQ(GenCallbackSlotRoutine(367), reinterpret_cast<uintptr_t>(&CpyCvtRsrcObjArrayToUIntArray));
}

}  // namespace ZB_FILE_LOCAL
