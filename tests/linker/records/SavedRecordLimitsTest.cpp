// Records cut short or with counts beyond their bytes: refused with an
// error and no read past the stream; and the readers the linker registers.

#include <gtest/gtest.h>

#include "SavedRecordBytes.h"
#include "linker/LinkerInit.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/records/HeapLinkSaveInfo.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/report/FourCharCode.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

using SavedRecordLimitsTest = SavedRecordTest;

using Reader = LinkRefSaveInfo* (*)(MgErr*, uint32_t, ZBDataReader*);

// A filled record of each reader's class, written at the version.
RecordBytes Sample(Reader read, uint32_t version) {
    // The reader's address picks the class, so that each record is written by the class whose
    // reader will take it back. A reader not named here gets a typed record.
    std::unique_ptr<LinkRefSaveInfo> r;
    if (read == StaticLinkSaveInfo::Read)
        r = std::make_unique<StaticLinkSaveInfo>(FourCharCode("BSVR"));
    else if (read == DSToCINLinkSaveInfo::Read)
        r = std::make_unique<DSToCINLinkSaveInfo>(FourCharCode("DSCN"));
    else if (read == AliasedLinkSaveInfo::Read)
        r = std::make_unique<AliasedLinkSaveInfo>(FourCharCode("HOXF"));
    else if (read == OffsetLinkSaveInfo::Read)
        r = std::make_unique<OffsetLinkSaveInfo>(FourCharCode("DSDS"));
    else
        r = std::make_unique<TypedLinkSaveInfo>(FourCharCode("VIVI"));
    SetNames(*r, {"lib.lvlib", "a.vi"});
    r->m_path = AbsPath({"c", "a.vi"});
    // Descriptors of the oldest streams are in the old flat form.
    auto* t = dynamic_cast<TypedLinkSaveInfo*>(r.get());
    // Of the versions used below only 0x06002037 is not above this limit; its record is written
    // with an empty descriptor.
    if (t && version > 0x08002125)
        t->m_descriptor = FlatTD({0x00, 0x04, 0x00, 0x03});
    if (auto* o = dynamic_cast<OffsetLinkSaveInfo*>(r.get()))
        o->m_offsets.Insert(4, GenericList<int32_t>::kEnd);
    // The code comes first in these bytes, as ReadRecord expects.
    return Flattened(*r, version);
}

TEST_F(SavedRecordLimitsTest, EveryShortenedRecordIsRefusedWithinItsBytes) {
    Reader const readers[] = {TypedLinkSaveInfo::Read, OffsetLinkSaveInfo::Read, StaticLinkSaveInfo::Read,
                              DSToCINLinkSaveInfo::Read, AliasedLinkSaveInfo::Read};
    for (Reader read : readers) {
        // These versions lie at the layout changes: 0x06002037 is the last without VI words,
        // 0x08002183 the last with the legacy typed layout, and 0x08006007 and 0x08006008 lie on
        // either side of the change for offset records. A new layout needs its own version here.
        for (uint32_t version : {0x06002037u, 0x08002183u, 0x08006007u, 0x08006008u, 0x08206024u}) {
            RecordBytes const whole = Sample(read, version);
            // The whole record is read first. Only if it succeeds and uses up its bytes can a
            // later refusal be put down to the cut.
            ReadOutcome const full = ReadRecord(read, whole, version);
            ASSERT_EQ(full.err, mgNoErr) << std::hex << version;
            ASSERT_EQ(full.consumed, whole.size());
            // Starts at 4 because ReadRecord itself refuses anything shorter, which would not test
            // the reader. From there on each length up to one byte short is tried, so the cuts
            // fall between fields as well as inside them.
            for (size_t n = 4; n < whole.size(); ++n) {
                RecordBytes const cut(whole.begin(), whole.begin() + long(n));
                ReadOutcome const o = ReadRecord(read, cut, version);
                EXPECT_NE(o.err, mgNoErr) << std::hex << version << " at " << std::dec << n;
                EXPECT_EQ(o.record, nullptr);
                EXPECT_LE(o.consumed, n);
            }
        }
    }
}

