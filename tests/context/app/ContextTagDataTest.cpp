// The named data of a context: stored, read back in its type or converted,
// replaced, deleted and cleared, and the table gone with the context.
#include <gtest/gtest.h>

#include "context/app/ContextCInterface.h"
#include "context/app/ContextStartup.h"
#include "context/app/ContextTagData.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/support/StartupTestSupport.h"
#include "data/support/DataServicesScope.h"
#include "data/variant/ZbVariant.h"
#include "editor/shell/ShellContextServices.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace ZB_FILE_LOCAL {

// At namespace scope because the counting hooks are plain function pointers and can't capture. The
// fixture compares the two counts after every shutdown.
int s_tablesMade = 0;
int s_tablesDeleted = 0;

class ContextTagDataTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        InstallShellContextServices();
        // Count the tables the contexts make and delete.
        static TagDataTable* (*make)() = nullptr;
        static void (*remove)(TagDataTable*) = nullptr;
        ContextServices& s = GetContextServices();
        // Saved after InstallShellContextServices, so make and remove hold the shell's own
        // functions. The wrappers call through them; if a wrapper were saved here, it would call
        // itself without end.
        make = s.newTagDataTable;
        remove = s.deleteTagDataTable;
        s.newTagDataTable = [] {
            ++s_tablesMade;
            return make();
        };
        s.deleteTagDataTable = [](TagDataTable* table) {
            ++s_tablesDeleted;
            remove(table);
        };
        // Cleared before start-up, so that a table made by InitZBContexts itself would be counted
        // as well.
        s_tablesMade = s_tablesDeleted = 0;
        ASSERT_EQ(InitZBContexts(), mgNoErr);
        context = gMyComputerZBContext;
    }
    void TearDown() override {
        // Shutdown has to come before the comparison, as a table may live as long as its context.
        UnInitZBContexts();
        EXPECT_EQ(s_tablesMade, s_tablesDeleted);
        StartupTest::TearDown();
    }

    MgErr SetI32(char const* name, int32_t value) {
        // The value is passed by address together with its type. The temporary name handle lives
        // until the call has returned.
        return SetZBContextTagData(context, LStrOf(name).get(), &i32, &value);
    }
    MgErr GetI32(char const* name, int32_t* value) {
        return GetZBContextTagData(context, LStrOf(name).get(), &i32, value);
    }

    // Declared ahead of the type descriptors: members are built in this order and destroyed in
    // reverse, so the data services outlast i32, f64 and text.
    DataServicesScope m_services;
    ZBContext* context = nullptr;
    TDR const i32 = TDRInt32();
    TDR const f64 = TDRFloat64();
    TDR const text = TDRString(nullptr, kTDUnboundedSize);

};

TEST_F(ContextTagDataTest, AContextWithoutTableHasNoValuesAndNothingToRemove) {
    int32_t value = 7;
    // A failed read leaves the caller's variable alone, so value is still 7.
    EXPECT_EQ(GetI32("n", &value), mgArgErr);
    EXPECT_EQ(value, 7);
    // With no table there is nothing to remove, which counts as success. Neither reading nor
    // removing makes a table; only storing does.
    EXPECT_EQ(DeleteZBContextTagData(context, LStrOf("n").get()), mgNoErr);
    EXPECT_EQ(ClearZBContextTagData(context), mgNoErr);
    EXPECT_EQ(context->GetTagData(), nullptr);
    EXPECT_EQ(s_tablesMade, 0);
}

TEST_F(ContextTagDataTest, ValuesComeBackInTheirTypeConvertedOrRefused) {
    ASSERT_EQ(SetI32("count", 5), mgNoErr);
    OwnedLStr hello = LStrOf("hello");
    LStr** helloHandle = hello.get();
    // For a string the value is the handle, so its address is passed, just as the address of the
    // integer is.
    ASSERT_EQ(SetZBContextTagData(context, LStrOf("greeting").get(), &text, &helloHandle), mgNoErr);
    // The test's string is released before it is read back, so the "hello" found below can only
    // come from the context's own copy.
    hello.reset();
    EXPECT_EQ(s_tablesMade, 1) << "one table for every store";
    int32_t i = 0;
    double d = 0;
    LStr** s = nullptr;
    // The cases share the stored values and run in order: count has to be read as 5 before the
    // last case replaces it with 6.
    RunCases({
        {"int32 as int32", [&] { EXPECT_EQ(GetI32("count", &i), mgNoErr); EXPECT_EQ(i, 5); }},
        {"int32 as double", [&] {
             EXPECT_EQ(GetZBContextTagData(context, LStrOf("count").get(), &f64, &d), mgNoErr);
             EXPECT_EQ(d, 5.0);
         }},
        {"the context's copy of the string", [&] {
             EXPECT_EQ(GetZBContextTagData(context, LStrOf("greeting").get(), &text, &s), mgNoErr);
             EXPECT_EQ(TextOf(s), "hello");
         }},
        {"a string as int32", [&] { EXPECT_EQ(GetI32("greeting", &i), 91); }},
        {"names are case-sensitive", [&] { EXPECT_EQ(GetI32("Count", &i), mgArgErr); }},
        {"a missing name", [&] { i = 3; EXPECT_EQ(GetI32("other", &i), mgArgErr); EXPECT_EQ(i, 3); }},
        {"a null name", [&] { EXPECT_EQ(GetZBContextTagData(context, nullptr, &i32, &i), mgArgErr); }},
        {"storing again replaces", [&] {
             ASSERT_EQ(SetI32("count", 6), mgNoErr);
             EXPECT_EQ(GetI32("count", &i), mgNoErr);
             EXPECT_EQ(i, 6);
         }},
    });
    // The handle that came back from the read belongs to the caller, who has to dispose of it.
    LStrHandleDeleter()(s);
}

