// The data-space references to external functions, code-interface code,
// script libraries and VIs called by reference: what each writes at its
// offsets, what it leaves, how a missing refee marks the VI, and what their
// records read into.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exec/extfunc/ExtFuncLinkerName.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/SavedRecordBytes.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/DSRefFixture.h"
#include "linker/refs/DSToCINLinkRef.h"
#include "linker/refs/DSToCallByRefLinkRef.h"
#include "linker/refs/DSToDSLinkRef.h"
#include "linker/refs/DSToExtFuncLinkRef.h"
#include "linker/refs/DSToScriptLinkRef.h"
#include "linker/refs/LStrHandleText.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "platform/PlatformModules.h"
#include "support/CapturedReports.h"
#include "support/LiveHandles.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kVersion = 0x10001000;
constexpr uint32_t kVIScopeChanged = 0x4;

class DSRefKindsTest : public DSRefTest {
protected:
    void SetUp() override {
        DSRefTest::SetUp();
        caller = &WithDataSpace("Caller.vi");
        reports.clear();
    }
    void TearDown() override {
        for (LStrHandle h : m_names)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        DSRefTest::TearDown();
        if (m_library)
            VxFreeLibrary(m_library, 0);
    }
    // Word i of the data area, counted from its first pointer-aligned word.
    int32_t At(int32_t i) const {
        return (caller->data + kDSWordSize - 1) / kDSWordSize * kDSWordSize + i * kDSWordSize;
    }
    LStrHandle Name(char const* text) {
        LStrHandle h = nullptr;
        EXPECT_EQ(TextToLStrHandle(text, h), mgNoErr);
        m_names.push_back(h);
        return h;
    }
    void* Symbol(char const* name) {
        if (!m_library)
            m_library = VxLoadLibraryFromPath(ZB_EXTLIB_TEST_LIBRARY, 0);
        char* value = nullptr;
        EXPECT_EQ(moduleSymFind(m_library, name, &value), OK) << name;
        return value;
    }
    // An external-function object of the test library, the function found
    // or not.
    static std::string LinkerName(char const* function) {
        unsigned char name[256] = {};
        unsigned char library[256] = "\x0c" "zbextlibtest";
        unsigned char fn[256] = {};
        fn[0] = static_cast<unsigned char>(std::strlen(function));
        std::memcpy(fn + 1, function, fn[0]);
        EXPECT_EQ(MakeExtFuncLinkerName(name, library, fn, false, 0), mgNoErr);
        return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
    }
    ExtFuncLinkObj* Function(bool found) {
        auto* f = new ExtFuncLinkObj(Ident(LinkerName(found ? "ExtLibTestFunction" : "Missing"), A()),
                                     found ? reinterpret_cast<uintptr_t>(Symbol("ExtLibTestFunction")) : 0);
        Symbol("ExtLibTestFunction");
        f->SetLibHandle(reinterpret_cast<uintptr_t>(m_library));
        EXPECT_EQ(LinkObj::CompleteCreation(f, nullptr), mgNoErr);
        return f;
    }
    // The name table at At(0) naming its record at At(8).
    DynLibNameTable& Table() { return *reinterpret_cast<DynLibNameTable*>(caller->ds->Data() + At(0)); }
    DynLibRecord& Record() { return *reinterpret_cast<DynLibRecord*>(caller->ds->Data() + At(8)); }

    // The bytes of a record after its code, read by the reader.
    MgErr Read(MgErr (*unflatten)(ZBDataReader*, LinkObj*, LoadState*), LinkRefSaveInfo const& record) {
        RecordBytes bytes = Flattened(record, kVersion);
        MemInputBuf input(bytes.data(), uint32_t(bytes.size()));
        ZBDataReader reader(&input, kVersion, nullptr, 0, kBigEndianizer);
        reader.ReadU32();
        return unflatten(&reader, caller->obj, nullptr);
    }

    DSSide* caller = nullptr;
    CapturedReports reports;
    std::vector<LStrHandle> m_names;
    MODULE_ID m_library = nullptr;
};

