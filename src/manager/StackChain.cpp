#include "manager/StackChain.h"

void StackChain::Record(long) {
    m_count = 0;
}

void StackChain::RecordFrom(void*, void*, long) {
    m_count = 0;
}
