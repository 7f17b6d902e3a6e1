#include "manager/report/StackChain.h"

std::unique_ptr<StackCrawl> NULLStackDecoder::GetStackCrawl() {
    return std::make_unique<StackCrawl>();
}

StackDecoderImp::StackDecoderImp(void* const* addresses, int32_t count)
    : m_addresses(addresses && count > 0 ? addresses : nullptr,
                  addresses && count > 0 ? addresses + count : nullptr) {}

std::unique_ptr<StackCrawl> StackDecoderImp::GetStackCrawl() {
    auto crawl = std::make_unique<StackCrawl>();
    crawl->capacity = static_cast<int32_t>(m_addresses.size());
    crawl->frames = std::make_unique<StackFrameRecord[]>(m_addresses.size());
    for (void* address : m_addresses) {
        StackFrameRecord& frame = crawl->frames[static_cast<size_t>(crawl->count)];
        frame = StackFrameRecord{};
        if (DecodeAddress(address, frame.name, &frame.offset)) {
            frame.name[sizeof frame.name - 1] = 0;
            frame.address = reinterpret_cast<uintptr_t>(address);
            ++crawl->count;
        }
    }
    return crawl;
}

void StackChain::Record(long) {
    m_count = 0;
}

void StackChain::RecordFrom(void*, void*, long) {
    m_count = 0;
}

std::unique_ptr<StackDecoder> StackChain::FrameDecoder() const {
    return std::make_unique<NULLStackDecoder>();
}
