#include "diagram/format/Spreadsheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data/core/ArraySizing.h"
#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatValueText.h"
#include "diagram/format/ScanEngine.h"
#include "manager/files/ByteStream.h"
#include "manager/format/TextNum.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

// The element type and rank of the array entry.
struct ArrayType {
    TDR array;
    TDR elt;
    int32_t dims = 0;
};

bool GetArrayType(DSTM const* map, int32_t typeIndex, ArrayType* t) {
    if (!map || typeIndex < 0 || static_cast<uint32_t>(typeIndex) >= map->GetNumEntries())
        return false;
    t->array = map->GetEntry(static_cast<uint32_t>(typeIndex)).GetTD();
    if (!t->array.GetTDImpPtr() || !t->array.GetTDImpPtr()->GetEltTDImp())
        return false;
    t->dims = TDRArrayBase(t->array.GetTDImpPtr(), 1).GetNumDims();
    t->elt = TDR(TDImpPtr(t->array.GetTDImpPtr()->GetEltTDImp()), 1);
    return t->dims > 0;
}

struct Bytes {
    unsigned char const* p;
    int32_t n;
};

Bytes FormatOrDefault(TDR const& elt, unsigned char const* format, int32_t formatLength) {
    if (format && formatLength > 0)
        return {format, formatLength};
    return {reinterpret_cast<unsigned char const*>(IsFormatStringType(elt) ? "%s" : "%g"), 2};
}

Bytes EndOfLine() {
    return {LHStrLen(gEOLChar) ? (*gEOLChar)->str : reinterpret_cast<unsigned char const*>("\n"),
            LHStrLen(gEOLChar) ? (*gEOLChar)->cnt : 1};
}

// Writes a table, or only counts its bytes when out is null; false when the
// text would pass the room.
class TableWriter {
public:
    TableWriter(ArrayType const& t, SpreadsheetSubArray const* a, Bytes format, Bytes delimiter, unsigned char* out,
                int64_t room)
        : m_t(t), m_a(a), m_format(format), m_delimiter(delimiter), m_eol(EndOfLine()), m_out(out), m_room(room),
          m_index(size_t(t.dims), 0) {}

    bool Write() { return Dimension(0, m_a->data); }
    int64_t Written() const { return m_used; }

private:
    bool Put(Bytes b) {
        if (m_out) {
            if (b.n > m_room - m_used)
                return false;
            std::memcpy(m_out + m_used, b.p, size_t(b.n));
        }
        m_used += b.n;
        return true;
    }
    bool Element(unsigned char const* data) {
        FormatInput in;
        in.td = &m_t.elt;
        in.data = data;
        if (!m_out) {
            int32_t const bound = FormatSizeBound(in, m_format.p, m_format.n);
            m_used += bound > 0 ? bound : 0;
            return bound >= 0;
        }
        // The room left is what the size pass counted: a longer text fails.
        StringByteStream stream(m_out + m_used, int32_t(std::min<int64_t>(m_room - m_used, INT32_MAX)));
        MgErr status = mgNoErr;
        int32_t const n = FormatToStream(in, m_format.p, m_format.n, stream, &status, 0);
        if (n < 0)
            return status != 4;
        m_used += n;
        return true;
    }
    bool Header() {
        if (!Put({reinterpret_cast<unsigned char const*>("["), 1}))
            return false;
        for (int32_t d = 0; d < m_t.dims; ++d) {
            char text[16];
            int const n = std::snprintf(text, sizeof text, d ? ", %d" : "%d", d < m_t.dims - 2 ? m_index[d] : 0);
            if (!Put({reinterpret_cast<unsigned char const*>(text), n}))
                return false;
        }
        return Put({reinterpret_cast<unsigned char const*>("]"), 1}) && Put(m_eol);
    }
    bool Dimension(int32_t d, unsigned char* data) {
        // The pairs run on past the record's first one, one per dimension.
        int32_t const* const pairs = m_a->pairs;
        int32_t const size = pairs[2 * d];
        int32_t const stride = pairs[2 * d + 1];
        bool const page = d == m_t.dims - 3;
        bool const columns = d == m_t.dims - 1;
        for (int32_t i = 0; i < size; ++i, data += stride) {
            m_index[size_t(d)] = i;
            if (page && !Header())
                return false;
            bool const ok = columns ? Element(data) && Put(i + 1 < size ? m_delimiter : m_eol)
                                    : Dimension(d + 1, data);
            if (!ok || (page && !Put(m_eol)))
                return false;
        }
        m_index[size_t(d)] = 0;
        return true;
    }

