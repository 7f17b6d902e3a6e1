#include "manager/ResChain.h"

#include "manager/zbexcept.h"

MgErr ResFile::RPreAllocFile(int32_t) {
    return fNoPerm;
}

MgErr ResFile::RGetMemFileHandle(UHandle*) {
    return fNoPerm;
}
