// A VI's reference to its library: its saved record at every alignment of
// the output, read back as the same identity once per library, refused when
// cut or counting less than nothing; the owning library it patches in and
// the bad states that follow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LibraryGraphSupport.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "linker/registry/LinkRefRegistry.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "linker/registry/LinkRefTypes.h"
#include "project/library/ProjectLibraryServices.h"
#include "project/library/VIToLibRef.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out and leaves the handle with the buffer, so nothing is disposed of here. A
// buffer without a handle gives an empty vector.
Bytes HeldBytes(HandleOutputBuf& out) {
    DSHandle const h = out.GetHandle(false);
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
}

class VIToLibRefTest : public LibraryGraphTest {
protected:
    // The services are installed before the registrars run, and the tests rely on both: reading a
    // record needs the registered kind, and the state checks go through the installed hooks.
    void SetUp() override {
        LibraryGraphTest::SetUp();
        InstallProjectLibraryServices();
        // The linker's start registers the library's reference kind.
        RunLinkRefTypeRegistrars();
    }
    // A VI of the name with its link object, at the path.
    LinkObj* LinkedVI(std::string const& name, std::initializer_list<std::string> path) {
        // An empty list gives a null path, so the VI is known by name and context alone.
        OwnedPath const p(path.size() ? NewPath(0, path) : nullptr);
        VirtualInstrument* const vi = NewVIOfType(VirtualInstrument::kStandardVI, Ident(name, Context(), p.get()));
        MgErr err = mgNoErr;
        // The link object takes the VI's own identity, so the two start out equal; the renaming
        // test checks that they stay so.
        LinkObj* const obj = NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity());
        EXPECT_EQ(err, mgNoErr);
        return obj;
    }
    // The name is always "lib", so two identities from here can differ only in their path.
    LinkIdentity LibraryIdent(std::initializer_list<std::string> path) const {
        OwnedPath const p(path.size() ? NewPath(0, path) : nullptr);
        return Ident("lib", Context(), p.get());
    }
    // Null entries in the reference list are passed over, and references of other kinds are left
    // out.
    static std::vector<LinkRef*> LibraryRefs(LinkObj* obj) {
        std::vector<LinkRef*> out;
        for (LinkRef* ref : obj->GetRefs())
            if (ref && ref->InheritsFrom(kLibRefVIToLib))
                out.push_back(ref);
        return out;
    }
    // The record of the VI's reference written after `offset` bytes.
    static Bytes Saved(LinkRef const* ref, int offset, Bytes* path) {
        // Starting at 1 proves that a later mgNoErr was written by the call.
        MgErr err = 1;
        std::unique_ptr<LinkRefSaveInfo> const record(ref->CreateSaveInfo(&err, 0));
        EXPECT_EQ(err, mgNoErr);
        if (!record)
            return {};
        HandleOutputBuf out(0);
        ZBDataWriter writer(&out, gZBVersion, 0, kBigEndianizer);
        // The filler moves the record's start so that its padding depends on the offset. Its value
        // differs from the zero used as padding, so the two can't be confused.
        for (int i = 0; i < offset; ++i)
            writer.WriteU8(0xEE);
        EXPECT_EQ(record->Flatten(&writer), mgNoErr);
        // The record's path is also written alone into a fresh buffer, which gives the caller the
        // exact bytes to expect at the record's end.
        HandleOutputBuf pathOut(0);
        ZBDataWriter pathWriter(&pathOut, gZBVersion, 0, kBigEndianizer);
        pathWriter.WritePath(record->m_path);
        *path = HeldBytes(pathOut);
        EXPECT_TRUE(FIsAPathOfType(record->m_path, fRelPath)) << "relative to the VI";
        return HeldBytes(out);
    }
    // UnFlatten over the bytes after `skip` of them (the code read).
    static MgErr Read(Bytes const& bytes, std::size_t skip, LinkObj* refer) {
        MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ZBDataReader reader(&input, gZBVersion, nullptr, 0, kBigEndianizer);
        // The skipped bytes are read, not cut off, so the reader stands at the same position as
        // the writer did and finds the same padding.
        for (std::size_t i = 0; i < skip; ++i)
            reader.ReadU8();
        return VIToLibRef::UnFlatten(&reader, refer, nullptr);
    }

    // Built before SetUp installs the hooks and destroyed after TearDown, so the installed slots
    // don't reach other tests.
    HookSlotsRestored m_restored;
};

