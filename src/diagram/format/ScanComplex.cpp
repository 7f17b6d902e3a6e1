/*
 * Finds and reads a complex number at the stream position. MeasureComplexText peeks at the text
 * and lets ComplexMeasure walk its grammar to get a length. ScanComplexValue then parses just that
 * many bytes, converts the pair to the output's type and only after that moves the stream, so a
 * mismatch leaves the stream where it was.
 */
#include "diagram/format/ScanComplex.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "diagram/format/ScanEngine.h"
#include "diagram/format/ScanValue.h"
#include "manager/format/KCode.h"
#include "manager/format/TextNum.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/core/descriptor/TDHandles.h"

namespace {

constexpr int32_t kComplexTextMax = 512;

// Walks a signed number, then either an i or a second signed number with its i. When that second
// part is incomplete, the length falls back to the end of the first number: "1.5 +2.0 i" gives 10,
// "1.5 +2.0 x" gives 3. The cursor is not reset, so one object serves one Length call.
class ComplexMeasure {
public:
    ComplexMeasure(std::string const& t, char sep) : m_t(t), m_sep(sep) {}

    size_t Length() {
        Blanks();
        Sign();
        Blanks();
        if (!Number())
            return 0;
        size_t const real = m_i;
        Blanks();
        if (Take('i'))
            return m_i;
        if (!Sign())
            return real;
        Blanks();
        if (!Number())
            return real;
        Blanks();
        return Take('i') ? m_i : real;
    }

private:
    bool Take(char c) {
        if (m_i < m_t.size() && m_t[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    void Blanks() {
        while (m_i < m_t.size() && (m_t[m_i] == ' ' || m_t[m_i] == '\t'))
            ++m_i;
    }
    bool Sign() { return Take('+') || Take('-'); }
    size_t Digits() {
        size_t const start = m_i;
        while (m_i < m_t.size() && std::isdigit(static_cast<unsigned char>(m_t[m_i])))
            ++m_i;
        return m_i - start;
    }
    // Needs a digit on at least one side of the separator, so .5 and 5. pass and a lone separator
    // does not.
    bool Number() {
        size_t digits = Digits();
        if (Take(m_sep))
            digits += Digits();
        if (!digits)
            return false;
        // An exponent letter without digits is not part of the number: 2e+ ends after the 2.
        size_t const mark = m_i;
        if (Take('e') || Take('E')) {
            Sign();
            if (!Digits())
                m_i = mark;
        }
        return true;
    }

    std::string const& m_t;
    char m_sep;
    size_t m_i = 0;
};

}  // namespace

int32_t MeasureComplexText(ByteStream& stream, int32_t limit, int32_t separator, MgErr* status) {
    if (status)
        *status = mgNoErr;
    std::string const t = PeekText(stream, std::min(limit, kComplexTextMax));
    return static_cast<int32_t>(ComplexMeasure(t, static_cast<char>(separator)).Length());
}

MgErr ScanComplexValue(ByteStream& stream, int32_t width, TDR const& td, void* output, int32_t separator) {
    int32_t const limit = Limit(stream, width);
    MgErr status = mgNoErr;
    int32_t const n = MeasureComplexText(stream, limit, separator, &status);
    if (status)
        return status;
    if (n <= 0)
        return kScanMismatch;
    std::string const text = PeekText(stream, n);
    // Read into a temporary, so that a failed parse leaves the output (which
    // may be its own default) as it was.
    double parts[2] = {0, 0};
    KCode const code(kKCodeFixed);
    if (!TextToNumEx(text.data(), n, kNumComplexDouble, parts, &code, separator))
        return kScanMismatch;
    // With a null output the text is still checked and consumed.
    if (output)
        ConvertNum(kNumComplexDouble, parts, td.GetTypeCode() & ~0x10, output);
    stream.Move(n);
    return mgNoErr;
}
