#include "manager/path/PathManager.h"

#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

#include "manager/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ZB_FILE_LOCAL {

using PathValidity = ZoneTest;
using PathCreation = ZoneTest;
using PathQueries = ZoneTest;
using PathComponents = ZoneTest;
using PathNormalize = ZoneTest;
using PathCompose = ZoneTest;
using PathCompare = ZoneTest;

using Names_t = std::vector<std::string>;

TEST_F(PathValidity, TestsByTypeAndCount) {
    struct Case {
        int type, count;
        bool isAPath, isAPathOrNot, isAbs, isEmpty;
    } cases[] = {
        {0, 0, true, true, true, true},    {0, 2, true, true, true, false},
        {1, 0, true, true, false, true},   {1, 1, true, true, false, false},
        {2, 0, false, true, false, false}, {3, 1, false, true, false, false},
        {4, 0, false, false, false, false}, {-1, 0, false, false, false, false},
        {0, -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        OwnedPath p(NewPath(0, {}));
        (*p.get())->type = static_cast<int16_t>(c.type);
        (*p.get())->count = static_cast<int16_t>(c.count);
        EXPECT_EQ(bool(FIsAPath(p.get())), c.isAPath) << c.type << "/" << c.count;
        EXPECT_EQ(bool(FIsAPathOrNotAPath(p.get())), c.isAPathOrNot) << c.type << "/" << c.count;
        EXPECT_EQ(bool(FIsAbsPath(p.get())), c.isAbs) << c.type << "/" << c.count;
        EXPECT_EQ(bool(FIsEmptyPath(p.get())), c.isEmpty) << c.type << "/" << c.count;
    }
    EXPECT_FALSE(FIsAPath(nullptr));
    EXPECT_FALSE(FIsAPathOrNotAPath(nullptr));
    EXPECT_FALSE(FIsAbsPath(nullptr));
    EXPECT_FALSE(FIsEmptyPath(nullptr));
    OwnedPath rel = Owned(1, {"a"});
    EXPECT_TRUE(FIsAPathOfType(rel.get(), 1));
    EXPECT_FALSE(FIsAPathOfType(rel.get(), 0));
}

TEST_F(PathCreation, EmptyAndNotAPath) {
    OwnedPath p(FEmptyPath(nullptr));
    ASSERT_TRUE(p);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(p.get())), 4);
    EXPECT_EQ(Type(p.get()), fAbsPath);
    EXPECT_EQ((*p.get())->count, 0);

    OwnedPath q = Owned(0, {"abc", "de"});
    EXPECT_EQ(FNotAPath(q.get()), q.get());
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(q.get())), 4);
    EXPECT_EQ(Type(q.get()), fNotAPath);
    EXPECT_EQ((*q.get())->count, 0);
}

TEST_F(PathCreation, MakePath) {
    PName a("a"), b("bc"), empty("");
    OwnedPath abs(FMakePath(nullptr, fAbsPath, a.bytes, b.bytes, nullptr));
    ASSERT_TRUE(abs);
    EXPECT_EQ(Type(abs.get()), fAbsPath);
    EXPECT_EQ(Names(abs.get()), (Names_t{"a", "bc"}));
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(abs.get())), 4 + 2 + 3);

    OwnedPath rel(FMakePath(nullptr, fRelPath, nullptr));
    ASSERT_TRUE(rel);
    EXPECT_TRUE(FIsEmptyPath(rel.get()));
    EXPECT_EQ(Type(rel.get()), fRelPath);

    // Names are stored as given, without normalisation.
    OwnedPath up(FMakePath(nullptr, fRelPath, a.bytes, empty.bytes, nullptr));
    EXPECT_EQ(Names(up.get()), (Names_t{"a", ""}));

    EXPECT_EQ(FMakePath(nullptr, fAbsPath, empty.bytes, nullptr), nullptr);
    EXPECT_EQ(FMakePath(nullptr, 5, a.bytes, nullptr), nullptr);
    EXPECT_EQ(FMakePath(nullptr, -1, a.bytes, nullptr), nullptr);

    // An existing handle is resized and reused.
    Path_t** same = FMakePath(rel.get(), fAbsPath, b.bytes, nullptr);
    EXPECT_EQ(same, rel.get());
    EXPECT_EQ(Names(rel.get()), (Names_t{"bc"}));
    EXPECT_EQ(Type(rel.get()), fAbsPath);

    // An invalid handle is left alone.
    (*abs.get())->type = 9;
    EXPECT_EQ(FMakePath(abs.get(), fRelPath, a.bytes, nullptr), nullptr);
    EXPECT_EQ((*abs.get())->type, 9);
    (*abs.get())->type = 0;

    OwnedPath unc(FMakePath(nullptr, fUNCPath, PName("\\\\srv\\share").bytes, a.bytes, nullptr));
    EXPECT_EQ(Type(unc.get()), fUNCPath);
    EXPECT_FALSE(FIsAPath(unc.get()));
    EXPECT_TRUE(FIsAPathOrNotAPath(unc.get()));
}

