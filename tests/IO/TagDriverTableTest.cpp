// The tag-class driver table: entries by class name, driver modules loaded
// from the driver folders only, their entry points and the missing ones.
#include "IO/TagDriverTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "IO/IOTestSupport.h"
#include "IO/TagDriverNameProvider.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

// Puts fake driver modules on the test's file system and reaches them through the class table: a
// class name gives an index, the index an entry, and the entry holds the loaded module. LoadedName
// follows that path and calls into the module to learn which fake it is. Entries keep their state
// between calls, so what one call loads or fails to load decides what later calls in the same test
// answer. EnginePath supplies paths for the cases that name a module file directly.
OwnedPath EnginePath(std::string const& text) {
    Path_t** p = nullptr;
    EXPECT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &p), mgNoErr);
    return OwnedPath(p);
}

class TagDriverTableTest : public IONameTest {
protected:
    // Builds a Pascal string, a length byte followed by the text: "VISA" becomes the byte 4 and
    // four letters. The length has to fit that one byte, so the text may not pass 255 characters.
    static std::string P(std::string const& text) { return std::string(1, static_cast<char>(text.size())) + text; }
    // Borrows the bytes of p. A temporary, as in U(P("VISA")), lives until the end of the full
    // expression, which covers the call it is passed to but not a pointer kept for later.
    static ConstPStr U(std::string const& p) { return reinterpret_cast<ConstPStr>(p.c_str()); }
    // Gives "" for a class without an entry or a module, and "?" for a module that lacks the
    // symbol. The index lookup adds an entry for a class not seen before, so this can grow the
    // table.
    static std::string LoadedName(ConstPStr tagClass) {
        TagClassFunctionPtrs const* e = TagClassFunctionPtrsAt(GetTagClassFunctionPtrsTableIndex(tagClass, nullptr));
        if (!e || !e->module)
            return "";
        char* value = nullptr;
        if (moduleSymFind(e->module, "FakeTagDriverName", &value) != OK)
            return "?";
        return reinterpret_cast<char const* (*)()>(value)();
    }
    std::string Driver(std::string const& file) { return std::string(kTestDriverDir) + "/" + file; }
};

