// Random shapes of up to four dimensions, flat and string elements: every
// array edit against plain loops over element numbers, leak-free and
// without an internal report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "data/arrays/ArrayInsertDelete.h"
#include "data/arrays/ArrayReshape.h"
#include "data/arrays/ArrayTransforms.h"
#include "data/support/ArrayEltSupport.h"
#include "data/support/DataServicesScope.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using Ids = std::vector<int32_t>;

int32_t Count(Ids const& dims) {
    // Starting at 1 makes an empty size list count one element; a single zero size makes the
    // product 0.
    int32_t n = 1;
    for (int32_t d : dims)
        n *= d;
    return n;
}

// The row-major index of each element, outermost first.
Ids IndexOf(int32_t flat, Ids const& dims) {
    Ids idx(dims.size());
    // Innermost first: position 5 in {2, 3} gives 5 % 3 = 2, then 5 / 3 = 1, so {1, 2}. A zero
    // size would divide by zero; callers stay below Count(dims), which is then 0.
    for (size_t i = dims.size(); i-- > 0;) {
        idx[i] = flat % dims[i];
        flat /= dims[i];
    }
    return idx;
}

// Inverse of IndexOf: {1, 2} in {2, 3} gives 1, then 1 * 3 + 2 = 5.
int32_t FlatOf(Ids const& idx, Ids const& dims) {
    int32_t flat = 0;
    for (size_t i = 0; i < dims.size(); ++i)
        flat = flat * dims[i] + idx[i];
    return flat;
}

// Sizes then element numbers, as EltKind::Read gives them.
Ids Listing(Ids const& dims, Ids const& elts) {
    Ids out = dims;
    out.insert(out.end(), elts.begin(), elts.end());
    return out;
}

// Walks the grown array and asks where each slot came from. With sizes {3}, elements 0 1 2, index
// 1 and c 2, the result is 0 -1 -1 1 2 and newDims becomes {5}.
Ids InsertRef(Ids const& dims, Ids const& elts, int32_t k, int32_t index, int32_t c, Ids* newDims) {
    *newDims = dims;
    (*newDims)[k] += c;
    Ids out;
    for (int32_t i = 0; i < Count(*newDims); ++i) {
        Ids idx = IndexOf(i, *newDims);
        if (idx[k] >= index && idx[k] < index + c) {
            out.push_back(-1);
            continue;
        }
        if (idx[k] >= index + c)
            idx[k] -= c;
        // idx is back in old coordinates here, so it is flattened with dims, not *newDims. If
        // dims[k] was 0, every slot lies in the inserted band and elts is not read.
        out.push_back(elts[FlatOf(idx, dims)]);
    }
    return out;
}

class ArrayRandomEditsTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before m_live and destroyed after it.
    DataServicesScope m_scope;
    LiveHandles m_live;
    std::mt19937 m_rng{5501};

    // Gives 0 to below - 1. For below <= 0 it returns 0 without drawing, which also avoids a
    // modulo by zero.
    int32_t Rand(int32_t below) { return below > 0 ? static_cast<int32_t>(m_rng() % static_cast<uint32_t>(below)) : 0; }
    // Sizes run from low to 4, so low = 0 makes empty arrays a regular case.
    Ids Shape(int32_t n, int32_t low) {
        Ids dims;
        for (int32_t i = 0; i < n; ++i)
            dims.push_back(low + Rand(5 - low));
        return dims;
    }
    static Ids Numbered(int32_t n, int32_t from) {
        Ids ids(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            ids[i] = from + i;
        return ids;
    }
};

