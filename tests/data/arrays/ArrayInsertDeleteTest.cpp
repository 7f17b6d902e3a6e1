// Insertion into and deletion from arrays, and the swap of one vector element.
#include <gtest/gtest.h>

#include <vector>

#include "data/arrays/ArrayInsertDelete.h"
#include "data/support/ArrayEltSupport.h"
#include "data/support/DataServicesScope.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using Ids = std::vector<int32_t>;

class ArrayInsertDeleteTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
    LiveHandles m_live;
    EltKind const m_int32{4};
    EltKind const m_strings{0};
};

int32_t Counts(int32_t array, int32_t portion) {
    return array << 16 | portion;
}

TEST_F(ArrayInsertDeleteTest, Insert) {
    struct Case {
        char const* what;
        Ids dims, elts;
        int32_t k, index, count;
        MgErr err;
        Ids want;  // sizes then elements
    } const cases[] = {
        {"two at 1", {3}, {1, 2, 3}, 0, 1, 2, mgNoErr, {5, 1, -1, -1, 2, 3}},
        {"appended at 3", {3}, {1, 2, 3}, 0, 3, 2, mgNoErr, {5, 1, 2, 3, -1, -1}},
        {"at 4 is past the end", {3}, {1, 2, 3}, 0, 4, 2, mgArgErr, {3, 1, 2, 3}},
        {"a negative index", {3}, {1, 2, 3}, 0, -1, 1, mgArgErr, {3, 1, 2, 3}},
        {"no count", {3}, {1, 2, 3}, 0, 1, 0, mgArgErr, {3, 1, 2, 3}},
        {"a row at 0", {2, 2}, {1, 2, 3, 4}, 0, 0, 1, mgNoErr, {3, 2, -1, -1, 1, 2, 3, 4}},
        {"a column at 1", {2, 2}, {1, 2, 3, 4}, 1, 1, 1, mgNoErr, {2, 3, 1, -1, 2, 3, -1, 4}},
        {"two planes at 1", {2, 1, 2}, {1, 2, 3, 4}, 0, 1, 2, mgNoErr, {4, 1, 2, 1, 2, -1, -1, -1, -1, 3, 4}},
        {"into a shape without elements", {2, 0}, {}, 1, 0, 2, mgNoErr, {2, 2, -1, -1, -1, -1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const n = static_cast<int32_t>(c.dims.size());
        DSHandle h = m_int32.Build(c.dims, c.elts);
        EXPECT_EQ(InsertIntoArray(&h, n, 4, m_int32.Header(n), c.k, c.index, c.count), c.err);
        EXPECT_EQ(m_int32.Read(h, n), c.want);
        m_int32.Dispose(h, n);
    }
    DSHandle null = nullptr;
    EXPECT_EQ(InsertIntoArray(&null, 1, 4, 4, 0, 1, 3), mgArgErr);
    ASSERT_EQ(InsertIntoArray(&null, 1, 4, 4, 0, 0, 3), mgNoErr);
    EXPECT_EQ(m_int32.Read(null, 1), (Ids{3, -1, -1, -1}));
    m_int32.Dispose(null, 1);
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(ArrayInsertDeleteTest, AFailedInsertChangesNothing) {
    DSHandle h = m_int32.Build({2, 2}, {1, 2, 3, 4});
    MemInjectAllocFailures(1);
    EXPECT_EQ(InsertIntoArray(&h, 2, 4, 8, 0, 1, 100), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(m_int32.Read(h, 2), (Ids{2, 2, 1, 2, 3, 4}));
    EXPECT_EQ(InsertIntoArray(&h, 2, 4, 8, 0, 1, 0x7FFFFFFF), mgArgErr);
    EXPECT_EQ(InsertIntoArray(&h, 2, 4, 8, 1, 1, 0x20000000), mFullErr);
    EXPECT_EQ(m_int32.Read(h, 2), (Ids{2, 2, 1, 2, 3, 4}));
    DSHandle null = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(InsertIntoArray(&null, 1, 4, 4, 0, 0, 3), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(null, nullptr);
    m_int32.Dispose(h, 2);
}

// Deletes through the call's portion array; the portion is read back with
// its own dimension count.
struct Deletion {
    MgErr err;
    Ids array;    // sizes then elements; empty for a null result
    Ids portion;  // the same for the portion
};

Deletion Delete(EltKind const& kind, DSTM const* map, Ids const& dims, Ids const& elts, int32_t k, int32_t index,
                int32_t len, int32_t portionDims) {
    auto const n = static_cast<int32_t>(dims.size());
    DSHandle h = kind.Build(dims, elts);
    DSHandle portion = nullptr;
    Deletion d;
    d.err = DeleteFromArray(&h, 0, &h, Counts(n, portionDims), kind.Size(), kind.Header(n), k, index, len,
                            kind.Header(std::max(portionDims, 1)), &portion, map, 0);
    d.array = kind.Read(h, n);
    d.portion = kind.Read(portion, portionDims);
    kind.Dispose(h, n);
    kind.Dispose(portion, portionDims);
    return d;
}

TEST_F(ArrayInsertDeleteTest, Delete) {
    struct Case {
        char const* what;
        Ids dims, elts;
        int32_t k, index, len, portionDims;
        MgErr err;
        Ids array, portion;
    } const cases[] = {
        {"at -1 for 3", {5}, {1, 2, 3, 4, 5}, 0, -1, 3, 1, mgNoErr, {3, 3, 4, 5}, {2, 1, 2}},
        {"in the middle", {5}, {1, 2, 3, 4, 5}, 0, 1, 2, 1, mgNoErr, {3, 1, 4, 5}, {2, 2, 3}},
        {"cut at the end", {5}, {1, 2, 3, 4, 5}, 0, 3, 9, 1, mgNoErr, {3, 1, 2, 3}, {2, 4, 5}},
        {"at 5 deletes nothing", {5}, {1, 2, 3, 4, 5}, 0, 5, 1, 1, mgNoErr, {5, 1, 2, 3, 4, 5}, {}},
        {"everything frees the array", {3}, {1, 2, 3}, 0, 0, 3, 1, mgNoErr, {}, {3, 1, 2, 3}},
        {"column 1, portion one lower", {2, 3}, {1, 2, 3, 4, 5, 6}, 1, 1, 1, 1, mgNoErr, {2, 2, 1, 3, 4, 6}, {2, 2, 5}},
        {"two columns, portion 2-D", {2, 3}, {1, 2, 3, 4, 5, 6}, 1, 0, 2, 2, mgNoErr, {2, 1, 3, 6}, {2, 2, 1, 2, 4, 5}},
        {"a row", {3, 2}, {1, 2, 3, 4, 5, 6}, 0, 1, 1, 1, mgNoErr, {2, 2, 1, 2, 5, 6}, {2, 3, 4}},
        {"every row keeps the other size", {2, 2}, {1, 2, 3, 4}, 0, 0, 2, 2, mgNoErr, {0, 2}, {2, 2, 1, 2, 3, 4}},
        // The portion holds no bytes: the rows go all the same.
        {"rows of no elements", {3, 0}, {}, 0, 0, 2, 2, mgNoErr, {1, 0}, {}},
    };
    TypeMap const map({m_int32.ArrayOf(1)});
    TypeMap const map2({m_int32.ArrayOf(2)});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        DSTM const* m = c.dims.size() == 1 ? map.Map() : map2.Map();
        Deletion const d = Delete(m_int32, m, c.dims, c.elts, c.k, c.index, c.len, c.portionDims);
        EXPECT_EQ(d.err, c.err);
        EXPECT_EQ(d.array, c.array);
        EXPECT_EQ(d.portion, c.portion);
    }
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(ArrayInsertDeleteTest, DeleteIntoAScalarOrNowhere) {
    TypeMap const map({m_strings.ArrayOf(1)});
    DSHandle h = m_strings.Build({4}, {1, 2, 3, 4});
    DSHandle scalar = NewText("old");
    EXPECT_EQ(DeleteFromArray(&h, 0, &h, Counts(1, 0), m_strings.Size(), m_strings.Header(1), 0, 1, 2, 0, &scalar,
                              map.Map(), 0),
              mgNoErr);
    EXPECT_EQ(m_strings.Read(h, 1), (Ids{2, 1, 4}));
    EXPECT_EQ(m_strings.Get(reinterpret_cast<uint8_t const*>(&scalar)), 2);
    EXPECT_EQ(DeleteFromArray(&h, 0, &h, Counts(1, 0), m_strings.Size(), m_strings.Header(1), 0, 5, 1, 0, &scalar,
                              map.Map(), 0),
              mgArgErr)
        << "nothing for the scalar";
    EXPECT_EQ(m_strings.Get(reinterpret_cast<uint8_t const*>(&scalar)), 2);
    EXPECT_EQ(DeleteFromArray(&h, 0, &h, Counts(1, 1), m_strings.Size(), m_strings.Header(1), 0, 0, 1, 0, nullptr,
                              map.Map(), 0),
              mgNoErr);
    EXPECT_EQ(m_strings.Read(h, 1), (Ids{1, 4}));
    m_strings.Dispose(h, 1);
    DSDisposeHandle(scalar);
    EXPECT_EQ(m_live.Live(), 0);
}

// The result variable is another variable holding the array's handle.
TEST_F(ArrayInsertDeleteTest, DeletingEverythingClearsBothVariablesOfTheHandle) {
    TypeMap const map({m_strings.ArrayOf(1)});
    DSHandle h = m_strings.Build({2}, {1, 2});
    DSHandle same = h;
    EXPECT_EQ(DeleteFromArray(&h, 0, &same, Counts(1, 1), m_strings.Size(), m_strings.Header(1), 0, 0, 2, 0,
                              nullptr, map.Map(), 0),
              mgNoErr);
    EXPECT_EQ(same, nullptr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(ArrayInsertDeleteTest, DeleteIntoAnotherResultCopies) {
    TypeMap const map({m_strings.ArrayOf(2)});
    DSHandle h = m_strings.Build({2, 3}, {1, 2, 3, 4, 5, 6});
    // The caller's result: the array's sizes and room for what is left.
    DSHandle result = m_strings.Build({2, 3}, {-1, -1, -1, -1});
    DSHandle portion = m_strings.Build({2}, {7, 8});
    ASSERT_EQ(DeleteFromArray(&h, 0, &result, Counts(2, 1), m_strings.Size(), m_strings.Header(2), 1, 2, 1,
                              m_strings.Header(1), &portion, map.Map(), 0),
              mgNoErr);
    EXPECT_EQ(m_strings.Read(result, 2), (Ids{2, 2, 1, 2, 4, 5}));
    EXPECT_EQ(m_strings.Read(portion, 1), (Ids{2, 3, 6}));
    EXPECT_EQ(m_strings.Read(h, 2), (Ids{2, 3, 1, 2, 3, 4, 5, 6}));
    m_strings.Dispose(h, 2);
    m_strings.Dispose(result, 2);
    m_strings.Dispose(portion, 1);
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(ArrayInsertDeleteTest, DeleteRefusals) {
    TypeMap const map({m_int32.ArrayOf(1)});
    DSHandle h = m_int32.Build({3}, {1, 2, 3});
    DSHandle null = nullptr;
    DSHandle empty = m_int32.Build({0}, {});
    struct Case {
        char const* what;
        DSHandle* array;
        DSTM const* map;
        int32_t resultEntry;
        int32_t counts;
    } const cases[] = {
        {"no map", &h, nullptr, 0, Counts(1, 1)},
        {"no result type", &h, map.Map(), -1, Counts(1, 1)},
        {"a null array", &null, map.Map(), 0, Counts(1, 1)},
        {"an array without elements", &empty, map.Map(), 0, Counts(1, 1)},
        {"a portion of more dimensions", &h, map.Map(), 0, Counts(1, 2)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        DSHandle portion = nullptr;
        EXPECT_EQ(DeleteFromArray(c.array, 0, c.array, c.counts, 4, 4, 0, 0, 1, 4, &portion, c.map, c.resultEntry),
                  mgArgErr);
        EXPECT_EQ(portion, nullptr);
    }
    EXPECT_EQ(m_int32.Read(h, 1), (Ids{3, 1, 2, 3}));
    DSHandle portion = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(DeleteFromArray(&h, 0, &h, Counts(1, 1), 4, 4, 0, 0, 2, 4, &portion, map.Map(), 0), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(m_int32.Read(h, 1), (Ids{3, 1, 2, 3}));
    m_int32.Dispose(h, 1);
    m_int32.Dispose(empty, 1);
}

TEST_F(ArrayInsertDeleteTest, VectorSwapReplaceElt) {
    std::vector<int32_t> v = {1, 2, 3, 4, 5};
    struct Case {
        int32_t index, indexAfter, value;
        std::vector<int32_t> want;
    } const cases[] = {
        {5, -1, 9, {1, 2, 3, 4, 5}},
        {-1, -1, 9, {1, 2, 3, 4, 5}},
        {2, 2, 3, {1, 2, 9, 4, 5}},
    };
    for (Case const& c : cases) {
        int32_t index = c.index;
        int32_t value = 9;
        VectorSwapReplaceElt(v.data(), 4, 4, 5, &index, &value);
        EXPECT_EQ(index, c.indexAfter);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(v, c.want);
    }
}

}  // namespace ZB_FILE_LOCAL
