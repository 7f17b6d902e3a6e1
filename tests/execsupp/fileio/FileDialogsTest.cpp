// The dialog procedures posted to the user-interface thread: the file
// dialogs are refused at once for a remotely controlled panel, and else
// cancelled after setting their outputs, alerts are answered by
// no one, the menus are not supported, nothing is written into a block no
// longer its caller's, and the option words map both ways.
#include "execsupp/fileio/FileDialogs.h"

#include <gtest/gtest.h>

#include "FolderTestSupport.h"
#include "exec/sync/PostedProc.h"
#include "execsupp/PostedProcSelector.h"
#include "execsupp/fileio/FileDialogOptions.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"

namespace ZB_FILE_LOCAL {

// A block of a procedure, carried by a live record.
template <class PB>
struct Block {
    // The record is acquired against the address of pb.header, so the block has to stay where it
    // was built. pb is already zeroed here, because its initializer runs before this body.
    explicit Block(PostedProcFn proc) {
        pb.header.record = AcquirePB(&pb.header, proc, 0, nullptr);
        EXPECT_NE(pb.header.record, nullptr);
    }
    // Stale() clears only the record's proc and leaves header.record in place, so a stale block
    // still releases its record here.
    ~Block() { ExecPostedProcRec::ReleasePB(pb.header.record); }
    // A copy would hold the same record pointer and release it a second time, and that record was
    // acquired for the first block's header.
    Block(Block const&) = delete;
    Block& operator=(Block const&) = delete;
    // The record no longer belongs to a live call.
    void Stale() { pb.header.record->proc = nullptr; }
    // Zeroed at first, and the tests lean on it: a field they don't set, such as path, outPath or
    // error, is null or 0 before the procedure runs.
    PB pb{};
};

class FileDialogsTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_EQ(InitPEHCache(), mgNoErr);
    }
    void TearDown() override {
        DisposePEHCache();
        FolderTest::TearDown();
    }
};

TEST_F(FileDialogsTest, TheFileDialogIsCancelledAndSetsItsOutputs) {
    // With newStyle set, selectionMode picks the option word and operationMode is not what
    // decides; with newStyle 0 it is the other way round. The last two rows give 21 and 10, each
    // one past the last mode accepted.
    struct Case {
        int32_t newStyle;
        uint16_t selectionMode;
        int32_t operationMode;
        MgErr error;
        bool outCleared;
    } const cases[] = {
        {1, 0, 0, cancelErr, true},    // 0x4168: single selection
        {1, 1, 0, cancelErr, true},    // 0xC0EA: single selection too
        {1, 18, 0, cancelErr, false},  // 0x168: several
        {0, 0, 9, cancelErr, true},
        {1, 21, 0, mgArgErr, false},
        {0, 0, 10, mgArgErr, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.newStyle << " modes " << c.selectionMode << "/"
                                        << c.operationMode);
        CapturedReports reports;
        Block<FPDialogPB> b(FPDialogEventProc);
        OwnedPath start = PathOf("/c/dir");
        OwnedPath out = PathOf("/c/stale");
        b.pb.path = start.get();
        b.pb.outPath = out.get();
        // 7 is a value the procedure doesn't store, so the 0 expected after a cancel must have
        // been written by the call.
        b.pb.resultFlag = 7;
        b.pb.newStyle = c.newStyle;
        b.pb.selectionMode = c.selectionMode;
        b.pb.operationMode = c.operationMode;
        EXPECT_EQ(FPDialogEventProc(&b.pb.header), 0);
        EXPECT_EQ(b.pb.error, c.error);
        if (c.error == cancelErr) {
            EXPECT_EQ(b.pb.resultFlag, 0);
        }
        // Being cancelled is not enough to clear the path: the row with selection mode 18 returns
        // cancelErr with outCleared false, so its path must still be one. A bad mode leaves the
        // path alone too.
        EXPECT_EQ(IsNotAPath(out.get()), c.outCleared && c.error == cancelErr) << Text(out.get());
        EXPECT_EQ(Text(start.get()), "/c/dir") << "the start path is only read";
        // A refused mode is reported once; a cancelled dialog reports nothing.
        EXPECT_EQ(reports.count(), c.error == mgArgErr ? 1u : 0u);
    }
}

