// The variable unit's texts and its generated-code query.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "support/ProcessZone.h"
#include "support/SlotExpectations.h"
#include "variable/VariableGenCallbacks.h"
#include "variable/VariableResourceString.h"

namespace ZB_FILE_LOCAL {

using ql::variable::VariableResourceStringIndex;

std::string Text(int32_t index) {
    return ql::variable::getResourceString(VariableResourceStringIndex(index)).units();
}

TEST(VariableResourceString, EntriesOfTheListAndEmptyWithoutThem) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    ASSERT_EQ(InitResourceManager(), mgNoErr);
    // The engine's own file is kept and put back at the end. With no file at all, a text is empty.
    RsrcFile_t* const previous = SetEngineRsrcFile(nullptr);
    EXPECT_EQ(Text(1), "");
    RsrcFile_t* file = nullptr;
    ASSERT_EQ(RNewMemFile(&file, 0x5A42434Cu, 0x5A425446u), mgNoErr);
    SetEngineRsrcFile(file);
    // A file that lacks the list gives an empty text too.
    EXPECT_EQ(Text(1), "");
    // The stored list is a big-endian 16-bit count, here 2, then each text behind its length byte:
    // 2 + 9 + 4 = 15 bytes.
    std::string list = {0, 2};
    for (char const* t : {"variable", "tag"})
        list += static_cast<char>(std::strlen(t)) + std::string(t);
    UHandle const h = DSNewHandle(static_cast<int32_t>(list.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, list.data(), list.size());
    ASSERT_EQ(RAdd(h, file, kRsrcTypeSTRs, ql::variable::kVariableStringListId, reinterpret_cast<ConstPStr>("")),
              mgNoErr);
    EXPECT_EQ(Text(1), "variable");
    EXPECT_EQ(Text(2), "tag");
    // Indexes start at 1, so 3 is one past the last entry and gives an empty text.
    EXPECT_EQ(Text(3), "");
    // Put back before the test file is closed, so that the engine's file is never a closed one.
    SetEngineRsrcFile(previous);
    RCloseFile(file);
}

TEST(StringInBVTagList, AnswersFalseAndServesSlot621) {
    char const text[] = "tag";
    EXPECT_EQ(StringInBVTagList(nullptr, nullptr), 0);
    // Even two equal texts answer 0, so the result does not come from comparing them.
    EXPECT_EQ(StringInBVTagList(text, text), 0);
    ASSERT_EQ(InstallVariableGenCallbacks(), mgNoErr);
    ExpectInstalledSlotRows({ZB_EXPECTED_SLOT(621, StringInBVTagList)});
}

}  // namespace ZB_FILE_LOCAL
