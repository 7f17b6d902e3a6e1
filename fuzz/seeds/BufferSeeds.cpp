// Seeds of the buffers, the typed binary reader, flattened extended values and strings.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "SeedCorpus.h"
#include "manager/numeric/FloatClassify.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/LStr.h"

namespace {

double const kValues[] = {0.0, -0.0, 1.0, -2.5, 1e300, -1e-300, 5e-324, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::max(), 3.141592653589793};

// One value of every kind the reader reads, and the operations that read them.
void TypedStreams(SeedCorpus& corpus) {
    Path_t** path = nullptr;
    char const text[] = "/c/ni-rt/startup/startup.rtexe";
    FTextToPath(text, sizeof text - 1, &path);
    for (int little = 0; little < 2; ++little) {
        Endianizer const& order = little ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
        SeedWriter w(order);
        w->WriteU8(0xA5);
        w->WriteI8(-3);
        w->WriteBool(1);
        w->WriteI16(-2);
        w->WriteU16(0xFFFE);
        w->WriteU32(0xDEADBEEF);
        w->WriteI32(-7);
        w->WriteI64(-0x123456789LL);
        w->WriteU64(0xFEDCBA9876543210ULL);
        w->Write4Char(0x54455354);
        w->WriteF32(1.5f);
        w->WriteF64(-2.25);
        w->WriteFX(1e10);
        Rect const r{1, 2, 3, 4};
        w->WriteRect(&r);
        Point const p{5, -6};
        w->WritePoint(&p);
        unsigned char const s[] = {3, 'a', 'b', 'c'};
        w->WritePStr(s, 4);
        struct {
            int32_t cnt;
            unsigned char str[4];
        } const ls = {3, {'x', 'y', 'z', 0}};
        w->WriteLStr(reinterpret_cast<LStr const*>(&ls));
        w->WritePath(path);
        w->WriteBytes("tail-bytes", 10);
        Bytes const data = w.Take();
        // U8, I8, Boolean, I16, U16, U32, I32, I64, U64, 4char, reals, rect and
        // point, PStr aligned to 4, LStr, path, align 8, skip 3, read 5, then
        // a read past the end.
        Bytes const ops = {0x00, 0x10, 0x20, 0x01, 0x11, 0x02, 0x12, 0x03, 0x13, 0x04, 0x05,
                           0x06, 0x37, 0x08, 0x09, 0x7A, 0x3B, 0x5C, 0xF3};
        Bytes selector = {static_cast<uint8_t>(little), static_cast<uint8_t>(ops.size())};
        std::string const name = little ? "little" : "big";
        corpus.Add("BinDataReaderFuzz", name + "-every-read", Concat({selector, ops, data}));
        Bytes const shortOps = {0x08, 0x08, 0x02};
        selector[1] = static_cast<uint8_t>(shortOps.size());
        corpus.Add("BinDataReaderFuzz", name + "-long-strings", Concat({selector, shortOps, data}));
    }
    FDestroyPath(&path);
}

void Buffers(SeedCorpus& corpus) {
    Bytes data(64);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37);
    // Sizes, with 0x80 asking for what is there (the last of them past the
    // end) and 0x40 for a look without reading.
    Bytes const requests[] = {{2, 4, 8, 16},   {0x90, 0xD0, 0x3F, 0x01}, {0x10, 0x10, 0x10, 0x10, 0x10},
                              {0x00, 0xFF}, {0xBF, 0xBF, 0xBF, 0x81}};
    int n = 0;
    for (Bytes const& sizes : requests) {
        std::string const name = "requests" + std::to_string(n++);
        uint8_t const count = static_cast<uint8_t>(sizes.size());
        corpus.Add("BuffersFuzz", name, Concat({{count}, sizes, data}));
        // The long string's count claims more than it holds.
        corpus.Add("BuffersFuzz", name + "-lying", Concat({{uint8_t(count | 0x80)}, sizes, data}));
    }
    corpus.Add("BuffersFuzz", "no-bytes", {2}, {0x84, 0x01});
}

void FlatExtended(SeedCorpus& corpus) {
    Bytes all;
    for (double v : kValues) {
        uint8_t flat[kFlatExtSize];
        DoubleToFlatExt(&v, flat);
        all.insert(all.end(), flat, flat + kFlatExtSize);
    }
    corpus.Add("FlatExtFuzz", "values", all);
    for (int little = 0; little < 2; ++little) {
        SeedWriter w(little ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer);
        for (double v : kValues)
            w->WriteFX(v);
        corpus.Add("FlatExtFuzz", little ? "written-little" : "written-big", w.Take());
    }
}

// Flattened strings: good ones, then a count past what is there, a count
// of -1 and one past the unchecked size, in both byte orders.
void FlattenedStrings(SeedCorpus& corpus) {
    auto const element = [](bool little, uint32_t n, std::string const& text) {
        Bytes b = little ? Bytes{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}
                         : Bytes{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        for (char c : text)
            b.push_back(static_cast<uint8_t>(c));
        return b;
    };
    for (bool little : {false, true}) {
        std::string const order = little ? "little" : "big";
        Bytes const good = Concat({element(little, 3, "abc"), element(little, 0, ""), element(little, 5, "hello")});
        for (uint8_t buffer : {0x00, 0x10}) {
            Bytes const control = {static_cast<uint8_t>(0xEA | buffer | little)};
            std::string const name = order + (buffer ? "-lstr" : "-memory");
            corpus.Add("StringReadFuzz", name + "-good", Concat({control, good}));
            corpus.Add("StringReadFuzz", name + "-short", Concat({control, good, element(little, 9, "abc")}));
            corpus.Add("StringReadFuzz", name + "-negative", Concat({control, good, element(little, 0xFFFFFFFF, "x")}));
            corpus.Add("StringReadFuzz", name + "-huge", Concat({control, element(little, 0x300000, "yz")}));
        }
    }
}

}  // namespace

void WriteBufferSeeds(SeedCorpus& corpus) {
    TypedStreams(corpus);
    Buffers(corpus);
    FlatExtended(corpus);
    FlattenedStrings(corpus);
}