TEST_F(SavedRecordLimitsTest, CountsBeyondTheBytesLeftAreRefusedBeforeAnythingIsMade) {
    // Each count is far beyond the few bytes after it, or negative. The sizes matter too:
    // 0x40000000 offsets of 4 bytes come to 0 in 32-bit arithmetic, so a byte size worked out that
    // way would seem to fit. A descriptor size of 0xFFFF words asks for 131070 bytes where two are
    // left.
    struct Case {
        char const* what;
        Reader read;
        uint32_t version;
        RecordBytes bytes;
    } const cases[] = {
        {"name segments", TypedLinkSaveInfo::Read, 0x08006008,
         Golden().Code("VIVI").I32(0x7FFFFFFF).PStr("a").Bytes()},
        {"negative name segments", TypedLinkSaveInfo::Read, 0x08006008,
         Golden().Code("VIVI").I32(-1).PStr("a").Bytes()},
        {"current offsets", OffsetLinkSaveInfo::Read, 0x08006008,
         Golden().Code("DSDS").Names({"a"}).Align(2).NullPath().U32(0).U16(0).U32(1).U16(1).U16(0).U16(0).U16(0)
             .U32(0).U32(0).I32(0).I32(0x40000000).I32(1).Bytes()},
        {"legacy offsets", OffsetLinkSaveInfo::Read, 0x08006007,
         Golden().Code("DSDS").PaddedPStr("a").I32(0x3FFFFFFF).I32(1).Bytes()},
        {"negative legacy offsets", TypedLinkSaveInfo::Read, 0x08002100,
         Golden().Code("VIVI").PaddedPStr("a").I32(-2).I32(1).Bytes()},
        {"legacy descriptor size", TypedLinkSaveInfo::Read, 0x08002100,
         Golden().Code("VIVI").PaddedPStr("a").I32(1).I32(-1).U16(0xFFFF).Raw({0, 3}).Bytes()},
    };
    // A refusal must give both an error and no record, because a half-filled record would look
    // usable to a caller that checks only the pointer.
    for (Case const& c : cases) {
        ReadOutcome const o = ReadRecord(c.read, c.bytes, c.version);
        EXPECT_NE(o.err, mgNoErr) << c.what;
        EXPECT_EQ(o.record, nullptr) << c.what;
        EXPECT_LE(o.consumed, c.bytes.size()) << c.what;
    }
}

class SavedRecordRegistrationTest : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    // The hook keeper is a member, so it is constructed before this runs and destroyed after
    // TearDown. It therefore sees the hooks from before InitLinker and puts them back after
    // UnInitLinker.
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitLinker(), mgNoErr);
    }
    void TearDown() override { UnInitLinker(); }
};

TEST_F(SavedRecordRegistrationTest, TheLinkerRegistersTheRecordReaderOfEachOfItsCodes) {
    struct Case {
        // Four characters and the terminator, so the code can also be streamed into a failure
        // message as a C string.
        char code[5];
        LinkRefSaveInfoReadProc reader;
    } const cases[] = {
        {"DSDS", OffsetLinkSaveInfo::Read},  {"DSCN", DSToCINLinkSaveInfo::Read}, {"DSSC", OffsetLinkSaveInfo::Read},
        {"DSCB", OffsetLinkSaveInfo::Read},  {"DSSV", OffsetLinkSaveInfo::Read},  {"VIVI", TypedLinkSaveInfo::Read},
        {"VIPR", TypedLinkSaveInfo::Read},   {"VIPV", TypedLinkSaveInfo::Read},   {"VICC", TypedLinkSaveInfo::Read},
        {"CCCC", TypedLinkSaveInfo::Read},   {"BSVR", StaticLinkSaveInfo::Read},
    };
    // Compares function addresses, so a code registered with the reader of a related class fails
    // even if that reader could take the same bytes.
    for (Case const& c : cases) {
        LinkRefReg const* const reg = LinkRefReg::Find(FourCharCode(c.code));
        // Stops the test here because the next line dereferences the entry.
        ASSERT_NE(reg, nullptr) << c.code;
        EXPECT_EQ(reg->SaveInfoReader(), c.reader) << c.code;
    }
}

}  // namespace ZB_FILE_LOCAL
