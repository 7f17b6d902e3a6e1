// A VI's references to plain files: making and finding them by linkage
// name, reading them from a VI file, following the file's date, and what
// they write back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "linker/locate/LocateFixture.h"
#include "linker/refs/FileLinkSaveInfo.h"
#include "linker/refs/FilePathLinkObj.h"
#include "linker/refs/FileRecordBlocks.h"
#include "linker/refs/LinkerRefTypes.h"
#include "linker/refs/VIToFileLinkRef.h"
#include "manager/memory/MemoryManager.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace filerecord;

// A reference comes to the holder in two ways here: Create makes it from a path and a linkage
// name, and ReadBlock unflattens it from the bytes of a saved block. Put and Touch work on real
// files behind engine paths such as /c/home/data.txt, and DateOf asks for the date through
// FGetModDate. Most checks follow that date from the file to its object, on to the reference and
// into the saved record. A reference without a file holds kNoModTime, which is saved as
// kUnknownModDate.
constexpr uint32_t kCurrent = 0x10002000;

// A 'VIFl' reference that counts the change notices.
class CountingFileRef : public VIToFileLinkRef {
public:
    CountingFileRef(LinkIdentity const& file, LinkObj* refer) : VIToFileLinkRef(file, refer, "config") {}
    // It counts without calling the base, so a notice by itself does not bring the reference up to
    // date.
    MgErr RefeeChanged() override {
        ++changes;
        return mgNoErr;
    }
    int changes = 0;
};

class VIToFileLinkRefTest : public LocateTest {
protected:
    void SetUp() override {
        LocateTest::SetUp();
        RegisterLinkerRefTypes();
        // The blocks read here hold a second record after the file's, whose kind must be
        // registered for the read. TearDown takes the kind out again so that it does not stay for
        // other tests.
        kSentinelKind.Register();
        // Held in a member, so that the raw pointer given to Make stays valid for the whole test.
        m_holderPath = EnginePath("/c/home/Holder.vi");
        holder = Make("Holder.vi", A(), kLinkObjVI, m_holderPath.get());
    }
    void TearDown() override {
        kSentinelKind.Unregister();
        LocateTest::TearDown();
    }

    VIToFileLinkRef* Create(MgErr* err, std::string const& path, std::string const& linkage,
                            uint32_t code = kLinkRefVIToFile) {
        return VIToFileLinkRef::Create(err, code, Id(Leaf(path), path), linkage, holder);
    }
    // Without a slash rfind gives npos, which wraps to 0 when 1 is added, so the whole text is
    // returned.
    static std::string Leaf(std::string const& path) { return path.substr(path.rfind('/') + 1); }

    // The date the engine reads for the file.
    uint32_t DateOf(std::string const& path) {
        // Stays 0 when the date cannot be read, and the expectation below reports that.
        uint32_t date = 0;
        OwnedPath p = EnginePath(path);
        EXPECT_EQ(FGetModDate(p.get(), nullptr, &date, nullptr), mgNoErr);
        return date;
    }
    void Touch(std::string const& path, int seconds) {
        auto const host = m_box.Host(path);
        // The date moves on from the file's own date and not from the clock, so the shift is the
        // given number of seconds whenever the file was written.
        std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) + std::chrono::seconds(seconds));
    }

    MgErr ReadBlock(std::vector<uint8_t> const& bytes, LoadState* ls) {
        // UnFlattenRefs reads from a handle, so the bytes are copied into one. It still belongs to
        // this method afterwards and is disposed of whether or not the read failed.
        DSHandle const h = DSNewHandle(uint32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), *h);
        MgErr const err = holder->UnFlattenRefs(h, kCurrent, ls);
        DSDisposeHandle(h);
        return err;
    }
    // Gives the first file reference in the holder's list, passing over those of other kinds, or
    // null. Older references must be gone before a test reads another one.
    VIToFileLinkRef* FileRefOf() const {
        for (LinkRef* ref : holder->GetRefs())
            if (auto* file = dynamic_cast<VIToFileLinkRef*>(ref))
                return file;
        return nullptr;
    }

    TestLinkObj* holder = nullptr;

private:
    OwnedPath m_holderPath;
};