TEST_F(DSRefKindsTest, AnExternalFunctionFillsItsLibraryRecordAndTheUnpatchClearsAllButThePathAndHandle) {
    ExtFuncLinkObj* function = Function(true);
    Table().recordOffset = static_cast<uintptr_t>(At(8));
    Table().name[0] = Name("ExtLibTestFunction");
    Table().name[1] = Name("ExtLibTestLoaded");
    Table().name[2] = Name("");
    Table().name[3] = Name("ExtLibTestUnloading");
    Record().saveFlag = reinterpret_cast<void*>(uintptr_t{0xBAD5});
    Record().instanceData = 66;
    MgErr err = mgArgErr;
    DataSpaceLinkRef* ref = FindOrAddDSToExtFuncLinkRef(&err, function->Identity(), caller->obj, At(0));
    ASSERT_EQ(err, mgNoErr);
    ASSERT_EQ(ref->GetRefee(), function);
    EXPECT_TRUE(ref->DoesBadRefeeCauseBadRefer());
    EXPECT_FALSE(ref->ConsentsToPurgeRefee());
    EXPECT_EQ(Record().function, Symbol("ExtLibTestFunction"));
    EXPECT_EQ(Record().callback[0], Symbol("ExtLibTestLoaded"));
    EXPECT_EQ(Record().callback[1], nullptr);
    EXPECT_EQ(Record().callback[2], Symbol("ExtLibTestUnloading"));
    EXPECT_EQ(Record().saveFlag, nullptr);
    EXPECT_EQ(Record().instanceData, 0);
    EXPECT_EQ(reports.count(), 0u);

    Record().saveFlag = reinterpret_cast<void*>(uintptr_t{0xBAD5});
    Record().instanceData = 66;
    Record().path = reinterpret_cast<void*>(uintptr_t{0xBAD7});
    Record().library = reinterpret_cast<void*>(uintptr_t{0xBAD8});
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(Record().function, nullptr);
    for (void* callback : Record().callback)
        EXPECT_EQ(callback, nullptr);
    EXPECT_EQ(Record().saveFlag, nullptr);
    EXPECT_EQ(Record().instanceData, 0);
    EXPECT_EQ(Record().path, reinterpret_cast<void*>(uintptr_t{0xBAD7}));
    EXPECT_EQ(Record().library, reinterpret_cast<void*>(uintptr_t{0xBAD8}));
    Record().path = nullptr;
    Record().library = nullptr;
}

// A record that a library was bound into at run time gives it back before
// the patch writes over it: its second callback is called, its path freed
// and the library unloaded once.
TEST_F(DSRefKindsTest, APatchReleasesALibraryBoundAtRunTime) {
    ExtFuncLinkObj* function = Function(true);
    Table().recordOffset = static_cast<uintptr_t>(At(8));
    Table().name[0] = Name("ExtLibTestFunction");
    MgErr err = mgArgErr;
    DataSpaceLinkRef* ref = FindOrAddDSToExtFuncLinkRef(&err, function->Identity(), caller->obj, At(0));
    ASSERT_EQ(err, mgNoErr);
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    {
        LiveHandles handles;
        Record().path = FEmptyPath(nullptr);
        Record().library = VxLoadLibraryFromPath(ZB_EXTLIB_TEST_LIBRARY, 0);
        ASSERT_NE(Record().path, nullptr);
        ASSERT_EQ(Record().library, m_library) << "loaded once more";
        ASSERT_EQ(handles.Live(), 1);
        ASSERT_EQ(ref->Patch(function), mgNoErr);
        EXPECT_EQ(handles.Live(), 0) << "the bound path is freed";
    }
    EXPECT_EQ(Record().path, nullptr);
    EXPECT_EQ(Record().library, nullptr);
    EXPECT_EQ(Record().function, Symbol("ExtLibTestFunction"));
    // The test's own load is the last one.
    EXPECT_EQ(VxFreeLibrary(m_library, 0), OK);
    m_library = nullptr;
    EXPECT_EQ(moduleFindByName(ZB_EXTLIB_TEST_LIBRARY), nullptr) << "the bound load was given back";
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(DSRefKindsTest, AnUnresolvedFunctionLeavesTheRecordAndMarksTheVI) {
    ExtFuncLinkObj* function = Function(false);
    Table().recordOffset = static_cast<uintptr_t>(At(8));
    Record().function = reinterpret_cast<void*>(uintptr_t{0xBAD1});
    MgErr err = mgArgErr;
    DataSpaceLinkRef* ref = FindOrAddDSToExtFuncLinkRef(&err, function->Identity(), caller->obj, At(0));
    EXPECT_EQ(ref->GetRefee(), function);
    EXPECT_EQ(Record().function, reinterpret_cast<void*>(uintptr_t{0xBAD1}));
    EXPECT_TRUE(caller->vi->GetVIFlags() & kVIScopeChanged);
    Record().function = nullptr;
}

TEST_F(DSRefKindsTest, ANameTableOrRecordOutsideTheDataSpaceIsReportedAndNothingWritten) {
    ExtFuncLinkObj* function = Function(true);
    struct Case {
        int32_t table;
        uintptr_t record;
        char const* text;
    } const cases[] = {
        {caller->ds->Size() - kDSNameTableSize + 1, 0, "patching DSEF at bad offset(Caller.vi,"},
        {At(0), static_cast<uintptr_t>(caller->ds->Size() - kDSDynLibRecordSize + 1),
         "patching2 DSEF at bad offset(Caller.vi,"},
        {At(0), uintptr_t{0x80000000u}, "patching2 DSEF at bad offset(Caller.vi,"},
        {At(0), 8, "patching2 DSEF at bad offset(Caller.vi,8) with DS("},
    };
    for (Case const& c : cases) {
        if (c.table == At(0))
            Table().recordOffset = c.record;
        std::vector<uint8_t> const before(caller->ds->Data(), caller->ds->Data() + caller->ds->Size());
        reports.clear();
        MgErr err = mgArgErr;
        DataSpaceLinkRef* ref = FindOrAddDSToExtFuncLinkRef(&err, function->Identity(), caller->obj, c.table);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(caller->ds->Data(), caller->ds->Data() + caller->ds->Size()), before);
        EXPECT_EQ(reports.count(kDWarn), 1u) << c.text;
        EXPECT_TRUE(reports.contains(c.text)) << reports.last().text;
        ref->Patch(nullptr);
        ref->RemoveRef(c.table);
    }
}

