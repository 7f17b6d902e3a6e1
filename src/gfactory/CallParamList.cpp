#include "gfactory/CallParamList.h"

CallParamList::CallParamList(int32_t n)
    : count(n > 0 ? n : 0), capacity(count), entries(count ? new CallParamEntry[count] : nullptr) {}

CallParamList::~CallParamList() {
    delete[] entries;
}
