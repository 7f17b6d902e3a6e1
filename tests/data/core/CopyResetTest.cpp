// Copies, conversions and resets by descriptor, and the property that a
// deep copy is equal, independent and freed to no live handle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/core/CompareData.h"
#include "data/core/CopyData.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/core/StringCopy.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/variant/ZbVariant.h"
#include "manager/path/PathManager.h"
#include "manager/report/NativeBytes.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"
#include "typedesc/container/TDClusterHandles.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Checks copying, converting and resetting data by descriptor, and that no handle is left over.
// Small cases fix the edges of the string, array and reset calls, each run under its own handle
// count. A seeded generator then builds random nested types and fills them, and each datum is
// copied twice, compared and freed. The last test sets the copy of a string array against CopyLStr
// on each string alone. Destinations are given live contents or null before a copy, since existing
// handles are reused or released.
LStrHandle Text(char const* text) {
    return reinterpret_cast<LStrHandle>(NewText(text));
}

// A string handle of data size room + 4 holding count and the text.
LStrHandle Room(char const* text, int32_t count, int32_t room) {
    // The size is the 4-byte count plus room, and the text has to fit in room. The count is stored
    // as given, even where it disagrees with the text, so odd or negative counts can be made.
    auto h = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(room + 4)));
    std::memcpy((*h)->str, text, std::strlen(text));
    (*h)->cnt = count;
    return h;
}

void Free(LStrHandle& h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    // Clears the caller's variable too, so it doesn't keep the address of a disposed handle.
    h = nullptr;
}

class CopyResetTest : public ::testing::Test {
protected:
    DataServicesScope m_services;
};

