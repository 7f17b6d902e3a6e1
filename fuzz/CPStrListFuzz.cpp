// Reads arbitrary bytes as the flat form of a Pascal-string list, as a list
// held in a handle and as a list with a 16-bit count, whose counts and
// lengths may claim anything. A list read from its flat form copies and
// compares as itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZbString.h"
#include "manager/text/ZBSubString.h"

namespace {

// A flat form read without error writes back the bytes it was read from.
void UnFlattenAndBack(uint8_t const* data, size_t size) {
    MemInputBuf buffer(data, uint32_t(size));
    BinDataReader reader(&buffer, kBigEndianizer);
    CPStrList list;
    MgErr const err = list.UnFlatten(&reader);
    bool const positiveCount = size >= 4 && data[0] < 0x80;
    if (err != mgNoErr || !positiveCount)
        return;
    PreflightOutputBuf preflight;
    BinDataWriter measure(&preflight, kBigEndianizer);
    Check(list.Flatten(&measure) == mgNoErr);
    Check(preflight.GetBytesWritten() == buffer.GetBytesRead());
    std::vector<uint8_t> bytes(preflight.GetBytesWritten());
    StaticOutputBuf block(bytes.data(), uint32_t(bytes.size()));
    BinDataWriter writer(&block, kBigEndianizer);
    Check(list.Flatten(&writer) == mgNoErr);
    Check(std::memcmp(bytes.data(), data, bytes.size()) == 0);

    CPStrList copy;
    Check(copy.CopyFrom(list) == mgNoErr);
    Check(copy == list && copy.EqualNoCase(list) && copy.Compare(list) == 0 && copy.CompareNoCase(list) == 0);
    if (list.Count() > 0) {
        Check(copy.Remove(list.Count() - 1) == mgNoErr);
        Check(!(copy == list) && copy.Compare(list) < 0 && list.Compare(copy) > 0);
    }
    copy.Clear();
    Check(copy.Count() == 0);

    // The members inserted one by one into a handle make data that every
    // reader of vouched-for lists takes as the same list.
    UHandle raw = nullptr;
    if (DSNewHandleFromPtr("\0\0\0\0", &raw, 4) != mgNoErr)
        return;
    CPStrHandle built = reinterpret_cast<CPStrHandle>(raw);
    for (int32_t i = 0; i < list.Count(); ++i)
        Check(CPStrInsert(built, list[i], i) == mgNoErr);
    Check(CPStrSize(*built) == DSGetHandleSize(raw) && CPStrCmp(*built, *built) == 0 && CPStrEqual(*built, *built));
    CPStrList const fromData(*built);
    Check(fromData == list);
    Check(copy.Assign(*built) == mgNoErr && copy == list);
    Check(copy.Insert(ZBSubString("text", 4), -1) == mgNoErr && copy.Count() == list.Count() + 1);
    DSDisposeHandle(raw);
}

// A list with a 16-bit count widened to the 32-bit form: its walk stays
// inside the bytes it was given.
void FromShortCount(uint8_t const* data, size_t size) {
    UHandle src = nullptr;
    if (size == 0 || DSNewHandleFromPtr(data, &src, uint32_t(size)) != mgNoErr)
        return;
    std::vector<uint8_t> wide(size + 2);
    auto* dst = reinterpret_cast<CPStr*>(wide.data());
    if (CPStrFromShortCount(src, dst) == mgNoErr) {
        for (CPStrCursor c(dst, wide.size()); !c.AtEnd(); c.Next())
            Check(c.Offset() + 1 + c.Member()[0] <= wide.size());
    }
    DSDisposeHandle(src);
}

// Edits of a list whose data comes from outside stay inside its handle.
void EditRawList(uint8_t const* data, size_t size) {
    UHandle h = nullptr;
    if (size == 0 || DSNewHandleFromPtr(data, &h, uint32_t(size)) != mgNoErr)
        return;
    CPStrHandle list = reinterpret_cast<CPStrHandle>(h);
    int32_t const pick = size > 0 ? data[size - 1] : 0;
    CPStrList view(list);
    int32_t const count = view.Count();
    if (count > 0) {
        ConstPStr member = view[pick];
        Check(member >= *h && member + member[0] < *h + DSGetHandleSize(h));
        unsigned char s[4] = {3, 'a', 'b', 'c'};
        Check(CPStrReplace(list, s, pick) == mgNoErr);
        ZBSubString text(list, pick);
        Check(text.Append("xy") == mgNoErr && text.Length() == 5);
        Check(view.Remove(pick) == mgNoErr);
        Check(view.Count() == count - 1);
    }
    unsigned char s[2] = {1, 'z'};
    Check(view.Insert(s, pick) == mgNoErr);
    int32_t const n = view.Count();
    Check(n == (count > 0 ? count : 1));
    // A member is found at its index or before it.
    unsigned char key[256];
    ConstPStr const member = view[pick];
    std::memcpy(key, member, 1u + member[0]);
    int32_t const found = CPStrFindIndex(list, key, PStrCmp);
    Check(found >= 0 && found <= std::min(pick, n - 1));
    Check(CPStrInsertEfficient(list, s, -1, 0) == mgNoErr && view.Count() == n + 1);
    Check(CPStrEmpty(list) == mgNoErr && view.Count() == 0);
    Check(CPStrSetEmptyStrings(&list, 3) == mgNoErr && view.Count() == 3);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const s_ready = MemManagerInit(nullptr) == mgNoErr;
    if (!s_ready || size > (1u << 20))
        return 0;
    UnFlattenAndBack(data, size);
    EditRawList(data, size);
    FromShortCount(data, size);
    return 0;
}
