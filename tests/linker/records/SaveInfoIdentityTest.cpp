// A record's name and path from an identity: the path kept relative to the
// referring file, as a pseudo path, or as it is; against bytes made by hand.
#include <gtest/gtest.h>

#include "SavedRecordBytes.h"
#include "context/dirchain/ShellServices.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/VIRefSaveInfo.h"
#include "manager/report/FourCharCode.h"
#include "support/CapturedReports.h"
#include "vi/LinkIdentity.h"

namespace ZB_FILE_LOCAL {

// High enough for the layout with a count of name segments and, in typed records, the scope and
// version words.
constexpr uint32_t kVersion = 0x08206024;

// An identity of the name segments.
LinkIdentity IdentityOf(std::initializer_list<char const*> segments, Path_t** path) {
    // The record only lends its name list, because SetNames fills the names of a record. The path
    // stays with the caller, who destroys it after the last use of the identity.
    BasicLinkSaveInfo names(0);
    SetNames(names, segments);
    return LinkIdentity(names.m_name, nullptr, path, LinkIdentity::kArchiveUnknown);
}

class SaveInfoIdentityTest : public SavedRecordTest {
protected:
    // The encoder is a slot in services shared by the whole process, so a test's own lambda would
    // otherwise stay in place for the tests that run after it.
    void TearDown() override { GetShellServices().encodePseudoPath = m_savedEncode; }
    // Initialized when the fixture is constructed, before the test body runs, so it holds the
    // encoder from before the test replaced it.
    decltype(ShellServices::encodePseudoPath) m_savedEncode = GetShellServices().encodePseudoPath;
};

// Differs from an absolute path record only in the kind word, 1 in place of 0. For {"", "a.vi"}
// the components take 1 + 5 = 6 bytes, so the size word is 10: the kind and count words add 4. The
// empty first component goes with a file in the same folder as the referring one.
Golden& RelPath(Golden& g, std::initializer_list<std::string> parts) {
    uint32_t bytes = 0;
    for (std::string const& s : parts)
        bytes += 1 + uint32_t(s.size());
    g.Code("PTH0").U32(4 + bytes).U16(1).U16(uint16_t(parts.size()));
    for (std::string const& s : parts)
        g.PStr(s);
    return g;
}

TEST_F(SaveInfoIdentityTest, ThePathIsStoredRelativeToTheReferringFileOrKept) {
    // Without an encoder no pseudo path can be made, so the result depends on the path and the
    // base alone.
    GetShellServices().encodePseudoPath = nullptr;
    struct Case {
        char const* name;
        std::initializer_list<char const*> path;  // empty: no path
        std::initializer_list<char const*> base;  // empty: no base
        Golden path_bytes;
    };
    Golden rel;
    RelPath(rel, {"", "a.vi"});
    Golden none;
    none.NullPath();
    Golden abs;
    abs.AbsPath({"d", "a.vi"});
    Case const cases[] = {
        {"no path", {}, {"c", "x", "caller.vi"}, none},
        {"beside the referring file", {"c", "x", "a.vi"}, {"c", "x", "caller.vi"}, rel},
        {"no element shared with the base", {"d", "a.vi"}, {"c", "x", "caller.vi"}, abs},
        {"no base", {"d", "a.vi"}, {}, abs},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty list becomes a null path, apart from a path with no components. The same holds
        // for the base below.
        Path_t** path = c.path.size() ? AbsPath(c.path) : nullptr;
        Path_t** base = c.base.size() ? AbsPath(c.base) : nullptr;
        BasicLinkSaveInfo r(FourCharCode("VIVI"));
        EXPECT_EQ(r.SetIdentity(IdentityOf({"lib.lvlib", "a.vi"}, path), base), mgNoErr);
        Golden g;
        // The code, the count and the two names take 4 + 4 + 10 + 5 = 23 bytes, so Align(2) adds
        // one zero and the path begins at offset 24. The padding has to be added before the path
        // bytes, which are built separately and know nothing of their offset.
        g.Code("VIVI").Align(4).Names({"lib.lvlib", "a.vi"}).Align(2);
        RecordBytes expected = g.Bytes();
        expected.insert(expected.end(), c.path_bytes.Bytes().begin(), c.path_bytes.Bytes().end());
        EXPECT_EQ(Flattened(r, kVersion), expected);
        FDestroyPath(&path);
        FDestroyPath(&base);
    }
}

TEST_F(SaveInfoIdentityTest, AFolderOfThePseudoPathTableIsStoredAsItsMarker) {
    // Static so that the lambda can set it without a capture; a capturing lambda would not convert
    // to a plain function pointer. The start value -1 tells an encoder that was never called from
    // one called with some kinds value.
    static int32_t s_kinds = -1;
    // Stands in for the real encoder: it ignores the path it is given and builds a marker followed
    // by the file name in the output path.
    GetShellServices().encodePseudoPath = [](Path_t**, Path_t** out, int32_t kinds, DirChain const*) {
        s_kinds = kinds;
        FAppendCStrName(out, "<vilib>");
        FAppendCStrName(out, "a.vi");
        return MgErr{mgNoErr};
    };
    Path_t** path = AbsPath({"c", "ql-rt", "vi.lib", "a.vi"});
    Path_t** base = AbsPath({"c", "caller.vi"});
    BasicLinkSaveInfo r(FourCharCode("VIVI"));
    EXPECT_EQ(r.SetIdentity(IdentityOf({"a.vi"}, path), base), mgNoErr);
    EXPECT_EQ(s_kinds, 1);
    Golden g;
    // The path and the base share their first element, so a relative path was possible. The
    // expected record is absolute with the marker as its first component: an encoded pseudo path
    // goes before the base.
    g.Code("VIVI").Align(4).Names({"a.vi"}).Align(2).AbsPath({"<vilib>", "a.vi"});
    EXPECT_EQ(Flattened(r, kVersion), g.Bytes());
    FDestroyPath(&path);
    FDestroyPath(&base);
}

TEST_F(SaveInfoIdentityTest, AnUnmatchedPseudoPathFallsBackToTheBase) {
    // Reports success but leaves the output path as it got it. The record must therefore tell a
    // match by what was written to the output and not by the error code.
    GetShellServices().encodePseudoPath = [](Path_t**, Path_t**, int32_t, DirChain const*) { return MgErr{mgNoErr}; };
    Path_t** path = AbsPath({"c", "x", "a.vi"});
    Path_t** base = AbsPath({"c", "x", "caller.vi"});
    BasicLinkSaveInfo r(FourCharCode("VIVI"));
    EXPECT_EQ(r.SetIdentity(IdentityOf({"a.vi"}, path), base), mgNoErr);
    Golden g;
    g.Code("VIVI").Align(4).Names({"a.vi"}).Align(2);
    RelPath(g, {"", "a.vi"});
    EXPECT_EQ(Flattened(r, kVersion), g.Bytes());
    FDestroyPath(&path);
    FDestroyPath(&base);
}

TEST_F(SaveInfoIdentityTest, AnExternalFunctionTakesItsLibraryFunctionAndConventionFromTheLinkerName) {
    GetShellServices().encodePseudoPath = nullptr;
    ExtFuncLinkSaveInfo r(FourCharCode("XFun"));
    // The three segments are taken apart: the first stays as the record's only name, the second
    // becomes the function name and the third, "D", gives calling convention 1.
    EXPECT_EQ(r.SetIdentityFromLinkerName(IdentityOf({"libm.so", "cos", "D"}, nullptr), nullptr), mgNoErr);
    EXPECT_EQ(Names(r), std::vector<std::string>{"libm.so"});
    // The function name is a Pascal string: byte 0 is the length and the text starts at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(r.m_funcName + 1), r.m_funcName[0]), "cos");
    EXPECT_EQ(r.m_callConv, 1);
    EXPECT_EQ(r.m_wildcardLib, 0);
    EXPECT_EQ(r.m_path, nullptr);
}

TEST_F(SaveInfoIdentityTest, AVIReferenceRecordIsFilledAndAnOutOfStepOneIsReportedAndSavedAsItIs) {
    GetShellServices().encodePseudoPath = nullptr;
    Path_t** path = AbsPath({"c", "x", "a.vi"});
    Path_t** base = AbsPath({"c", "x", "caller.vi"});
    LinkIdentity const id = IdentityOf({"a.vi"}, path);
    // Shares the path with the first identity, so the name is the only difference the check can
    // find.
    LinkIdentity const renamed = IdentityOf({"b.vi"}, path);
    VILinkRefInfo const info(1, 2, 3, 4, 5, FourCharCode("ABCD"), FourCharCode("EFGH"), 7);
    TDR const td = FlatTD({0x00, 0x04, 0x00, 0x03});
    struct Case {
        char const* name;
        LinkIdentity const* refee;
        bool descriptorsEqual;
        bool reported;
    };
    Case const cases[] = {
        {"unpatched", nullptr, true, false},
        {"in step", &id, true, false},
        {"refee renamed", &renamed, true, true},
        {"descriptor changed", &id, false, true},
    };
    // The four cases expect the same bytes and the same fields; only the report differs. With the
    // renamed refee the record still has to hold "a.vi", the name from the identity, and not
    // "b.vi".
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a report from an earlier one cannot satisfy the check.
        CapturedReports reports;
        TypedLinkSaveInfo r(FourCharCode("VIVI"));
        EXPECT_EQ(FillVIRefSaveInfo({id, c.refee, c.descriptorsEqual, base, info, td}, &r), mgNoErr);
        EXPECT_EQ(reports.contains("out of sync during save"), c.reported);
        EXPECT_EQ(r.m_viInfo, info);
        EXPECT_EQ(r.m_descriptor, td);
        Golden g;
        g.Code("VIVI").Align(4).Names({"a.vi"}).Align(2);
        RelPath(g, {"", "a.vi"});
        // The descriptor as a type list: one record, its four flat bytes, then a list of one type
        // with index 0.
        g.U32(1).Raw({0x00, 0x04, 0x00, 0x03}).U16(1).U16(0);
        g.U32(1).U16(2).U16(3).U16(4).U16(5).Code("ABCD").Code("EFGH").I32(7);
        EXPECT_EQ(Flattened(r, kVersion), g.Bytes());
    }
    FDestroyPath(&path);
    FDestroyPath(&base);
}

}  // namespace ZB_FILE_LOCAL