TEST_F(CopyResetTest, Edges) {
    struct Case {
        char const* what;
        std::function<void()> run;
    };
    Case const cases[] = {
        {"an empty source: CopyLStr keeps null, CopyString makes 4 bytes",
         [] {
             LStrHandle a = nullptr;
             LStrHandle b = nullptr;
             EXPECT_EQ(CopyLStr(nullptr, &a), mgNoErr);
             EXPECT_EQ(a, nullptr);
             EXPECT_EQ(CopyString(nullptr, &b), mgNoErr);
             ASSERT_NE(b, nullptr);
             // Four bytes are the count alone, with no text behind it.
             EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(b)), 4);
             EXPECT_EQ((*b)->cnt, 0);
             Free(b);
         }},
        {"a substring of the destination's own text moves in place",
         [] {
             LStrHandle d = Text("0123456789");
             // The source points into the destination's own text: 5 characters from index 3,
             // stride 1. The text must be moved to the front before the handle shrinks to 4 + 5 =
             // 9 bytes, or the source would be lost.
             SubStringRec rec{(*d)->str + 3, 5, 1};
             EXPECT_EQ(CopySString(&rec, &d), mgNoErr);
             EXPECT_EQ(LStrText(d), "34567");
             EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(d)), 9);
             Free(d);
         }},
        {"a fixed string keeps its length and is zero-filled",
         [] {
             LStrHandle src = Text("abc");
             LStrHandle d = Room("zzzzzzzz", 8, 8);
             // The top bit marks a fixed length and the low bits give it, here 8. The three
             // characters of the source are followed by five zero bytes, and the count stays 8.
             EXPECT_EQ(CopyBndFixString(src, &d, static_cast<int32_t>(0x80000008u)), mgNoErr);
             EXPECT_EQ((*d)->cnt, 8);
             EXPECT_EQ(std::memcmp((*d)->str, "abc\0\0\0\0\0", 8), 0);
             // Room for 9 makes a handle of 13 bytes where a fixed length of 8 takes 12. The
             // mismatch is refused and the old text stays.
             LStrHandle wrong = Room("zzzzzzzz", 8, 9);
             EXPECT_EQ(CopyBndFixString(src, &wrong, static_cast<int32_t>(0x80000008u)), mgArgErr);
             EXPECT_EQ(std::memcmp((*wrong)->str, "zzzzzzzz", 8), 0);
             Free(src);
             Free(d);
             Free(wrong);
         }},
        {"a bounded string takes at most its bound",
         [] {
             LStrHandle src = Text("0123456789abcde");
             LStrHandle d = Room("", 0, 10);
             // Without the top bit the size is an upper bound, so the 15 characters are cut to the
             // first 10, which fill the preallocated handle exactly.
             EXPECT_EQ(CopyBndFixString(src, &d, 10), mgNoErr);
             EXPECT_EQ(LStrText(d), "0123456789");
             Free(src);
             Free(d);
         }},
        {"a substring of stride 2 is refused",
         [] {
             CapturedReports reports;
             char bytes[] = "abcd";
             SubStringRec rec{reinterpret_cast<unsigned char*>(bytes), 2, 2};
             LStrHandle d = Room("xy", 2, 4);
             EXPECT_EQ(CopySBndFixString(&rec, &d, 4), mgArgErr);
             EXPECT_TRUE(reports.contains("substring stride="));
             // The refusal has to come before any write, so the old text is still there.
             EXPECT_EQ(LStrText(d), "xy");
             Free(d);
         }},
        {"a preallocated array one byte short is refused",
         [] {
             // The count and three Int32 take 4 + 3 * 4 = 16 bytes. With 15 the call is refused
             // and word 0 is still zero, so not even the count was written.
             DSHandle src = NewArray<int32_t>({3}, {1, 2, 3}, 4);
             DSHandle d = DSNewHClr(16);
             EXPECT_EQ(CopyFlatPreallocArray(15, 4, src, &d, 1, 4), mgArgErr);
             EXPECT_EQ(Word(d, 0), 0);
             EXPECT_EQ(CopyFlatPreallocArray(16, 4, src, &d, 1, 4), mgNoErr);
             // Word 0 is the count, so word 3 is the last element.
             EXPECT_EQ(Word(d, 3), 3);
             DSDisposeHandle(src);
             DSDisposeHandle(d);
         }},
        {"three strings into null give three new handles",
         [] {
             TDR const strings = TD(Array({-1}, String()));
             int32_t const header = static_cast<int32_t>(sizeof(void*));
             std::vector<LStrHandle> const texts{Text("a"), Text("bb"), Text("ccc")};
             DSHandle src = NewArray<LStrHandle>({3}, texts, header);
             DSHandle d = nullptr;
             EXPECT_EQ(CopyArrayDataTDR(strings, src, &d), mgNoErr);
             ASSERT_NE(d, nullptr);
             EXPECT_EQ(CompareData(strings, &src, &d), 0);
             // A handle shared by both arrays would compare equal too, but the two releases below
             // would then dispose it twice.
             for (int32_t i = 0; i < 3; ++i)
                 EXPECT_NE(zb::LoadNative<LStrHandle>(*d + header + i * header), texts[static_cast<size_t>(i)]);
             DeflateDataTDR(strings, &src);
             DeflateDataTDR(strings, &d);
         }},
        {"empty sources: one dimension stays null, 0 x 5 is copied",
         [] {
             TDR const one = TD(Array({-1}, String()));
             TDR const two = TD(Array({-1, -1}, String()));
             DSHandle empty = NewArray<int32_t>({0}, {}, 8);
             DSHandle shape = NewArray<int32_t>({0, 5}, {}, 8);
             DSHandle d1 = nullptr;
             DSHandle d2 = nullptr;
             EXPECT_EQ(CopyArrayDataTDR(one, empty, &d1), mgNoErr);
             EXPECT_EQ(d1, nullptr);
             EXPECT_EQ(CopyArrayDataTDR(two, shape, &d2), mgNoErr);
             ASSERT_NE(d2, nullptr);
             // With two dimensions an empty array still has a shape to keep, 0 x 5, which a null
             // handle could not tell.
             EXPECT_EQ(Word(d2, 0), 0);
             EXPECT_EQ(Word(d2, 1), 5);
             EXPECT_EQ(CopyArrayDataTDR(TD(I32()), empty, &d1), mgArgErr);
             DSDisposeHandle(empty);
             DSDisposeHandle(shape);
             DSDisposeHandle(d2);
         }},
        {"a conversion into a fixed array of 4 from 2 resets the rest",
         [] {
             TDR const from = TD(Array({-1}, I32()));
             TDR const to = TD(Array({static_cast<int32_t>(0x80000004u)}, Num(0x0A)));
             // Where the first double falls after the 4-byte count: 8 if doubles are aligned to 8,
             // less on a target that packs them tighter.
             int32_t const header = TD(Num(0x0A)).AlignDatumCore(4, 0);
             DSHandle src = NewArray<int32_t>({2}, {5, 6}, 4);
             // The old values are non-zero, so a 3 or 4 left in the tail would show. The count has
             // to stay at the fixed 4, not drop to the source's 2.
             DSHandle d = NewArray<double>({4}, {1, 2, 3, 4}, header);
             EXPECT_EQ(CopyArrayDataConvert(from, to, src, &d), mgNoErr);
             EXPECT_EQ(Word(d, 0), 4);
             double v[4];
             std::memcpy(v, *d + header, sizeof v);
             EXPECT_EQ(v[0], 5);
             EXPECT_EQ(v[1], 6);
             EXPECT_EQ(v[2], 0);
             EXPECT_EQ(v[3], 0);
             DSDisposeHandle(src);
             DSDisposeHandle(d);
         }},
        {"a reset keeps the string and path handles",
         [] {
             TDR const cluster = TD(Cluster({String(), Desc(0x32, U32(0xFFFFFFFF)), I32()}));
             // The members follow the cluster's fields in order and alignment, so the descriptor
             // can walk this struct as a datum.
             struct {
                 LStrHandle s;
                 Path_t** p;
                 int32_t i;
             } data{Text("abc"), FMakePath(nullptr, fAbsPath, "\x03" "dir", nullptr), 7};
             // Remembered to show that the reset empties the string and path within their handles
             // instead of replacing them.
             LStrHandle const s = data.s;
             Path_t** const p = data.p;
             EXPECT_EQ(ResetToDefaultDataTDR(cluster, &data), mgNoErr);
             EXPECT_EQ(data.s, s);
             EXPECT_EQ((*s)->cnt, 0);
             EXPECT_EQ(data.p, p);
             EXPECT_TRUE(FIsEmptyPath(p));
             EXPECT_EQ(data.i, 0);
             EXPECT_EQ(ResetToDefaultDataTDR(cluster, nullptr), mgArgErr);
             DeflateDataTDR(cluster, &data);
         }},
        {"resetting a variable array frees it, a fixed one clears its elements",
         [] {
             TDRArray const variable(TD(Array({-1}, Num(0x0A))).GetTDImpPtr(), 1);
             TDRArray const fixed(TD(Array({static_cast<int32_t>(0x80000004u)}, Num(0x0A))).GetTDImpPtr(), 1);
             int32_t const header = TD(Num(0x0A)).AlignDatumCore(4, 0);
             DSHandle v = NewArray<double>({2}, {1, 2}, header);
             DSHandle f = NewArray<double>({4}, {1, 2, 3, 4}, header);
             // The reset disposes the variable array and leaves null, so v needs no release at the
             // end; the fixed array keeps its handle and f does.
             EXPECT_EQ(ResetToDefaultArrayData(variable, &v), mgNoErr);
             EXPECT_EQ(v, nullptr);
             EXPECT_EQ(ResetToDefaultArrayData(fixed, &f), mgNoErr);
             EXPECT_EQ(Word(f, 0), 4);
             // Four doubles of 8 bytes are 32 bytes, all zero for the default 0.0.
             for (int32_t i = 0; i < 32; ++i)
                 EXPECT_EQ((*f)[header + i], 0);
             DSDisposeHandle(f);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and asked right after it, so a case has to free whatever it
        // makes and a leak is reported under that case's name.
        LiveHandles live;
        c.run();
        EXPECT_EQ(live.Live(), 0);
    }
}

