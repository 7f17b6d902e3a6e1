// The flattened form of sessions: the null form, sizing and writing through
// the library's save entry points, lengths the library gets wrong, and
// reading back through a class registered from the library's info entry
// point, loaded only from the configured driver folder.
#include <gtest/gtest.h>

#include <random>

#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "objmgr/sessions/FlattenedSessions.h"
#include "objmgr/support/SessionTestSupport.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// sized stays 0 when the sizing pass is skipped, so it is to be compared with written only after
// both passes have run.
struct Flat {
    int32_t sized = 0;
    int32_t written = 0;
    Bytes bytes;
};

// A sizing pass (unless skipped), then a writing pass.
Flat Flatten(TDR const& type, uint32_t refnum, bool size = true, uintptr_t w1 = 0, uintptr_t w2 = 0) {
    Flat f;
    // The sizing pass takes mode 0 and no writer. It also leaves the measured length behind for
    // the writing pass, so skipping it changes what is written.
    if (size)
        f.sized = GMFlattenSesn(type, refnum, 0, w1, w2, nullptr);
    // 64 KiB is ample: the largest data here is 2999 bytes plus the head.
    f.bytes.resize(1 << 16);
    StaticOutputBuf block(f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
    BinDataWriter writer(&block, kBigEndianizer);
    f.written = GMFlattenSesn(type, refnum, 1, w1, w2, &writer);
    EXPECT_EQ(mgNoErr, writer.GetError());
    // Cut to what was written, after the last write, because the output buffer writes straight
    // into this vector's memory.
    f.bytes.resize(block.GetBytesWritten());
    return f;
}

// High byte first, matching the big-endian writer and reader: 258 becomes 0, 0, 1, 2. The cast
// keeps the shift on an unsigned value.
void PutI32(Bytes* out, int32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
}

// The length counts the characters; no terminator is stored.
void PutText(Bytes* out, std::string const& s) {
    PutI32(out, static_cast<int32_t>(s.size()));
    out->insert(out->end(), s.begin(), s.end());
}

// Path, info name, option and data, in the order they are read back. With empty texts that is four
// words of four bytes, 16 in all.
Bytes Form(std::string const& path, std::string const& info, int32_t option, std::string const& data) {
    Bytes b;
    PutText(&b, path);
    PutText(&b, info);
    PutI32(&b, option);
    PutText(&b, data);
    return b;
}

MgErr Unflatten(TDR const& type, uint32_t* refnum, Bytes const& in) {
    MemInputBuf buffer(in.data(), static_cast<uint32_t>(in.size()));
    BinDataReader reader(&buffer, kBigEndianizer);
    return GMUnflattenSesn(type, refnum, &reader);
}

// The data part at the end of the form.
Bytes DataPart(Flat const& f, std::size_t head) {
    // The part begins with its own four-byte length, so the library's bytes start at index 4.
    return Bytes(f.bytes.begin() + static_cast<std::ptrdiff_t>(head), f.bytes.end());
}

class FlattenedSessionTest : public SessionTest {
protected:
    // claimDelta is how far the length handed back differs from size. The setting lives in the
    // driver and holds for later calls until it is set again.
    void SetSave(int32_t size, int32_t claimDelta = 0, bool throws = false) {
        Drv<void (*)(int32_t, int32_t, int32_t)>("SesDrvSetSave")(size, claimDelta, throws ? 1 : 0);
    }
    // The head of the form of the driver's kind: path, empty info name, option.
    static std::size_t Head() { return 12 + std::strlen(kDrvPath); }
};

TEST_F(FlattenedSessionTest, TheNullForm) {
    Flat const f = Flatten(Type("None", "Unknown"), 0);
    // The option is 1 even here; the other three words are zero lengths.
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}), f.bytes);
    EXPECT_EQ(16, f.sized);
    EXPECT_EQ(16, f.written);
    // A null refnum of a known class: its path and option, no data.
    uint32_t r = 0;
    // The refnum itself isn't used: registering makes the class known, which is where the path
    // below comes from.
    ASSERT_EQ(mgNoErr, Register(nullptr, 1, &r));
    Flat const known = Flatten(Type(), 0);
    EXPECT_EQ(Form(kDrvPath, "", 1, ""), known.bytes);
    // With a null refnum there is no session to save, so the library must not be asked.
    EXPECT_EQ(0, Count(kDrvSaveExs));
}

