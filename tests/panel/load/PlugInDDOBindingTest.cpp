// Binding plug-in display objects to their code in a library under the host
// root: once per data space, the first error kept for every later call.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "manager/app/ExternalCode.h"
#include "panel/load/PlugInDDOBinding.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformModules.h"
#include "support/LStrTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

// A data space header followed by the object's names and binding.
struct TestDataSpace {
    // The header comes first, so offsets within this struct are also offsets from the header
    // pointer that the callback receives.
    DSHeader header;
    PlugInDDONames names;
    PlugInDDOBinding binding;
};

constexpr int32_t kNamesOffset = offsetof(TestDataSpace, names);
constexpr int32_t kBindingOffset = offsetof(TestDataSpace, binding);
// A path as the engine sees it; the sandbox's Host turns it into the real place on disk when the
// test itself touches the file.
constexpr char kLibrary[] = "/c/ql-rt/plugins/ddo.so";

class PlugInDDOBindingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        fs::create_directories(m_box.Host("/c/ql-rt/plugins"));
        fs::copy_file(ZB_PLUGIN_DDO_TEST_LIBRARY, m_box.Host(kLibrary));
    }
    void TearDown() override {
        if (m_held)
            VxFreeLibrary(m_held, 0);
    }

    // The data space naming the library and the binding entry point.
    void Name(std::string const& library, std::string const& entry) {
        // The holders own the strings and the names record only carries their raw handles, so the
        // holders have to live as long as the data space is used.
        m_path = HeldLStr(library);
        m_entry = HeldLStr(entry);
        m_ds.names = PlugInDDONames{m_path.get(), m_entry.get()};
    }
    // The four middle numbers come back weighted by 2, 3, 5 and 7, then a8 is added once and a9
    // eleven times. With a8 = 1 and a9 = 0 that makes 75321, and swapped arguments would change
    // the sum.
    MgErr Call(uintptr_t a8 = 1, uintptr_t a9 = 0) {
        return PlugInDDOGenCodeCallBack(&m_ds.header, 0, 10, 100, 1000, 10000, kNamesOffset, kBindingOffset, a8, a9);
    }
    // How often the library's binding entry point ran; the library stays
    // loaded from here on.
    int32_t Binds() {
        // The count lives in the library, so the test keeps its own hold on it; if the library
        // were unloaded between calls, the count could start over. A library or symbol that cannot
        // be found gives -1, which is no valid count.
        if (!m_held)
            m_held = VxLoadLibraryFromPath(m_box.Host(kLibrary).c_str(), 0);
        char* count = nullptr;
        if (!m_held || moduleSymFind(m_held, "PlugInDDOTestBinds", &count) != OK)
            return -1;
        return reinterpret_cast<int32_t (*)()>(count)();
    }

    HostRootSandbox m_box;
    TestDataSpace m_ds{};
    LStrHolder m_path;
    LStrHolder m_entry;
    MODULE_ID m_held = nullptr;
};

TEST_F(PlugInDDOBindingTest, TheFirstCallBindsAndEveryCallRunsTheCode) {
    Name(kLibrary, "BindDDO");
    EXPECT_EQ(Call(1, 0), 1 + 20 + 300 + 5000 + 70000);
    EXPECT_EQ(m_ds.binding.tried, 1);
    EXPECT_NE(m_ds.binding.entry, nullptr);
    EXPECT_EQ(Binds(), 1);
    // The second call passes other arguments and gets a new sum, so the code runs again although
    // the binding does not.
    EXPECT_EQ(Call(2, 1), 2 + 20 + 300 + 5000 + 70000 + 11);
    EXPECT_EQ(Binds(), 1);
}

TEST_F(PlugInDDOBindingTest, AFailedBindingAnswersItsFirstErrorOnEveryLaterCall) {
    struct Case {
        char const* what;
        char const* library;
        char const* entry;
        MgErr error;
    } const cases[] = {
        {"missing plug-in", "/c/ql-rt/plugins/none.so", "BindDDO", fnfErr},
        {"a path that is not absolute", "ddo.so", "BindDDO", fnfErr},
        {"a path climbing above the root", "/c/../../ddo.so", "BindDDO", fnfErr},
        {"missing entry point", kLibrary, "NoSuchBind", kExtCodeSymbolNotFound},
        {"no entry point name", kLibrary, "", kExtCodeSymbolNotFound},
        {"the binding refuses", kLibrary, "FailingBind", 42},
    };
    for (Case const& c : cases) {
        // Clears the tried mark and the error of the row before, which would otherwise be answered
        // again. It also wipes the names, so Name has to come after it.
        m_ds = TestDataSpace{};
        Name(c.library, c.entry);
        EXPECT_EQ(Call(), c.error) << c.what;
        EXPECT_EQ(Call(), c.error) << c.what << ", second call";
        EXPECT_EQ(m_ds.binding.tried, 1) << c.what;
        // The failure is remembered by the tried mark and the kept error; no entry is stored that
        // a later call could jump to. The 42 of the last row is the binding function's own answer,
        // passed on as it is.
        EXPECT_EQ(m_ds.binding.entry, nullptr) << c.what;
    }
}

TEST_F(PlugInDDOBindingTest, ARefusedBindingIsNotTriedAgain) {
    // Asking for the count first also loads and holds the library, so the failing binding below is
    // counted in the same loaded copy.
    ASSERT_EQ(Binds(), 0);
    Name(kLibrary, "FailingBind");
    EXPECT_EQ(Call(), 42);
    EXPECT_EQ(Call(), 42);
    EXPECT_EQ(Binds(), 1);
}

TEST_F(PlugInDDOBindingTest, RecordsOutsideTheDataSpaceOrMisalignedAreRefused) {
    Name(kLibrary, "BindDDO");
    // One record lies before the header, one is off by a byte, and the last call has no data space
    // at all.
    EXPECT_EQ(PlugInDDOGenCodeCallBack(&m_ds.header, 0, 0, 0, 0, 0, -8, kBindingOffset, 0, 0), mgArgErr);
    EXPECT_EQ(PlugInDDOGenCodeCallBack(&m_ds.header, 0, 0, 0, 0, 0, kNamesOffset, kBindingOffset + 1, 0, 0),
              mgArgErr);
    EXPECT_EQ(PlugInDDOGenCodeCallBack(nullptr, 0, 0, 0, 0, 0, kNamesOffset, kBindingOffset, 0, 0), mgArgErr);
    // These refusals come before the binding record is touched, so they are not kept as its first
    // error and a correct call could still bind.
    EXPECT_EQ(m_ds.binding.tried, 0);
}

}  // namespace ZB_FILE_LOCAL
