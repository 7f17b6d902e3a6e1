// The two trailer words of flat function descriptors, read and written in
// place, and functions that have no whole trailer.
#include "data/core/FunctionTDTrailer.h"

#include <gtest/gtest.h>

#include "data/support/DataTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Appends descriptors behind a function descriptor and raises its size word to cover them, which
// gives the tests functions with a whole, partial or missing trailer. The getter and setter are
// then run on the same bytes, directly and through a typedef. Refused calls must change neither
// the descriptor nor the caller's variables.
Bytes WithTrailer(Bytes fn, std::vector<Bytes> const& trailer) {
    for (Bytes const& t : trailer)
        fn.insert(fn.end(), t.begin(), t.end());
    PutU16(fn, 0, static_cast<uint32_t>(fn.size()));
    return fn;
}

TDIter It(Bytes& b) {
    return TDIter(b.data(), static_cast<uint32_t>(b.size()));
}

TEST(FunctionTDTrailerTest, WordsReadAndWrittenInPlace) {
    Bytes fn = WithTrailer(Function({I32(), String()}), {String(7), Desc(0x50, Cat({U16(0), U16(0)}))});
    int32_t first = 0, second = 0;
    ASSERT_EQ(GetFunctionTDTrailer(It(fn), &first, &second), mgNoErr);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 0);
    // The bytes of 0x01020304 all differ, so a wrong byte or word order would show in the
    // comparison below.
    ASSERT_EQ(SetFunctionTDTrailer(It(fn), -2, 0x01020304), mgNoErr);
    EXPECT_EQ(fn, WithTrailer(Function({I32(), String()}), {String(-2), Desc(0x50, U32(0x01020304))}));
    // The trailer is also found when the function lies inside a typedef.
    Bytes wrapped = Typedef(fn, 0, "f");
    EXPECT_EQ(GetFunctionTDTrailer(It(wrapped), &first, &second), mgNoErr);
    EXPECT_EQ(second, 0x01020304);
}

TEST(FunctionTDTrailerTest, FunctionsWithoutAWholeTrailer) {
    int32_t first = 5, second = 6;
    Bytes cases[] = {
        Function({I32()}),                             // none
        WithTrailer(Function({I32()}), {String()}),    // one
        WithTrailer(Function({I32()}), {String(), I32()}),  // the second too short for a word
        WithTrailer(Cluster({I32()}), {String(), String()}),  // not a function
    };
    for (Bytes& c : cases) {
        // Kept to show that a refused write leaves no partial change.
        Bytes const before = c;
        EXPECT_EQ(GetFunctionTDTrailer(It(c), &first, &second), mgArgErr);
        EXPECT_EQ(SetFunctionTDTrailer(It(c), 1, 2), mgArgErr);
        EXPECT_EQ(c, before);
    }
    // The starting values 5 and 6 survive all the failed reads.
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 6);
    Bytes fn = WithTrailer(Function({I32()}), {String(), String()});
    // The iterator ends one byte before the end given by the size word, so the last trailer word
    // is not whole.
    EXPECT_EQ(GetFunctionTDTrailer(TDIter(fn.data(), static_cast<uint32_t>(fn.size() - 1)), &first, &second), mgArgErr);
    EXPECT_EQ(GetFunctionTDTrailer(It(fn), nullptr, &second), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