// A VI whose panel a remote-panel client controls is refused the dialog
// before its block is checked or its outputs set; without an element the
// question is not asked.
TEST_F(FileDialogsTest, TheFileDialogOfAVIOnARemotelyControlledPanelIsRefusedAtOnce) {
    HookSlotsRestored const hooks;
    // Static so that the lambda below can write it without a capture; a lambda with captures would
    // not convert to a plain function pointer.
    static DSHeader const* s_asked = nullptr;
    gRemotePanelFileDialogRefusal.store([](DSHeader* ds) {
        s_asked = ds;
        return true;
    });
    DSHeader header{};
    QElement element{};
    element.ds = &header;
    // The cast gives both items of the braced list the same type, which the range needs.
    for (QElement* posting : {&element, static_cast<QElement*>(nullptr)}) {
        // Cleared once for both procedures, so in the round without an element a null at the end
        // shows that neither of them asked.
        s_asked = nullptr;
        for (auto proc : {FPDialogEventProc, FPFilePathUseDialogEventProc}) {
            Block<FPDialogPB> b(proc);
            OwnedPath out = PathOf("/c/stale");
            b.pb.header.element = posting;
            b.pb.outPath = out.get();
            b.pb.resultFlag = 7;
            b.pb.operationMode = 10;  // a bad mode: 1 once checked
            EXPECT_EQ(proc(&b.pb.header), 0);
            // With an element the refusal comes first and gives cancelErr in spite of the bad
            // mode. Without one the call goes on to the mode check, where 10 fails with mgArgErr.
            // Both exits lie before the outputs are set, so the flag stays 7 and the path stays as
            // it was.
            EXPECT_EQ(b.pb.error, posting ? cancelErr : mgArgErr);
            EXPECT_EQ(b.pb.resultFlag, 7);
            EXPECT_EQ(Text(out.get()), "/c/stale");
        }
        EXPECT_EQ(s_asked, posting ? &header : nullptr);
    }
}

TEST_F(FileDialogsTest, TheRequestTakesItsTextsAndCopiesTheStart) {
    FPDialogPB pb{};
    LStrHolder prompt = HeldLStr("Choose");
    OwnedPath start = PathOf("/c/dir");
    pb.path = start.get();
    pb.text[0] = prompt.get();
    pb.newStyle = 1;
    pb.selectionMode = 20;
    pb.defaultIndex = kFileDlgTextBySelectMode;
    FileDialogRequest request;
    EXPECT_EQ(PrepareFileDialog(&pb, &request), mgNoErr);
    // 0x445A is the table's word for selection mode 20. It already holds bit 0x400, so the value
    // expected is 0x445A itself.
    EXPECT_EQ(request.option, 0x445Au | 0x400u);
    EXPECT_TRUE(request.single);
    EXPECT_EQ(FromPStr(request.text[0]), "Choose");
    EXPECT_EQ(request.text[4][0], 0) << "no resource file: the list entry is empty";
    // The request holds a copy of its own: another handle with the same text.
    EXPECT_NE(request.start, start.get());
    EXPECT_EQ(Text(request.start), "/c/dir");
    FileDialogRequest bad;
    // Style and mode are still the ones accepted above, so only the path can cause this error.
    OwnedPath wrong = Owned(7, {});
    pb.path = wrong.get();
    EXPECT_EQ(PrepareFileDialog(&pb, &bad), mgArgErr);
}

