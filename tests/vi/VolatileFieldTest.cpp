// The parent record's printed form, with and without a label; the engine
// prints hexadecimal digits in capitals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "manager/text/StringLStr.h"
#include "support/ZoneTest.h"
#include "vi/VolatileField.h"

namespace ZB_FILE_LOCAL {

using VolatileFieldTest = ZoneTest;

// Prints the field into a fresh string handle and returns a copy of the text, so the handle can be
// freed before the comparison.
std::string Printed(VolatileField const& field, char const* label) {
    LStrHandle text = nullptr;
    // Text already in the handle shows whether PrintFieldInfo appends to it or overwrites it.
    EXPECT_EQ(LStrFromPtr(&text, 5, "head "), mgNoErr);
    field.PrintFieldInfo(text, reinterpret_cast<unsigned char const*>(label));
    std::string const s(reinterpret_cast<char const*>(LStrBuf(*text)), static_cast<size_t>(LStrLen(*text)));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return s;
}

TEST_F(VolatileFieldTest, TheParentRecordAppendsItsTwoFieldsAfterAnOptionalLabel) {
    UHandle const heap = reinterpret_cast<UHandle>(uintptr_t{0x1234560});
    ParentRec const parent(heap, 0x2A);
    // The digits carry no leading zeros; a label, when given, adds its own line with a colon in
    // front.
    std::string const fields = "\tmParentHeap = 0x1234560\n\tmParentObj = 0x2A\n";
    EXPECT_EQ(Printed(parent, nullptr), "head " + fields);
    EXPECT_EQ(Printed(parent, "parent"), "head parent:\n" + fields);
}

TEST_F(VolatileFieldTest, AHeapAbove32BitsIsPrintedWhole) {
    // On such a target the cast below would cut the value down to 32 bits.
    if (sizeof(void*) < 8)
        GTEST_SKIP() << "pointers are 32 bits here";
    // This value needs 40 bits; cut to 32 it would print as 0xCDEF0123. The object number -1
    // prints as its 32-bit pattern, 0xFFFFFFFF.
    auto const high = static_cast<uintptr_t>(0xABCDEF0123ULL);
    EXPECT_EQ(Printed(ParentRec(reinterpret_cast<UHandle>(high), -1), nullptr),
              "head \tmParentHeap = 0xABCDEF0123\n\tmParentObj = 0xFFFFFFFF\n");
}

}  // namespace ZB_FILE_LOCAL
