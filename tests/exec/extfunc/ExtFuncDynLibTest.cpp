// The run-time binding of a call-library node's library: two real libraries
// in the driver folder, the same path bound once, a switch calling the old
// library's second callback and the new one's first, the record in the data
// space, and paths outside the driver folders refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exec/support/CleanupTestSupport.h"
#include "exec/extfunc/ExtFuncDynLib.h"
#include "manager/app/ExternalCode.h"
#include "exec/extfunc/ExtFuncLibraries.h"
#include "exec/extfunc/ExtFuncUnsupported.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformModules.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

// Binds real shared libraries through ExtFuncDynLibWrapper and looks up their exports with
// LookupLibFunction. The fixture copies the libraries into mapped folders and builds a data space
// whose table names four exports and gives the offset of the record that a bind fills. The
// libraries call ExtFuncTestRecord, which appends to the global gEvents, so a test can compare the
// order of callbacks with the state of the record. The names must outlive every bind that reads
// the table, and the last unbind must come before the data space goes.
struct Event {
    std::string library;
    std::string event;
    int32_t* instance;
    int32_t value;
    bool operator==(Event const&) const = default;
};

std::vector<Event> gEvents;

// The libraries find it by name and report each callback to it.
extern "C" __attribute__((visibility("default"))) void ExtFuncTestRecord(char const* library, char const* event,
                                                                         int32_t* instance) {
    // The instance word is read during the call, so the event keeps what it held on entry: a first
    // callback is logged with 0 although the record holds 161 once the bind returns. A null
    // instance is logged as 0 too.
    gEvents.push_back({library, event, instance, instance ? *instance : 0});
}

namespace fs = std::filesystem;

// What instanceData holds after library A's first callback; library B leaves kIdB, so the word
// tells which library ran last.
constexpr int32_t kIdA = 161;
constexpr int32_t kIdB = 177;

// In table order: entry 0 is resolved into the record's function and entry i into callback[i - 1],
// so the abort name, entry 3, ends up in callback[2].
char const* const kNames[4] = {"ExtFuncTestFunction", "ExtFuncTestReserve", "ExtFuncTestUnreserve",
                               "ExtFuncTestAbort"};

// A data space holding the node's name table and, after it, its record; the
// two test libraries in the driver folder and one outside it.
class ExtFuncDynLibTest : public CleanupTableTest {
protected:
    void SetUp() override {
        CleanupTableTest::SetUp();
        // The list is global, and the unbind in the previous test's TearDown may have added an
        // event to it.
        gEvents.clear();
        Place("/c/ql-rt/system", ZB_EXTFUNC_TEST_LIBRARY_A, "zbextfunca.so");
        Place("/c/ql-rt/system", ZB_EXTFUNC_TEST_LIBRARY_B, "zbextfuncb.so");
        // A real library at the outside path makes the refusal depend on the folder and not on a
        // missing file.
        Place("/c/elsewhere", ZB_EXTFUNC_TEST_LIBRARY_A, "zbextfunca.so");
        m_ds = std::make_unique<CleanupDS>("Dyn.vi", 0, std::vector<MapEntry>{{SizedBlock(256), 0}});
        m_tableOffset = static_cast<int32_t>(m_ds->Map()->GetEntry(1).GetDataOffset());
        // The record's offset counts from the start of the data, as the table's does: a table at
        // 64 taking 40 bytes would put the record at 104.
        Table()->recordOffset = static_cast<uintptr_t>(m_tableOffset) + sizeof(DynLibNameTable);
        for (int i = 0; i < 4; ++i)
            SetName(i, kNames[i]);
    }
    void TearDown() override {
        // A null path unbinds whatever the test left bound, and succeeds when nothing is. It runs
        // first because it works on the table and record inside the data space, and the table
        // holds handles owned by m_names.
        EXPECT_EQ(ExtFuncDynLibWrapper(nullptr, H(), m_tableOffset), mgNoErr);
        for (LStrHolder& name : m_names)
            name.reset();
        m_ds.reset();
        CleanupTableTest::TearDown();
    }