TEST_F(DSRefKindsTest, TheExternalFunctionsRecordCarriesTheLinkerNameAndItsOlderCode) {
    ExtFuncLinkObj* function = Function(true);
    Table().recordOffset = static_cast<uintptr_t>(At(8));
    MgErr err = mgArgErr;
    DataSpaceLinkRef* ref = FindOrAddDSToExtFuncLinkRef(&err, function->Identity(), caller->obj, At(0));
    std::unique_ptr<LinkRefSaveInfo> const info(ref->CreateSaveInfo(&err, 0));
    ASSERT_EQ(err, mgNoErr);
    auto const* ext = dynamic_cast<ExtFuncLinkSaveInfo const*>(info.get());
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->m_typeCode, kLinkObjExtFunc);
    EXPECT_EQ(Values(ext->m_offsets), (std::vector<int32_t>{At(0)}));
    unsigned char linkerName[256] = {};
    ASSERT_EQ(ext->GetLinkerName(linkerName), mgNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(linkerName + 1), linkerName[0]),
              LinkerName("ExtLibTestFunction"));
}

TEST_F(DSRefKindsTest, ASavedExternalFunctionReadsBackToTheSameFunction) {
    ExtFuncLinkObj* function = Function(true);
    Table().recordOffset = static_cast<uintptr_t>(At(8));
    MgErr err = mgArgErr;
    DataSpaceLinkRef* ref = FindOrAddDSToExtFuncLinkRef(&err, function->Identity(), caller->obj, At(0));
    std::unique_ptr<LinkRefSaveInfo> const info(ref->CreateSaveInfo(&err, 0));
    ASSERT_EQ(err, mgNoErr);
    info->m_typeCode = kLinkRefDSToExtFunc;
    ref->Patch(nullptr);
    ref->RemoveRef(At(0));
    ASSERT_EQ(caller->obj->GetRefs().Size(), 0);
    EXPECT_EQ(Read(DSToExtFuncLinkRef::UnFlatten, *info), mgNoErr);
    ASSERT_EQ(caller->obj->GetRefs().Size(), 1);
    auto* back = static_cast<DataSpaceLinkRef*>(caller->obj->GetRefs()[0]);
    EXPECT_EQ(back->GetRefee(), function);
    EXPECT_EQ(Values(*back->GetOffsets()), (std::vector<int32_t>{At(0)}));
    EXPECT_EQ(Record().function, Symbol("ExtLibTestFunction"));
}