TEST_F(ArrayRandomEditsTest, AgainstPlainLoops) {
    // Seven kinds over 1400 rounds give 200 rounds each; 0 selects the strings.
    int32_t const sizes[] = {1, 2, 4, 8, 12, 16, 0};
    for (int round = 0; round < 1400; ++round) {
        EltKind const kind(sizes[round % 7]);
        SCOPED_TRACE(kind.Name() + ", round " + std::to_string(round));
        CapturedReports reports;
        {
            auto const n = 1 + Rand(4);
            Ids const dims = Shape(n, 0);
            Ids const elts = Numbered(Count(dims), 0);
            // Applied to whole listings, so it also passes over the sizes at the front, which are
            // at most 7 here (4 plus an insertion of 3).
            auto const canon = [&kind](Ids v) {
                for (int32_t& id : v)
                    id = kind.Canon(id);
                return v;
            };
            // Index 0 is the element type, which the reshapes use; index 1 is the array type,
            // which DeleteFromArray uses.
            TypeMap const map({kind.Elt(), kind.ArrayOf(n)});

            // Insertion along a random dimension.
            int32_t const k = Rand(n);
            // The index may equal dims[k], which appends after the last element.
            int32_t const index = Rand(dims[k] + 1), c = 1 + Rand(3);
            DSHandle h = kind.Build(dims, elts);
            ASSERT_EQ(InsertIntoArray(&h, n, kind.Size(), kind.Header(n), k, index, c), mgNoErr);
            Ids grown;
            Ids const inserted = InsertRef(dims, elts, k, index, c, &grown);
            ASSERT_EQ(kind.Read(h, n), canon(Listing(grown, inserted))) << "insert " << c << " at " << index << " along " << k;
            kind.Dispose(h, n);
            ASSERT_EQ(m_live.Live(), 0) << "insert";

            // Deletion in place and into another result, which gets copies
            // and leaves the array as it was; the portion of the same
            // dimension count.
            int32_t const at = Rand(dims[k] + 2) - 1, len = Rand(dims[k] + 1);
            // Clips the range to the array. With dims[k] = 4, start -1 and length 3 leave 0 and 1
            // to cut; start 3 and length 3 leave only 3.
            int32_t from = at, cut = len;
            if (from < 0)
                cut += from, from = 0;
            if (cut <= 0 || from >= dims[k])
                cut = from = 0;
            cut = std::min(cut, dims[k] - from);
            Ids left, gone;
            for (int32_t i = 0; i < Count(dims); ++i) {
                int32_t const ik = IndexOf(i, dims)[k];
                (ik >= from && ik < from + cut ? gone : left).push_back(elts[i]);
            }
            Ids leftDims = dims, goneDims = dims;
            leftDims[k] -= cut;
            goneDims[k] = cut;
            // The two outputs differ when empty: the result loses its size list only if every
            // remaining size is 0, while the portion reads as empty whenever nothing was cut.
            bool const none = std::all_of(leftDims.begin(), leftDims.end(), [](int32_t d) { return d == 0; });
            for (bool const inPlace : {true, false}) {
                SCOPED_TRACE(inPlace ? "in place" : "into another result");
                h = kind.Build(dims, elts);
                DSHandle result = inPlace ? h : kind.Build(dims, Ids(elts.size(), -1));
                // The portion starts with one element, so the call has old contents to replace.
                DSHandle portion = kind.Build(Ids(static_cast<size_t>(n), 1), {900});
                // The dimension count goes in twice, in the high and the low 16 bits; n = 2 gives
                // 0x20002.
                MgErr const err = DeleteFromArray(&h, 1, inPlace ? &h : &result, n << 16 | n, kind.Size(),
                                                  kind.Header(n), k, at, len, kind.Header(n), &portion, map.Map(), 1);
                // Taken after the call, which gets h by address and may change it.
                if (inPlace)
                    result = h;
                // Only a zero first size is expected to be refused; a zero further in goes through
                // the normal checks. The handles are disposed either way.
                if (dims[0] == 0) {
                    ASSERT_EQ(err, mgArgErr);
                } else {
                    ASSERT_EQ(err, mgNoErr);
                    ASSERT_EQ(kind.Read(result, n), none ? Ids{} : canon(Listing(leftDims, left)))
                        << "delete " << len << " at " << at;
                    ASSERT_EQ(kind.Read(portion, n), gone.empty() ? Ids{} : canon(Listing(goneDims, gone)));
                    if (!inPlace) {
                        ASSERT_EQ(kind.Read(h, n), canon(Listing(dims, elts)));
                    }
                }
                // In place, h and result are one handle and must be disposed once.
                if (!inPlace)
                    kind.Dispose(h, n);
                kind.Dispose(result, n);
                kind.Dispose(portion, n);
            }
            ASSERT_EQ(m_live.Live(), 0) << "delete " << len << " at " << at << " along " << k << " of " << n;

            // Reshape into another array of random shape.
            auto const nd = 1 + Rand(4);
            Ids dimsNew = Shape(nd, 0);
            // The call gets dimsNew through a writable pointer, so the expectation uses a copy,
            // which also resets dimsNew for the view below.
            Ids const want = dimsNew;
            DSHandle src = kind.Build(dims, elts);
            Ids const oldDims = Shape(nd, 0);
            DSHandle dst = kind.Build(oldDims, Numbered(Count(oldDims), 500));
            ASSERT_EQ(ReshapeArray(map.Map(), 0, &src, &dst, n, nd, dimsNew.data()), mgNoErr);
            Ids reshaped;
            for (int32_t i = 0; i < Count(want); ++i)
                reshaped.push_back(i < Count(dims) ? elts[i] : -1);
            // A single zero size gives a null result here, unlike the view reshape below, which
            // needs every size to be 0.
            ASSERT_EQ(kind.Read(dst, nd), Count(want) == 0 ? Ids{} : canon(Listing(want, reshaped)));
            kind.Dispose(dst, nd);

            // The same from a view that visits the source's dimensions in
            // another order (a transposing view).
            Ids perm(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                perm[i] = i;
            // The standard leaves the shuffle's use of the generator open, so the same seed can
            // give other rounds with another library.
            std::shuffle(perm.begin(), perm.end(), m_rng);
            // A view is the data pointer followed by a size and a byte stride, 4 bytes each, for
            // each dimension. The pointer goes into src's block, so src must stay unchanged until
            // ReshapeSubArray returns.
            std::vector<uint8_t> view(sizeof(void*) + 8 * static_cast<size_t>(n));
            uint8_t* const first = *src + kind.Header(n);
            std::memcpy(view.data(), &first, sizeof first);
            Ids viewDims;
            for (int32_t i = 0; i < n; ++i) {
                // The stride is the element size times all later source sizes: for {2, 3} of 4
                // bytes, 12 along the rows' dimension and 4 along the columns'.
                int32_t stride = kind.Size();
                for (int32_t j = perm[i] + 1; j < n; ++j)
                    stride *= dims[j];
                int32_t const pair[2] = {dims[perm[i]], stride};
                std::memcpy(view.data() + sizeof(void*) + 8 * i, pair, sizeof pair);
                viewDims.push_back(dims[perm[i]]);
            }
            Ids viewed;
            for (int32_t i = 0; i < Count(viewDims); ++i) {
                // View dimension j is source dimension perm[j], so the index is put back in source
                // order first. For {2, 3} with perm {1, 0} this reads 0 3 1 4 2 5.
                Ids const at = IndexOf(i, viewDims);
                Ids idx(static_cast<size_t>(n));
                for (int32_t j = 0; j < n; ++j)
                    idx[perm[j]] = at[j];
                viewed.push_back(elts[FlatOf(idx, dims)]);
            }
            dimsNew = want;
            dst = kind.Build(oldDims, Numbered(Count(oldDims), 500));
            ASSERT_EQ(ReshapeSubArray(map.Map(), 0, view.data(), &dst, n, nd, dimsNew.data()), mgNoErr);
            reshaped.clear();
            for (int32_t i = 0; i < Count(want); ++i)
                reshaped.push_back(i < Count(dims) ? viewed[i] : -1);
            bool const sized = std::any_of(want.begin(), want.end(), [](int32_t d) { return d != 0; });
            ASSERT_EQ(kind.Read(dst, nd), !sized ? Ids{} : canon(Listing(want, reshaped))) << "view reshape";
            kind.Dispose(src, n);
            kind.Dispose(dst, nd);
            ASSERT_EQ(m_live.Live(), 0) << "reshape";

            // Rotation, reversal and, for two dimensions, transposition of the elements.
            int32_t const total = Count(dims), by = Rand(40) - 20;
            h = kind.Build(dims, elts);
            RotateArray(by, total, *h + kind.Header(n), kind.Size());
            Ids rotated(elts.size());
            for (int32_t i = 0; i < total; ++i)
                rotated[total == 0 ? 0 : static_cast<size_t>(((i + by) % total + total) % total)] = elts[i];
            ASSERT_EQ(kind.Read(h, n), canon(Listing(dims, rotated))) << "rotate by " << by;
            // Works on the array already rotated, so the expectation is reversed on top of the
            // rotation.
            ReverseArray(total, *h + kind.Header(n), kind.Size());
            std::reverse(rotated.begin(), rotated.end());
            ASSERT_EQ(kind.Read(h, n), canon(Listing(dims, rotated)));
            kind.Dispose(h, n);
            if (n == 2) {
                h = kind.Build(dims, elts);
                ASSERT_EQ(TransposeArray(h, kind.Size()), mgNoErr);
                Ids transposed;
                for (int32_t j = 0; j < dims[1]; ++j)
                    for (int32_t i = 0; i < dims[0]; ++i)
                        transposed.push_back(elts[i * dims[1] + j]);
                ASSERT_EQ(kind.Read(h, 2), canon(Listing({dims[1], dims[0]}, transposed)));
                kind.Dispose(h, 2);
            }
        }
        EXPECT_EQ(reports.count(), 0u);
        ASSERT_EQ(m_live.Live(), 0);
    }
}

}  // namespace ZB_FILE_LOCAL