// Random types of nested clusters, arrays of strings and of clusters,
// bounded and fixed strings and variants, with random data.
class Generator {
public:
    // The engine's sequence is fixed by the standard and reduced with a plain remainder, so a seed
    // gives the same type and data wherever it runs. Type and Fill draw from the one engine, so
    // their order matters.
    explicit Generator(uint32_t seed) : m_rand(seed) {}

    Bytes Type(int depth) {
        // At depth 0 the pick stops at the first four cases, which don't recurse, so a type of
        // depth 3 holds at most three containers one inside another. Variants come up only above
        // depth 0.
        switch (Pick(depth > 0 ? 7 : 4)) {
            case 0: return I32();
            case 1: return String();
            case 2: return String(static_cast<int32_t>(Pick(6)));
            // The top bit makes the string fixed, with a length of 1 to 5; the case above gives a
            // bound of 0 to 5.
            case 3: return String(static_cast<int32_t>(0x80000000u | (1 + Pick(5))));
            case 4: return Desc(0x53);
            case 5: return Array({-1}, Type(depth - 1));
            default: {
                std::vector<Bytes> elts;
                for (uint32_t n = 1 + Pick(3); n > 0; --n)
                    elts.push_back(Type(depth - 1));
                return Cluster(elts);
            }
        }
    }