TEST_F(PathCreation, DestroyAndDispose) {
    CapturedReports reports;
    EXPECT_EQ(FDestroyPath(nullptr), 0);
    EXPECT_TRUE(reports.contains("This is a noop."));
    EXPECT_EQ(reports.last().level, kDWarnInternal);

    Path_t** none = nullptr;
    EXPECT_EQ(FDestroyPath(&none), 0);
    Path_t** p = NewPath(0, {"a"});
    EXPECT_EQ(FDestroyPath(&p), 0);
    EXPECT_EQ(p, nullptr);

    reports.clear();
    EXPECT_EQ(FDisposePath(NewPath(1, {})), 0);
    EXPECT_TRUE(reports.contains("FDisposePath is deprecated within ZB code; use FDestroyPath instead."));
}

TEST_F(PathCreation, Copies) {
    OwnedPath src = Owned(0, {"x", "yz"});
    Path_t** var = src.get();
    ASSERT_EQ(FPathToPath(&var), 0);
    OwnedPath copy(var);
    EXPECT_NE(copy.get(), src.get());
    EXPECT_TRUE(FPathEqual(copy.get(), src.get()));

    Path_t** bad = NewPath(0, {});
    (*bad)->type = 7;
    Path_t** badVar = bad;
    EXPECT_EQ(FPathToPath(&badVar), mgArgErr);
    EXPECT_EQ(badVar, nullptr);
    FDestroyPath(&bad);

    OwnedPath dst = Owned(1, {"a", "b", "c", "d"});
    EXPECT_EQ(FPathCpy(nullptr, src.get()), mgArgErr);
    EXPECT_EQ(FPathCpy(dst.get(), nullptr), mgArgErr);
    EXPECT_EQ(FPathCpy(dst.get(), dst.get()), 0);
    EXPECT_EQ(FPathCpy(dst.get(), src.get()), 0);
    EXPECT_EQ(Names(dst.get()), (Names_t{"x", "yz"}));
    EXPECT_EQ(Type(dst.get()), fAbsPath);

    Path_t** target = nullptr;
    EXPECT_EQ(FPathCopyOrDestroy(src.get(), &target), 0);
    OwnedPath made(target);
    EXPECT_TRUE(FPathEqual(made.get(), src.get()));
    target = made.release();
    EXPECT_EQ(FPathCopyOrDestroy(nullptr, &target), 0);
    EXPECT_EQ(target, nullptr);
}