// Property: whatever the library measures, the sizing pass gives exactly the
// bytes the writing pass writes, for both forms of the save entry point.
TEST_F(FlattenedSessionTest, SizingEqualsWritingForAnyDataSize) {
    uint32_t extended = 0, plain = 0;
    ASSERT_EQ(mgNoErr, Register(nullptr, 3, &extended));
    ASSERT_EQ(mgNoErr, UDRegisterSesnFlatten(nullptr, 4, L("PlainKind"), L("Plain"), 21, &plain, -1, L(kDrvPath), 1,
                                             L("SesDrvOpen"), L("SesDrvClose"), L("SesDrvSave"), L("SesDrvRestore")));
    // A fixed seed, so a failing size comes up again on the next run.
    std::mt19937 random(64);
    for (int i = 0; i < 40; ++i) {
        // From 0 to 2999, so empty data can occur as well.
        int32_t const size = static_cast<int32_t>(random() % 3000);
        SetSave(size);
        for (auto [refnum, type] : {std::pair{extended, Type()}, {plain, Type("Plain", "PlainKind")}}) {
            SCOPED_TRACE(std::to_string(refnum) + " " + std::to_string(size));
            Flat const f = Flatten(type, refnum, true, 0x11, 0x22);
            EXPECT_EQ(f.sized, f.written);
            ASSERT_EQ(static_cast<std::size_t>(f.sized), f.bytes.size());
            Bytes const data = DataPart(f, Head());
            ASSERT_EQ(static_cast<std::size_t>(size) + 4, data.size());
            uint32_t const session = SessionOf(refnum);
            // Samples every 97th byte. The driver fills byte k with session + k, modulo 256: for
            // session 7 and k = 291, 298 becomes 42.
            for (int32_t k = 0; k < size; k += 97)
                ASSERT_EQ(static_cast<uint8_t>(session + static_cast<uint32_t>(k)), data[4 + k]);
        }
    }
    uintptr_t words[3] = {};
    Drv<void (*)(uintptr_t*)>("SesDrvLastWords")(words);
    // The two words given to Flatten must reach the library unchanged.
    EXPECT_EQ(0x11u, words[1]);
    EXPECT_EQ(0x22u, words[2]);
    // Shows that the plain save entry point really ran, so the loop did cover both forms.
    EXPECT_GT(Count(kDrvSaves), 0);
}

TEST_F(FlattenedSessionTest, AWritingPassWithoutSizingCallsNothing) {
    uint32_t r = 0;
    ASSERT_EQ(mgNoErr, Register(nullptr, 3, &r));
    SetSave(50);
    // Nothing was measured, so the data part is an empty text, although the driver would offer 50
    // bytes.
    Flat const f = Flatten(Type(), r, false);
    EXPECT_EQ(Form(kDrvPath, "", 1, ""), f.bytes);
    EXPECT_EQ(static_cast<int32_t>(f.bytes.size()), f.written);
    EXPECT_EQ(0, Count(kDrvSaveExs));
}

// A library that hands back another length than it measured: exactly the
// measured length is written, cut or padded with zeros, and reported.
TEST_F(FlattenedSessionTest, ALibraryGettingTheLengthWrongWritesTheMeasuredLength) {
    uint32_t r = 0;
    ASSERT_EQ(mgNoErr, Register(nullptr, 3, &r));
    // Measured 10 each time, the library then hands back 17 bytes or 6.
    for (int32_t delta : {7, -4}) {
        SCOPED_TRACE(delta);
        SetSave(10, 0);
        // Measures while the driver is still consistent; the delta is set afterwards, so the two
        // passes see different lengths.
        GMFlattenSesn(Type(), r, 0, 0, 0, nullptr);
        SetSave(10, delta);
        // Cleared after the sizing pass, so the report must come from the writing pass.
        m_reports.clear();
        Flat const f = Flatten(Type(), r, false);
        Bytes const data = DataPart(f, Head());
        // Four bytes of length and the ten measured; the next check reads the low byte of that
        // length.
        ASSERT_EQ(14u, data.size());
        EXPECT_EQ(10, data[3]);
        if (delta < 0) {
            // The library gave six bytes, so the last four of the ten are filler.
            EXPECT_EQ((Bytes{0, 0, 0, 0}), Bytes(data.end() - 4, data.end())) << "zero-filled";
        }
        EXPECT_TRUE(m_reports.contains("An error occured in an external library while saving data. Zembrol can't continue"));
    }
    // The driver now throws while saving. Sizing and writing must still agree, or a reader would
    // lose its place after this value.
    SetSave(5, 0, true);
    m_reports.clear();
    Flat const thrown = Flatten(Type(), r);
    EXPECT_EQ(thrown.sized, thrown.written);
    EXPECT_TRUE(m_reports.contains("An exception was thrown while saving data in external library. Zembrol can't continue"));
}