TEST_F(DSRefKindsTest, EachKindTakesOnlyItsOwnKindOfRefee) {
    using Add = DataSpaceLinkRef* (*)(MgErr*, LinkIdentity const&, LinkObj*, int32_t);
    struct Kind {
        Add add;
        uint32_t refeeKind;
    } const kinds[] = {
        {FindOrAddDSToDSLinkRef, kLinkObjDataSpace},
        {FindOrAddDSToStaticVILinkRef, kLinkObjDataSpace},
        {FindOrAddDSToExtFuncLinkRef, kLinkObjExtFunc},
        {[](MgErr* err, LinkIdentity const& id, LinkObj* refer, int32_t offset) {
             return FindOrAddDSToCINLinkRef(err, id, refer, offset, 1);
         },
         kLinkObjCIN},
        {FindOrAddDSToScriptLinkRef, kLinkObjScriptDLL},
        {FindOrAddDSToCallByRefLinkRef, kLinkObjVI},
    };
    uint32_t const candidates[] = {kLinkObjDataSpace, kLinkObjExtFunc, kLinkObjCIN, kLinkObjScriptDLL, kLinkObjVI};
    LinkIdentity const id = Ident("Nowhere", A());
    std::vector<DataSpaceLinkRef*> refs;
    for (Kind const& k : kinds) {
        MgErr err = mgNoErr;
        refs.push_back(k.add(&err, id, caller->obj, At(0)));
        ASSERT_NE(refs.back(), nullptr);
        ASSERT_EQ(refs.back()->GetRefee(), nullptr);
    }
    // Not completed: nothing is resolved against them (the graph's tear-down
    // removes them).
    std::vector<TestLinkObj*> objects;
    for (uint32_t kind : candidates)
        objects.push_back(new TestLinkObj(id, kind));
    for (size_t i = 0; i < std::size(kinds); ++i) {
        DataSpaceLinkRef* ref = refs[i];
        for (TestLinkObj* candidate : objects)
            EXPECT_EQ(ref->LinkObjMatch(candidate, nullptr),
                      candidate->GetType() == kinds[i].refeeKind ? kLinkRefMatches : kLinkRefNoMatch)
                << std::hex << ref->GetType() << " " << candidate->GetType();
        EXPECT_TRUE(ref->InheritsFrom(ref->GetType()));
        EXPECT_TRUE(ref->InheritsFrom(kLinkRefDataSpace));
        ref->RemoveNoRecurse();
    }
}

