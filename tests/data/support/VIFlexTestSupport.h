// Variants written to VI flex data and read back, a generator of random
// types and data, and a decoder of the form written apart from the writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "KeptHandlesTest.h"
#include "data/core/CompareData.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/CQLLBlob.h"
#include "data/viflex/VIFlexDataReader.h"
#include "data/viflex/VIFlexDataWriter.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/support/MeasureFlatForms.h"

namespace flextest {

using namespace flat;

// A variant holding a copy of the datum.
inline ZbVariantPtr VariantOf(TDR const& td, void const* datum) {
    ZbVariantPtr v(NewZbVariant());
    // The last argument, 0 here and 1 in VariantTaking, decides between copying the datum and
    // taking it over.
    EXPECT_EQ(v->SetContents(datum, td, 1, 0, 0), mgNoErr);
    return v;
}

// A variant that takes the datum over; the datum is left freed.
inline ZbVariantPtr VariantTaking(TDR const& td, void* datum) {
    ZbVariantPtr v(NewZbVariant());
    EXPECT_EQ(v->SetContents(datum, td, 1, 0, 1), mgNoErr);
    // Callers must not free the contents of the datum again after this.
    DeflateDataTDR(td, datum);
    return v;
}

// The blob GetFlexDataStr writes; empty on failure (err tells).
inline Bytes FlexOf(ZbVariant const* v, MgErr* err = nullptr) {
    CQLLBlobNoDispose blob;
    MgErr const e = v->GetFlexDataStr(&blob);
    if (err)
        *err = e;
    Bytes out;
    if (!e && blob.GetReadPtr())
        out.assign(blob.GetReadPtr(), blob.GetReadPtr() + blob.GetSize());
    // The storage is disposed by hand, on failure too, and only after its bytes have been copied
    // out.
    DSDisposePtr(blob.GetWritePtr());
    return out;
}

// The blob the general writer alone writes for the datum.
inline Bytes GeneralFlexOf(TDR const& type, void const* datum) {
    auto* data = static_cast<unsigned char*>(const_cast<void*>(datum));
    unsigned char* cursor = data;
    int32_t const mode = 0x8000 | 0x4000 | 0x2000;
    // First pass: with no output pointer the call only measures. The size does not count the four
    // bytes of the total added below.
    int32_t const size = FlattenToVIFlexData(nullptr, &type, &cursor, nullptr, mode, 0, -1);
    if (size < 0)
        return {};
    Bytes out(static_cast<size_t>(size) + 4);
    unsigned char* o = out.data() + 4;
    // The cursor was passed by address, so it is set back to the start of the datum. The second
    // pass must use the same mode, or the measured size would not fit what it writes.
    cursor = data;
    EXPECT_EQ(FlattenToVIFlexData(nullptr, &type, &cursor, &o, mode, 0, -1), size);
    uint32_t const total = static_cast<uint32_t>(out.size());
    // The total counts itself and is stored low byte first: an item of 20 bytes gives 24, stored
    // as 18 00 00 00.
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
    return out;
}

inline Bytes GeneralFlexOf(ZbVariant const* v) {
    return GeneralFlexOf(v->GetType(), v->GetData());
}

// A test with the measurement-data classes in place.
class VIFlexTest : public KeptHandlesTest {
protected:
    // The base class is built first, so its data services are already in place when the classes
    // are set up.
    VIFlexTest() { EXPECT_EQ(InitMDTClasses(), mgNoErr); }
};

// Little-endian pieces of expected blobs.
inline Bytes L16(uint32_t v) {
    // Higher bits are dropped: 0x0305 gives 05 03.
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
inline Bytes L32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
inline Bytes L64(uint64_t v) {
    // The low half comes first, as the low byte does within each half.
    return Cat({L32(static_cast<uint32_t>(v)), L32(static_cast<uint32_t>(v >> 32))});
}
inline Bytes Text(std::string const& s) {
    return Bytes(s.begin(), s.end());
}
// A blob of the item: the total in front.
inline Bytes Blob(Bytes const& item) {
    // The total includes its own four bytes: an item of 6 bytes gets a total of 10.
    return Cat({L32(static_cast<uint32_t>(item.size() + 4)), item});
}

// Reads a blob into a new variant.
inline ZbVariantPtr ReadFlex(Bytes const& blob, MgErr* err, bool keep = true) {
    // The variant is returned on failure too, so the caller must look at err, which must not be
    // null.
    ZbVariantPtr v(NewZbVariant());
    *err = ReadVIFlexDataIntoZbVariant(v.get(), blob.data(), blob.size(), keep);
    return v;
}

// Random types and data of every kind the writer writes.
class FlexGenerator {
public:
    // Types and data draw from one sequence of numbers, so a seed repeats its result only if the
    // calls are made in the same order.
    explicit FlexGenerator(uint32_t seed) : m_rng(seed) {}

    Bytes Type(int depth) {
        static uint8_t const kScalars[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                           0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x21};
        // From depth 3 on only scalars are drawn, which ends the recursion. Above that, two picks
        // in six are scalars.
        switch (depth > 2 ? 0 : Pick(6)) {
        case 0:
        case 1: return Num(kScalars[Pick(sizeof kScalars)]);
        case 2: return Pick(2) ? String() : Desc(0x32, U32(0xFFFFFFFF));
        case 3: {
            std::vector<Bytes> elts;
            // One to four elements, so a cluster is never empty.
            for (int i = 0, n = 1 + Pick(4); i < n; ++i)
                elts.push_back(Type(depth + 1));
            return Cluster(elts);
        }
        // One to three dimensions, all declared as -1; FillArray draws the actual sizes.
        case 4: return Array(std::vector<int32_t>(static_cast<size_t>(1 + Pick(3)), -1), Type(depth + 1));
        default: return Pick(2) ? Timestamp() : Desc(0x53);
        }
    }

    // Random contents for a datum of the type (default data already there).
    void Fill(TDR const& td, unsigned char* p, int depth) {
        int32_t const code = td.GetTypeCode();
        int32_t const size = td.DataSizeCore(0);
        if (code == 0x0B || code == 0x0E) {
            // An int32 divided by 8 is exact in a double and never a NaN or an infinity, so it
            // still equals itself after a round trip: 3 becomes 0.375.
            for (int32_t i = 0; i < size / 8; ++i)
                zb::StoreNative(p + 8 * i, static_cast<double>(static_cast<int32_t>(m_rng())) / 8);
        } else if (code == 0x21) {
            *p = static_cast<uint8_t>(Pick(2));
        } else if (code == 0x09 || code == 0x0C) {
            // An int16 fits the 24-bit significand of a float, so the quarters are exact here as
            // well.
            for (int32_t i = 0; i < size / 4; ++i)
                zb::StoreNative(p + 4 * i, static_cast<float>(static_cast<int16_t>(m_rng())) / 4);
        } else if (code == 0x0A || code == 0x0D) {
            for (int32_t i = 0; i < size / 8; ++i)
                zb::StoreNative(p + 8 * i, static_cast<double>(static_cast<int32_t>(m_rng())) / 16);
        } else if (code >= 0x01 && code <= 0x08) {
            // Any bit pattern is an integer, so the bytes are drawn one by one.
            for (int32_t i = 0; i < size; ++i)
                p[i] = static_cast<uint8_t>(m_rng());
        } else if (code == 0x30) {
            std::string s(static_cast<size_t>(Pick(6)), 'a');
            for (char& c : s)
                c = static_cast<char>('a' + Pick(26));
            // The handle already in the datum is disposed before it is overwritten, or it would
            // leak. An empty text is stored as a null handle.
            DSDisposeHandle(zb::LoadNative<DSHandle>(p));
            zb::StoreNative(p, s.empty() ? DSHandle() : NewText(s.c_str()));
        } else if (code == 0x32) {
            int32_t const n = Pick(3);
            // Two int16 words, 0 and the number of entries, then three bytes for each entry: the
            // length 2, a letter and a digit. Two entries take 4 + 3 * 2 = 10 bytes and read p0
            // and q1.
            DSHandle h = DSNewHClr(static_cast<uint32_t>(4 + 3 * n));
            zb::StoreNative<int16_t>(*h, 0);
            zb::StoreNative<int16_t>(*h + 2, static_cast<int16_t>(n));
            for (int32_t i = 0; i < n; ++i) {
                (*h)[4 + 3 * i] = 2;
                (*h)[5 + 3 * i] = static_cast<uint8_t>('p' + i);
                (*h)[6 + 3 * i] = static_cast<uint8_t>('0' + i);
            }
            DSDisposeHandle(zb::LoadNative<DSHandle>(p));
            zb::StoreNative(p, h);
        } else if (code == 0x50) {
            // Elements are filled in place at their offsets, one level deeper, so arrays inside a
            // cluster get the smaller sizes.
            VisitElts(td, NumElts(td), false, [&](TDR const& elt, int32_t offset) {
                Fill(elt, p + offset, depth + 1);
                return 0;
            });
        } else if (code == 0x54) {
            // The first word is sign-extended from 32 bits and may be negative; the second uses
            // all 64 bits.
            zb::StoreNative<int64_t>(p, static_cast<int32_t>(m_rng()));
            zb::StoreNative<uint64_t>(p + 8, (uint64_t{m_rng()} << 32) | m_rng());
        } else if (code == 0x53) {
            // Two picks in three give a null pointer, the others a variant holding an int32.
            ZbVariant* const inner = Pick(3) ? nullptr : NewZbVariant();
            if (inner) {
                int32_t const value = static_cast<int32_t>(m_rng());
                // The value is a local, so the variant has to copy it, which the final 0 asks for.
                inner->SetContents(&value, TD(I32()), 1, 0, 0);
            }
            ZbVariantDestroy(zb::LoadNative<ZbVariant*>(p));
            zb::StoreNative(p, inner);
        } else if (code == 0x40) {
            FillArray(td, p, depth);
        }
    }

private:
    // Gives 0 to n - 1; n must not be 0.
    int32_t Pick(size_t n) { return static_cast<int32_t>(m_rng() % n); }

    void FillArray(TDR const& td, unsigned char* p, int depth) {
        int32_t const nDims = TDRArrayBase(td.GetTDImpPtr(), 1).GetNumDims();
        std::vector<int32_t> dims;
        int32_t count = 1;
        for (int32_t i = 0; i < nDims; ++i) {
            // Sizes run from 0 to 3 at the top and from 0 to 2 deeper down. A single 0 makes the
            // count 0 and the array empty.
            dims.push_back(Pick(depth ? 3 : 4));
            count *= dims.back();
        }
        TDR const elt = EltOf(td);
        // The elements start behind the dimension sizes, rounded up to their alignment: with one
        // dimension and elements aligned to 8, the header grows from 4 to 8 bytes.
        int32_t const header = elt.AlignDatumCore(4 * nDims, 0);
        int32_t const eltSize = elt.DataSizeCore(0);
        DSHandle h = DSNewHClr(static_cast<uint32_t>(header + count * eltSize));
        for (int32_t i = 0; i < nDims; ++i)
            zb::StoreNative(*h + 4 * i, dims[static_cast<size_t>(i)]);
        for (int32_t i = 0; i < count; ++i) {
            // Fill disposes the handles and variants it replaces, so each element needs its
            // default data first.
            InflateDefDataTDR(elt, *h + header + i * eltSize);
            Fill(elt, *h + header + i * eltSize, depth + 1);
        }
        DSDisposeHandle(zb::LoadNative<DSHandle>(p));
        zb::StoreNative(p, h);
    }

    std::mt19937 m_rng;
};

}  // namespace flextest