TEST_F(FileDialogsTest, AGivenPathIsUsedWithoutADialog) {
    PutText("/c/f.txt", "F");
    // The mode decides whether the given path will do. Mode 2 takes a new name but answers 10 for
    // a file that exists; mode 5 takes a folder but not a file. A path that doesn't fit, or no
    // path, falls through to the dialog, which ends in cancelErr.
    struct Case {
        char const* path;
        int32_t mode;
        MgErr error;
        bool copied;
    } const cases[] = {
        {"/c/f.txt", 5, cancelErr, false}, {"/c/f.txt", 6, cancelErr, false}, {"/c/dir", 8, cancelErr, false},
        {"/c/f.txt", 2, 10, false},        {"/c/new.txt", 2, 0, true},       {"/c/dir", 5, 0, true},
        {nullptr, 2, cancelErr, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.path ? c.path : "no path") << " mode " << c.mode);
        Block<FPDialogPB> b(FPFilePathUseDialogEventProc);
        OwnedPath given = c.path ? PathOf(c.path) : OwnedPath();
        OwnedPath out = OutPath();
        b.pb.path = given.get();
        b.pb.outPath = out.get();
        b.pb.operationMode = c.mode;
        EXPECT_EQ(FPFilePathUseDialogEventProc(&b.pb.header), 0);
        EXPECT_EQ(b.pb.error, c.error);
        if (c.copied) {
            EXPECT_EQ(Text(out.get()), c.path);
        }
    }
}

TEST_F(FileDialogsTest, AMissingOutputPathIsMadeForTheBlocksOwner) {
    CapturedReports reports;
    Block<FPDialogPB> b(FPFilePathUseDialogEventProc);
    OwnedPath given = PathOf("/c/new.txt");
    b.pb.path = given.get();
    b.pb.operationMode = 2;
    EXPECT_EQ(FPFilePathUseDialogEventProc(&b.pb.header), 0);
    // Fatal on null, since the lines below take the path over and read it.
    ASSERT_NE(b.pb.outPath, nullptr);
    // The block's destructor releases only the record, so the path made by the procedure is taken
    // over here to be freed.
    OwnedPath owned(b.pb.outPath);
    EXPECT_EQ(Text(owned.get()), "/c/new.txt");
    EXPECT_TRUE(reports.contains("pb->outPath isn't allocated"));
}

TEST_F(FileDialogsTest, AlertsAreAnsweredByNoOne) {
    LStrHolder ok = HeldLStr("OK");
    Block<FPAlertPB> one(OneButtonDialogEventProc);
    // A Pascal string: the first byte, octal 5, is the length of "Hello" and must change with the
    // text.
    one.pb.message = reinterpret_cast<unsigned char const*>("\005Hello");
    one.pb.button1 = ok.get();
    EXPECT_EQ(OneButtonDialogEventProc(&one.pb.header), 0);
    Block<FPAlertPB> two(TwoButtonDialogEventProc);
    uint8_t result = 7;
    two.pb.message = one.pb.message;
    two.pb.button1 = ok.get();
    two.pb.result = &result;
    EXPECT_EQ(TwoButtonDialogEventProc(&two.pb.header), 0);
    EXPECT_EQ(result, 0);
}

TEST_F(FileDialogsTest, TheDatalogQuestionIsAnsweredNoUnlessSilent) {
    OwnedPath log = PathOf("/c/old.log");
    Block<FPKnownNBDialogPB> b(KnownNBDialogEventProc);
    b.pb.path = log.get();
    b.pb.button = 7;
    EXPECT_EQ(KnownNBDialogEventProc(&b.pb.header), 0);
    EXPECT_EQ(b.pb.button, 0) << "no texts to ask with";
    CapturedReports reports;
    b.pb.dialog = 3;
    // Set again because the first call stored 0; otherwise a button left untouched would look like
    // an answer of no.
    b.pb.button = 7;
    EXPECT_EQ(KnownNBDialogEventProc(&b.pb.header), 0);
    EXPECT_EQ(b.pb.button, 7);
    EXPECT_TRUE(reports.contains("unknown dialog 3"));
}