    ArrayType const& m_t;
    SpreadsheetSubArray const* m_a;
    Bytes m_format;
    Bytes m_delimiter;
    Bytes m_eol;
    unsigned char* m_out;
    int64_t m_room;
    int64_t m_used = 0;
    std::vector<int32_t> m_index;
};

// The delimiters a table is read with, longest first.
std::vector<std::string> Delimiters(int32_t length, void const* delimiter, int32_t multiple) {
    std::vector<std::string> list;
    if (multiple) {
        auto const h = static_cast<LStrArrayHandle>(const_cast<void*>(delimiter));
        for (int32_t i = 0; h && *h && i < (*h)->dimSize; ++i)
            if (int32_t const n = LHStrLen((*h)->elt[i]))
                list.emplace_back(reinterpret_cast<char const*>((*(*h)->elt[i])->str), size_t(n));
        std::stable_sort(list.begin(), list.end(),
                         [](std::string const& a, std::string const& b) { return a.size() > b.size(); });
    } else if (delimiter && length > 0) {
        list.emplace_back(static_cast<char const*>(delimiter), size_t(length));
    }
    if (list.empty())
        list.emplace_back("\t");
    return list;
}

class TableReader {
public:
    TableReader(unsigned char const* table, int32_t length, std::vector<std::string> const& delimiters, int32_t dims)
        : m_t(table), m_n(length), m_delimiters(delimiters), m_dims(dims) {}

    // The bytes of the end of line at pos (a CR LF pair as one), 0 when none.
    int32_t Eol(int32_t pos) const {
        if (pos >= m_n || (m_t[pos] != '\r' && m_t[pos] != '\n'))
            return 0;
        return m_t[pos] == '\r' && pos + 1 < m_n && m_t[pos + 1] == '\n' ? 2 : 1;
    }
    // The bytes of the delimiter at pos, 0 when none.
    int32_t Delimiter(int32_t pos) const {
        for (std::string const& d : m_delimiters)
            if (int32_t(d.size()) <= m_n - pos && std::memcmp(m_t + pos, d.data(), d.size()) == 0)
                return int32_t(d.size());
        return 0;
    }
    int32_t SkipLine(int32_t pos) const {
        while (pos < m_n && !Eol(pos))
            ++pos;
        return pos + Eol(pos);
    }

    // Columns, rows per page and pages.
    void Count(int32_t* columns, int32_t* rows, int32_t* pages) const {
        int32_t pos = m_dims >= 3 ? SkipLine(0) : 0;
        int32_t cols = 1, most = 0, count = 0, perPage = 0, pageEnds = 0;
        bool lastEol = false;
        while (pos < m_n) {
            if (int32_t const e = m_dims >= 2 ? Eol(pos) : 0) {
                most = std::max(most, cols);
                ++count;
                cols = 1;
                pos += e;
                lastEol = true;
                if (m_dims >= 3 && Eol(pos)) {
                    if (!pageEnds++)
                        perPage = count;
                    pos = SkipLine(pos + Eol(pos));
                }
                continue;
            }
            lastEol = false;
            if (int32_t const d = Delimiter(pos)) {
                ++cols;
                pos += d;
            } else {
                ++pos;
            }
        }
        most = std::max(most, cols);
        if (!lastEol || !count)
            ++count;
        *columns = most;
        *pages = m_dims >= 3 && pageEnds && perPage ? count / perPage : 1;
        *rows = m_dims >= 3 && pageEnds && perPage ? perPage : count;
    }