TEST_F(PathQueries, TypeDepthAndSize) {
    OwnedPath p = Owned(0, {"ab", "c"});
    int32_t type = -1;
    EXPECT_EQ(FGetPathType(p.get(), &type), 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(FGetPathType(nullptr, &type), mgArgErr);
    EXPECT_EQ(type, fNotAPath);

    EXPECT_EQ(FSetPathType(p.get(), fRelPath), 0);
    EXPECT_EQ(Type(p.get()), fRelPath);
    EXPECT_EQ(FSetPathType(p.get(), fUNCPath), 0);
    EXPECT_EQ(FSetPathType(p.get(), fAbsPath), mgArgErr);  // a network path is no FIsAPath
    (*p.get())->type = fAbsPath;
    EXPECT_EQ(FSetPathType(p.get(), fNotAPath), mgArgErr);
    EXPECT_EQ(FSetPathType(p.get(), 4), mgArgErr);

    EXPECT_EQ(FDepth(p.get()), 2);
    EXPECT_EQ(FDepth(nullptr), -1);
    EXPECT_EQ(FPathDataSize(p.get()), 4 + 3 + 2);

    CapturedReports reports;
    EXPECT_EQ(FPathDataSize(nullptr), 0);
    EXPECT_TRUE(reports.contains("bad path"));
    EXPECT_EQ(reports.last().level, kDWarn);

    EXPECT_EQ(FShrinkPath(p.get()), 5);
    EXPECT_TRUE(FIsEmptyPath(p.get()));
    EXPECT_EQ(FShrinkPath(p.get()), 0);
    EXPECT_EQ(FPathToURL(p.get(), nullptr), fnfErr);
}

TEST_F(PathQueries, ComponentsRunningPastTheHandleAreBad) {
    OwnedPath p = Owned(0, {"ab"});
    (*p.get())->count = 2;  // a second component that is not there
    EXPECT_EQ(FDepth(p.get()), 2);
    unsigned char name[256];
    EXPECT_EQ(FNthName(p.get(), 1, name), mgArgErr);
    EXPECT_EQ(FAppendName(p.get(), PName("x")), mgArgErr);
    EXPECT_EQ(FNormalizePath(p.get()), mgArgErr);
    OwnedPath q = Owned(0, {"ab"});
    EXPECT_EQ(FPathCmp(p.get(), q.get()), -1);
}

TEST_F(PathComponents, AppendName) {
    OwnedPath abs = Owned(0, {"a"});
    EXPECT_EQ(FAppendName(abs.get(), PName("")), mgArgErr);
    EXPECT_EQ(FAppendName(abs.get(), nullptr), mgArgErr);
    EXPECT_EQ(FAppendName(abs.get(), PName("bc")), 0);
    EXPECT_EQ(Names(abs.get()), (Names_t{"a", "bc"}));
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(abs.get())), 4 + 2 + 3);

    OwnedPath rel = Owned(1, {"a"});
    EXPECT_EQ(FAppendName(rel.get(), PName("")), 0);
    EXPECT_EQ(Names(rel.get()), (Names_t{"a", ""}));

    OwnedPath unc = Owned(3, {"\\\\s\\h"});
    EXPECT_EQ(FAppendName(unc.get(), PName("x")), mgArgErr);  // not FIsAPath

    EXPECT_EQ(FAppendCStrName(rel.get(), "cstr"), 0);
    EXPECT_EQ(FAppendCStrName(abs.get(), ""), mgArgErr);
    EXPECT_EQ(FAppendCStrName(abs.get(), nullptr), mgArgErr);
    const std::string longName(300, 'n');
    EXPECT_EQ(FAppendCStrName(abs.get(), longName.c_str()), 0);
    EXPECT_EQ(Names(abs.get()).back(), std::string(255, 'n'));
}

TEST_F(PathComponents, AppendStopsAtTheMostComponents) {
    // A relative path of kMaxPathComponents - 1 up-level components.
    OwnedPath p(FNewPathHandle(4 + kMaxPathComponents - 1));
    (*p.get())->type = fRelPath;
    (*p.get())->count = static_cast<int16_t>(kMaxPathComponents - 1);
    PName x("x");
    EXPECT_EQ(FAppendName(p.get(), x), 0);
    EXPECT_EQ(FDepth(p.get()), kMaxPathComponents);
    EXPECT_EQ(FAppendName(p.get(), x), mgArgErr);
    EXPECT_EQ(FDepth(p.get()), kMaxPathComponents);
    EXPECT_EQ(FPathDataSize(p.get()), 4 + kMaxPathComponents + 1);
}

