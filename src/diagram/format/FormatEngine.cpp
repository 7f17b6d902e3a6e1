#include "diagram/format/FormatEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "diagram/format/CountingByteStream.h"
#include "diagram/format/FormatFastPath.h"
#include "diagram/format/FormatSpecText.h"
#include "diagram/format/FormatValueText.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/FormatEngine";

// One walk of the format over the values.
class FormatWalker {
public:
    FormatWalker(FormatInput const& in, unsigned char const* format, int32_t length, ByteStream& out, bool file)
        : m_in(in), m_format(format), m_length(length), m_out(out), m_file(file), m_sep(gDecimalPt) {}

    MgErr Run();

private:
    MgErr PutLiteral(unsigned char c);
    // The next value's descriptor and data; false when none is left.
    bool NextValue(FormatSpecifier const& spec, TDR const** td, void const** data);
    MgErr Specifier(FormatSpecifier const& spec, TDR const& td, void const* data);

    FormatInput const& m_in;
    unsigned char const* m_format;
    int32_t m_length;
    ByteStream& m_out;
    bool m_file;
    int32_t m_sep;
    int32_t m_index = 0;
    bool m_singleUsed = false;
};

MgErr FormatWalker::PutLiteral(unsigned char c) {
    if (c == '\n' && m_file && gEOLChar && *gEOLChar)
        return m_out.WriteBytes((*gEOLChar)->str, (*gEOLChar)->cnt);
    return m_out.PutCh(c);
}

bool FormatWalker::NextValue(FormatSpecifier const& spec, TDR const** td, void const** data) {
    if (m_in.count <= 0) {
        if (m_singleUsed || !m_in.td)
            return false;
        m_singleUsed = true;
        *td = m_in.td;
        *data = m_in.data;
        return true;
    }
    if (spec.position > 0)
        m_index = spec.position - 1;
    if (m_index >= m_in.count)
        return false;
    *td = &FormatPairTD(m_in.map, m_in.pairs, m_index);
    *data = m_in.pairs ? m_in.pairs[m_index].data : nullptr;
    ++m_index;
    return true;
}

MgErr FormatWalker::Specifier(FormatSpecifier const& spec, TDR const& td, void const* data) {
    FormatText text;
    FormatValueParams const params{m_sep, m_file};
    if (MgErr err = FormatValueText(spec, td, data, params, &text))
        return err;
    return WritePadded(m_out, spec, text);
}

MgErr FormatWalker::Run() {
    FormatSpecifier spec;
    int32_t i = 0;
    while (i < m_length) {
        unsigned char const c = m_format[i];
        MgErr err = mgNoErr;
        if (c == '\\') {
            unsigned char const b = DecodeFormatEscape(m_format, m_length, i + 1, &i);
            err = PutLiteral(b);
        } else if (c != '%') {
            err = PutLiteral(c);
            ++i;
        } else if (i + 1 < m_length && m_format[i + 1] == '%') {
            err = m_out.PutCh('%');
            i += 2;
        } else {
            int32_t sep = 0;
            int32_t next = i + 1;
            TDR const* td = nullptr;
            void const* data = nullptr;
            if (ReadDecimalSeparatorSpec(m_format, m_length, i + 1, &sep, &next)) {
                m_sep = sep ? sep : gDecimalPt;
                i = next;
            } else if (ReadFormatSpecifier(m_format, m_length, i + 1, m_in.count > 0, &spec, &next) &&
                       NextValue(spec, &td, &data)) {
                err = Specifier(spec, *td, data);
                i = next;
            } else {
                // Written as text from the "%" on.
                err = m_out.PutCh('%');
                ++i;
            }
        }
        if (err)
            return err;
    }
    return mgNoErr;
}

}  // namespace

TDR const& FormatPairTD(DSTM const* map, FormatValuePair const* pairs, int32_t i) {
    if (!map || !pairs || i < 0 || pairs[i].index >= map->GetNumEntries())
        return gNullTD;
    return map->GetEntry(pairs[i].index).GetTD();
}

int32_t FormatToStream(FormatInput const& in, unsigned char const* format, int32_t formatLength, ByteStream& stream,
                       MgErr* status, int32_t fileFlag) {
    if (status)
        *status = mgNoErr;
    int32_t const start = stream.GetPos();
    MgErr const err = (format || formatLength == 0) && formatLength >= 0
                          ? FormatWalker(in, format, formatLength, stream, fileFlag != 0).Run()
                          : mgArgErr;
    if (err) {
        if (status)
            *status = err;
        return -1;
    }
    return stream.GetPos() - start;
}