TEST_F(VIToLibRefTest, TheLibrariesRegisterTheRecordWithItsReaders) {
    LinkRefReg const* const reg = LinkRefReg::Find(kLibRefVIToLib);
    ASSERT_NE(reg, nullptr);
    // This is the same function that the fixture's Read calls directly.
    EXPECT_EQ(reg->UnFlatten(), VIToLibRef::UnFlatten);
    EXPECT_EQ(reg->SaveInfoReader(), BasicLinkSaveInfo::Read);
}

TEST_F(VIToLibRefTest, TheRecordIsAlignedOnTheOutputAndReadsBackAsTheSameIdentityOnce) {
    LinkObj* const vi = LinkedVI("vi", {"a", "b", "vi"});
    LinkIdentity const library = LibraryIdent({"a", "lib"});
    auto* const ref = new VIToLibRef(library, vi);
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    // Offsets 0 to 3 cover every remainder modulo 4. At offset 1 the code ends at byte 5, three
    // zeros pad to 8, the count 1 takes bytes 8 to 11, and the length 3 with "lib" takes 12 to 15,
    // so the path starts at 16.
    for (int offset = 0; offset < 4; ++offset) {
        Bytes path;
        Bytes const bytes = Saved(ref, offset, &path);
        Bytes expected(static_cast<std::size_t>(offset), 0xEE);
        for (char c : std::string("VILB"))
            expected.push_back(static_cast<uint8_t>(c));
        while (expected.size() % 4)
            expected.push_back(0);
        for (uint8_t b : {uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{'l'}, uint8_t{'i'}, uint8_t{'b'}})
            expected.push_back(b);
        // The path must start at an even position. Count, length byte and three letters make 8
        // bytes after a multiple of 4, so this name needs no padding; one of four letters would
        // need one byte.
        while (expected.size() % 2)
            expected.push_back(0);
        expected.insert(expected.end(), path.begin(), path.end());
        EXPECT_EQ(bytes, expected) << "at offset " << offset;
    }
    Bytes path;
    Bytes const bytes = Saved(ref, 1, &path);
    // The original must go first, or the record read below would count as redundant and nothing
    // new would be made.
    ref->RemoveNoRecurse();
    ASSERT_TRUE(LibraryRefs(vi).empty());
    // Five bytes are skipped: one of filler and the four of the code.
    ASSERT_EQ(Read(bytes, 5, vi), mgNoErr);
    std::vector<LinkRef*> refs = LibraryRefs(vi);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_TRUE(refs[0]->Identity() == library);
    EXPECT_EQ(FindVIToLibRefInList(vi->GetRefs(), library), refs[0]);
    // The path was saved relative to the VI, so this shows that reading joined it with the VI's
    // place again, giving a, lib from a VI at a, b, vi.
    EXPECT_EQ(FPathCmp(refs[0]->Identity().GetPath(), library.GetPath()), 0);
    // A second record for the library is dropped.
    CapturedReports reports;
    // Dropping the duplicate is not an error: the call succeeds, the count stays at 1 and only a
    // report tells of it.
    EXPECT_EQ(Read(bytes, 5, vi), mgNoErr);
    EXPECT_EQ(LibraryRefs(vi).size(), 1u);
    EXPECT_TRUE(reports.contains("Purging redundant VILB reference from "));
}

TEST_F(VIToLibRefTest, ACutRecordOrANegativeCountIsRefusedAndMakesNothing) {
    LinkObj* const vi = LinkedVI("vi", {"a", "b", "vi"});
    auto* const ref = new VIToLibRef(LibraryIdent({"a", "lib"}), vi);
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    Bytes path;
    Bytes const whole = Saved(ref, 0, &path);
    ref->RemoveNoRecurse();
    // The shortest cut holds just the code and the longest lacks only the last byte. Each must
    // fail without leaving a half-made reference on the VI.
    for (std::size_t n = 4; n < whole.size(); ++n) {
        Bytes const cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(Read(cut, 4, vi), mgNoErr) << n << " bytes";
        EXPECT_TRUE(LibraryRefs(vi).empty()) << n << " bytes";
    }
    Bytes negative = whole;
    // At offset 0 the count fills bytes 4 to 7, high byte first. Setting byte 4 turns 1 into
    // 0xFF000001, which is -16777215 as a signed number.
    negative[4] = 0xFF;
    EXPECT_EQ(Read(negative, 4, vi), 4);
    Bytes tooMany = whole;
    // Now the count is 0x00007F01, or 32513 names, far more than the remaining bytes can hold; it
    // gives the same error 4.
    tooMany[6] = 0x7F;
    EXPECT_EQ(Read(tooMany, 4, vi), 4);
    EXPECT_TRUE(LibraryRefs(vi).empty());
    EXPECT_EQ(VIToLibRef::UnFlatten(nullptr, vi, nullptr), mgArgErr);
}