TEST_F(PathComponents, DirNameAndVolume) {
    OwnedPath p = Owned(0, {"vol", "dir", "file"});
    OwnedPath out = Owned(1, {"zzz"});
    EXPECT_EQ(FDirName(p.get(), out.get()), 0);
    EXPECT_EQ(Names(out.get()), (Names_t{"vol", "dir"}));
    EXPECT_EQ(Type(out.get()), fAbsPath);
    EXPECT_EQ(FDirName(p.get(), p.get()), 0);
    EXPECT_EQ(Names(p.get()), (Names_t{"vol", "dir"}));

    OwnedPath empty = Owned(0, {});
    OwnedPath untouched = Owned(1, {"keep"});
    EXPECT_EQ(FDirName(empty.get(), untouched.get()), mgArgErr);
    EXPECT_EQ(Names(untouched.get()), (Names_t{"keep"}));
    EXPECT_EQ(Type(untouched.get()), fRelPath);

    EXPECT_EQ(FVolName(p.get(), out.get()), 0);
    EXPECT_EQ(Names(out.get()), (Names_t{"vol"}));
    EXPECT_EQ(FVolName(p.get(), p.get()), 0);
    EXPECT_EQ(Names(p.get()), (Names_t{"vol"}));
    OwnedPath rel = Owned(1, {"a"});
    EXPECT_EQ(FVolName(rel.get(), out.get()), mgArgErr);
    EXPECT_EQ(FVolName(empty.get(), out.get()), mgArgErr);
}

TEST_F(PathComponents, Names) {
    OwnedPath p = Owned(0, {"first", "mid", "last"});
    unsigned char buf[256];
    EXPECT_EQ(FNamePtr(p.get(), buf), 0);
    EXPECT_EQ(FromPStr(buf), "last");
    EXPECT_EQ(FromPStr(FLastNamePtr(p.get())), "last");

    struct Case {
        int32_t index;
        MgErr err;
        std::string name;
    } cases[] = {{0, 0, "first"}, {2, 0, "last"},  {-1, 0, "last"},     {-3, 0, "first"},
                 {3, mgArgErr, ""}, {-4, mgArgErr, ""}};
    for (const Case& c : cases) {
        buf[0] = 0;
        EXPECT_EQ(FNthName(p.get(), c.index, buf), c.err) << c.index;
        if (c.err == 0) {
            EXPECT_EQ(FromPStr(buf), c.name) << c.index;
        }
    }

    OwnedPath empty = Owned(1, {});
    buf[0] = 9;
    EXPECT_EQ(FNamePtr(empty.get(), buf), mgArgErr);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(FLastNamePtr(empty.get()), nullptr);

    UHandle h = DSNewHandle(1);
    EXPECT_EQ(FName(p.get(), h), 0);
    EXPECT_EQ(DSGetHandleSize(h), 5);
    EXPECT_EQ(FromPStr(*h), "last");
    EXPECT_EQ(FName(empty.get(), h), mgArgErr);
    DSDisposeHandle(h);
}

TEST_F(PathComponents, SetNthName) {
    OwnedPath p = Owned(0, {"a", "bb", "c"});
    EXPECT_EQ(FSetNthName(p.get(), PName("longer"), 1), 0);
    EXPECT_EQ(Names(p.get()), (Names_t{"a", "longer", "c"}));
    EXPECT_EQ(FSetNthName(p.get(), PName("s"), 1), 0);
    EXPECT_EQ(Names(p.get()), (Names_t{"a", "s", "c"}));
    EXPECT_EQ(FPathDataSize(p.get()), 4 + 2 + 2 + 2);
    EXPECT_EQ(FSetNthName(p.get(), PName("z"), 2), 0);
    EXPECT_EQ(Names(p.get()), (Names_t{"a", "s", "z"}));
    EXPECT_EQ(FSetNthName(p.get(), PName("z"), 3), mgArgErr);
    EXPECT_EQ(FSetNthName(p.get(), PName("z"), -1), mgArgErr);
}

TEST_F(PathComponents, FileExtension) {
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {{"a.txt", ".txt"}, {"a", ""}, {".profile", ""}, {"a.b.c", ".c"}, {"", ""}, {"dir.x", ".x"}};
    for (const Case& c : cases) {
        char ext[32] = "junk";
        FGetFileExtension(c.name, ext);
        EXPECT_STREQ(ext, c.ext) << c.name;
    }
}