TEST_F(FileDialogsTest, MenusStoreNotSupportedAndStaleBlocksAreNotWritten) {
    PostedProcFn const menus[] = {EnableMenuTrackingEventProc, InsertMenuItemEventProc, DeleteMenuItemEventProc,
                                  SetMenuItemInfoEventProc};
    for (PostedProcFn proc : menus) {
        Block<FPMenuPB> b(proc);
        EXPECT_EQ(proc(&b.pb.header), 0);
        EXPECT_EQ(b.pb.error, mgNotSupported);
        Block<FPMenuPB> stale(proc);
        stale.Stale();
        EXPECT_EQ(proc(&stale.pb.header), 0);
        // The call still returns 0; only the untouched error field shows that the block was
        // skipped.
        EXPECT_EQ(stale.pb.error, 0);
    }
    Block<FPDialogPB> stale(FPDialogEventProc);
    stale.Stale();
    // Style 1 with selection mode 0 is a valid request that a live block would answer with
    // cancelErr, so an error of 0 proves that nothing was written.
    stale.pb.newStyle = 1;
    EXPECT_EQ(FPDialogEventProc(&stale.pb.header), 0);
    EXPECT_EQ(stale.pb.error, 0);
}

TEST(FileDialogOptionsTest, OptionWordsComeFromTheirTables) {
    uint32_t option = 0;
    EXPECT_EQ(FileDialogOptionWord(true, 0, 0, &option), mgNoErr);
    EXPECT_EQ(option, 0x4568u);
    EXPECT_EQ(FileDialogOptionWord(true, 20, 0, &option), mgNoErr);
    EXPECT_EQ(option, 0x445Au);
    EXPECT_EQ(FileDialogOptionWord(false, 0, 2, &option), mgNoErr);
    EXPECT_EQ(option, 0x84EAu);
    EXPECT_EQ(FileDialogOptionWord(false, 0, 9, &option), mgNoErr);
    EXPECT_EQ(option, 0x2558u);
    CapturedReports reports;
    // 20 and 9 above are the last modes accepted; 21 and 10 are the first refused in their tables.
    EXPECT_EQ(FileDialogOptionWord(true, 21, 0, &option), mgArgErr);
    EXPECT_TRUE(reports.contains("Invalid File Dialog select mode: 21"));
    EXPECT_EQ(FileDialogOptionWord(false, 0, 10, &option), mgArgErr);
    EXPECT_TRUE(reports.contains("Invalid File Dialog operation mode: 10"));
}

TEST(FileDialogOptionsTest, OldSelectionModesMapToFlagsAndBack) {
    CapturedReports reports;
    for (uint32_t mode = 0; mode < kFileDlgSelectModes; ++mode) {
        uint32_t const flags = OldSelectionModeToFlags(mode);
        EXPECT_EQ(flags, kOldSelectionModeFlags[mode]);
        // The way back works only while each mode has flags of its own; two equal table entries
        // would fail here for one of them.
        EXPECT_EQ(FlagsToOldSelectionMode(flags), mode) << std::hex << flags;
        EXPECT_EQ(FlagsToOldSelectionMode(flags | 0x80001234u), mode) << "bits outside the mask";
    }
    // Checked before the calls below, which do report.
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(OldSelectionModeToFlags(21), 0x3020000u);
    EXPECT_TRUE(reports.contains("we couldn't covert this, defaulting to 2"));
    EXPECT_EQ(FlagsToOldSelectionMode(0x8020000), 2u);
    EXPECT_TRUE(reports.contains("we couldn't convert this, defaulting to 2"));
    // 0x7030000 has bit 0x10000 set, so it is cut down to 0x7030000 & 0x4010000 = 0x4010000, which
    // maps to mode 19. Without that step the extra bits would keep it from matching.
    EXPECT_EQ(FlagsToOldSelectionMode(0x7030000), 19u) << "bit 0x10000 keeps only 0x4010000";
}

}  // namespace ZB_FILE_LOCAL
