// The table of instance VIs that a VI holds, with their numbers.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "vi/InstanceVINames.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

// Two null names are equal, and a null name never equals a real one.
bool SamePStrNoCase(unsigned char const* a, unsigned char const* b) {
    if (!a || !b)
        return a == b;
    if (a[0] != b[0])
        return false;
    // The index is an int because a length byte of 255 would keep a one-byte index from ever
    // passing the end.
    for (int i = 1; i <= a[0]; ++i)
        if (std::tolower(a[i]) != std::tolower(b[i]))
            return false;
    return true;
}

}  // namespace

using Instances = VirtualInstrument::InstanceVIsLoaded;

// Copying within one context leaves the new table empty, with its next number at 1, so instance
// VIs stay listed in one table per context. In another context each identity is rebuilt for it,
// while names and numbers are taken over as they are.
Instances::InstanceVIsLoaded(InstanceVIsLoaded const& other, ZBContext* context) {
    if (other.m_identities.empty() || !context || context == other.m_identities.front().GetContext())
        return;
    try {
        m_used = other.m_used;
        m_nextNumber = other.m_nextNumber;
        m_identities.reserve(other.m_identities.size());
        for (LinkIdentity const& id : other.m_identities)
            m_identities.emplace_back(id, context);
        if (m_names.CopyFrom(other.m_names) != mgNoErr)
            throw std::bad_alloc();
        m_numbers = other.m_numbers;
    } catch (...) {
        DebugStream("vi/VirtualInstrument", __LINE__, _rcsid_, kDAbort)
            << "VirtualInstrument::InstanceVIsLoaded::InstanceVIsLoaded() - Copying instance VI list failed";
    }
}

int32_t Instances::FindByIdentity(LinkIdentity const& identity) const {
    for (size_t i = 0; i < m_identities.size(); ++i)
        if (m_identities[i].Compare(identity) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// Returns the first match ignoring case; the index also addresses the identity and number lists.
int32_t Instances::FindByName(unsigned char const* name) const {
    for (CPStrCursor at = m_names.Members(); !at.AtEnd(); at.Next())
        if (SamePStrNoCase(at.Member(), name))
            return at.Index();
    return -1;
}

int32_t Instances::FindByNumber(int32_t number) const {
    return m_numbers.Find(number);
}

// Keeps m_used sorted and free of duplicates, which the binary searches here rely on, and
// m_nextNumber at the lowest free number. With 1, 2 and 4 used the next number is 3; registering 3
// moves it past 4 to 5. Registering 9 instead would leave it at 3.
int32_t Instances::RegisterNumber(int32_t n) {
    if (n < 1)
        return 1;
    auto const at = std::lower_bound(m_used.begin(), m_used.end(), n);
    if (at != m_used.end() && *at == n)
        return 1;
    try {
        m_used.insert(at, n);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    while (std::binary_search(m_used.begin(), m_used.end(), m_nextNumber))
        ++m_nextNumber;
    return 0;
}

// A freed number below the next one becomes the next one: with 1, 2 and 3 used and 4 next,
// releasing 2 makes 2 next. Releasing a number that is not registered changes nothing.
int32_t Instances::ReleaseNumber(int32_t n) {
    auto const at = std::lower_bound(m_used.begin(), m_used.end(), n);
    if (at == m_used.end() || *at != n)
        return 0;
    m_used.erase(at);
    m_nextNumber = std::min(m_nextNumber, n);
    return 1;
}

// Takes the number first, since a duplicate must be refused before a list grows. Each later
// failure undoes the earlier steps in reverse, so the three lists keep equal lengths. A name
// without an instance number counts as number 1 and is refused while 1 is in use.
int32_t Instances::AddHeld(LinkIdentity const& identity) {
    unsigned char const* const name = identity.GetSimpleName();
    int32_t number = 1;
    if (!ParseInstanceVIName(name, nullptr, &number))
        number = 1;
    if (int32_t const err = RegisterNumber(number))
        return err;
    if (m_numbers.Insert(number, GenericList<int32_t>::kEnd) != 0) {
        ReleaseNumber(number);
        return mFullErr;
    }
    try {
        m_identities.push_back(identity);
    } catch (std::bad_alloc const&) {
        // The number was appended at the end, so the last entry is the one to take back.
        m_numbers.Delete(m_numbers.Size() - 1);
        ReleaseNumber(number);
        return mFullErr;
    }
    // A null name is stored as an empty string, because a skipped entry would shift the later
    // names against their identities.
    if (m_names.Insert(name ? name : reinterpret_cast<unsigned char const*>(""), -1) != mgNoErr) {
        m_identities.pop_back();
        m_numbers.Delete(m_numbers.Size() - 1);
        ReleaseNumber(number);
        return mFullErr;
    }
    return 0;
}

// Only the identity changes; the entry's name and number stay, so a caller that renames an
// instance must also replace the name.
int32_t Instances::ReplaceIdentity(int32_t index, LinkIdentity const& identity) {
    if (index < 0 || index >= Count())
        return 1;
    m_identities[static_cast<size_t>(index)] = identity;
    return 0;
}

int32_t Instances::ReplaceName(int32_t index, unsigned char const* name) {
    if (index < 0 || index >= m_names.Count())
        return 1;
    if (m_names.Remove(index) != mgNoErr || m_names.Insert(name, index) != mgNoErr)
        return 1;
    return 0;
}

int32_t Instances::RemoveAt(int32_t index) {
    if (index < 0 || index >= Count())
        return 1;
    int32_t failed = 0;
    // The number has to be read and released before its list entry is deleted. A failure in one
    // list does not stop the removal from the others.
    ReleaseNumber(m_numbers[index]);
    if (m_numbers.Delete(index) != 1)
        failed = 1;
    m_identities.erase(m_identities.begin() + index);
    if (m_names.Remove(index) != mgNoErr)
        failed = 1;
    return failed;
}

void Instances::Clear() {
    m_used.clear();
    m_nextNumber = 1;
    m_identities.clear();
    m_names.Clear();
    m_numbers.Resize(0);
}