    static void Place(std::string const& folder, char const* file, char const* name) {
        std::string host;
        ASSERT_EQ(PlatformMapPath(folder.c_str(), &host), 0);
        fs::create_directories(host);
        // Each test copies the files again, so copies left by an earlier test have to be
        // overwritten.
        fs::copy_file(file, fs::path(host) / name, fs::copy_options::overwrite_existing);
    }
    void SetName(int i, std::string const& name) {
        // The table stores a bare handle and m_names owns the string, so both change together;
        // otherwise the table would keep a handle to a freed string.
        m_names[i] = HeldLStr(name);
        Table()->name[i] = m_names[i].get();
    }

    DSHeader* H() const { return m_ds->H(); }
    DynLibNameTable* Table() const {
        return reinterpret_cast<DynLibNameTable*>(m_ds->DS()->Data() + m_tableOffset);
    }
    DynLibRecord* Record() const {
        // The offset is read from the table on each call, so a test that changes it must put it
        // back before using the record.
        return reinterpret_cast<DynLibRecord*>(m_ds->DS()->Data() + Table()->recordOffset);
    }
    bool RecordIsClear() const {
        DynLibRecord const none{};
        // Compares the whole record with a zeroed one, so a single field left behind fails the
        // check, not just the library.
        return std::memcmp(Record(), &none, sizeof none) == 0;
    }
    MgErr Bind(OwnedPath const& path) { return ExtFuncDynLibWrapper(path.get(), H(), m_tableOffset); }

    static OwnedPath Driver(std::string const& file) { return Owned(fAbsPath, {"c", "ql-rt", "system", file}); }

    std::unique_ptr<CleanupDS> m_ds;
    int32_t m_tableOffset = 0;
    LStrHolder m_names[4];
};

TEST_F(ExtFuncDynLibTest, ALibraryIsBoundOnceAndItsFirstCallbackGetsTheInstanceDataByAddress) {
    // The path says .dll while the folder holds zbextfunca.so, so the bind has to replace the
    // extension with the host's.
    OwnedPath a = Driver("zbextfunca.dll");
    ASSERT_EQ(Bind(a), mgNoErr);
    DynLibRecord* r = Record();
    ASSERT_NE(r->library, nullptr);
    // The callback got the address of the word inside the record while it was still 0; the next
    // check finds the 161 written through it.
    EXPECT_EQ(gEvents, (std::vector<Event>{{"A", "reserve", &r->instanceData, 0}}));
    EXPECT_EQ(r->instanceData, kIdA);
    // saveFlag has no entry among the four names of the table, yet it must come from the same
    // library.
    for (void* routine : {r->function, r->callback[0], r->callback[1], r->callback[2], r->saveFlag}) {
        ASSERT_NE(routine, nullptr);
        EXPECT_EQ(moduleFindByAddress(routine), r->library) << "resolved in the bound library";
    }
    ASSERT_NE(r->path, nullptr);
    EXPECT_EQ(FPathCmp(static_cast<Path_t**>(r->path), a.get()), 0) << "the given path is kept";

    // A second path object with equal contents: the match must rest on the contents and not on the
    // handle.
    OwnedPath again = Driver("zbextfunca.dll");
    void* const library = r->library;
    EXPECT_EQ(Bind(again), mgNoErr);
    EXPECT_EQ(gEvents.size(), 1u) << "the same path calls nothing";
    EXPECT_EQ(r->library, library);
}

TEST_F(ExtFuncDynLibTest, ASwitchCallsTheOldSecondCallbackThenTheNewFirst) {
    ASSERT_EQ(Bind(Driver("zbextfunca.so")), mgNoErr);
    // The record stays where it is in the data space, so this pointer is still good after the
    // switch.
    DynLibRecord* r = Record();
    ASSERT_EQ(Bind(Driver("zbextfuncb.framework")), mgNoErr);
    // The values trace the instance word: 0 on entry to A's first callback, 161 when A is let go,
    // and 0 again for B, so A's value is cleared before B sees the word.
    EXPECT_EQ(gEvents, (std::vector<Event>{{"A", "reserve", &r->instanceData, 0},
                                           {"A", "unreserve", &r->instanceData, kIdA},
                                           {"B", "reserve", &r->instanceData, 0}}));
    EXPECT_EQ(r->instanceData, kIdB);
    ASSERT_NE(r->library, nullptr);
    EXPECT_EQ(moduleFindByAddress(r->saveFlag), r->library) << "the new library's thread-index export";
    EXPECT_EQ(moduleFindByAddress(r->function), r->library);

    // No path: the library goes and the record is cleared.
    EXPECT_EQ(ExtFuncDynLibWrapper(nullptr, H(), m_tableOffset), mgNoErr);
    EXPECT_EQ(gEvents.back(), (Event{"B", "unreserve", &r->instanceData, kIdB}));
    EXPECT_TRUE(RecordIsClear());
    // An absolute path without elements acts like no path. Nothing is bound by now, so the count
    // stays at the three events of the switch plus B's release.
    OwnedPath empty = Owned(fAbsPath, {});
    EXPECT_EQ(Bind(empty), mgNoErr);
    EXPECT_EQ(gEvents.size(), 4u);
}

