#include "manager/resfile/EngineRsrcFile.h"

#include <atomic>

namespace {

std::atomic<RsrcFile_t*> s_engineFile{nullptr};

}  // namespace

RsrcFile_t* GetEngineRsrcFile() {
    return s_engineFile.load(std::memory_order_acquire);
}

RsrcFile_t* SetEngineRsrcFile(RsrcFile_t* file) {
    return s_engineFile.exchange(file, std::memory_order_acq_rel);
}
