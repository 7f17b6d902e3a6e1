#include "editor/archive/ArchiveDirectory.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"

ADirView::ADirView(UHandle directory)
    : m_data(directory ? *directory : nullptr),
      m_size(directory && *directory ? static_cast<uint32_t>(DSGetHandleSize(directory)) : 0) {}

int32_t ADirView::Version() const {
    return HasHeader() ? GetALong(m_data + 8) : 0;
}

int32_t ADirView::DeclaredCount() const {
    int32_t const n = HasHeader() ? GetALong(m_data + 20) : 0;
    return n > 0 ? n : 0;
}

int32_t ADirView::Count() const {
    int32_t n = 0;
    Find([&](uint8_t const*) {
        ++n;
        return false;
    });
    return n;
}

uint8_t const* ADirView::ForName(ConstPStr name) const {
    if (!name)
        return nullptr;
    return Find([&](uint8_t const* entry) { return PStrCaseCmp(ADEntryName(entry), name) == 0; });
}

uint8_t const* ADirView::ForId(int32_t id) const {
    return Find([&](uint8_t const* entry) { return static_cast<int32_t>(ADEntryWord(entry, kADEntryId)) == id; });
}

uint32_t ADEntryWord(uint8_t const* entry, uint32_t offset) {
    return static_cast<uint32_t>(GetALong(entry + offset));
}

MgErr ArchiveGetDirectory(RsrcFile_t* ref, UHandle* directory) {
    *directory = nullptr;
    return RGet(ref, kADirType, 0, directory);
}

uint8_t const* GetADEntryForId(RsrcFile_t* ref, int32_t id) {
    UHandle directory = nullptr;
    if (ArchiveGetDirectory(ref, &directory))
        return nullptr;
    return ADirView(directory).ForId(id);
}

extern "C" uint8_t const* GetADEntryForName(RsrcFile_t* ref, ConstPStr name) {
    UHandle directory = nullptr;
    if (ArchiveGetDirectory(ref, &directory))
        return nullptr;
    return ADirView(directory).ForName(name);
}
