// The lists a load keeps of missing names, failed paths and replaced
// identities: their order, uniqueness and the found-folder list.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/base/LoadFileLists.h"
#include "linker/base/LoadState.h"
#include "manager/path/PathText.h"
#include "support/CapturedReports.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// A name list of the segments.
std::unique_ptr<CPStrList> NameList(std::vector<std::string> const& segments) {
    auto list = std::make_unique<CPStrList>();
    // One call builds one qualified name: each string becomes a segment, so {"Lib.lvlib",
    // "Sub.vi"} is a single two-segment name and not two names.
    for (std::string const& s : segments)
        EXPECT_EQ(list->Insert(PStrOf(s).data(), -1), mgNoErr);
    return list;
}

// The parsed path is handed to an owner at once. In a call such as PathFrom(text).get() that owner
// is a temporary, so the raw path lives only until the end of the full expression; a list that
// wants to keep it has to copy it.
OwnedPath PathFrom(std::string const& text) {
    Path_t** path = nullptr;
    EXPECT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path), mgNoErr);
    return OwnedPath(path);
}

// Puts a slash before each segment, so the names "c" and "vis" give "/c/vis" and a path without
// names gives an empty string.
std::string TextOfPath(Path_t** path) {
    std::string text;
    for (std::string const& name : Names(path))
        text += "/" + name;
    return text;
}

// 1,000 distinct names in a shuffled order.
std::vector<std::string> ShuffledNames() {
    std::vector<std::string> names;
    // 7919 shares no factor with 1000, so the remainders for i from 0 to 999 are all different.
    // For example i = 1 gives "Sub919.vi" and i = 2 gives 15838 % 1000, "Sub838.ctl". The largest
    // product is below 8 million and fits an int.
    for (int i = 0; i < 1000; ++i)
        names.push_back("Sub" + std::to_string((i * 7919) % 1000) + (i % 2 ? ".vi" : ".ctl"));
    // The fixed seed makes a failing order come back on the next run.
    std::shuffle(names.begin(), names.end(), std::mt19937(42));
    return names;
}

class LoadFileListsTest : public LinkGraphTest {};

TEST_F(LoadFileListsTest, AMissingNameIsRecordedOnceWhateverItsCase) {
    MissingFileList list;
    // -1 means that the switch has not been read yet; the first AddFile reads it and it becomes 1
    // or 0.
    EXPECT_EQ(list.RecordSwitch(), -1);
    EXPECT_EQ(list.AddFile(*NameList({"Lib.lvlib", "Sub.vi"})), mgNoErr);
    EXPECT_EQ(list.RecordSwitch(), 1);
    // 4 is the answer for a name that is already listed. The size below stays at 1, so the call
    // changed nothing.
    EXPECT_EQ(list.AddFile(*NameList({"LIB.LVLIB", "sub.VI"})), 4);
    EXPECT_EQ(list.Size(), 1);
    EXPECT_TRUE(list.Contains(*NameList({"lib.lvlib", "SUB.vi"})));
    // The segment count belongs to the name.
    EXPECT_FALSE(list.Contains(*NameList({"Lib.lvlib"})));
    EXPECT_FALSE(list.Contains(*NameList({"Lib.lvlib", "Sub.vi", "x"})));
    // The leading segment alone is a name of its own, so it is recorded without error beside the
    // two-segment one.
    EXPECT_EQ(list.AddFile(*NameList({"Lib.lvlib"})), mgNoErr);
    EXPECT_EQ(list.Size(), 2);
}

TEST_F(LoadFileListsTest, WithLoadAlwaysSearchesOffNothingIsRecorded) {
    TestConfig config;
    config.SetBoolean("loadAlwaysSearches", false);
    MissingFileList list;
    // Success is returned although nothing is stored, so a caller can't tell from the result that
    // recording is off.
    EXPECT_EQ(list.AddFile(*NameList({"Sub.vi"})), mgNoErr);
    EXPECT_EQ(list.RecordSwitch(), 0);
    EXPECT_EQ(list.Size(), 0);
    EXPECT_FALSE(list.Contains(*NameList({"Sub.vi"})));
    // The switch is read once per list.
    config.SetBoolean("loadAlwaysSearches", true);
    EXPECT_EQ(list.AddFile(*NameList({"Sub.vi"})), mgNoErr);
    EXPECT_FALSE(list.Contains(*NameList({"Sub.vi"})));
    // Only a list made after the change sees the new setting, because the older one keeps the 0 it
    // read at its first AddFile.
    MissingFileList fresh;
    EXPECT_EQ(fresh.AddFile(*NameList({"Sub.vi"})), mgNoErr);
    EXPECT_TRUE(fresh.Contains(*NameList({"Sub.vi"})));
}