    // The cell from pos: its end, and pos moved past a delimiter found there.
    int32_t Cell(int32_t* pos) const {
        int32_t p = *pos;
        while (p < m_n && !(m_dims >= 2 && Eol(p))) {
            if (int32_t const d = Delimiter(p)) {
                *pos = p + d;
                return p;
            }
            ++p;
        }
        *pos = p;
        return p;
    }
    // The last cell of a row from pos: its end, and pos past the end of line.
    int32_t LastCell(int32_t* pos) const {
        if (m_dims == 1) {
            int32_t end = m_n;
            if (end - *pos >= 2 && m_t[end - 2] == '\r' && m_t[end - 1] == '\n')
                end -= 2;
            else if (end > *pos && (m_t[end - 1] == '\r' || m_t[end - 1] == '\n'))
                end -= 1;
            *pos = m_n;
            return end;
        }
        int32_t p = *pos;
        while (p < m_n && !Eol(p))
            ++p;
        *pos = p + Eol(p);
        return p;
    }
    // Reads a page header: the first dims - 2 indices raise the sizes.
    int32_t Header(int32_t pos, int32_t* sizes) const {
        if (pos < m_n && m_t[pos] == '[')
            ++pos;
        for (int32_t d = 0; d < m_dims - 2 && pos < m_n && !Eol(pos); ++d) {
            char const* p = reinterpret_cast<char const*>(m_t) + pos;
            int32_t const v = DecStrToNum(&p, m_n - pos, kNumInt32);
            pos = int32_t(p - reinterpret_cast<char const*>(m_t));
            if (v >= 0 && v < INT32_MAX && sizes[d] < v + 1)
                sizes[d] = v + 1;
            while (pos < m_n && m_t[pos] != ',' && !Eol(pos))
                ++pos;
            if (pos < m_n && m_t[pos] == ',')
                ++pos;
        }
        return SkipLine(pos);
    }

    unsigned char const* Text() const { return m_t; }

private:
    unsigned char const* m_t;
    int32_t m_n;
    std::vector<std::string> const& m_delimiters;
    int32_t m_dims;
};

void ScanCell(TDR const& elt, Bytes format, unsigned char const* text, int32_t n, void* output) {
    std::string copy(reinterpret_cast<char const*>(text), size_t(n));
    StringByteStream stream(reinterpret_cast<unsigned char*>(copy.data()), n);
    ScanInput in;
    in.td = &elt;
    in.output = output;
    MgErr status = mgNoErr;
    ScanFromStream(in, format.p, format.n, stream, &status, 0);
}

MgErr EmptyTable(ArrayType const& t, UHandle* result) {
    if (*result) {
        UHandle h = *result;
        t.array.GetTDImpPtr()->ReleaseDataRun(&h, 1);
        *result = nullptr;
    }
    return mgNoErr;
}

MgErr WriteTable(SpreadsheetSubArray const* array, DSTM const* map, int32_t typeIndex, int32_t formatLength,
                 unsigned char const* format, LStrHandle* result, int32_t delimiterLength,
                 unsigned char const* delimiter) {
    ArrayType t;
    if (!array || !result || !GetArrayType(map, typeIndex, &t))
        return mgArgErr;
    if (NSubArrayElts(t.dims, array->pairs) < 0)
        return mFullErr;
    Bytes const fmt = FormatOrDefault(t.elt, format, formatLength);
    Bytes const delim = delimiter && delimiterLength > 0 ? Bytes{delimiter, delimiterLength}
                                                          : Bytes{reinterpret_cast<unsigned char const*>("\t"), 1};
    TableWriter sizing(t, array, fmt, delim, nullptr, 0);
    if (!sizing.Write() || sizing.Written() > INT32_MAX - 8)
        return mFullErr;
    int64_t const bound = sizing.Written();
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(result), uint32_t(bound + 4)))
        return err;
    TableWriter writer(t, array, fmt, delim, (**result)->str, bound);
    bool const fits = writer.Write();
    (**result)->cnt = fits ? int32_t(writer.Written()) : 0;
    DSSetHandleSize(reinterpret_cast<UHandle>(*result), uint32_t((**result)->cnt + 4));
    return fits ? mgNoErr : mFullErr;
}

