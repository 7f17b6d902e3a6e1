// File information primitives: what they answer for files and folders, type
// and creator that cannot be set, volumes, and outputs cleared on every
// failure of the folder, information and path primitives.
#include "execsupp/fileio/FileInfoPrims.h"

#include <gtest/gtest.h>

#include <functional>

#include "FolderTestSupport.h"
#include "execsupp/fileio/FolderPrims.h"
#include "execsupp/fileio/PathPrims.h"
#include "manager/config/ZBConfigSettings.h"

namespace ZB_FILE_LOCAL {

using FileInfoPrimsTest = FolderTest;

TEST_F(FileInfoPrimsTest, InformationOfAFileAndAFolder) {
    PutText("/c/f.txt", "12345");
    // The 9s and the -1 differ from the answers expected below (0, 5 and 0), so an output that the
    // call left untouched would fail its check.
    uint8_t folder = 9;
    int64_t size = -1;
    ATime128 time;
    Path_t** canonical = nullptr;
    uint8_t shortcut = 9;
    EXPECT_EQ(FPInfo(PathOf("/c/f.txt").get(), &folder, &size, &time, &canonical, &shortcut), mgNoErr);
    EXPECT_EQ(folder, 0);
    EXPECT_EQ(size, 5);
    EXPECT_GT(time.WholeSeconds(), 0);
    EXPECT_EQ(Text(canonical), "/c/f.txt");
    EXPECT_EQ(shortcut, 0);
    // The call stored a path in a variable that held null, so the test owns that path and disposes
    // of it.
    FDestroyPath(&canonical);
    // This primitive takes a 32-bit size where FPInfo takes 64 bits. The folder's size is not
    // checked, only that the folder flag becomes 1.
    uint32_t size32 = 0;
    EXPECT_EQ(FPFileOrFolderInfo(PathOf("/c/dir").get(), &folder, &size32, &time), mgNoErr);
    EXPECT_EQ(folder, 1);
    // Each output may be null. The call then still tells whether the item is there: mgNoErr for
    // the folder, 7 for the missing name.
    EXPECT_EQ(FPInfo(PathOf("/c/dir").get(), nullptr, nullptr, nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(FPInfo(PathOf("/c/none").get(), nullptr, nullptr, nullptr, nullptr, nullptr), 7);
}

TEST_F(FileInfoPrimsTest, TypeAndCreatorAreReadAsFourBytesAndCannotBeSet) {
    PutText("/c/f.txt", "x");
    LStrHandle type = nullptr;
    LStrHandle creator = nullptr;
    // With null for the new type and creator, the call only reads. Both answers come back as
    // strings of four bytes.
    EXPECT_EQ(FPTypeAndCreator(PathOf("/c/f.txt").get(), nullptr, nullptr, &type, &creator), mgNoErr);
    EXPECT_EQ(LStrText(type), "????");
    EXPECT_EQ(LStrText(creator), "????");
    LStrHolder four = HeldLStr("TEXT");
    EXPECT_EQ(FPGetOrSetTypeAndCreator(PathOf("/c/f.txt").get(), four.get(), nullptr, &type, &creator), 12);
    EXPECT_EQ(type, nullptr);
    EXPECT_EQ(creator, nullptr);
}

TEST_F(FileInfoPrimsTest, AVolumeHasItsSizesAndItsPath) {
    OwnedPath volume = OutPath();
    uint64_t total = 0;
    uint64_t used = 0;
    uint64_t freeBytes = 0;
    EXPECT_EQ(FPGetVolumeInfo(PathOf("/c/dir").get(), volume.get(), &total, &used, &freeBytes), mgNoErr);
    EXPECT_GT(total, 0u);
    // The sizes depend on the machine the test runs on, so it checks how they relate and not their
    // values: used is exactly the total less the free bytes.
    EXPECT_EQ(used, total - freeBytes);
    EXPECT_TRUE(FIsAbsPath(volume.get()));
    double t = 0;
    double u = 0;
    double f = 0;
    // This variant answers in doubles and has no output for the volume's path.
    EXPECT_EQ(FPVolumeInfo(PathOf("/c/dir").get(), &t, &u, &f), mgNoErr);
    EXPECT_GT(t, 0.0);
}

// Every failure leaves each output given defined: not-a-path, empty, 0.
TEST_F(FileInfoPrimsTest, EveryFailureClearsItsOutputs) {
    PutText("/c/f.txt", "x");
    // The values are single bits, so one case can name several outputs: kNumber | kFlag is 8 | 16
    // = 24. An output whose bit is not set is simply not checked; its case does not claim that it
    // kept its old value.
    enum : int { kPath = 1, kText = 2, kNames = 4, kNumber = 8, kFlag = 16 };
    struct Case {
        char const* name;
        MgErr result;
        int cleared;
        // Each case is handed the same five outputs, already filled with stale values, and passes
        // on those that fit its primitive. Outputs of other types are local to the lambda, which
        // checks them itself or folds them into number.
        std::function<MgErr(Path_t** out, LStrHandle* text, NameArray& names, uint8_t* flag, int64_t* number)> run;
    } const cases[] = {
        {"FPInfo of a missing file", 7, kNumber | kFlag,
         [](Path_t**, LStrHandle*, NameArray&, uint8_t* flag, int64_t* number) {
             // The loop has no slot for a time or a second path, so both start stale here and are
             // checked before the lambda returns.
             ATime128 time(5, 5);
             Path_t** canonical = FEmptyPath(nullptr);
             // The same byte serves as folder and shortcut output, so the loop's one kFlag check
             // looks at what both stores leave.
             MgErr const err = FPInfo(PathOf("/c/none").get(), flag, number, &time, &canonical, flag);
             EXPECT_EQ(time, ATime128());
             EXPECT_TRUE(IsNotAPath(canonical));
             // A cleared path is still a live handle that says not-a-path, so it must be disposed
             // of like any other.
             FDestroyPath(&canonical);
             return err;
         }},
        {"FPInfo of not-a-path", 1, kNumber | kFlag,
         [](Path_t**, LStrHandle*, NameArray&, uint8_t* flag, int64_t* number) {
             // An argument that is not a path gives 1, whereas a good path to a missing file gives
             // 7.
             OwnedPath none(FNotAPath(nullptr));
             return FPInfo(none.get(), flag, number, nullptr, nullptr, nullptr);
         }},
        {"FPFileOrFolderInfo of a missing file", 7, kNumber | kFlag,
         [](Path_t**, LStrHandle*, NameArray&, uint8_t* flag, int64_t* number) {
             // The size output is 32 bits wide, so it goes through a local. If the call left it
             // alone, the 5 would reach number and fail the check for 0.
             uint32_t size = 5;
             MgErr const err = FPFileOrFolderInfo(PathOf("/c/none").get(), flag, &size, nullptr);
             *number = size;
             return err;
         }},
        {"FPTypeAndCreator with a type of three bytes", 1, kText,
         [](Path_t**, LStrHandle* text, NameArray&, uint8_t*, int64_t*) {
             // The file exists, so the 1 comes from the type given: it has three bytes, and a type
             // has four.
             LStrHolder three = HeldLStr("abc");
             return FPTypeAndCreator(PathOf("/c/f.txt").get(), three.get(), nullptr, text, nullptr);
         }},
        {"FPTypeAndCreator of a missing file", 7, kText,
         [](Path_t**, LStrHandle* text, NameArray&, uint8_t*, int64_t*) {
             return FPTypeAndCreator(PathOf("/c/none").get(), nullptr, nullptr, text, nullptr);
         }},
        {"FPGetVolumeInfo of a relative path", 1430, kPath | kNumber,
         [](Path_t** out, LStrHandle*, NameArray&, uint8_t*, int64_t* number) {
             uint64_t used = 5;
             uint64_t freeBytes = 5;
             uint64_t total = 5;
             // Left alone, the three sizes would add up to 15. The sum below is 0 when each of
             // them was cleared.
             MgErr const err =
                 FPGetVolumeInfo(Owned(fRelPath, {"x"}).get(), out, &total, &used, &freeBytes);
             *number = static_cast<int64_t>(total + used + freeBytes);
             return err;
         }},
        {"FPStripPath of the empty path", 1, kPath | kText,
         [](Path_t** out, LStrHandle* text, NameArray&, uint8_t*, int64_t*) {
             // The empty path has no last name to strip, so both the remaining path and the name
             // are cleared.
             return FPStripPath(PathOf("").get(), out, text);
         }},
        {"FPPathToArr of a bad path", 1, kNames | kFlag,
         [](Path_t**, LStrHandle*, NameArray& names, uint8_t* flag, int64_t*) {
             return FPPathToArr(nullptr, flag, names.var());
         }},
        {"FPArrToPath without a volume", 1, kPath,
         [](Path_t** out, LStrHandle*, NameArray&, uint8_t*, int64_t*) {
             // The first name is where the volume would stand, and it is empty.
             NameArray names({"", "x"});
             return FPArrToPath(names.get(), 0, out);
         }},
        {"FPRefnumToPath of a refnum not live", 0, kPath,
         [](Path_t** out, LStrHandle*, NameArray&, uint8_t*, int64_t*) {
             // The call takes the address of a path handle, so a copy of the handle is passed. The
             // loop looks at the original handle, so the path has to be cleared in place. The
             // result is 0 here: a refnum that is not live clears the path without being an error.
             Path_t** var = out;
             return FPRefnumToPath(12345, &var);
         }},
        {"FPMove of a missing file", 7, kPath,
         [](Path_t** out, LStrHandle*, NameArray&, uint8_t*, int64_t*) {
             return FPMove(PathOf("/c/none").get(), PathOf("/c/x").get(), out, 0);
         }},
        {"FPCopy onto itself", 10, kPath,
         [](Path_t** out, LStrHandle*, NameArray&, uint8_t*, int64_t*) {
             // Source and target are the file made at the top of the test, so the 10 is about
             // copying onto itself and not about a missing file.
             return FPCopy(PathOf("/c/f.txt").get(), PathOf("/c/f.txt").get(), out, 1);
         }},
        {"FPListFolder of a relative path", 1430, kNames,
         [](Path_t**, LStrHandle*, NameArray& names, uint8_t*, int64_t*) {
             return FPListFolder(Owned(fRelPath, {"x"}).get(), nullptr, nullptr, 0, names.var(), nullptr);
         }},
        {"FPTmpDir without a setting", 1, kPath,
         [](Path_t** out, LStrHandle*, NameArray&, uint8_t*, int64_t*) {
             // The setting is global, so it is put back before the lambda returns; otherwise later
             // tests in the process would run without a temporary folder.
             Path_t** const saved = gZBConfigSettings.tempDir;
             gZBConfigSettings.tempDir = nullptr;
             MgErr const err = FPTmpDir(out);
             gZBConfigSettings.tempDir = saved;
             return err;
         }},
    };
    // The outputs are filled anew for each case, so a value cleared by one case cannot pass as
    // cleared in the next.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPath out = PathOf("/c/stale");
        LStrHandle text = nullptr;
        ASSERT_EQ(LStrFromPtr(&text, 5, "stale"), mgNoErr);
        NameArray names({"stale"});
        uint8_t flag = 5;
        int64_t number = 5;
        EXPECT_EQ(c.run(out.get(), &text, names, &flag, &number), c.result);
        if (c.cleared & kPath) {
            EXPECT_TRUE(IsNotAPath(out.get())) << Text(out.get());
        }
        if (c.cleared & kText) {
            // A cleared string is a null handle, unlike a cleared path, which keeps its handle.
            EXPECT_EQ(text, nullptr);
        }
        if (c.cleared & kNames) {
            EXPECT_TRUE(names.Texts().empty());
        }
        if (c.cleared & kNumber) {
            EXPECT_EQ(number, 0);
        }
        if (c.cleared & kFlag) {
            EXPECT_EQ(flag, 0);
        }
        // The handle is null after a case with kText and may still hold "stale" after the others;
        // both come through this call.
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
}

}  // namespace ZB_FILE_LOCAL