TEST_F(ExtFuncDynLibTest, APathOutsideTheDriverFoldersIsRefusedAndNothingLoads) {
    // With B bound beforehand, the test can show that a refused path still releases the old
    // library.
    ASSERT_EQ(Bind(Driver("zbextfuncb.so")), mgNoErr);
    gEvents.clear();
    CapturedReports reports;
    OwnedPath outside = Owned(fAbsPath, {"c", "elsewhere", "zbextfunca.so"});
    EXPECT_EQ(Bind(outside), fnfErr);
    EXPECT_TRUE(reports.contains("Library outside the driver folders not loaded: /c/elsewhere/zbextfunca.so"));
    EXPECT_EQ(gEvents, (std::vector<Event>{{"B", "unreserve", &Record()->instanceData, kIdB}}))
        << "the bound library was let go, nothing of the refused one ran";
    EXPECT_TRUE(RecordIsClear());
    // A relative path and a missing file inside the driver folder give the same error as a
    // forbidden folder.
    OwnedPath relative = Owned(fRelPath, {"zbextfunca.so"});
    EXPECT_EQ(Bind(relative), fnfErr);
    OwnedPath missing = Driver("zbnosuchlibrary.so");
    EXPECT_EQ(Bind(missing), fnfErr);
    EXPECT_TRUE(RecordIsClear());
}

TEST_F(ExtFuncDynLibTest, AMissingFunctionOrCallbackUnloadsTheLibraryAgain) {
    SetName(0, "ExtFuncTestNoSuchFunction");
    EXPECT_EQ(Bind(Driver("zbextfunca.so")), kExtCodeSymbolNotFound);
    EXPECT_TRUE(RecordIsClear());
    EXPECT_TRUE(gEvents.empty());
    SetName(0, kNames[0]);
    SetName(3, "ExtFuncTestNoSuchAbort");
    EXPECT_EQ(Bind(Driver("zbextfunca.so")), kExtCodeSymbolNotFound);
    EXPECT_TRUE(RecordIsClear());
    EXPECT_TRUE(gEvents.empty()) << "the first callback runs only after every look-up";
    // Names left empty resolve to nothing without an error.
    SetName(3, "");
    // The owner is released and the table entry nulled together. This covers a null handle, while
    // entry 3 covers an empty string.
    m_names[2].reset();
    Table()->name[2] = nullptr;
    ASSERT_EQ(Bind(Driver("zbextfunca.so")), mgNoErr);
    EXPECT_EQ(Record()->callback[1], nullptr);
    EXPECT_EQ(Record()->callback[2], nullptr);
    EXPECT_EQ(ExtFuncDynLibWrapper(nullptr, H(), m_tableOffset), mgNoErr);
    EXPECT_EQ(gEvents.size(), 1u) << "no second callback to call";
}

