/*
 * Exercises a project document's root item against the library services, with a fixture holding
 * the document, its root, the root's property bag and the variant last read. Property tests set a
 * value on the bag and read it back by name through GetPropertyBagItem, which fills the variant
 * and two flags. The remaining tests walk the root's children, compare pseudo paths and call the
 * running-VI hook. The fixture releases what it acquired before its base class tears down.
 */
#include "project/library/ProjectItem.h"

#include <gtest/gtest.h>

#include <string>

#include "LibraryTestSupport.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/variant/ZbVariant.h"
#include "exec/sched/ExecCommandServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/text/StringLStr.h"
#include "project/document/ProjectDocument.h"
#include "project/library/ChildrenIterator2.h"
#include "project/library/ProjectLibraryServices.h"
#include "project/library/ProjectPseudoPaths.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

// A new document's root item with its property bag.
class ProjectItem : public LibraryTest {
protected:
    // The base class comes first, and each later step needs the one before it. A failed assertion
    // here skips the test body but TearDown still runs, which is why the pointers start as null.
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_EQ(NewProjectDocument(&doc), S_OK);
        ASSERT_EQ(doc->GetRoot(&root), S_OK);
        ASSERT_EQ(GetPropBagHelper(root, &bag), mgNoErr);
    }
    void TearDown() override {
        // The variant can be null here, as it is after a test whose last read failed.
        ZbVariantDestroy(value);
        for (IUnknown* p : {static_cast<IUnknown*>(bag), static_cast<IUnknown*>(root), static_cast<IUnknown*>(doc)})
            if (p)
                p->Release();
        LibraryTest::TearDown();
    }
    // Both flags are set to -1 first, so a 0 or 1 seen afterwards was written by this call. The
    // variant of the previous read is passed in again without being destroyed; after a failed read
    // the tests expect null in its place.
    MgErr Read(char const* key) {
        CProjectStringHell name(key);
        found = present = -1;
        return GetPropertyBagItem(nullptr, bag, name, &value, &found, &present);
    }
    // The result is zeroed first, so a failed conversion records the failure and yields 0 or a
    // null pointer, not garbage. The check is an EXPECT because ASSERT can't be used in a function
    // that returns a value.
    template <class T>
    T Contents(DataBuiltInEntry entry) {
        T out{};
        EXPECT_EQ(GetZbVariantData(value, &out, DataBuiltInTD(entry)), mgNoErr);
        return out;
    }
    // The string handle obtained belongs to this function, which copies the bytes and then
    // disposes of it. An empty string may come as a null handle, so the buffer is touched only
    // when the length is not zero.
    std::string Text() {
        LStrHandle h = nullptr;
        EXPECT_EQ(GetZbVariantData(value, &h, DataBuiltInTD(kBuiltInString)), mgNoErr);
        std::string const s(reinterpret_cast<char const*>(LHStrLen(h) ? LStrBuf(*h) : nullptr), LHStrLen(h));
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return s;
    }

    IzbProjectData* doc = nullptr;
    IzbProjectDataItem* root = nullptr;
    IzbProjectPropertyBag* bag = nullptr;
    ZbVariant* value = nullptr;
    // For both flags -1 means not written yet; a read sets them to 0 or 1.
    int found = -1;
    int present = -1;
};

