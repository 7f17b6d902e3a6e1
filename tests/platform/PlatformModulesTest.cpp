/*
 * Checks symbol look-up and module handling against the running test program itself and one shared
 * library. The program exports a few C symbols; Find turns a name into an address through
 * sysSymTbl, and Shadowed calls whichever zbPlatformShadowed the look-up gives at that moment. The
 * module tests turn such addresses into module ids and compare them with look-ups by name. The
 * load test depends on its order: each step changes which copy Shadowed reaches.
 */
#include "platform/PlatformModules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

// Exported by the test program for the symbol look-up.
extern "C" {
// C linkage keeps the names unmangled, so the plain strings given to symFindByName can match them.
int32_t zbPlatformTestExported = 0x5A42;
int32_t zbPlatformShadowed(void) {
    return 1;
}
int32_t zbPlatformTestFunction(void) {
    return 7;
}
}

namespace ZB_FILE_LOCAL {

void* Find(char const* name) {
    char* value = nullptr;
    return symFindByName(sysSymTbl, name, &value, nullptr) == OK ? value : nullptr;
}

// Which copy of zbPlatformShadowed the look-up finds: 1 the program's, 2 the library's.
int32_t Shadowed() {
    auto f = reinterpret_cast<int32_t (*)(void)>(Find("zbPlatformShadowed"));
    // 0 means not found, which differs from the answers 1 and 2 of the two copies.
    return f ? f() : 0;
}

TEST(PlatformSymbols, FindsSymbolsExportedByTheProgram) {
    char* value = nullptr;
    SYM_TYPE type = 0;
    ASSERT_EQ(OK, symFindByName(sysSymTbl, "zbPlatformTestExported", &value, &type));
    EXPECT_EQ(reinterpret_cast<char*>(&zbPlatformTestExported), value);
    EXPECT_EQ(SYM_GLOBAL, type);
    EXPECT_EQ(0x5A42, *reinterpret_cast<int32_t*>(value));
    EXPECT_EQ(reinterpret_cast<void*>(&zbPlatformTestFunction), Find("zbPlatformTestFunction"));
}

TEST(PlatformSymbols, MissingNamesAndBadArgumentsFail) {
    char* value = nullptr;
    struct Case {
        SYMTAB_ID table;
        char const* name;
        char** value;
        int32_t error;
    };
    // Empty and null names count as unknown symbols, while a null table or a null result pointer
    // is an id error.
    Case const cases[] = {
        {sysSymTbl, "zbNoSuchSymbolAnywhere", &value, S_symLib_SYMBOL_NOT_FOUND},
        {sysSymTbl, "", &value, S_symLib_SYMBOL_NOT_FOUND},
        {sysSymTbl, nullptr, &value, S_symLib_SYMBOL_NOT_FOUND},
        {sysSymTbl, "zbPlatformTestExported", nullptr, S_objLib_OBJ_ID_ERROR},
        {nullptr, "zbPlatformTestExported", &value, S_objLib_OBJ_ID_ERROR},
    };
    for (Case const& c : cases) {
        // Cleared for each case, so an error number left by the one before cannot pass for this
        // one.
        errnoSet(0);
        EXPECT_EQ(ERROR, symFindByName(c.table, c.name, c.value, nullptr)) << (c.name ? c.name : "null");
        EXPECT_EQ(c.error, errnoGet()) << (c.name ? c.name : "null");
    }
    // The cases share value and none resets it, so this shows that no failing call wrote to it.
    EXPECT_EQ(nullptr, value);
}

TEST(PlatformModules, FindsTheProgramByNameAndByAddress) {
    // On Linux this link leads to the running program's file, so the test does not depend on the
    // program's name.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    MODULE_ID byAddress = moduleFindByAddress(reinterpret_cast<void const*>(&zbPlatformTestFunction));
    ASSERT_NE(nullptr, byAddress);
    EXPECT_EQ(byAddress, moduleFindByName(program.filename().c_str()));
    EXPECT_EQ(byAddress, moduleFindByName(program.c_str()));
}

TEST(PlatformModules, FindsALibraryByFileNameAndRefusesUnknownNames) {
    void* cosine = Find("cos");
    ASSERT_NE(nullptr, cosine);
    MODULE_ID library = moduleFindByAddress(cosine);
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(library, moduleFindByName("libm.so.6"));
    EXPECT_NE(library, moduleFindByAddress(reinterpret_cast<void const*>(&zbPlatformTestFunction)));

    // The cast gives the null the same type as the literals, which a braced list in a range-for
    // needs.
    for (char const* name : {"no-such-module.so", "", static_cast<char const*>(nullptr)}) {
        errnoSet(0);
        EXPECT_EQ(nullptr, moduleFindByName(name));
        EXPECT_EQ(S_moduleLib_MODULE_NOT_FOUND, errnoGet());
    }
    EXPECT_EQ(nullptr, moduleFindByAddress(nullptr));
}

TEST(PlatformModules, LoadedLibraryIsSearchedFirstUntilFreed) {
    EXPECT_EQ(1, Shadowed());

    MODULE_ID first = VxLoadLibraryFromPath(ZB_PLATFORM_TEST_LIBRARY, 8);
    ASSERT_NE(nullptr, first);
    MODULE_ID second = VxLoadLibraryFromPath(ZB_PLATFORM_TEST_LIBRARY, 8);
    // Loading again gives the same id, but each load needs a free of its own.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, moduleFindByName(std::filesystem::path(ZB_PLATFORM_TEST_LIBRARY).filename().c_str()));

    auto answer = reinterpret_cast<int32_t (*)(void)>(Find("zbPlatformTestLibraryAnswer"));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    EXPECT_EQ(2, Shadowed());

    EXPECT_EQ(OK, VxFreeLibrary(first, 0));
    // One of two loads is still outstanding, so the library's copy stays in front.
    EXPECT_EQ(2, Shadowed());
    EXPECT_EQ(OK, VxFreeLibrary(second, 1));
    EXPECT_EQ(1, Shadowed());

    errnoSet(0);
    // first and second are one id, now freed twice, so a third free is refused.
    EXPECT_EQ(ERROR, VxFreeLibrary(first, 0));
    EXPECT_EQ(S_objLib_OBJ_ID_ERROR, errnoGet());
}

TEST(PlatformModules, LoadAndFreeRefuseWhatTheyCannotHandle) {
    for (char const* path : {"/no/such/library.so", "", static_cast<char const*>(nullptr)}) {
        errnoSet(0);
        EXPECT_EQ(nullptr, VxLoadLibraryFromPath(path, 8));
        EXPECT_EQ(S_moduleLib_MODULE_NOT_FOUND, errnoGet());
    }
    // The program has a valid module id, yet it was not loaded through VxLoadLibraryFromPath and
    // cannot be freed.
    MODULE_ID program = moduleFindByAddress(reinterpret_cast<void const*>(&zbPlatformTestFunction));
    for (MODULE_ID module : {program, MODULE_ID{nullptr}}) {
        errnoSet(0);
        EXPECT_EQ(ERROR, VxFreeLibrary(module, 0));
        EXPECT_EQ(S_objLib_OBJ_ID_ERROR, errnoGet());
    }
}

}  // namespace ZB_FILE_LOCAL