struct NormCase {
    int type;
    std::initializer_list<std::string> in;
    int outType;
    Names_t out;
};

TEST_F(PathNormalize, Cases) {
    const NormCase cases[] = {
        {1, {"a", "b", "", "c"}, 1, {"a", "c"}},
        {1, {"a", "", "", "b"}, 1, {"", "b"}},
        {1, {"", "", "a"}, 1, {"", "", "a"}},
        {1, {"a", "b", "", "", "c"}, 1, {"c"}},
        {0, {"a", "b", "", "c"}, 0, {"a", "c"}},
        {0, {"a", ""}, 0, {}},
        {2, {}, 2, {}},
    };
    for (const NormCase& c : cases) {
        OwnedPath p(NewPath(c.type, c.in));
        EXPECT_EQ(FNormalizePath(p.get()), 0);
        EXPECT_EQ(Type(p.get()), c.outType);
        EXPECT_EQ(Names(p.get()), c.out);
        EXPECT_EQ(FPathDataSize(p.get()), DSGetHandleSize(reinterpret_cast<UHandle>(p.get())));
    }
    EXPECT_EQ(FNormalizePath(nullptr), mgArgErr);
}

// An absolute path that climbs above its root stays as it was and is refused.
TEST_F(PathNormalize, ClimbingAboveTheRootIsRefused) {
    const NormCase cases[] = {
        {0, {"a", "", ""}, 0, {"a", "", ""}},
        {0, {""}, 0, {""}},
        {0, {"a", "b", "", "", "", "c"}, 0, {"a", "b", "", "", "", "c"}},
        {3, {"\\\\s\\h", "", ""}, 3, {"\\\\s\\h", "", ""}},
    };
    for (const NormCase& c : cases) {
        OwnedPath p(NewPath(c.type, c.in));
        EXPECT_EQ(FNormalizePath(p.get()), mgArgErr);
        EXPECT_EQ(Type(p.get()), c.outType);
        EXPECT_EQ(Names(p.get()), c.out);
    }
}

TEST_F(PathCompose, AddPath) {
    struct Case {
        int baseType;
        std::initializer_list<std::string> base;
        int relType;
        std::initializer_list<std::string> rel;
        MgErr err;
        int outType;
        Names_t out;
    } cases[] = {
        {0, {"a", "b"}, 1, {"", "c"}, 0, 0, {"a", "c"}},
        {0, {"a"}, 1, {"", "", "x"}, mgArgErr, 0, {}},
        {1, {"r"}, 1, {"s"}, 0, 1, {"r", "s"}},
        {0, {}, 0, {"x", "y"}, 0, 0, {"x", "y"}},
        {0, {"a"}, 0, {"x"}, mgArgErr, 0, {}},
        {1, {"a"}, 0, {"x"}, mgArgErr, 0, {}},
        {3, {"\\\\s\\h"}, 1, {"x"}, mgArgErr, 0, {}},
    };
    for (const auto& c : cases) {
        OwnedPath base(NewPath(c.baseType, c.base));
        OwnedPath rel(NewPath(c.relType, c.rel));
        OwnedPath out = Owned(1, {"old"});
        EXPECT_EQ(FAddPath(base.get(), rel.get(), out.get()), c.err);
        if (c.err == 0) {
            EXPECT_EQ(Type(out.get()), c.outType);
            EXPECT_EQ(Names(out.get()), c.out);
        } else {
            EXPECT_EQ(Names(out.get()), (Names_t{"old"}));
        }
    }
}

TEST_F(PathCompose, AddPathIntoEitherArgument) {
    OwnedPath base = Owned(0, {"a", "b"});
    OwnedPath rel = Owned(1, {"", "c"});
    EXPECT_EQ(FAddPath(base.get(), rel.get(), base.get()), 0);
    EXPECT_EQ(Names(base.get()), (Names_t{"a", "c"}));
    OwnedPath base2 = Owned(0, {"x"});
    EXPECT_EQ(FAddPath(base2.get(), rel.get(), rel.get()), 0);
    EXPECT_EQ(Names(rel.get()), (Names_t{"c"}));
    EXPECT_EQ(Type(rel.get()), fAbsPath);
    OwnedPath self = Owned(1, {"s"});
    EXPECT_EQ(FAddPath(self.get(), self.get(), self.get()), 0);
    EXPECT_EQ(Names(self.get()), (Names_t{"s", "s"}));
}