TEST_F(LoadFileListsTest, AThousandMissingNamesStaySortedAndAreAllFound) {
    MissingFileList list;
    std::vector<std::string> const names = ShuffledNames();
    for (std::string const& name : names)
        ASSERT_EQ(list.AddFile(*NameList({name})), mgNoErr) << name;
    ASSERT_EQ(list.Size(), 1000);
    // Strictly less, so the loop proves that no two neighbours are equal ignoring case as well as
    // that they are in order.
    for (int32_t i = 1; i < list.Size(); ++i)
        EXPECT_LT(list.At(i - 1).CompareNoCase(list.At(i)), 0) << i;
    for (std::string const& name : names) {
        // Looking up the upper-case form fails if the search compares in another way than the
        // insertion did.
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        EXPECT_TRUE(list.Contains(*NameList({upper}))) << name;
        EXPECT_EQ(list.AddFile(*NameList({name})), 4);
    }
    // The generated numbers end at 999, so this name was never added. Compared character by
    // character it belongs between "Sub100.ctl" and "Sub101.vi", in the middle of the list, while
    // the empty name below belongs before the first entry.
    EXPECT_FALSE(list.Contains(*NameList({"Sub1000.vi"})));
    EXPECT_FALSE(list.Contains(*NameList({""})));
}

TEST_F(LoadFileListsTest, FailedPathsAreCopiesKeptInLexicalOrderWithCase) {
    FailedFileList list;
    // A null path is ignored by AddFile, and Contains answers false for it.
    list.AddFile(nullptr);
    EXPECT_EQ(list.Size(), 0);
    EXPECT_FALSE(list.Contains(nullptr));
    {
        // The path is freed at the end of this block, before the list is searched. A list that
        // kept only the pointer would then compare against freed memory.
        OwnedPath path = PathFrom("/c/vis/Sub.vi");
        list.AddFile(path.get());
        list.AddFile(path.get());
    }
    EXPECT_EQ(list.Size(), 1);
    EXPECT_TRUE(list.Contains(PathFrom("/c/vis/Sub.vi").get()));
    // Letter case counts: another file on this host.
    EXPECT_FALSE(list.Contains(PathFrom("/c/vis/sub.vi").get()));
    list.AddFile(PathFrom("/c/vis/sub.vi").get());
    std::vector<std::string> const names = ShuffledNames();
    for (std::string const& name : names)
        list.AddFile(PathFrom("/c/many/" + name).get());
    // The two spellings of Sub.vi and the 1,000 generated paths.
    ASSERT_EQ(list.Size(), 1002);
    // Equal neighbours would pass here; it is the exact count above that rules out duplicates.
    for (int32_t i = 1; i < list.Size(); ++i)
        EXPECT_LE(FPathCmpLexical(list.At(i - 1), list.At(i)), 0) << TextOfPath(list.At(i));
    for (std::string const& name : names)
        EXPECT_TRUE(list.Contains(PathFrom("/c/many/" + name).get())) << name;
}

TEST_F(LoadFileListsTest, AReplacementMapsItsRequestedIdentityIgnoringCase) {
    LoadReplaceList list;
    LinkIdentity const asked = Ident("Old.vi", A());
    LinkIdentity const found = Ident("New.vi", A());
    {
        CapturedReports reports;
        list.AddFile(asked, found);
        EXPECT_TRUE(reports.contains("LoadReplaceList::AddFile: added "));
        EXPECT_TRUE(reports.contains(" -> "));
    }
    // The first replacement stays.
    list.AddFile(Ident("OLD.VI", A()), Ident("Other.vi", A()));
    ASSERT_EQ(list.Pairs().size(), 1u);
    // Map rewrites its argument in place, so the identity asked for is built afresh in a third
    // spelling and then compared with the replacement.
    LinkIdentity id = Ident("old.vi", A());
    EXPECT_TRUE(list.Map(id));
    EXPECT_EQ(id.Instance(), found.Instance());
    // Another context is another identity.
    LinkIdentity other = Ident("Old.vi", B());
    // Copied first because Map takes its argument by reference; a miss must leave it untouched.
    LinkIdentity const before = other;
    EXPECT_FALSE(list.Map(other));
    EXPECT_EQ(other.Instance(), before.Instance());
}

