// Reads arbitrary bytes as a flat type descriptor come from a file or a
// peer (direction 0): the walk reads and visits only fields inside the
// bytes, each at most once, and answers 0, 1 or 116; the conversion itself
// does the same to a copy of the bytes (only object identities, whose
// converter may renumber a class, change any). The same holds of data of an
// older version, read through the data layer's installed conversion and
// through the conversion at the previous version.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "FuzzSupport.h"
#include "data/core/TDStandardize.h"
#include "data/mutation/TypeMutation.h"
#include "panel/formats/TDStandardizeWalk.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

class Fields : public TDStandardizeVisitor {
public:
    Fields(uint8_t const* base, size_t size) : m_base(base), m_size(size) {}
    void Word(unsigned char* field) override { Note(field, 2); }
    void Long(unsigned char* field) override { Note(field, 4); }

private:
    void Note(unsigned char const* field, size_t width) {
        Check(field >= m_base && static_cast<size_t>(field - m_base) + width <= m_size);
        Check(m_seen.insert(field).second);
    }
    uint8_t const* m_base;
    size_t m_size;
    std::set<unsigned char const*> m_seen;
};

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size > 0x10000)
        return 0;
    // Exactly the bytes given, so that a read past them is caught.
    std::vector<uint8_t> visited(data, data + size);
    std::vector<uint8_t> converted(data, data + size);
    uint32_t const avail = static_cast<uint32_t>(size);
    Fields fields(visited.data(), visited.size());
    MgErr const err = TDStandardizeVisit(visited.data(), avail, kTDToNative, kFlatTDCurrentVersion, &fields);
    Check(err == mgNoErr || err == mgArgErr || err == kTDStandardizeCorrupt);
    Check(TDStandardize(converted.data(), avail, kTDToNative) == err);
    Check(converted == visited);

    // Object identities of this version still take their old form.
    constexpr uint32_t kOldVersion = 0x05000000;
    static bool const installed = (InstallTDStandardize(), true);
    (void)installed;
    std::vector<uint8_t> oldVisited(data, data + size);
    std::vector<uint8_t> oldConverted(data, data + size);
    Fields oldFields(oldVisited.data(), oldVisited.size());
    MgErr const oldErr = TDStandardizeVisit(oldVisited.data(), avail, kTDToNative, kOldVersion, &oldFields);
    Check(oldErr == mgNoErr || oldErr == mgArgErr || oldErr == kTDStandardizeCorrupt);
    Check(TDStandardizeCore(oldConverted.data(), avail, kTDToNative, kOldVersion) == oldErr);
    Check(oldConverted == oldVisited);

    std::vector<uint8_t> previous(data, data + size);
    MgErr const prevErr = TDStandardizePrevVersion(previous.data(), avail, kTDToNative, 0, 0);
    std::vector<uint8_t> atPrevious(data, data + size);
    Check(TDStandardizeConvert(atPrevious.data(), avail, kTDToNative, static_cast<uint32_t>(GetPreviousVersion())) ==
          prevErr);
    Check(previous == atPrevious);
    return 0;
}