TEST_F(TagDriverTableTest, ClassNamesUpTo31CharactersGetEntriesAndTheTableGrowsByTen) {
    CapturedReports reports;
    int32_t isNew = 0;
    std::string const c31 = P(std::string(31, 'c'));
    EXPECT_EQ(GetTagClassFunctionPtrsTableIndex(U(c31), &isNew), 0);
    EXPECT_EQ(isNew, 1);
    EXPECT_EQ(GetTagClassFunctionPtrsTableIndex(U(c31), &isNew), 0);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(TagClassTableSize(), 10);
    std::string const c32 = P(std::string(32, 'c'));
    EXPECT_EQ(GetTagClassFunctionPtrsTableIndex(U(c32), &isNew), -1);
    EXPECT_TRUE(reports.contains("GetTagClassFunctionPtrsTableIndex: tagClass string too long!"));
    EXPECT_EQ(GetTagClassFunctionPtrsTableIndex(nullptr, &isNew), -1);
    // Every driver operation for it answers its missing value.
    TagDriverNameProvider& p = *GetTagDriverNameProvider();
    EXPECT_EQ(p.GetIOControlNames(0, U(c32), nullptr, nullptr, nullptr, 0, nullptr), 4);
    EXPECT_EQ(p.GetIOControlAttributes(0, U(c32), nullptr, nullptr, nullptr, nullptr), 53);
    EXPECT_EQ(p.GetIOControlRtClickMenuItems(0, nullptr, 0, U(c32), nullptr, nullptr, 0, nullptr), 4);
    EXPECT_EQ(p.HandleIOControlMenuItem(0, nullptr, 0, U(c32), nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(p.GetInfo(0, nullptr, 0, U(c32), nullptr, 1, nullptr, nullptr), 7);
    EXPECT_EQ(p.DoAction(0, nullptr, 0, U(c32), nullptr, 1, nullptr, nullptr), 5);
    // Nine more classes join c31 and fill indices 0 to 9; the 32-character and null names took no
    // entry. "class10" is therefore the eleventh, gets index 10 and takes the size from 10 to 20.
    for (int i = 1; i < 10; ++i)
        GetTagClassFunctionPtrsTableIndex(U(P("class" + std::to_string(i))), nullptr);
    EXPECT_EQ(TagClassTableSize(), 10);
    EXPECT_EQ(GetTagClassFunctionPtrsTableIndex(U(P("class10")), &isNew), 10);
    EXPECT_EQ(TagClassTableSize(), 20);
    EXPECT_EQ(TagClassTableCount(), 11);
}

TEST_F(TagDriverTableTest, DriversWithAndWithoutGetInfo) {
    struct Case {
        char const* tagClass;
        char const* library;
        char const* file;
        int32_t isDriver;
    } const cases[] = {
        {"Terrapod", ZB_FAKE_DRIVER_NOINFO, "Belmorn.so", 1},
        {"SamplixTask", ZB_FAKE_DRIVER_INFO3, "Dunwick.so", 0},
    };
    for (Case const& c : cases) {
        Place(c.library, Driver(c.file));
        EXPECT_EQ(IsTagDriverTagClass(0, U(P(c.tagClass))), c.isDriver) << c.tagClass;
        // Loaded either way.
        EXPECT_NE(LoadedName(U(P(c.tagClass))), "") << c.tagClass;
    }
    TagDriverNameProvider& p = *GetTagDriverNameProvider();
    // This 7 is also what a class without an entry gets, while the names call below is answered by
    // the loaded module.
    EXPECT_EQ(p.GetInfo(0, nullptr, 0, U(P("Terrapod")), nullptr, 1, nullptr, nullptr), 7);
    EXPECT_EQ(p.GetIOControlNames(0, U(P("Terrapod")), nullptr, nullptr, nullptr, 3, nullptr), 103);
}

TEST_F(TagDriverTableTest, AModuleWithoutGetIOControlNamesIsNotADriver) {
    Place(ZB_FAKE_DRIVER_NONAMES, Driver("Belmorn.so"));
    AutoPath path(FEmptyPath(nullptr));
    ASSERT_EQ(GetTagDriverModulePath(U(P("Terrapod")), path.Get()), mgNoErr);
    EXPECT_EQ(LoadTagDriverModule(U(P("Terrapod")), path.Get(), 0), -2);
    EXPECT_EQ(LoadedName(U(P("Terrapod"))), "");
    // Not retried without force.
    Place(ZB_FAKE_DRIVER_FULL, Driver("Belmorn.so"));
    // The file at this path is now a complete driver, so -1 instead of the earlier -2 shows that
    // the failure was remembered and the module not looked at again.
    EXPECT_EQ(LoadTagDriverModule(U(P("Terrapod")), path.Get(), 0), -1);
    EXPECT_EQ(IsTagDriverTagClass(0, U(P("Terrapod"))), 0);
}

TEST_F(TagDriverTableTest, TheTerminalFallbackIsTriedOnce) {
    // No module is in place yet, so this query uses up the one attempt and the file placed
    // afterwards changes nothing. The next test places the same module before its first query and
    // gets it.
    EXPECT_EQ(IsTagDriverTagClass(0, U(P("sxTerminal"))), 0);
    Place(ZB_FAKE_DRIVER_FULL, Driver("Dunwick.so"));
    EXPECT_EQ(IsTagDriverTagClass(0, U(P("sxTerminal"))), 0);
    EXPECT_EQ(LoadedName(U(P("sxTerminal"))), "");
}

TEST_F(TagDriverTableTest, TheTerminalFallsBackToTheSamplixModule) {
    Place(ZB_FAKE_DRIVER_FULL, Driver("Dunwick.so"));
    EXPECT_EQ(IsTagDriverTagClass(0, U(P("sxTerminal"))), 1);
    EXPECT_EQ(LoadedName(U(P("sxTerminal"))), "full");
}

TEST_F(TagDriverTableTest, SharedFolderModulesMustExistAndClassesWithoutAModuleHaveNoPath) {
    AutoPath path(FEmptyPath(nullptr));
    EXPECT_EQ(GetTagDriverModulePath(U(P("VISA")), path.Get()), mgArgErr);
    EXPECT_EQ(GetTagDriverModulePath(U(P("CANTask")), path.Get()), mgArgErr);
    EXPECT_EQ(GetTagDriverModulePath(U(P("OpenSessions")), path.Get()), mgArgErr);
    EXPECT_EQ(GetTagDriverModulePath(nullptr, path.Get()), mgArgErr);
    Place(ZB_FAKE_DRIVER_FULL, Driver("CAN/Corvane.so"));
    // The same lookup failed above while the file was absent, so the failed path is not
    // remembered, unlike a failed load.
    ASSERT_EQ(GetTagDriverModulePath(U(P("CANTask")), path.Get()), mgNoErr);
    EXPECT_EQ(::Text(path.Get()), Driver("CAN/Corvane.so"));
    EXPECT_EQ(IsTagDriverTagClass(0, U(P("CANTask"))), 1);
    EXPECT_EQ(GetTagDriverNameProvider()->DoAction(0, nullptr, 0, U(P("CANTask")), nullptr, 1, nullptr, nullptr), 5);
}

TEST_F(TagDriverTableTest, ModulesOutsideTheDriverFoldersOrWithUnsafeNamesAreRefused) {
    CapturedReports reports;
    Place(ZB_FAKE_DRIVER_FULL, "/c/elsewhere/x.so");
    Place(ZB_FAKE_DRIVER_FULL, Driver("x.so"));
    struct Case {
        char const* what;
        Path_t** path;
    };
    OwnedPath const outside = EnginePath("/c/elsewhere/x.so");
    unsigned char const up[] = "\002..";
    // One component of four characters that itself contains a slash.
    unsigned char const slash[] = "\004a/xs";
    // The names are handed over one by one, which keeps ".." as a component of the built path; the
    // null pointer ends the list.
    AutoPath dotted(FMakePath(nullptr, fAbsPath, reinterpret_cast<unsigned char const*>("\001c"),
                              reinterpret_cast<unsigned char const*>("\005ql-rt"),
                              reinterpret_cast<unsigned char const*>("\006system"), up,
                              reinterpret_cast<unsigned char const*>("\004x.so"),
                              static_cast<unsigned char const*>(nullptr)));
    AutoPath relativeUp(FMakePath(nullptr, fRelPath, up, static_cast<unsigned char const*>(nullptr)));
    AutoPath relativeSlash(FMakePath(nullptr, fRelPath, slash, static_cast<unsigned char const*>(nullptr)));
    Case const cases[] = {{"outside", outside.get()}, {"dot-dot", dotted.Get()}, {"relative ..", relativeUp.Get()},
                          {"slash", relativeSlash.Get()}};
    int i = 0;
    for (Case const& c : cases) {
        // Each case gets its own class, because a class whose load has failed answers -1 without
        // another attempt, which would hide whether the path was refused.
        std::string const cls = P("Refused" + std::to_string(i++));
        EXPECT_EQ(LoadTagDriverModule(U(cls), c.path, 0), -1) << c.what;
    }
    EXPECT_TRUE(reports.contains("Driver module"));
    // The same fake loads from inside a driver folder, so the refusals above come from the paths
    // and not from the module.
    OwnedPath const inside = EnginePath(Driver("x.so"));
    EXPECT_EQ(LoadTagDriverModule(U(P("Allowed")), inside.get(), 0), 0);
}

// I/O names are asked for from several threads: one thread adding classes
// (the table grows under it) never pulls an entry from under another's call.
TEST_F(TagDriverTableTest, ClassesAddedWhileAnotherThreadCallsADriverLeaveItsEntryWhole) {
    Place(ZB_FAKE_DRIVER_NOINFO, Driver("Belmorn.so"));
    ASSERT_EQ(IsTagDriverTagClass(0, U(P("Terrapod"))), 1);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread caller([&] {
        TagDriverNameProvider& p = *GetTagDriverNameProvider();
        std::string const terrapod = P("Terrapod");
        while (!done.load())
            if (p.GetIOControlNames(0, U(terrapod), nullptr, nullptr, nullptr, 3, nullptr) != 103)
                wrong.fetch_add(1);
    });
    // EXPECT and not ASSERT: a fatal failure would leave the test with the thread still joinable,
    // and destroying a joinable std::thread terminates the process.
    for (int i = 0; i < 400; ++i)
        EXPECT_GE(GetTagClassFunctionPtrsTableIndex(U(P("grown" + std::to_string(i))), nullptr), 0);
    // Has to come before join(), since the caller loops until it sees the flag.
    done.store(true);
    caller.join();
    EXPECT_EQ(wrong.load(), 0);
    // Terrapod plus the 400 added classes.
    EXPECT_EQ(TagClassTableCount(), 401);
}

}  // namespace ZB_FILE_LOCAL