TEST_F(LoadFileListsTest, AThousandReplacementsAreSortedAndMapped) {
    LoadReplaceList list;
    std::vector<std::string> const names = ShuffledNames();
    for (std::string const& name : names)
        list.AddFile(Ident(name, A()), Ident("R" + name, A()));
    ASSERT_EQ(list.Pairs().size(), 1000u);
    // The order is that of the requested identities, the first half of each pair, and being strict
    // it also excludes duplicates.
    for (std::size_t i = 1; i < list.Pairs().size(); ++i)
        EXPECT_LT(list.Pairs()[i - 1].first.Compare(list.Pairs()[i].first), 0) << i;
    for (std::string const& name : names) {
        LinkIdentity id = Ident(name, A());
        ASSERT_TRUE(list.Map(id)) << name;
        EXPECT_EQ(FromPStr(id.GetSimpleName()), "R" + name);
    }
}

TEST_F(LoadFileListsTest, ReplacementBucketsAreTheOtherBucketsOnce) {
    LoadReplaceList list;
    LinkIdentity const asked = Ident("Asked.vi", A());
    // Find replacement names in two buckets other than the asked one's.
    std::vector<LinkIdentity> others;
    // Which names share a bucket depends on the hash, so candidates are tried until two are found
    // that differ from the asked bucket and from each other. The limit of 100 keeps a poor hash
    // from looping for ever, and the assertion below then stops the test before others[1] is read.
    for (int i = 0; others.size() < 2 && i < 100; ++i) {
        LinkIdentity candidate = Ident("Found" + std::to_string(i) + ".vi", A());
        if (candidate.GetHash() != asked.GetHash() &&
            (others.empty() || others[0].GetHash() != candidate.GetHash()))
            others.push_back(candidate);
    }
    ASSERT_EQ(others.size(), 2u);
    list.AddFile(asked, others[0]);
    // The list starts out with an unrelated bucket, to show that collecting appends and keeps what
    // the caller already had.
    std::vector<int16_t> buckets = {static_cast<int16_t>(others[1].GetHash())};
    list.CollectReplacementBuckets(asked, &buckets);
    // The second call finds the same replacement under another spelling. Its bucket is already in
    // the list, so the result stays at two entries.
    list.CollectReplacementBuckets(Ident("ASKED.vi", A()), &buckets);
    EXPECT_EQ(buckets, (std::vector<int16_t>{static_cast<int16_t>(others[1].GetHash()),
                                              static_cast<int16_t>(others[0].GetHash())}));
    // A replacement in the identity's own bucket adds nothing.
    LoadReplaceList same;
    // The replacement has the same simple name as the identity asked for, and the empty result
    // relies on both falling into one bucket.
    same.AddFile(asked, Ident("Asked.vi", B()));
    std::vector<int16_t> none;
    same.CollectReplacementBuckets(asked, &none);
    EXPECT_TRUE(none.empty());
}

TEST_F(LoadFileListsTest, AFolderWhereFilesWereFoundIsListedOnceNewestFirst) {
    AddFoundFolder(PathFrom("/c/vis/A.vi").get());  // no load: nothing
    TempLoadState temp(Ident("Main.vi", A()), 0);
    LoadState* ls = temp.get();
    AddFoundFolder(PathFrom("/c/vis/A.vi").get());
    AddFoundFolder(PathFrom("/c/vis/B.vi").get());
    AddFoundFolder(PathFrom("/c/lib/C.vi").get());
    // Three files but two folders: A.vi and B.vi both stand for "/c/vis", which is entered once.
    // "/c/lib" came later and therefore sits at index 0.
    ASSERT_EQ(ls->FoundFolders().size(), 2u);
    EXPECT_EQ(TextOfPath(ls->FoundFolders()[0]), "/c/lib");
    EXPECT_EQ(TextOfPath(ls->FoundFolders()[1]), "/c/vis");
    EXPECT_TRUE(FoundFolderListContains(PathFrom("/c/vis").get(), ls->FoundFolders()));
    // The list holds folders, so the full path of a file found in one of them does not match.
    EXPECT_FALSE(FoundFolderListContains(PathFrom("/c/vis/A.vi").get(), ls->FoundFolders()));
    // A recursive "<foundvi>" searches below the folder.
    gFoundVIStar = 1;
    AddFoundFolder(PathFrom("/c/deep/D.vi").get());
    AddFoundFolder(PathFrom("/c/deep/E.vi").get());
    // Reset before the assertion that follows, since a fatal failure leaves the test at once and
    // would carry the global over into later tests.
    gFoundVIStar = 0;
    ASSERT_EQ(ls->FoundFolders().size(), 3u);
    // With the star on, the entry is the folder with a "*" segment added. D.vi and E.vi still
    // share one entry, which makes three in all.
    EXPECT_EQ(TextOfPath(ls->FoundFolders()[0]), "/c/deep/*");
}

}  // namespace ZB_FILE_LOCAL
