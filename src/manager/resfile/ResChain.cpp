/*
 * Refusing defaults that a file kind overrides where it supports the operation; the handle output
 * is left untouched.
 */
#include "manager/resfile/ResChain.h"

#include "manager/format/ZBExcept.h"

MgErr ResFile::RPreAllocFile(int32_t) {
    return fNoPerm;
}

MgErr ResFile::RGetMemFileHandle(UHandle*) {
    return fNoPerm;
}