TEST_F(ProjectItem, EveryPropertyTypeReadsIntoItsVariant) {
    ASSERT_EQ(bag->SetStringProperty(u"s", u"text \u00e9", 1), S_OK);
    ASSERT_EQ(bag->SetXmlProperty(u"x", u"<a/>", 1), S_OK);
    ASSERT_EQ(bag->SetIntegerProperty(u"i", -12, 1), S_OK);
    // This is 2^32 - 1, beyond the signed range, so a detour through int32 would show up as -1.
    ASSERT_EQ(bag->SetUnsignedIntegerProperty(u"u", 4294967295u, 1), S_OK);
    ASSERT_EQ(bag->SetDoubleProperty(u"d", 0.25, 1), S_OK);
    // Any nonzero value counts as true: 2 is stored here and 1 is expected back.
    ASSERT_EQ(bag->SetBooleanProperty(u"b", 2, 1), S_OK);
    ASSERT_EQ(bag->SetBooleanProperty(u"f", 0, 1), S_OK);
    OwnedPath path(NewPath(0, {"c", "x", "y.vi"}));
    // The setter takes the address of a path variable, so the handle needs a named local;
    // OwnedPath still owns it.
    Path_t** variable = path.get();
    ASSERT_EQ(bag->SetPathProperty(u"p", &variable, 1), S_OK);

    ASSERT_EQ(Read("s"), mgNoErr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(present, 1);
    // The property is set as UTF-16 and read as UTF-8: U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(Text(), "text \xc3\xa9");
    ASSERT_EQ(Read("x"), mgNoErr);
    EXPECT_EQ(Text(), "<a/>");
    ASSERT_EQ(Read("i"), mgNoErr);
    EXPECT_EQ(Contents<int32_t>(kBuiltInInt32), -12);
    ASSERT_EQ(Read("u"), mgNoErr);
    EXPECT_EQ(Contents<uint32_t>(kBuiltInUInt32), 4294967295u);
    ASSERT_EQ(Read("d"), mgNoErr);
    EXPECT_EQ(Contents<double>(kBuiltInFloat64), 0.25);
    ASSERT_EQ(Read("b"), mgNoErr);
    EXPECT_EQ(Contents<uint8_t>(kBuiltInBoolean), 1);
    ASSERT_EQ(Read("f"), mgNoErr);
    EXPECT_EQ(Contents<uint8_t>(kBuiltInBoolean), 0);
    ASSERT_EQ(Read("p"), mgNoErr);
    // The path handed out is the test's own and is destroyed below, apart from the one OwnedPath
    // frees.
    Path_t** back = Contents<Path_t**>(kBuiltInPath);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(FPathEqual(back, path.get()));
    FDestroyPath(&back);
}

TEST_F(ProjectItem, MissingReferenceAndFlagFreeReads) {
    // A missing name is no error; only the flags and the empty variant tell it from a stored
    // value.
    EXPECT_EQ(Read("absent"), mgNoErr);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(present, 0);
    EXPECT_TRUE(ZbVariantIsEmpty(value));

    // A reference is found and present, yet it has no variant form: the read returns 1 and leaves
    // the variant null.
    ASSERT_EQ(bag->SetRefProperty(u"r", u"/a", 1), S_OK);
    EXPECT_EQ(Read("r"), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(value, nullptr);

    // Without a variant only the flags answer.
    ASSERT_EQ(bag->SetIntegerProperty(u"i", 3, 1), S_OK);
    CProjectStringHell name("i");
    int f = 0, p = 0;
    EXPECT_EQ(GetPropertyBagItem(nullptr, bag, name, nullptr, &f, &p), mgNoErr);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(p, 1);
    // The flags are optional too, so a call with no outputs at all still succeeds.
    EXPECT_EQ(GetPropertyBagItem(nullptr, bag, name, nullptr, nullptr, nullptr), mgNoErr);
}

TEST_F(ProjectItem, BinaryPropertyIsAFlattenedVariant) {
    ZbVariant* original = NewZbVariant();
    ASSERT_NE(original, nullptr);
    // Four different bytes, so a value read in the wrong byte order could not compare equal.
    int32_t const datum = 0x01020304;
    ASSERT_EQ(original->SetContents(&datum, DataBuiltInTD(kBuiltInInt32), 1, 0, 0), mgNoErr);
    LStrHandle flat = nullptr;
    ASSERT_EQ(ZbVariantFlattenExp(original, &flat, 0x08208002), mgNoErr);
    std::string const bytes(reinterpret_cast<char const*>(LStrBuf(*flat)), LHStrLen(flat));
    DSDisposeHandle(reinterpret_cast<UHandle>(flat));
    // Each call sets the same property again, so the next read sees only the latest bytes.
    auto const store = [&](std::string const& b) {
        return bag->SetBinaryProperty(u"bin", static_cast<uint32_t>(b.size()),
                                      reinterpret_cast<unsigned char const*>(b.data()), 1);
    };

    ASSERT_EQ(store(bytes), S_OK);
    ASSERT_EQ(Read("bin"), mgNoErr);
    EXPECT_EQ(ZbVariantCompare(value, original), 0);
    ZbVariantDestroy(original);

    // Cut short at every length, and a type that claims more than is there.
    for (std::size_t n = 1; n < bytes.size(); ++n) {
        ASSERT_EQ(store(bytes.substr(0, n)), S_OK);
        EXPECT_NE(Read("bin"), mgNoErr) << n;
        EXPECT_EQ(value, nullptr) << n;
    }
    std::string inflated = bytes;
    // Only one byte changes and the length stays that of the good record, so the refusal must come
    // from the content.
    inflated[5] = '\x7f';
    ASSERT_EQ(store(inflated), S_OK);
    EXPECT_NE(Read("bin"), mgNoErr);
    EXPECT_EQ(value, nullptr);
}

// The index is -1 before the first step, and a failed step does not move it.
TEST_F(ProjectItem, ChildrenIteratorSteps) {
    ChildrenIterator2 empty(root);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_FALSE(empty.Next());
    EXPECT_EQ(empty.Index(), -1);

    for (char16_t const* label : {u"a", u"b"}) {
        IzbProjectDataItem* child = nullptr;
        ASSERT_EQ(doc->CreateItem(u"Folder", label, &child), S_OK);
        ASSERT_EQ(root->AppendChild(child, nullptr), S_OK);
        // Only the creating reference is dropped; the appended child stays in the root, as the
        // count of 2 below shows.
        child->Release();
    }
    ChildrenIterator2 it(root);
    EXPECT_EQ(it.Count(), 2);
    int seen = 0;
    IzbProjectDataItem* child = nullptr;
    // Every item handed out carries a reference that the loop must release. The index runs 0, 1
    // and stays at 1 once the steps are used up.
    while (it.NextItem(&child)) {
        EXPECT_EQ(it.Index(), seen++);
        child->Release();
    }
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.Index(), 1);
    it.Reset();
    EXPECT_EQ(it.Index(), -1);
    EXPECT_TRUE(it.Next());
    // Without an item the iterator acts as if it had no children.
    it.SetItem(nullptr);
    EXPECT_EQ(it.Count(), 0);
    EXPECT_FALSE(it.Next());
}

TEST_F(ProjectItem, PseudoPathComparisons) {
    OwnedPath a(NewPath(0, {"c", "lib", "x.vi"}));
    OwnedPath same(NewPath(0, {"c", "lib", "x.vi"}));
    OwnedPath other(NewPath(0, {"c", "lib", "y.vi"}));
    OwnedPath pseudo(NewPath(0, {"<nowhere>", "x.vi"}));
    // After the marker come sub and x.vi, while the last two names of the first path are lib and
    // x.vi, so sub against lib decides. The shorter pseudo path has only x.vi to match, and there
    // the failed resolving decides.
    OwnedPath shortPseudo(NewPath(0, {"<nowhere>", "sub", "x.vi"}));
    EXPECT_TRUE(PseudoPathsEqual(a.get(), same.get(), nullptr));
    EXPECT_FALSE(PseudoPathsEqual(a.get(), other.get(), nullptr));
    EXPECT_FALSE(PseudoPathsEqual(a.get(), nullptr, nullptr));
    // The names but the marker do not all match the other's tail.
    EXPECT_FALSE(PseudoPathsEqual(shortPseudo.get(), a.get(), nullptr));
    // A pseudo path that resolves to no file is not equal to anything.
    EXPECT_FALSE(PseudoPathsEqual(pseudo.get(), a.get(), nullptr));
    Path_t** unresolved = pseudo.get();
    // A marker that can't be resolved gives 7, and the path keeps its names.
    EXPECT_EQ(MakePseudoPathAbsolute(unresolved, nullptr), 7);
    EXPECT_EQ(Names(unresolved), (std::vector<std::string>{"<nowhere>", "x.vi"}));
}

TEST_F(ProjectItem, NoVIIsHeldBack) {
    EXPECT_EQ(ProjectOnRunningVI(nullptr), 1);
    // The hook slot is global, so it is saved and put back for later tests. The checks between are
    // EXPECTs, so a failure can't skip the restore.
    auto const saved = gExecCommandHooks.onRunningVI.load();
    InstallProjectLibraryServices();
    EXPECT_EQ(gExecCommandHooks.onRunningVI.load(), &ProjectOnRunningVI);
    EXPECT_EQ(OnRunningVI(nullptr), 1);
    gExecCommandHooks.onRunningVI.store(saved);
}

}  // namespace ZB_FILE_LOCAL
