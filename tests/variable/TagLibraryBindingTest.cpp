// The tag library binding: where it looks for the library, and the entry
// points it looks up, in order.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/memory/MemoryManager.h"
#include "platform/HostRootSandbox.h"
#include "support/ProcessZone.h"
#include "variable/TagLibraryBinding.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

constexpr char kLibraryPath[] = "/c/ql-rt/system/qltagzb.so";

class TagLibraryBindingTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }

    // Copies a built test library to the place in the sandbox where the binding looks. Tests call
    // it before they construct the binding, which they afterwards only query.
    void Place(char const* library) {
        fs::create_directories(m_box.Host("/c/ql-rt/system"));
        fs::copy_file(library, m_box.Host(kLibraryPath), fs::copy_options::overwrite_existing);
    }

    HostRootSandbox m_box;
};

TEST_F(TagLibraryBindingTest, TheLibraryLiesInTheSystemFolderWithThisHostsExtension) {
    AutoPath const path(TagLibraryPath());
    ASSERT_NE(path.Get(), nullptr);
    UHandle const text = PathToCString(path.Get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(reinterpret_cast<char const*>(*text), kLibraryPath);
    // The text handle belongs to the test once PathToCString has returned it.
    DSDisposeHandle(text);
}

TEST_F(TagLibraryBindingTest, TheFiveEntryPointsAreFoundInOrder) {
    Place(ZB_TAG_TEST_LIBRARY);
    TagLibraryBinding const binding;
    EXPECT_EQ(binding.LookupError(), mgNoErr);
    for (int i = 0; i < TagLibraryBinding::kEntryCount; ++i) {
        SCOPED_TRACE(TagLibraryBinding::kEntryNames[i]);
        // The test library's functions take nothing and return their number, hence this signature.
        auto const entry = reinterpret_cast<int (*)()>(binding.Entry(i));
        // A fatal check, because the entry is called next.
        ASSERT_NE(entry, nullptr);
        // Each answers its place in the order.
        EXPECT_EQ(entry(), i + 1);
    }
}

// The library here lacks the third entry point, index 2. The first two stay available, while
// indexes 3 and 4 must be null too, although they come after the gap: the look-up does not go on
// past the first failure.
TEST_F(TagLibraryBindingTest, AMissingEntryPointStopsTheLookUpThere) {
    Place(ZB_TAG_TEST_LIBRARY_NOCONNECT);
    TagLibraryBinding const binding;
    EXPECT_EQ(binding.LookupError(), kExtCodeSymbolNotFound);
    EXPECT_NE(binding.Entry(0), nullptr);
    EXPECT_NE(binding.Entry(1), nullptr);
    for (int i = 2; i < TagLibraryBinding::kEntryCount; ++i)
        EXPECT_EQ(binding.Entry(i), nullptr) << TagLibraryBinding::kEntryNames[i];
}

// Nothing is placed in the sandbox, so the error is the one for a missing file, not the
// missing-symbol error of the test above.
TEST_F(TagLibraryBindingTest, WithoutTheLibraryNothingIsFound) {
    TagLibraryBinding const binding;
    EXPECT_EQ(binding.ModuleHandle(), nullptr);
    EXPECT_EQ(binding.LookupError(), fnfErr);
    for (int i = 0; i < TagLibraryBinding::kEntryCount; ++i)
        EXPECT_EQ(binding.Entry(i), nullptr);
}

}  // namespace ZB_FILE_LOCAL