TEST_F(VIToFileLinkRefTest, TheKindsAnswerTheirCodes) {
    Put("/c/home/data.txt");
    MgErr err = mgNoErr;
    VIToFileLinkRef* file = Create(&err, "/c/home/data.txt", "a");
    // The path and linkage name are the same as above, but the other code makes a reference of its
    // own.
    VIToFileLinkRef* noWarn = Create(&err, "/c/home/data.txt", "a", kLinkRefVIToFileNoWarn);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(noWarn, nullptr);
    EXPECT_EQ(file->GetType(), kLinkRefVIToFile);
    EXPECT_EQ(noWarn->GetType(), kLinkRefVIToFileNoWarn);
    struct Case {
        uint32_t code;
        bool file;
        bool noWarn;
    } const cases[] = {{FourCharCode("VIFl"), true, true}, {FourCharCode("VIFN"), false, true},
                       {FourCharCode("VI2X"), true, true}, {FourCharCode("BASE"), true, true},
                       {FourCharCode("VIVI"), false, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(file->InheritsFrom(c.code), c.file);
        EXPECT_EQ(noWarn->InheritsFrom(c.code), c.noWarn);
    }
    // A missing or bad file never makes the VI bad.
    EXPECT_FALSE(file->DoesBadRefeeCauseBadRefer());
    EXPECT_FALSE(noWarn->DoesBadRefeeCauseBadRefer());
    EXPECT_EQ(file->GetRefer(), holder);
}

TEST_F(VIToFileLinkRefTest, MakingAReferenceTwiceFindsItUnderTheSameLinkageNameOnly) {
    Put("/c/home/data.txt");
    MgErr err = mgNoErr;
    VIToFileLinkRef* first = Create(&err, "/c/home/data.txt", "config");
    EXPECT_EQ(err, mgNoErr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Create(&err, "/c/home/data.txt", "config"), first);
    EXPECT_EQ(err, mgNoErr);
    VIToFileLinkRef* other = Create(&err, "/c/home/data.txt", "config2");
    // "conf" is the beginning of "config" and must still not find it, as linkage names are
    // compared whole. The four calls so leave three references.
    VIToFileLinkRef* prefix = Create(&err, "/c/home/data.txt", "conf");
    EXPECT_NE(other, first);
    EXPECT_NE(prefix, first);
    EXPECT_NE(prefix, other);
    EXPECT_EQ(holder->GetRefs().Size(), 3);
    EXPECT_EQ(FindVIToFileLinkRef(holder->GetRefs(), kLinkRefVIToFile, first->Identity(), "conf"), prefix);
    EXPECT_EQ(FindVIToFileLinkRef(holder->GetRefs(), kLinkRefVIToFile, first->Identity(), "co"), nullptr);
}

TEST_F(VIToFileLinkRefTest, ANewReferenceBindsTheFileAndTakesItsDate) {
    Put("/c/home/data.txt");
    MgErr err = mgNoErr;
    VIToFileLinkRef* ref = Create(&err, "/c/home/data.txt", "config");
    EXPECT_EQ(err, mgNoErr);
    ASSERT_NE(ref->GetRefee(), nullptr);
    EXPECT_EQ(ref->GetRefee()->GetType(), kLinkObjFilePath);
    // The reference holds the date as a signed number and the file system gives it unsigned, so it
    // is cast before comparing.
    EXPECT_EQ(uint32_t(ref->GetModTime()), DateOf("/c/home/data.txt"));
}

TEST_F(VIToFileLinkRefTest, AFileWithoutADateGivesTheErrorAndTheReport) {
    CapturedReports reports;
    MgErr err = mgNoErr;
    VIToFileLinkRef* ref = Create(&err, "/c/home/gone.txt", "config");
    // The reference comes back together with an error, so a caller has to look at the error and
    // not just at the pointer.
    ASSERT_NE(ref, nullptr);
    EXPECT_NE(err, mgNoErr);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_EQ(ref->GetModTime(), kNoModTime);
    EXPECT_TRUE(reports.contains("VIToFileLinkRef::Create: err="));
    EXPECT_TRUE(reports.contains("; Couldn't get mod date on file \""));
}

TEST_F(VIToFileLinkRefTest, PatchingCallsTheChangeOnlyForANewDateOrPath) {
    Put("/c/home/data.txt");
    auto* file = new FilePathLinkObj(Id("data.txt", "/c/home/data.txt"));
    ASSERT_EQ(LinkObj::CompleteCreation(file, nullptr), mgNoErr);
    auto* ref = new CountingFileRef(file->Identity(), holder);
    // The reference has the file's date before it is bound, so binding finds nothing new and the
    // count stays at 0.
    ref->SetModTime(int32_t(file->ModDate()));
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), file);
    EXPECT_EQ(ref->changes, 0);

    // The file was written: its object rereads the date and tells the reference.
    Touch("/c/home/data.txt", 120);
    OwnedPath path = EnginePath("/c/home/data.txt");
    EXPECT_EQ(FilePathChanged(path.get()), mgNoErr);
    EXPECT_EQ(file->ModDate(), DateOf("/c/home/data.txt"));
    // How many notices the rereading sends is left open, beyond one at least; the checks below
    // count from here.
    int const told = ref->changes;
    EXPECT_GE(told, 1);
    // Patched again, the reference takes the new date once.
    EXPECT_EQ(ref->PatchCore(file), mgNoErr);
    EXPECT_EQ(ref->changes, told + 1);
    EXPECT_EQ(uint32_t(ref->GetModTime()), file->ModDate());
    // Neither date nor path differs this time, so no notice follows.
    EXPECT_EQ(ref->PatchCore(file), mgNoErr);
    EXPECT_EQ(ref->changes, told + 1);
    // Unpatched: the date is unknown.
    EXPECT_EQ(ref->PatchCore(nullptr), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_EQ(ref->GetModTime(), kNoModTime);
    // Losing the file counts as a change too.
    EXPECT_EQ(ref->changes, told + 2);
}

