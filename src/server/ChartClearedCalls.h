// What a notice that a chart's history was cleared has been told, for the
// notices that only record their calls until their protocols are built.
#pragma once

#include <cstdint>

struct ChartClearedCalls {
    int32_t count = 0;
    void const* target = nullptr;
    int32_t object = 0;
    int32_t chart = 0;

    void Record(void const* to, int32_t objectId, int32_t chartId) {
        ++count;
        target = to;
        object = objectId;
        chart = chartId;
    }
};