int32_t FormatSizeBound(FormatInput const& in, unsigned char const* format, int32_t formatLength) {
    CountingByteStream counter;
    MgErr status = mgNoErr;
    return FormatToStream(in, format, formatLength, counter, &status, 0);
}

unsigned char* FormatValueToBuffer(TDR const& td, void const* data, unsigned char const* format, int32_t formatLength,
                                   unsigned char* buffer, int32_t bufferSize) {
    if (!buffer || bufferSize < 0)
        return buffer;
    StringByteStream stream(buffer, bufferSize);
    FormatInput in;
    in.td = &td;
    in.data = data;
    MgErr status = mgNoErr;
    int32_t const n = FormatToStream(in, format, formatLength, stream, &status, 0);
    return n < 0 ? buffer : buffer + n;
}

MgErr PlaceFormattedText(int32_t prefixLength, unsigned char const* prefix, unsigned char const* text, int32_t n,
                         LStrHandle* result) {
    if (!result || prefixLength < 0 || n < 0 || prefixLength > INT32_MAX - 8 - n)
        return mgArgErr;
    auto const* const block =
        prefixLength > 0 && *result && **result ? reinterpret_cast<unsigned char const*>(**result) : nullptr;
    size_t const blockSize = block ? static_cast<size_t>(DSGetHandleSize(reinterpret_cast<UHandle>(*result))) : 0;
    bool const inside = prefixLength > 0 && block && prefix >= block && prefix < block + blockSize;
    size_t const offset = inside ? static_cast<size_t>(prefix - block) : 0;
    if (inside && static_cast<size_t>(prefixLength) > blockSize - offset)
        return mgArgErr;
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(result),
                                               sizeof(int32_t) + static_cast<uint32_t>(prefixLength + n)))
        return err;
    LStr* const s = **result;
    if (inside)
        prefix = reinterpret_cast<unsigned char const*>(s) + offset;
    if (prefixLength)
        std::memmove(s->str, prefix, static_cast<size_t>(prefixLength));
    if (n)
        std::memcpy(s->str + prefixLength, text, static_cast<size_t>(n));
    s->cnt = prefixLength + n;
    return mgNoErr;
}

MgErr FormatAppend(int32_t prefixLength, unsigned char const* prefix, TDR const& td, void const* data,
                   int32_t formatLength, unsigned char const* format, LStrHandle* result) {
    if (!result || prefixLength < 0 || (prefixLength > 0 && !prefix))
        return mgArgErr;
    if (!format || formatLength <= 0) {
        bool const text = IsFormatStringType(td);
        format = reinterpret_cast<unsigned char const*>(text ? "%s" : "%g");
        formatLength = 2;
    }
    // The text is made before the result is sized: the value, like the
    // prefix, may be the result's own text.
    unsigned char local[kFormatLocalText];
    std::unique_ptr<unsigned char[]> large;
    unsigned char* text = local;
    MgErr status = mgNoErr;
    int32_t written = FastFormatOne(format, formatLength, td, data, gDecimalPt, local, kFormatLocalText);
    if (written < 0) {
        FormatInput in;
        in.td = &td;
        in.data = data;
        int32_t const bound = FormatSizeBound(in, format, formatLength);
        if (bound < 0)
            return mgArgErr;
        if (bound > INT32_MAX - 8 - prefixLength)
            return mFullErr;
        if (bound > kFormatLocalText) {
            large.reset(new (std::nothrow) unsigned char[static_cast<size_t>(bound)]);
            if (!large)
                return mFullErr;
            text = large.get();
        }
        StringByteStream stream(text, bound);
        written = FormatToStream(in, format, formatLength, stream, &status, 0);
    }
    if (written < 0) {
        if (MgErr err = PlaceFormattedText(prefixLength, prefix, nullptr, 0, result))
            return err;
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "fmt cvt preflight too small";
        return status == 4 ? mFullErr : status;
    }
    return PlaceFormattedText(prefixLength, prefix, text, written, result);
}

extern "C" MgErr FormatConcat(int32_t prefixLength, unsigned char const* prefix, DSTM const* map, int32_t typeIndex,
                              void* data, int32_t formatLength, unsigned char const* format, LStrHandle* result) {
    if (!map || typeIndex < 0 || static_cast<uint32_t>(typeIndex) >= map->GetNumEntries())
        return mgArgErr;
    return FormatAppend(prefixLength, prefix, map->GetEntry(static_cast<uint32_t>(typeIndex)).GetTD(), data,
                        formatLength, format, result);
}