TEST_F(PathCompose, RelPath) {
    struct Case {
        std::initializer_list<std::string> start, end;
        Names_t out;
    } cases[] = {
        {{"a", "b", "c"}, {"a", "d"}, {"", "", "d"}},
        {{"a", "b"}, {"a", "b"}, {}},
        {{"A", "B"}, {"a", "b", "c"}, {"c"}},
        {{"x"}, {"y", "z"}, {"", "y", "z"}},
        {{}, {"y"}, {"y"}},
        {{"a", "b"}, {}, {"", ""}},
    };
    for (const auto& c : cases) {
        OwnedPath start(NewPath(0, c.start));
        OwnedPath end(NewPath(0, c.end));
        OwnedPath out = Owned(0, {"old"});
        EXPECT_EQ(FRelPath(start.get(), end.get(), out.get()), 0);
        EXPECT_EQ(Type(out.get()), fRelPath);
        EXPECT_EQ(Names(out.get()), c.out);
        EXPECT_EQ(FRelPath(start.get(), end.get(), start.get()), 0);
        EXPECT_EQ(Names(start.get()), c.out);
    }
    OwnedPath start = Owned(0, {"a", "b", "c"});
    OwnedPath end = Owned(0, {"a", "d"});
    EXPECT_EQ(FRelPath(start.get(), end.get(), end.get()), 0);
    EXPECT_EQ(Names(end.get()), (Names_t{"", "", "d"}));

    OwnedPath rel = Owned(1, {"a"});
    EXPECT_EQ(FRelPath(rel.get(), start.get(), start.get()), mgArgErr);
    EXPECT_EQ(FRelPath(start.get(), start.get(), nullptr), mgArgErr);
}

TEST_F(PathCompare, PathCmp) {
    struct Case {
        int ta;
        std::initializer_list<std::string> a;
        int tb;
        std::initializer_list<std::string> b;
        int32_t result;
    } cases[] = {
        {0, {"a", "b"}, 0, {"a", "c"}, 2},
        {0, {"a"}, 0, {"a", "b"}, 2},
        {0, {"A", "b"}, 0, {"a", "B"}, 0},
        {0, {"a"}, 1, {"a"}, -1},
        {0, {"x"}, 3, {"x"}, -1},
        {1, {"q"}, 1, {"r"}, 1},
        {0, {}, 0, {}, 0},
    };
    for (const auto& c : cases) {
        OwnedPath a(NewPath(c.ta, c.a));
        OwnedPath b(NewPath(c.tb, c.b));
        EXPECT_EQ(FPathCmp(a.get(), b.get()), c.result);
        EXPECT_EQ(bool(FPathEqual(a.get(), b.get())), c.result == 0);
    }
    OwnedPath a = Owned(0, {"a"});
    EXPECT_EQ(FPathCmp(a.get(), a.get()), 0);
    EXPECT_EQ(FPathCmp(a.get(), nullptr), -1);
    EXPECT_EQ(FPathCmp(nullptr, a.get()), -1);
}

