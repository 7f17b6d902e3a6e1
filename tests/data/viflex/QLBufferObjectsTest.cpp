// The text and byte objects handed to the in-house support library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "data/viflex/CQLLBlob.h"
#include "data/viflex/CQLLStr.h"
#include "manager/memory/MemoryManager.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using QLBufferObjectsTest = KeptHandlesTest;

TEST_F(QLBufferObjectsTest, TextObject) {
    // An object made from a null handle is empty, and both pointer accessors return null, so a
    // caller has to check the size or the pointer before reading.
    CQLLStr const fromNull(static_cast<LStrHandle>(nullptr));
    EXPECT_EQ(fromNull.GetSize(), 0);
    EXPECT_EQ(fromNull.GetReadPtr(), nullptr);
    EXPECT_EQ(const_cast<CQLLStr&>(fromNull).GetWritePtr(), nullptr);

    auto const source = reinterpret_cast<LStrHandle>(NewText("0123456789"));
    CQLLStr text(source);
    (**source).str[0] = 'X';
    EXPECT_EQ(std::string(text.GetReadPtr(), 10), "0123456789") << "the object holds its own copy";
    DSDisposeHandle(reinterpret_cast<UHandle>(source));

    char small[4] = {'?', '?', '?', '?'};
    // The size counts the terminator: 4 bytes hold three characters and the zero, so 0123456789 is
    // cut to 012 and the call still returns no error.
    EXPECT_EQ(text.CopyToCStr(4, small), mgNoErr);
    EXPECT_STREQ(small, "012");
    {
        CapturedReports reports;
        EXPECT_NE(text.CopyToCStr(0, small), mgNoErr);
        EXPECT_NE(text.CopyToCStr(4, nullptr), mgNoErr);
        // Both refused calls, the one without room and the one without a buffer, leave one report
        // each.
        EXPECT_EQ(reports.count(), 2u);
    }

    CQLLStr const longText(std::string(300, 'x').c_str());
    // A Pascal string has one length byte, so it holds at most 255 characters. The 300 are cut to
    // 255, and with the length byte they fill these 256 bytes exactly.
    uint8_t pascal[256] = {};
    longText.CopyToPStr(pascal);
    EXPECT_EQ(pascal[0], 255);
    EXPECT_EQ(pascal[255], 'x');

    CQLLStr empty("");
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.SetSize(5, true), S_OK);
    EXPECT_EQ(empty.GetSize(), 5);
    EXPECT_NE(empty.GetWritePtr(), nullptr);

    uint8_t const bytes[] = {'a', 0, 'b'};
    CQLLStr buffer(bytes, 3);
    // The length comes from the argument and not from a terminator, so the zero in the middle
    // counts.
    EXPECT_EQ(buffer.GetSize(), 3);
    // Aligned because the bytes are read through a GUID reference, which needs more than the
    // alignment of a char array.
    alignas(8) unsigned char iid[16] = {};
    void* out = &buffer;
    EXPECT_EQ(buffer.QueryInterface(*reinterpret_cast<GUID const*>(iid), &out), E_FAIL);
    EXPECT_EQ(out, &buffer) << "nothing is written";
    // There is no reference count: both calls return 0 and Release does not delete, so the object
    // can live on the stack.
    EXPECT_EQ(buffer.AddRef(), 0u);
    EXPECT_EQ(buffer.Release(), 0u);
    // Passes the handle to the caller. The object is empty afterwards, and the caller disposes the
    // handle.
    LStrHandle const taken = buffer.TakeHandle();
    ASSERT_TRUE(taken);
    EXPECT_EQ((*taken)->cnt, 3);
    EXPECT_EQ(buffer.GetSize(), 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(taken));
}

TEST_F(QLBufferObjectsTest, BlobOverText) {
    LiveHandles live;
    int32_t const before = live.Live();
    {
        // The blob takes ownership of the text object, so it must be created with new and not be
        // deleted here.
        CQLLBlob blob(new CQLLStr("seven!!"));
        EXPECT_EQ(blob.GetSize(), 7);
        EXPECT_EQ(std::memcmp(blob.GetReadPtr(), "seven!!", 7), 0);
        EXPECT_EQ(blob.SetSize(2, true), S_OK);
        EXPECT_EQ(blob.GetSize(), 2);
    }
    EXPECT_EQ(live.Live(), before) << "deleting the blob deletes the text and its handle";
}

TEST_F(QLBufferObjectsTest, BlobOverACallersBlock) {
    unsigned char block[16] = {};
    CapturedReports reports;
    // The block belongs to the test, so the blob may neither free nor replace it. Requests that
    // need another size fail, while a smaller size without shrinking is accepted and changes
    // nothing.
    CQLLBlobNoDispose blob(block, 16);
    struct Step {
        int32_t size;
        bool shrink;
        HRESULT result;
        int32_t sizeAfter;
    } const steps[] = {
        {16, true, S_OK, 16},
        {8, false, S_OK, 16},
        {32, true, E_FAIL, 16},
        {8, true, E_FAIL, 16},
    };
    // The steps share one blob, so each row also checks that the row before left the size and the
    // pointer alone.
    for (Step const& s : steps) {
        EXPECT_EQ(blob.SetSize(s.size, s.shrink), s.result) << s.size;
        EXPECT_EQ(blob.GetSize(), s.sizeAfter);
        EXPECT_EQ(blob.GetReadPtr(), block);
    }
    EXPECT_TRUE(reports.contains("CQLLBlobNoDispose::SetSize(): Trying to free a pointer we didn't allocate"));
}

TEST_F(QLBufferObjectsTest, EmptyBlobAllocatesForItsUser) {
    CQLLBlobNoDispose empty;
    EXPECT_EQ(empty.SetSize(32, true), S_OK);
    EXPECT_EQ(empty.GetSize(), 32);
    EXPECT_EQ(empty.SetSize(8, false), S_OK);
    EXPECT_EQ(empty.GetSize(), 32) << "not shrunk";
    ASSERT_NE(empty.GetWritePtr(), nullptr);
    // Shrinking to 0 gives the block back, and the read pointer becomes null instead of pointing
    // at freed memory.
    EXPECT_EQ(empty.SetSize(0, true), S_OK);
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.GetReadPtr(), nullptr);
    UPtr kept = nullptr;
    {
        CQLLBlobNoDispose blob;
        EXPECT_EQ(blob.SetSize(12, true), S_OK);
        // Fetched while the blob exists. Its destructor leaves the block alone, so this pointer is
        // then the one way left to free it.
        kept = blob.GetWritePtr();
    }
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(DSDisposePtr(kept), mgNoErr) << "the block outlives the blob: its user frees it";
}

}  // namespace ZB_FILE_LOCAL