TEST_F(DSRefKindsTest, CodeInterfaceCodeIsNotLoadedSoItsWordStaysNullAndTheVIIsMarked) {
    SetWord(caller->ds, At(0), reinterpret_cast<void*>(uintptr_t{0xBAD0}));
    DSToCINLinkSaveInfo record(kLinkRefDSToCIN);
    SetNames(record, {"code.lsb"});
    record.m_offsets.Insert(At(0), GenericList<int32_t>::kEnd);
    record.m_cinFlag = 1;
    EXPECT_EQ(Read(DSToCINLinkRef::UnFlatten, record), mgNoErr);
    ASSERT_EQ(caller->obj->GetRefs().Size(), 1);
    auto* ref = static_cast<DSToCINLinkRef*>(caller->obj->GetRefs()[0]);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_EQ(ref->CINFlag(), 1);
    EXPECT_EQ(ref->CINFlagAbsent(), 0);
    EXPECT_EQ(Word(caller->ds, At(0)), reinterpret_cast<void*>(uintptr_t{0xBAD0}));
    EXPECT_TRUE(caller->vi->GetVIFlags() & kVIScopeChanged);
    MgErr err = mgArgErr;
    std::unique_ptr<LinkRefSaveInfo> const info(ref->CreateSaveInfo(&err, 0));
    ASSERT_EQ(err, mgNoErr);
    auto const* cin = dynamic_cast<DSToCINLinkSaveInfo const*>(info.get());
    ASSERT_NE(cin, nullptr);
    EXPECT_EQ(cin->m_typeCode, kLinkObjCIN);
    EXPECT_EQ(cin->m_cinFlag, 1);
    // A bad offset of this kind is refused without a report when unpatched.
    reports.clear();
    EXPECT_EQ(ref->UnPatchOffset(4), mgNoErr);
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(DSRefKindsTest, AScriptNodesWordHoldsTheLibrarysLinkObject) {
    TestLinkObj* library = Make("python.so", A(), kLinkObjScriptDLL);
    MgErr err = mgArgErr;
    DataSpaceLinkRef* ref = FindOrAddDSToScriptLinkRef(&err, library->Identity(), caller->obj, At(1));
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(ref->GetRefee(), library);
    EXPECT_EQ(Word(caller->ds, At(1)), static_cast<void*>(library));
    ref->InsertOffset(8);
    EXPECT_TRUE(reports.contains("patching DSSC at bad offset(Caller.vi,8) with DS(python.so)"));
    ref->Patch(nullptr);
    EXPECT_EQ(Word(caller->ds, At(1)), nullptr);
    EXPECT_TRUE(reports.contains("unpatching DSSC at bad offset(Caller.vi,8) with DS(python.so)"));
    // A record of a library that cannot be loaded makes the reference and
    // marks the VI.
    OffsetLinkSaveInfo record(kLinkRefDSToScript);
    SetNames(record, {"other.so"});
    EXPECT_EQ(Read(DSToScriptLinkRef::UnFlatten, record), mgNoErr);
    EXPECT_EQ(caller->obj->GetRefs().Size(), 2);
    EXPECT_TRUE(caller->vi->GetVIFlags() & kVIScopeChanged);
}

TEST_F(DSRefKindsTest, ACallByReferenceWritesOneOwnPathHandleEverywhereThatFollowsARename) {
    OwnedPath const path = Owned(fAbsPath, {"c", "vis", "Target.vi"});
    OffsetLinkSaveInfo record(kLinkRefDSToCallByRef);
    SetNames(record, {"Target.vi"});
    record.m_path = NewPath(fAbsPath, {"c", "vis", "Target.vi"});
    record.m_offsets.Insert(At(0), GenericList<int32_t>::kEnd);
    record.m_offsets.Insert(At(2), GenericList<int32_t>::kEnd);
    ASSERT_EQ(Read(DSToCallByRefLinkRef::UnFlatten, record), mgNoErr);
    ASSERT_EQ(caller->obj->GetRefs().Size(), 1);
    auto* ref = static_cast<DSToCallByRefLinkRef*>(caller->obj->GetRefs()[0]);
    Path_t** const handle = ref->PathHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(FPathEqual(handle, path.get()));
    EXPECT_EQ(Word(caller->ds, At(0)), static_cast<void*>(handle));
    EXPECT_EQ(Word(caller->ds, At(2)), static_cast<void*>(handle));
    // Nothing is missing: a VI called by reference is not loaded here.
    EXPECT_FALSE(caller->vi->GetVIFlags() & kVIScopeChanged);

    OwnedPath const moved = Owned(fAbsPath, {"c", "vis", "Moved.vi"});
    SetWord(caller->ds, At(0), reinterpret_cast<void*>(uintptr_t{0xBAD0}));
    ASSERT_EQ(ref->UpdateNameCore(Ident("Moved.vi", A(), moved.get()), 0), mgNoErr);
    EXPECT_EQ(ref->PathHandle(), handle);
    EXPECT_TRUE(FPathEqual(handle, moved.get()));
    // The words are not written again.
    EXPECT_EQ(Word(caller->ds, At(0)), reinterpret_cast<void*>(uintptr_t{0xBAD0}));
    ASSERT_EQ(ref->RepatchOffsets(), mgNoErr);
    EXPECT_EQ(Word(caller->ds, At(0)), static_cast<void*>(handle));

    // A duplicate record only adds its offsets.
    OffsetLinkSaveInfo again(kLinkRefDSToCallByRef);
    SetNames(again, {"Moved.vi"});
    again.m_path = NewPath(fAbsPath, {"c", "vis", "Moved.vi"});
    again.m_offsets.Insert(At(4), GenericList<int32_t>::kEnd);
    EXPECT_EQ(Read(DSToCallByRefLinkRef::UnFlatten, again), mgNoErr);
    EXPECT_EQ(Values(*ref->GetOffsets()), (std::vector<int32_t>{At(0), At(2), At(4)}));
    EXPECT_EQ(Word(caller->ds, At(4)), nullptr);
    MgErr err = mgArgErr;
    std::unique_ptr<LinkRefSaveInfo> const info(ref->CreateSaveInfo(&err, 0));
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(info->m_typeCode, kLinkRefDSToCallByRef);
    EXPECT_NE(info->m_path, nullptr);
}

}  // namespace ZB_FILE_LOCAL