TEST_F(FlattenedSessionTest, WithoutSaveEntryPointAnEmptyDataPartRoundTrips) {
    uint32_t r = 0;
    // Registered with open and close alone, so there is neither a save nor a restore name.
    ASSERT_EQ(mgNoErr, UDRegisterSesnKind(nullptr, 4, L("DrvKind"), L("NoSave"), 21, &r, -1, L(kDrvPath), 1,
                                          L("SesDrvOpen"), L("SesDrvClose")));
    Flat const f = Flatten(Type("NoSave"), r);
    EXPECT_EQ(f.sized, f.written);
    EXPECT_EQ(Form(kDrvPath, "", 1, ""), f.bytes);
    uint32_t back = 0;
    EXPECT_EQ(mgNoErr, Unflatten(Type("NoSave"), &back, f.bytes));
}

TEST_F(FlattenedSessionTest, AnUnknownClassRegistersThroughTheInfoEntryPoint) {
    TDR const type = Type("Cam", "FlatKind", 29);
    uint32_t r = 0;
    // The class isn't registered beforehand, so its entry points must come from the info entry
    // point that the data names.
    ASSERT_EQ(mgNoErr, Unflatten(type, &r, Form(kDrvPath, "SesDrvInfo", 3, "abc")));
    EXPECT_EQ(11, Count(kDrvInfos));
    EXPECT_EQ(1, Count(kDrvRestores));
    EXPECT_EQ(7003u, SessionOf(r));
    OMRCGenClass* cls = GenClass(Id("Cam", "FlatKind", 29));
    ASSERT_NE(nullptr, cls);
    RCGenSessionInfo& rec = cls->GetSessionInfo();
    struct {
        RCGenText field;
        char const* name;
    } const landed[] = {
        {RCGenText::kRestoreProc, "SesDrvRestore"}, {RCGenText::kSaveProc, "SesDrvSave"},
        {RCGenText::kOpenProc, "SesDrvOpen"},       {RCGenText::kCloseProc, "SesDrvClose"},
        {RCGenText::kCopyProc, "SesDrvCopy"},       {RCGenText::kContextOpenProc, "SesDrvCtxOpen"},
        {RCGenText::kFreeSavedProc, "SesDrvSaveEx"}, {RCGenText::kInfoProc, "SesDrvInfo"},
    };
    // Each name must land in its own field; a shift by one index in the info loop would show here.
    for (auto const& l : landed)
        EXPECT_STREQ(l.name, rec.Text(l.field)) << l.name;
    // The 3 is the option in the flattened form, taken over by the new class.
    EXPECT_EQ(3, rec.Word(RCGenWord::kCallOption));
    auto* mgr = dynamic_cast<OMRCGenClassMgr*>(OMGetMgr(Id("Cam", "FlatKind", 29)));
    ASSERT_NE(nullptr, mgr);
    // Indices 7 and 8 reach neither the class nor its manager; 5 and 6 go.
    EXPECT_EQ(nullptr, rec.Text(RCGenText::kEventUnregProc));
    EXPECT_EQ(nullptr, mgr->GetSessionInfo().Text(RCGenText::kEventUnregProc));
    // Searches the whole record, because a value dropped at the wrong index could have landed in
    // any text field. Empty fields are null and must not reach strcmp.
    for (std::size_t i = 0; i < kRCGenTextCount; ++i) {
        char const* t = rec.Text(static_cast<RCGenText>(i));
        EXPECT_TRUE(!t || (std::strcmp(t, "InfoFive") && std::strcmp(t, "InfoSix")));
    }
}