MgErr ReadTable(int32_t tableLength, unsigned char const* table, int32_t formatLength, unsigned char const* format,
                DSTM const* map, int32_t typeIndex, UHandle* result, int32_t delimiterLength, void const* delimiter,
                int32_t multiple) {
    ArrayType t;
    if (!result || !GetArrayType(map, typeIndex, &t))
        return mgArgErr;
    if (!table || tableLength <= 0)
        return EmptyTable(t, result);
    std::vector<std::string> const delimiters = Delimiters(delimiterLength, delimiter, multiple);
    Bytes const fmt = FormatOrDefault(t.elt, format, formatLength);
    // The table is read from a copy: the result may hold its bytes.
    std::string const copy(reinterpret_cast<char const*>(table), size_t(tableLength));
    TableReader const reader(reinterpret_cast<unsigned char const*>(copy.data()), tableLength, delimiters, t.dims);
    int32_t columns = 0, rows = 0, pages = 0;
    reader.Count(&columns, &rows, &pages);
    int64_t const count = int64_t(columns) * rows * pages;
    if (count > INT32_MAX)
        return mFullErr;
    if (MgErr err = SetArraySizeFromTDR(t.elt, t.dims, result, int32_t(count)))
        return err;
    std::vector<int32_t> sizes(size_t(t.dims), 1);
    sizes[size_t(t.dims - 1)] = columns;
    if (t.dims >= 2)
        sizes[size_t(t.dims - 2)] = rows;
    int32_t const eltSize = t.elt.DataSizeCore(0);
    int32_t const header = ArrayHeaderSize(t.elt, t.dims);
    unsigned char const* text = reader.Text();
    int32_t pos = 0;
    int64_t i = 0;
    for (int32_t page = 0; page < pages; ++page) {
        if (t.dims >= 3)
            pos = reader.Header(pos, sizes.data());
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t col = 0; col < columns; ++col, ++i) {
                int32_t const start = pos;
                int32_t const end = col + 1 < columns ? reader.Cell(&pos) : reader.LastCell(&pos);
                ScanCell(t.elt, fmt, text + start, end - start, **result + header + i * eltSize);
            }
        }
        if (t.dims >= 3)
            pos += reader.Eol(pos);
    }
    int64_t product = 1;
    for (int32_t s : sizes)
        product = std::min<int64_t>(product * s, int64_t(INT32_MAX) + 1);
    if (product != count) {
        std::fill(sizes.begin(), sizes.end(), 1);
        sizes[size_t(t.dims - 1)] = columns;
        if (t.dims >= 2)
            sizes[size_t(t.dims - 2)] = rows;
        if (t.dims >= 3)
            sizes[size_t(t.dims - 3)] = pages;
    }
    std::memcpy(**result, sizes.data(), sizes.size() * sizeof(int32_t));
    return mgNoErr;
}

}  // namespace

extern "C" MgErr ArrayToTable(SpreadsheetSubArray const* array, DSTM const* map, int32_t typeIndex,
                              int32_t formatLength, unsigned char const* format, LStrHandle* result,
                              int32_t delimiterLength, unsigned char const* delimiter) {
    try {
        return WriteTable(array, map, typeIndex, formatLength, format, result, delimiterLength, delimiter);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

extern "C" MgErr TableToArray(int32_t tableLength, unsigned char const* table, int32_t formatLength,
                              unsigned char const* format, DSTM const* map, int32_t typeIndex, UHandle* result,
                              int32_t delimiterLength, void const* delimiter, int32_t multiple) {
    try {
        return ReadTable(tableLength, table, formatLength, format, map, typeIndex, result, delimiterLength, delimiter,
                         multiple);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}