    // Fills a default datum of td with random contents.
    void Fill(TDR const& td, void* data) {
        switch (td.GetTypeCode()) {
            case 0x03: zb::StoreNative<int32_t>(data, static_cast<int32_t>(m_rand())); break;
            case 0x30: FillString(td, static_cast<LStrHandle*>(data)); break;
            case 0x53: {
                int32_t x = static_cast<int32_t>(Pick(100));
                ZbVariant* v = NewZbVariant();
                v->SetContents(&x, DataBuiltInTD(kBuiltInInt32), 0, 0, 0);
                v->SetAttribute(ZBSubString("n"), &x, DataBuiltInTD(kBuiltInInt32), nullptr, 0);
                // The default variant in the slot is destroyed before the new one is stored over
                // it, or its last pointer would be lost. From then on the datum owns the new one.
                ZbVariantDestroy(zb::LoadNative<ZbVariant*>(data));
                zb::StoreNative(data, v);
                break;
            }
            case 0x40: {
                TDR const elt(TDImpPtr(td.GetTDImpPtr()->GetEltTDImp()), 1);
                auto* const h = static_cast<DSHandle*>(data);
                int32_t const n = static_cast<int32_t>(Pick(4));
                // Releases the old array first, so sizing starts from nothing and the new elements
                // are defaults.
                DeflateDataTDR(td, h);
                ASSERT_EQ(TDRArray(td.GetTDImpPtr(), 1).SetArraySize(h, n), mgNoErr);
                // A length of 0 may leave no handle, and then there is no count to write.
                if (!*h)
                    break;
                zb::StoreNative<int32_t>(**h, n);
                int32_t const header = elt.AlignDatumCore(4, 0);
                for (int32_t i = 0; i < n; ++i) {
                    // Sizing gave each new element its default data.
                    Fill(elt, **h + header + i * elt.DataSizeCore(0));
                }
                break;
            }
            case 0x50: {
                auto* const p = static_cast<uint8_t*>(data);
                int32_t offset = 0;
                TDRCluster const cluster(td.GetTDImpPtr(), 1);
                for (uint32_t i = 0; i < static_cast<uint32_t>(cluster.GetNumElts()); ++i) {
                    TDR const elt = cluster.GetEltTD(i);
                    // Aligns before each field and adds its size after, retracing the cluster's
                    // layout. In {Int32, String} with 8-byte pointers the Int32 ends at 4 and the
                    // string moves up to 8.
                    offset = elt.AlignDatumCore(offset, 0);
                    Fill(elt, p + offset);
                    offset += elt.DataSizeCore(0);
                }
                break;
            }
            default: break;
        }
    }

private:
    uint32_t Pick(uint32_t n) { return m_rand() % n; }

    void FillString(TDR const& td, LStrHandle* h) {
        int32_t const size = td.GetTDImpPtr()->GetSizeField();
        // Up to 7 characters against bounds of at most 5, so texts both shorter and longer than
        // the bound come up.
        std::string text(Pick(8), 'a');
        for (char& c : text)
            c = static_cast<char>('a' + Pick(26));
        // A size of -1 means no bound, and the string is copied as a plain one. Other sizes carry
        // the bound or fixed length that CopyBndFixString expects.
        if (size == -1) {
            LStrHandle src = Text(text.c_str());
            EXPECT_EQ(CopyLStr(src, h), mgNoErr);
            Free(src);
            return;
        }
        LStrHandle src = Text(text.c_str());
        EXPECT_EQ(CopyBndFixString(src, h, size), mgNoErr);
        Free(src);
    }

    std::mt19937 m_rand;
};