TEST_F(PathCompare, LexicalOrder) {
    std::vector<Path_t**> paths = {
        NewPath(2, {}),      NewPath(1, {"b"}),      NewPath(0, {"B", "a"}), NewPath(1, {"a", "z"}),
        NewPath(0, {"a"}),   NewPath(3, {"\\\\s\\h"}), NewPath(0, {"b"}),    nullptr,
    };
    std::sort(paths.begin(), paths.end(),
              [](Path_t** x, Path_t** y) { return FPathCmpLexical(x, y) < 0; });
    std::vector<std::string> order;
    for (Path_t** p : paths)
        order.push_back(p ? std::to_string(Type(p)) + ":" + Text(p) + (Type(p) == 3 ? Names(p)[0] : "") : "null");
    EXPECT_EQ(order, (std::vector<std::string>{"null", "3:\\\\s\\h", "0:/a", "0:/b", "0:/B/a", "1:a/z", "1:b", "2:"}));
    for (Path_t** p : paths)
        FDestroyPath(&p);

    OwnedPath a = Owned(0, {"x"});
    OwnedPath b = Owned(0, {"X"});
    EXPECT_EQ(FPathCmpLexical(a.get(), b.get()), 0);
    EXPECT_EQ(FPathCmpOrdered(a.get(), b.get(), 99), 0);
    OwnedPath n1 = Owned(2, {});
    OwnedPath n2 = Owned(2, {});
    EXPECT_EQ(FPathCmpLexical(n1.get(), n2.get()), 0);
    EXPECT_LT(FPathCmpLexical(nullptr, a.get()), 0);
    EXPECT_GT(FPathCmpLexical(a.get(), nullptr), 0);
}

TEST_F(PathCompare, Tail) {
    struct Case {
        std::initializer_list<std::string> a, b;
        int32_t result;
    } cases[] = {
        {{"x", "a", "b"}, {"y", "a", "b"}, 3},
        {{"a", "b"}, {"A", "B"}, 0},
        {{"b"}, {"a", "b"}, 2},
        {{"a", "c"}, {"a", "b"}, 1},
        {{"c", "b"}, {"a", "b"}, 2},
    };
    for (const auto& c : cases) {
        OwnedPath a(NewPath(0, c.a));
        OwnedPath b(NewPath(0, c.b));
        EXPECT_EQ(FPathCmpTail(a.get(), b.get()), c.result);
    }
    OwnedPath a = Owned(0, {"a"});
    OwnedPath r = Owned(1, {"a"});
    EXPECT_EQ(FPathCmpTail(a.get(), r.get()), -1);
    EXPECT_EQ(FPathCmpTail(a.get(), nullptr), -1);
    EXPECT_EQ(FPathCmpTail(a.get(), a.get()), 0);
}

class PathMemory : public ZoneTest {
protected:
    void TearDown() override {
        MemInjectAllocFailures(0);
        gCheckHighWaterMarks = false;
    }
};

TEST_F(PathMemory, FailedAllocationsLeaveThePath) {
    MemInjectAllocFailures(1);
    EXPECT_EQ(FEmptyPath(nullptr), nullptr);

    OwnedPath p = Owned(0, {"a"});
    MemInjectAllocFailures(1);
    EXPECT_EQ(FAppendName(p.get(), PName("a-much-longer-name-that-needs-room")), mFullErr);
    EXPECT_EQ(Names(p.get()), (Names_t{"a"}));

    PName b("b");
    MemInjectAllocFailures(1);
    EXPECT_EQ(FMakePath(nullptr, fAbsPath, b.bytes, nullptr), nullptr);
    Path_t** var = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(FTextToPath("/x/y", 4, &var), mFullErr);
    EXPECT_EQ(var, nullptr);
}

TEST_F(PathMemory, DeclinedShrinksKeepTheRecordRight) {
    OwnedPath p = Owned(0, {"a", "b", "", "c"});
    gCheckHighWaterMarks = true;
    EXPECT_EQ(FNormalizePath(p.get()), 0);
    EXPECT_EQ(Names(p.get()), (Names_t{"a", "c"}));
    EXPECT_EQ(FPathDataSize(p.get()), 4 + 2 + 2);
    EXPECT_GT(DSGetHandleSize(reinterpret_cast<UHandle>(p.get())), FPathDataSize(p.get()));

    // A parse into a handle that cannot shrink to the parsed size is refused.
    CapturedReports reports;
    Path_t** var = p.get();
    EXPECT_EQ(FTextToPath("/x", 2, &var), mgArgErr);
    EXPECT_TRUE(reports.contains("DSSetHandleSize didn't seem to work"));
    EXPECT_EQ(reports.last().level, kDWarnInternal);
}

}  // namespace ZB_FILE_LOCAL
