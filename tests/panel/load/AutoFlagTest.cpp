// Scoped flag holders over every kind of flag word, and the load bread crumb.
#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>

#include "linker/base/LoadState.h"
#include "manager/diag/StringOutput.h"
#include "manager/format/PrintfEngine.h"
#include "panel/load/AutoFlag.h"
#include "panel/load/LoadInstrumentBreadCrumb.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

// Puts each kind of flag holder through the same script of clearing, setting and saving bits, and
// checks what the flag word holds once the holder is destroyed. AfterScript and Untouched take the
// holder type and a function that finds the word, so one expected value serves the VI, load state,
// heap and object words alike. The last test nests two load bread crumbs and compares the dump of
// their stack, whose head must follow the scopes.
struct HandleDisposer {
    void operator()(UHandle h) const { DSDisposeHandle(h); }
};
using HeldHandle = std::unique_ptr<unsigned char*, HandleDisposer>;

// Clears 0x4 and 0x1, sets 0x4 and 0x10, saves 0xF00 (holding 0x100) and
// then flips 0x300 of the word behind the holder's back.
template <class Holder, class Obj>
uint32_t AfterScript(Obj const& obj, uint32_t* (*word)(Obj const&)) {
    *word(obj) = 0x105;
    {
        Holder h(obj);
        h.ClearBits(0x4);
        h.SetBits(0x4);
        h.SetBits(0x10);
        h.ClearBits(0x1);
        h.SaveBits(0xF00);
        // From 0x105, clearing 0x4 gives 0x101, setting 0x4 gives 0x105, setting 0x10 gives 0x115
        // and clearing 0x1 gives 0x114. SaveBits only remembers bits and changes nothing.
        EXPECT_EQ(*word(obj), 0x114u);
        *word(obj) ^= 0x300;
    }
    // The flip made 0x214. The destructor brings back 0x5, giving 0x215, takes away 0x14, giving
    // 0x201, and restores the saved field, giving 0x101. Taking the set bits away before bringing
    // the cleared ones back would leave 0x4 on.
    return *word(obj);
}

// A holder that recorded nothing leaves what happened in its scope.
template <class Holder, class Obj>
uint32_t Untouched(Obj const& obj, uint32_t* (*word)(Obj const&)) {
    *word(obj) = 0x105;
    {
        Holder h(obj);
        *word(obj) = 0xABC;
    }
    return *word(obj);
}

TEST(AutoFlagTest, ClearedBitsComeBackThenSetBitsGoThenSavedBitsAreRestored) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    // The length byte is a literal of its own because the a of the name is a hex digit and would
    // otherwise be read as part of the escape.
    auto vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"));
    LoadState ls(0);
    HeldHandle heap(DSNewHClr(32));
    ASSERT_NE(heap, nullptr);
    VirtualInstrument* const v = vi.get();
    LoadState* const l = &ls;
    UHandle const h = heap.get();
    // Offset 8 keeps the object's word apart from the heap word at the start of the same block, so
    // the last checks can tell the two accessors apart.
    HOPair const obj{h, 8};

    // 0x4 was both cleared and set: it ends clear; 0x1 is back, 0x10 gone,
    // and the saved 0x100 replaces the flipped 0x200.
    constexpr uint32_t kExpected = 0x101;
    EXPECT_EQ((AfterScript<AutoVIFlag>(v, GetVIFlags)), kExpected);
    EXPECT_EQ((AfterScript<AutoVIFlag2>(v, GetVIFlags2)), kExpected);
    EXPECT_EQ((AfterScript<AutoVIFlag3>(v, GetVIFlags3)), kExpected);
    EXPECT_EQ((AfterScript<AutoVIFlag4>(v, GetVIFlags4)), kExpected);
    EXPECT_EQ((AfterScript<AutoVIInstrState>(v, GetVIInstrState)), kExpected);
    EXPECT_EQ((AfterScript<AutoLoadStateFlag>(l, GetLoadStateFlags)), kExpected);
    EXPECT_EQ((AfterScript<AutoHeapFlag>(h, GetHeapFlags)), kExpected);
    EXPECT_EQ((AfterScript<AutoObjFlag>(obj, GetObjFlags)), kExpected);

    // These runs overwrite two words that held 0x101, which leaves them at 0xABC while their
    // neighbours keep the script's result.
    EXPECT_EQ((Untouched<AutoVIFlag2>(v, GetVIFlags2)), 0xABCu);
    EXPECT_EQ((Untouched<AutoObjFlag>(obj, GetObjFlags)), 0xABCu);

    // Each accessor reaches its own word.
    EXPECT_EQ(v->GetVIFlags(), kExpected);
    EXPECT_EQ(v->GetVIFlags2(), 0xABCu);
    EXPECT_EQ(v->GetVIInstrState(), kExpected);
    EXPECT_EQ(ls.Flags(), kExpected);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(*h + 8), 0xABCu);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(*h), kExpected);
}

TEST(AutoFlagTest, TheObjectHolderFindsItsWordAfterTheBlockMoved) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    HeldHandle heap(DSNewHClr(16));
    ASSERT_NE(heap, nullptr);
    {
        AutoObjFlag h(heap.get(), 12);
        h.SetBits(0x40);
        // Growing the block from 16 to 65536 bytes lets it move. The holder must find the word
        // through the handle again when it ends, since an address kept from before could point
        // into freed memory.
        ASSERT_EQ(DSSetHandleSize(heap.get(), 1 << 16), mgNoErr);
    }
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(*heap + 12), 0u);
}

class TextOutput final : public StringOutputBase {
public:
    std::string text;
    void Flush() override {}

protected:
    void VPrintData(char const* format, va_list args) override {
        char buf[512];
        CStrPrintfv(buf, sizeof buf, format, args);
        // Pieces are joined, so the dump can be compared as one string however many prints it is
        // made of.
        text += buf;
    }
};

TEST(LoadInstrumentBreadCrumbTest, TheDumpListsTheLoadsInnermostFirst) {
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    OwnedPath callerPath = Owned(fAbsPath, {"c", "caller.vi"});
    OwnedPath subPath = Owned(fAbsPath, {"c", "lib", "sub.vi"});
    LinkIdentity const caller(reinterpret_cast<unsigned char const*>("\x09" "caller.vi"), nullptr, callerPath.get(),
                              LinkIdentity::kArchiveUnknown);
    LinkIdentity const sub(reinterpret_cast<unsigned char const*>("\x06" "sub.vi"), nullptr, subPath.get(),
                           LinkIdentity::kArchiveUnknown);
    TextOutput out;
    {
        LoadInstrumentBreadCrumb outer(&caller);
        {
            LoadInstrumentBreadCrumb inner(&sub);
            DbgDumpBreadCrumbs(&out);
        }
        // The end of the inner scope makes the outer crumb the head again. A head left on inner
        // would point at a destroyed object.
        EXPECT_EQ(DbgInfoBreadCrumb::Head(), &outer);
    }
    EXPECT_EQ(DbgInfoBreadCrumb::Head(), nullptr);
    EXPECT_EQ(out.text, "*** Dumping Bread Crumb Stack ***\nLoading " + Text(sub.GetPath()) + "\nLoading " +
                            Text(caller.GetPath()) + "\n*** End Dump ***\n");
}

}  // namespace ZB_FILE_LOCAL