TEST_F(CopyResetTest, ACopyIsEqualSharesNoHandleAndFreesToNothing) {
    // Random types may contain variants, which have to be set up before a default datum is made.
    ASSERT_EQ(InitZbVariants(), mgNoErr);
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        Generator gen(seed);
        TDR const td = TD(gen.Type(3));
        int32_t const size = td.DataSizeCore(0);
        std::vector<uint8_t> src(static_cast<size_t>(size) + 8), dst(static_cast<size_t>(size) + 8);
        LiveHandles live;
        ASSERT_EQ(InflateDefDataTDR(td, src.data()), mgNoErr);
        // The destination gets its defaults before the copy, because bounded and fixed strings are
        // copied into a handle that is already there.
        ASSERT_EQ(InflateDefDataTDR(td, dst.data()), mgNoErr);
        gen.Fill(td, src.data());
        ASSERT_EQ(CopyDataTDR(td, src.data(), dst.data(), 0, nullptr), mgNoErr);
        EXPECT_EQ(CompareData(td, src.data(), dst.data()), 0);
        // Freeing the source leaves a copy that still compares equal to a
        // second copy made before.
        std::vector<uint8_t> again(static_cast<size_t>(size) + 8);
        ASSERT_EQ(InflateDefDataTDR(td, again.data()), mgNoErr);
        ASSERT_EQ(CopyDataTDR(td, src.data(), again.data(), 0, nullptr), mgNoErr);
        DeflateDataTDR(td, src.data());
        EXPECT_EQ(CompareData(td, dst.data(), again.data()), 0);
        DeflateDataTDR(td, dst.data());
        DeflateDataTDR(td, again.data());
        // All three data are released by now, so a handle still live was lost by the fill, a copy
        // or a release.
        EXPECT_EQ(live.Live(), 0);
    }
}

// The strings of an array are copied and released as one run; each element
// ends as its own CopyLStr leaves it, and the release reports every byte.
TEST_F(CopyResetTest, AStringArrayIsCopiedAndReleasedAsEachStringAlone) {
    TDR const strings = TD(Array({-1}, String()));
    int32_t const header = static_cast<int32_t>(sizeof(void*));
    std::string const longText(300, 'x');
    // Covers null at both ends, an empty text, a negative count, and lengths of 1, 9 and 300, so
    // slots that stay null mix with small and large handles.
    std::vector<LStrHandle> const texts{nullptr,      Room("", 0, 0),   Room("ab", -3, 2), Text("a"),
                                        Text("nine byte"), Text(longText.c_str()), nullptr};
    auto const n = static_cast<int32_t>(texts.size());
    // The header is one pointer wide and so is an element, which is why the same number serves as
    // offset and as step.
    auto elt = [&](DSHandle h, int32_t i) { return zb::LoadNative<LStrHandle>(*h + header + i * header); };
    DSHandle src = NewArray<LStrHandle>({n}, texts, header);
    // Into new slots, and into slots that hold other texts.
    std::vector<LStrHandle> held;
    for (int32_t i = 0; i < n; ++i)
        held.push_back(Text("held"));
    DSHandle into = NewArray<LStrHandle>({n}, held, header);
    for (DSHandle d : {DSHandle{nullptr}, into}) {
        SCOPED_TRACE(d ? "held slots" : "new slots");
        ASSERT_EQ(CopyArrayDataTDR(strings, src, &d), mgNoErr);
        int32_t bytes = DSGetHandleSize(d);
        for (int32_t i = 0; i < n; ++i) {
            // The string copied alone starts from the same state as the array's slot, null or
            // holding "held". The test for into relies on the copy keeping the destination array's
            // handle.
            LStrHandle alone = d == into ? Text("held") : nullptr;
            ASSERT_EQ(CopyLStr(texts[static_cast<size_t>(i)], &alone), mgNoErr);
            LStrHandle const copy = elt(d, i);
            ASSERT_EQ(copy == nullptr, alone == nullptr) << i;
            if (copy) {
                EXPECT_NE(copy, texts[static_cast<size_t>(i)]);
                int32_t const size = DSGetHandleSize(reinterpret_cast<UHandle>(copy));
                EXPECT_EQ(size, DSGetHandleSize(reinterpret_cast<UHandle>(alone))) << i;
                // Compares the whole handle, count included, so a negative count has to come out
                // the same both ways.
                EXPECT_EQ(std::memcmp(*copy, *alone, static_cast<size_t>(size)), 0) << i;
                bytes += size;
                Free(alone);
            }
        }
        // The range holds the single slot d. The returned total has to match the array's own
        // handle plus the string handles summed above.
        EXPECT_EQ(strings.GetTDImpPtr()->DeflateData(&d, &d + 1, 1), bytes);
        EXPECT_EQ(d, nullptr);
    }
    // The source is released last, since both passes compare against its strings.
    DeflateDataTDR(strings, &src);
}

}  // namespace ZB_FILE_LOCAL