TEST_F(ExtFuncDynLibTest, ANameTableOrRecordOutsideTheDataSpaceIsRefused) {
    OwnedPath a = Driver("zbextfunca.so");
    int32_t const size = m_ds->DS()->Size();
    // The value size - 8 leaves too few bytes for the table, size and -8 lie outside the data, and
    // m_tableOffset + 1 is misaligned.
    for (int32_t offset : {0, 8, size - 8, size, -8, m_tableOffset + 1})
        EXPECT_EQ(ExtFuncDynLibWrapper(a.get(), H(), offset), mgArgErr) << offset;
    uintptr_t const record = Table()->recordOffset;
    // 0 - 8 wraps to the top of the unsigned range, where adding the record's size would wrap
    // round to a small number.
    for (uintptr_t offset : {uintptr_t{0}, static_cast<uintptr_t>(size), uintptr_t{0} - 8, record + 1}) {
        Table()->recordOffset = offset;
        EXPECT_EQ(Bind(a), mgArgErr) << offset;
    }
    // TearDown unbinds through this table and needs the true offset.
    Table()->recordOffset = record;
    EXPECT_EQ(ExtFuncDynLibWrapper(a.get(), nullptr, m_tableOffset), mgArgErr);
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(ExtFuncDynLibTest, FunctionsAreLookedUpInTheLibraryByName) {
    ASSERT_EQ(Bind(Driver("zbextfunca.so")), mgNoErr);
    auto library = static_cast<MODULE_ID>(Record()->library);
    CPStrHandle names = nullptr;
    LStrArrayHandle targets = nullptr;
    // Starts as an error, so a later mgNoErr proves that the look-up wrote it.
    MgErr err = 1;
    EXPECT_EQ(LookupLibFunction(library, "/c/ql-rt/system/zbextfunca.so", "ExtFuncTestFunction", &names, &targets,
                                &err),
              Record()->function);
    EXPECT_EQ(err, mgNoErr);
    err = 1;
    // The casts choose between the overloads for C strings and string handles; both take an empty
    // name as nothing to find.
    EXPECT_EQ(LookupLibFunction(library, "", static_cast<char const*>(""), &names, &targets, &err), nullptr);
    EXPECT_EQ(err, mgNoErr) << "an empty name is no error";
    err = 1;
    EXPECT_EQ(LookupLibFunction(library, "", static_cast<LStrHandle>(nullptr), &names, &targets, &err), nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(LookupLibFunction(library, "x", "ExtFuncTestMissing", &names, &targets, &err), nullptr);
    EXPECT_EQ(err, kExtCodeSymbolNotFound);
    DisposeLibAliases(&names, &targets);
}

// A library's aliases: names and targets of the same index, as the external
// code service hands them out (loaded once: the handles stay the caller's).
TEST_F(ExtFuncDynLibTest, ANameTheLibraryDoesNotExportIsLookedUpThroughItsAliases) {
    ASSERT_EQ(Bind(Driver("zbextfunca.so")), mgNoErr);
    auto library = static_cast<MODULE_ID>(Record()->library);
    CPStrHandle names = reinterpret_cast<CPStrHandle>(DSNewHClr(sizeof(int32_t)));
    ASSERT_EQ(CPStrInsert(names, PName("Other"), 0), mgNoErr);
    ASSERT_EQ(CPStrInsert(names, PName("Alias"), 1), mgNoErr);
    ASSERT_EQ(CPStrInsert(names, PName("Dangling"), 2), mgNoErr);
    // Room for three handles: one within LStrArray and two more. The released strings then belong
    // to the array, which DisposeLibAliases takes.
    auto targets = reinterpret_cast<LStrArrayHandle>(DSNewHClr(sizeof(LStrArray) + 2 * sizeof(LStrHandle)));
    (**targets).dimSize = 3;
    (**targets).elt[0] = HeldLStr("ExtFuncTestAbort").release();
    (**targets).elt[1] = HeldLStr("ExtFuncTestFunction").release();
    (**targets).elt[2] = HeldLStr("ExtFuncTestNothing").release();
    MgErr err = 1;
    // "Alias" is member 1 of the names, so target 1, ExtFuncTestFunction, is looked up in its
    // place.
    EXPECT_EQ(LookupLibFunction(library, "", "Alias", &names, &targets, &err), Record()->function);
    EXPECT_EQ(err, mgNoErr) << "the alias's target was found";
    EXPECT_EQ(LookupLibFunction(library, "", "Dangling", &names, &targets, &err), nullptr);
    EXPECT_EQ(err, kExtCodeSymbolNotFound);
    EXPECT_EQ(LookupLibFunction(library, "", "Unknown", &names, &targets, &err), nullptr);
    EXPECT_EQ(err, kExtCodeSymbolNotFound);
    (**targets).dimSize = 1;
    // With a count of 1, index 1 has no target although the handle is still in memory. The count
    // goes back to 3 before the disposal, so that all three strings are elements again.
    EXPECT_EQ(LookupLibFunction(library, "", "Alias", &names, &targets, &err), nullptr) << "no target of that index";
    (**targets).dimSize = 3;
    DisposeLibAliases(&names, &targets);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(targets, nullptr);
}

}  // namespace ZB_FILE_LOCAL