TEST_F(VIToLibRefTest, ThePatchedLibraryOwnsTheVIAndDecidesItsBadState) {
    LinkObj* const obj = LinkedVI("vi", {});
    VirtualInstrument* const vi = static_cast<VILinkObj*>(obj)->GetVI();
    LinkIdentity const library = LibraryIdent({});
    // Creating the reference only records the library's name; the VI has no owner until the
    // reference is patched.
    ASSERT_EQ(CreateVIToLibRef(library, obj), mgNoErr);
    EXPECT_EQ(vi->GetOwningLibrary(), nullptr);
    EXPECT_EQ(vi->GetBadState(1, 0, 0), 6) << "the library is not in memory";
    EXPECT_EQ(gVILinkHooks.libraryState.load()(library), -1);

    // The name is the one the reference holds, so the hook that answered -1 for this identity now
    // finds a library.
    ZBLibrary* const lib = MakeLibrary({"lib"});
    std::vector<LinkRef*> const refs = LibraryRefs(obj);
    ASSERT_EQ(refs.size(), 1u);
    ASSERT_EQ(refs[0]->Patch(lib), mgNoErr);
    EXPECT_EQ(refs[0]->GetRefee(), lib);
    EXPECT_EQ(vi->GetOwningLibrary(), lib);
    EXPECT_EQ(gVILinkHooks.libraryState.load()(library), 1) << "a good library";
    // Belonging and being listed are separate: the reference makes the library the VI's owner, but
    // the library's own list lacks the VI, so the member state is 0 and the bad state moves from 6
    // to 7.
    EXPECT_EQ(gVILinkHooks.libraryMemberState.load()(lib, vi, 0, 0), 0);
    EXPECT_EQ(vi->GetBadState(1, 0, 0), 7) << "the library does not list the VI";
    EXPECT_TRUE(refs[0]->DoesBadRefeeCauseBadRefer());
    // Patching with null undoes the ownership as well, so the VI keeps no pointer to the library.
    ASSERT_EQ(refs[0]->Patch(nullptr), mgNoErr);
    EXPECT_EQ(vi->GetOwningLibrary(), nullptr);
}

TEST_F(VIToLibRefTest, ALibrarysNewNameRenamesItsVIAndMarksItModified) {
    LinkObj* const obj = LinkedVI("vi", {});
    VirtualInstrument* const vi = static_cast<VILinkObj*>(obj)->GetVI();
    ASSERT_EQ(CreateVIToLibRef(LibraryIdent({}), obj), mgNoErr);
    // The checked at() throws if no reference was made, where a plain index would read past the
    // end.
    LinkRef* const ref = LibraryRefs(obj).at(0);
    auto named = [&](std::vector<std::string> const& names) {
        CPStrList list;
        for (std::string const& n : names)
            EXPECT_EQ(list.Insert(PStrOf(n).data(), -1), mgNoErr);
        return LinkIdentity(list, Context(), nullptr, LinkIdentity::kArchiveUnknown);
    };
    // The cases run in order on one reference, so each starts from the name the last one left. The
    // second repeats lib2 and still expects a report, while the third changes the name with modify
    // 0 and expects none: the flag decides the marking, not the change. A null mask means no
    // report.
    struct Case {
        std::vector<std::string> library;
        int32_t modify;
        std::vector<std::string> vi;
        char const* mask;
    } const cases[] = {
        {{"lib2"}, 1, {"lib2", "vi"}, "modMask 10200000"},
        {{"lib2"}, 1, {"lib2", "vi"}, "modMask 10000200"},
        {{"lib3"}, 0, {"lib3", "vi"}, nullptr},
        {{"lib3"}, 0, {"lib3", "vi"}, nullptr},
    };
    for (Case const& c : cases) {
        // Captured anew for each case, so a report from an earlier one can't satisfy or spoil this
        // check.
        CapturedReports reports;
        EXPECT_EQ(ref->UpdateNameCore(named(c.library), c.modify), mgNoErr);
        EXPECT_TRUE(ref->Identity() == named(c.library));
        // The VI's full name is the library's names followed by its own, and the VI and its link
        // object must both take it.
        EXPECT_TRUE(vi->Identity() == named(c.vi)) << c.vi.front();
        EXPECT_TRUE(obj->Identity() == named(c.vi)) << c.vi.front();
        if (c.mask)
            EXPECT_TRUE(reports.contains(c.mask)) << c.mask;
        else
            EXPECT_FALSE(reports.contains("modMask")) << c.library.front();
    }
}

}  // namespace ZB_FILE_LOCAL
