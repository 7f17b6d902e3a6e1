/*
 * Answers runtime queries on a target without .NET; QueryDotNetRuntime draws its choice of numbers
 * from the record GetDotNetRuntimeInfo zeroes.
 */
#include "dotnet/DotNetManager.h"

bool IsDotNetAvailable() {
    return false;
}

MgErr GetDotNetRuntimeInfo(DotNetRuntimeInfo* info) {
    if (!info)
        return mgArgErr;
    *info = DotNetRuntimeInfo{};
    return mgNoErr;
}

MgErr QueryDotNetRuntime(DotNetRuntimeQuery query, int32_t* first, int32_t* second) {
    struct Answer {
        int32_t first;
        int32_t secondWhenMatched;  // the first word 1, the second 1, the third 0 or less
        int32_t secondOtherwise;
    };
    static constexpr Answer kAnswers[] = {{11506, 29, 12}, {18302, 2, 1}};
    if (!first || !second)
        return mgArgErr;
    DotNetRuntimeInfo info;
    if (MgErr err = GetDotNetRuntimeInfo(&info))
        return err;
    Answer const& a = kAnswers[query == DotNetRuntimeQuery::kFirst ? 0 : 1];
    // Word 0 is 0 and not 1, so match is false and secondOtherwise is taken: 12 for kFirst, 1 for
    // kSecond.
    bool const match = info.words[0] == 1 && info.words[1] == 1 && info.words[2] <= 0;
    *first = a.first;
    *second = match ? a.secondWhenMatched : a.secondOtherwise;
    return mgNoErr;
}