TEST_F(ContextTagDataTest, DeletingAndClearingAnswerSuccess) {
    ASSERT_EQ(SetI32("a", 1), mgNoErr);
    ASSERT_EQ(SetI32("b", 2), mgNoErr);
    ASSERT_EQ(SetI32("c", 3), mgNoErr);
    int32_t i = 0;
    EXPECT_EQ(DeleteZBContextTagData(context, LStrOf("a").get()), mgNoErr);
    EXPECT_EQ(GetI32("a", &i), mgArgErr);
    EXPECT_EQ(DeleteZBContextTagData(context, LStrOf("a").get()), mgNoErr) << "already gone";
    EXPECT_EQ(GetI32("b", &i), mgNoErr);
    EXPECT_EQ(i, 2);
    // Two values, b and c, are still stored here, so a count would be 2, not mgNoErr.
    EXPECT_EQ(ClearZBContextTagData(context), mgNoErr) << "not the number of values";
    EXPECT_EQ(GetI32("c", &i), mgArgErr);
    EXPECT_NE(context->GetTagData(), nullptr) << "the table stays until the context goes";
}

TEST_F(ContextTagDataTest, TheVariantsShutdownDeletesEveryContextsTable) {
    ASSERT_EQ(SetI32("a", 1), mgNoErr);
    ASSERT_NE(context->GetTagData(), nullptr);
    // Makes the shutdown of the variants dispose of the tables while the contexts stay open.
    SetZbVariantTagDataTeardown(DisposeAllZBContextTagData);
    UnInitZbVariants();
    // Unhooked at once, because the hook is global and would otherwise stay for later tests.
    SetZbVariantTagDataTeardown(nullptr);
    // The context's pointer is cleared along with its table, so closing the context later doesn't
    // delete the table a second time; the comparison in TearDown depends on that.
    EXPECT_EQ(context->GetTagData(), nullptr);
    EXPECT_EQ(s_tablesMade, s_tablesDeleted);
    int32_t i = 0;
    EXPECT_EQ(GetI32("a", &i), mgArgErr);
}

TEST_F(ContextTagDataTest, BadArgumentsAndAMissingShell) {
    int32_t i = 1;
    // Each call has one bad argument and is otherwise well formed, so the refusal can't come from
    // anything else.
    EXPECT_EQ(SetZBContextTagData(nullptr, LStrOf("n").get(), &i32, &i), mgArgErr);
    EXPECT_EQ(SetZBContextTagData(context, nullptr, &i32, &i), mgArgErr);
    EXPECT_EQ(SetZBContextTagData(context, LStrOf("n").get(), nullptr, &i), mgArgErr);
    EXPECT_EQ(GetZBContextTagData(nullptr, LStrOf("n").get(), &i32, &i), mgArgErr);
    EXPECT_EQ(DeleteZBContextTagData(nullptr, LStrOf("n").get()), mgArgErr);
    EXPECT_EQ(ClearZBContextTagData(nullptr), mgArgErr);
    // The table is made on the first store, so a missing hook shows up there, as memory full.
    // Nothing is counted as made, and the counts still agree in TearDown.
    GetContextServices().newTagDataTable = nullptr;
    EXPECT_EQ(SetI32("n", 1), mFullErr) << "no table can be made";
}

TEST_F(ContextTagDataTest, TheTableGoesWithItsContext) {
    MgErr err = mgNoErr;
    ZBContext* priv = OpenPrivateZBContext(PStrOf("Tagged").data(), nullptr, &err, 0);
    ASSERT_NE(priv, nullptr);
    int32_t i = 4;
    ASSERT_EQ(SetZBContextTagData(priv, LStrOf("n").get(), &i32, &i), mgNoErr);
    // Storing a value makes the table but deletes none; the single deletion counted below comes
    // from closing the context, well before shutdown.
    EXPECT_EQ(s_tablesDeleted, 0);
    ASSERT_EQ(CloseZBContextObj(&priv), mgNoErr);
    EXPECT_EQ(s_tablesDeleted, 1);
}

}  // namespace ZB_FILE_LOCAL