TEST_F(FlattenedSessionTest, AnExceptionInTheInfoEntryPointGives1138) {
    // No callback, and 1 makes the info entry point throw.
    Drv<void (*)(void (*)(LStrHandle*, char const*), int32_t)>("SesDrvSetInfo")(nullptr, 1);
    uint32_t r = 0;
    m_reports.clear();
    EXPECT_EQ(kGMLibraryException, Unflatten(Type("Cam", "FlatKind", 29), &r, Form(kDrvPath, "SesDrvInfo", 1, "")));
    EXPECT_TRUE(m_reports.contains("External library called by Zembrol caused an exception"));
}

// Outside data naming a library outside the driver folder, also one in a
// folder that a registration by code gave: nothing loads, the data stays
// with the refnum and is written back unchanged.
TEST_F(FlattenedSessionTest, LibrariesOutsideTheDriverFolderLoadNothingAndKeepTheData) {
    PlaceDriver("elsewhere");
    PlaceDriver("codedir");
    uint32_t code = 0;
    // Registering by code makes codedir known to the process, which must not open it to paths that
    // come from data.
    ASSERT_EQ(mgNoErr, UDRegisterSesnKind(nullptr, 1, L("CodeKind"), L("C"), 21, &code, -1, L("codedir/drv.so"), 1,
                                          L("SesDrvOpen"), L("SesDrvClose")));
    int k = 0;
    for (char const* path : {"elsewhere/drv.so", "codedir/drv.so"}) {
        SCOPED_TRACE(path);
        // A new kind for each path, so the second round can't find a class left by the first.
        std::string const kind = "OutKind" + std::to_string(k++);
        TDR const type = Type("Cam", kind.c_str(), 29);
        Bytes const in = Form(path, "SesDrvInfo", 2, "kept bytes");
        uint32_t r = 0;
        m_reports.clear();
        // Success although nothing was loaded: the refnum is made and carries the data.
        ASSERT_EQ(mgNoErr, Unflatten(type, &r, in));
        EXPECT_EQ(0, Count(kDrvInfos));
        EXPECT_EQ(0, Count(kDrvRestores));
        EXPECT_TRUE(m_reports.contains("Don't have a flatten function"));
        ASSERT_NE(nullptr, RefObjFindIndex(r));
        Flat const again = Flatten(type, r);
        // Compared with the whole input, so path, info name and option must survive along with the
        // data.
        EXPECT_EQ(in, again.bytes);
        EXPECT_EQ(again.sized, again.written);
    }
}

TEST_F(FlattenedSessionTest, BadInput) {
    uint32_t r = 0;
    EXPECT_EQ(mgArgErr, GMUnflattenSesn(Type(), &r, nullptr));
    Bytes const full = Form(kDrvPath, "SesDrvInfo", 1, "data");
    // The cuts leave nothing, part of the first length, little more than that length, and
    // everything but the last data byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{9}, full.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_NE(mgNoErr, Unflatten(Type("Cam", "CutKind", 29), &r, Bytes(full.begin(), full.begin() + cut)));
    }
    Bytes huge;
    // A length near the int32 maximum with no bytes after it must fail as an error, not be taken
    // as a size to trust.
    PutI32(&huge, 0x7FFFFFF0);
    EXPECT_NE(mgNoErr, Unflatten(Type("Cam", "CutKind", 29), &r, huge));
    // An unknown class without path or info name: 2, the data kept.
    EXPECT_EQ(mgNoErr, Unflatten(Type("Cam", "BareKind", 29), &r, Form("", "", 1, "d")));
    EXPECT_EQ(0, Count(kDrvInfos));
    std::string out;
    EXPECT_EQ(mgNoErr, JoinLibraryPath(&out, "a", "b"));
    EXPECT_EQ("ab", out) << "a one-character directory takes no separator";
    // A separator already at the end isn't doubled.
    EXPECT_EQ(mgNoErr, JoinLibraryPath(&out, "dir/", "b"));
    EXPECT_EQ("dir/b", out);
    // A null name still gives the directory with its separator.
    EXPECT_EQ(mgNoErr, JoinLibraryPath(&out, "dir", nullptr));
    EXPECT_EQ("dir/", out);
    EXPECT_EQ(mgArgErr, JoinLibraryPath(nullptr, "a", "b"));
}

}  // namespace ZB_FILE_LOCAL