TEST_F(VIToFileLinkRefTest, OnlyFilePathObjectsMatch) {
    Put("/c/home/data.txt");
    MgErr err = mgNoErr;
    VIToFileLinkRef* ref = Create(&err, "/c/home/data.txt", "config");
    // This object has the same name and path as the file, so only its type can keep it from
    // matching.
    TestLinkObj* vi = Make("data.txt", A(), kLinkObjVI, ref->Identity().GetPath());
    EXPECT_EQ(ref->LinkObjMatch(vi, nullptr), kLinkRefNoMatch);
    EXPECT_NE(ref->LinkObjMatch(ref->GetRefee(), nullptr), kLinkRefNoMatch);
}

TEST_F(VIToFileLinkRefTest, ASavedReferenceReadsBackAndFollowsTheFile) {
    Put("/c/data.txt");
    TempLoadState temp(holder->Identity(), 0);
    // The record is saved with the date 5, which the file on disk does not have.
    ASSERT_EQ(ReadBlock(BlockOf([](Golden& b) { FileRef(b, "VIFl", "data.txt", "config", 5); }), temp.get()), mgNoErr);
    VIToFileLinkRef* ref = FileRefOf();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetLinkageName(), "config");
    ASSERT_NE(ref->GetRefee(), nullptr);
    // The saved date was not the file's: the reference took the file's.
    EXPECT_EQ(uint32_t(ref->GetModTime()), DateOf("/c/data.txt"));
    // The file reference and the one made from the block's second record.
    EXPECT_EQ(holder->GetRefs().Size(), 2);

    MgErr err = mgNoErr;
    // The caller owns the save information, so it is held in a unique_ptr.
    std::unique_ptr<LinkRefSaveInfo> const info(ref->CreateSaveInfo(&err, 0));
    EXPECT_EQ(err, mgNoErr);
    auto const* saved = dynamic_cast<BaseToFileSaveInfo const*>(info.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_typeCode, kLinkRefVIToFile);
    EXPECT_EQ(saved->m_linkageName, "config");
    EXPECT_EQ(saved->m_modDate, DateOf("/c/data.txt"));
    ASSERT_EQ(saved->m_name.Count(), 1);
    EXPECT_EQ(FromPStr(saved->m_name.Get(0)), "data.txt");
}

TEST_F(VIToFileLinkRefTest, AMissingFileLeavesTheReferenceUnresolvedWithoutADate) {
    TempLoadState temp(holder->Identity(), 0);
    // The read itself succeeds: a file that is not there is no error of the block.
    ASSERT_EQ(ReadBlock(BlockOf([](Golden& b) { FileRef(b, "VIFl", "gone.txt", "config", 5); }), temp.get()), mgNoErr);
    VIToFileLinkRef* ref = FileRefOf();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_EQ(ref->GetModTime(), kNoModTime);
    MgErr err = mgNoErr;
    std::unique_ptr<LinkRefSaveInfo> const info(ref->CreateSaveInfo(&err, 0));
    ASSERT_NE(info, nullptr);
    // The 5 from the record is not written back; once the file could not be found, the saved date
    // is the unknown one.
    EXPECT_EQ(static_cast<BaseToFileSaveInfo const&>(*info).m_modDate, kUnknownModDate);
}

TEST_F(VIToFileLinkRefTest, OnlyTheWarningKindSearchesForAMovedFile) {
    // The file lies only in the search folder, so it is found by searching or not at all.
    Put("/c/lib/data.txt");
    SearchPath({"/c/lib"});
    struct Case {
        char const* code;
        bool found;
    } const cases[] = {{"VIFl", true}, {"VIFN", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.code);
        TempLoadState temp(holder->Identity(), 0);
        // Noted before the read, because neither kind may leave the load state's flags changed,
        // whether it searches or not.
        uint32_t const flags = temp.get()->Flags();
        ASSERT_EQ(ReadBlock(BlockOf([&](Golden& b) { FileRef(b, c.code, "data.txt", "config", 5); }), temp.get()),
                  mgNoErr);
        EXPECT_EQ(temp.get()->Flags(), flags);
        VIToFileLinkRef* ref = FileRefOf();
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->GetRefee() != nullptr, c.found);
        // FileRefOf returns the first file reference, so the 'VIFl' one of the first pass would be
        // taken for the 'VIFN' one of the second. The list shrinks with each removal, which is why
        // the index stays 0.
        while (holder->GetRefs().Size() > 0)
            holder->GetRefs()[0]->RemoveRecurse();
    }
}

}  // namespace ZB_FILE_LOCAL
