/*
 * Expands a format text into a byte buffer, or only counts the bytes when there is no buffer. Walk
 * copies plain text and hands each "%" to Specifier, which fills a Spec; Convert then fetches the
 * argument and writes through the shared m_out. A sequential format is done in one walk that takes
 * arguments from the va_list as it meets them. A positional format is walked twice: the first walk
 * records argument kinds, Collect reads the values in order, and the second walk prints. The
 * argument list cannot be rewound, so a Formatter is good for one Run.
 */
#include "manager/format/PrintfEngine.h"

#include <cstring>

#include "manager/format/PrintfNumber.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/numeric/Geometry.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/LStr.h"
#include "manager/report/MGConfigSettings.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"

static const char _rcsid_[] = "";

extern "C" {
// Laid out as a Pascal string: a length byte, then up to 31 bytes of text.
unsigned char gPathTooLongStr[32] = {0};
}

namespace {

constexpr char kFile[] = "manager/zbprintf";
constexpr int32_t kPositions = 10;
constexpr int32_t kScratch = 256;
// Longest path text that is printed; a longer one is replaced by gPathTooLongStr. It must stay
// within the scratch buffer of PathText.
constexpr int32_t kMaxPathText = 252;
constexpr int32_t kFontSetting = 21;

// Argument kinds of the positional table.
enum Kind : int32_t {
    // Zero, so that a value-initialized Slot counts as unused.
    kUnused = 0,
    // Point and other pointers are read alike but stay separate kinds, so "%1$q" and "%1$s" on one
    // position are reported as a conflict.
    kPointKind = -3,
    kPointerKind = -2,
    kIntKind = -1,
    kCodeKind = 3,
    kInt64Kind = 4,
    kDoubleKind = 10,
};

// One positional argument. Record sets the kind on the first walk, and Collect then fills the
// union member that this kind calls for.
struct Slot {
    int32_t kind;
    union {
        int32_t i;
        void const* p;
        double d;
    };
};

// Copies n > 0 bytes. The pieces are mostly short: two overlapping fixed-size moves cost less
// than a call of memcpy.
void Copy(unsigned char* to, unsigned char const* from, int32_t n) {
    // The two moves overlap in the middle: for n = 11 they cover bytes 0 to 7 and 3 to 10.
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        // The three indexes cover lengths 1 to 3: n = 3 writes 0, 1, 2; n = 2 writes 0, 1, 1; n =
        // 1 writes byte 0 three times. A length of 0 would touch the byte before the block.
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    } else {
        std::memcpy(to, from, size_t(n));
    }
}

// The output: bytes go to buffer[count] while count is below the capacity; measuring counts only.
struct Output {
    unsigned char* buffer;
    int32_t capacity;
    // Stays between 0 and capacity, so capacity - count cannot overflow.
    int32_t count;

    bool Full() const { return count >= capacity; }
    void Put(unsigned char c) {
        if (count < capacity) {
            if (buffer)
                buffer[count] = c;
            ++count;
        }
    }
    void Put(unsigned char const* text, int32_t n) {
        // Text that does not fit is cut: with capacity 10 and count 8, five bytes become two and
        // count ends at 10.
        int32_t room = capacity - count;
        if (n > room)
            n = room;
        if (n <= 0)
            return;
        if (buffer)
            Copy(buffer + count, text, n);
        count += n;
    }
    void Repeat(unsigned char c, int32_t n) {
        int32_t const room = capacity - count;
        if (n > room)
            n = room;
        // Covers a full output as well as an empty or negative request, and keeps a negative
        // length from reaching memset.
        if (n <= 0)
            return;
        if (buffer)
            std::memset(buffer + count, c, size_t(n));
        count += n;
    }
};

// One parsed specifier. Specifier fills it from the format; the conversions only read it.
struct Spec {
    bool left = false;
    unsigned char pad = ' ';
    int32_t width = 0;
    // -1 means no precision was given, which differs from the 0 that a bare "." sets.
    int32_t precision = -1;
    int32_t position = 0;  // 1 to 10 in positional form
    int32_t typeCode = 0;  // braced numeric type, 0 without
    bool wide = false;     // "ll"
};

class Formatter {
public:
    // A null buffer ignores size and gets the largest capacity, so measuring is not cut short. A
    // real buffer with a size of 0 or less gets capacity 0 and is not written. The list is held by
    // pointer, so reads made in different methods advance the same list.
    Formatter(unsigned char* buffer, int32_t size, unsigned char const* format, int32_t length, va_list* args)
        : m_out{buffer, buffer ? (size > 0 ? size : 0) : INT32_MAX, 0},
          m_format(format),
          m_end(format + (length > 0 ? length : 0)),
          m_args(args),
          m_separator(gDecimalPt) {}

    int32_t Run();

private:
    bool Walk();
    bool Specifier(unsigned char const*& p);
    bool Convert(Spec const& spec, unsigned char conversion);
    bool Unknown();
    bool Record(Spec const& spec, int32_t kind);
    bool Collect();

    Slot const& Arg(Spec const& spec) { return m_table[spec.position - 1]; }
    // With position 0 this takes the next argument from the list, so the order of these calls must
    // match the order in which the caller passed the arguments. With a position it reads the
    // table, which holds values only after Collect.
    int32_t IntArg(Spec const& spec) { return spec.position ? Arg(spec).i : va_arg(*m_args, int32_t); }
    void const* PtrArg(Spec const& spec) {
        return spec.position ? Arg(spec).p : va_arg(*m_args, void const*);
    }
    double DoubleArg(Spec const& spec) { return spec.position ? Arg(spec).d : va_arg(*m_args, double); }

    void Text(Spec const& spec, unsigned char const* text, int32_t n);
    void Number(Spec const& spec, unsigned char const* text, int32_t n);
    int32_t Coordinate(int16_t v, unsigned char* out, int32_t room);
    void Integer(Spec const& spec, int32_t code);
    void Floating(Spec const& spec, unsigned char conversion);
    void PathText(void const* path);

    Output m_out;
    unsigned char const* m_format;
    unsigned char const* m_end;
    va_list* m_args;
    uint8_t m_separator;
    bool m_replay = false;  // the second pass of the positional form
    // These two flags last for the whole format and serve to refuse one that mixes both argument
    // styles.
    bool m_sawAnsi = false;
    bool m_sawPositional = false;
    Slot m_table[kPositions];  // cleared by the first positional specifier
};

// A walk that gives up returns the bytes placed before the bad specifier, so "ab%y" gives 2. A
// failed collection gives 0, because the text written so far lacks its arguments.
int32_t Formatter::Run() {
    if (!Walk())
        return m_out.count;
    if (!m_sawPositional)
        return m_out.count;
    if (!Collect())
        return 0;
    // The first walk has already put the plain text into the output. Starting again at 0 lets the
    // second walk overwrite it with the complete text.
    m_out.count = 0;
    m_replay = true;
    Walk();
    return m_out.count;
}

bool Formatter::Walk() {
    int32_t const font = gMGConfigSettings[kFontSetting];
    bool const singleByte = font == 0;  // font 0 has no multi-byte characters
    unsigned char const* p = m_format;
    // The first pass reads the whole format even once the output is full: the specifiers it
    // records and the faults it meets are then those of measuring, and so is the result.
    while (p < m_end && (!m_replay || !m_out.Full())) {
        // Length in bytes of the character at p. The offsets are taken from the start of the
        // format.
        int32_t step =
            singleByte ? 1 : NextCharOffset(m_format, int32_t(p - m_format), font) - int32_t(p - m_format);
        // A multi-byte character is copied whole, so a later byte of it that equals "%" or a
        // backslash is not taken for the start of a specifier or escape.
        if (step > 1) {
            // A character cut off by the end of the format gives only the bytes that are there.
            if (step > m_end - p)
                step = int32_t(m_end - p);
            m_out.Put(p, step);
            p += step;
            continue;
        }
        unsigned char const c = *p;
        if (c == '\\') {
            char const* q = reinterpret_cast<char const*>(p);
            // The decoder moves q past the escape, and the walk goes on from there. Only the low
            // byte of the result is output.
            int32_t const decoded = DecodeBackslashCode(&q, reinterpret_cast<char const*>(m_end));
            p = reinterpret_cast<unsigned char const*>(q);
            m_out.Put(static_cast<unsigned char>(decoded));
        } else if (c == '%') {
            ++p;
            // A lone "%" at the very end stands for itself.
            if (p == m_end) {
                m_out.Put('%');
            } else if (*p == '%') {
                ++p;
                m_out.Put('%');
            } else if (!Specifier(p)) {
                return false;
            }
        } else {
            // A run of plain bytes at once.
            unsigned char const* q = p + 1;
            // With a multi-byte font the run stays one byte long, because the next character has
            // to be measured by NextCharOffset first.
            if (singleByte)
                while (q < m_end && *q != '%' && *q != '\\')
                    ++q;
            m_out.Put(p, int32_t(q - p));
            p = q;
        }
    }
    return true;
}

// Returns false so that callers can report and stop the walk in one statement.
bool Formatter::Unknown() {
    DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "Unknown Conversion";
    return false;
}

// Reads and carries out one specifier; p is just after the "%".
bool Formatter::Specifier(unsigned char const*& p) {
    // A directive is ";", or one character or escape before ";".
    if (*p == ';' || *p == '\\' || (m_end - p > 1 && p[1] == ';')) {
        char const* q = reinterpret_cast<char const*>(p);
        if (ParseDecimalSeparator(&q, reinterpret_cast<char const*>(m_end), &m_separator)) {
            p = reinterpret_cast<unsigned char const*>(q);
            return true;
        }
    }
    Spec spec;
    bool dashSeen = false;
    // Runs once for a plain specifier and twice for a positional one: "%2$-5d" first yields
    // position 2, then the flag and width 5. Once a position is set, a second "$" is not accepted.
    for (;;) {
        if (p < m_end && *p == '-') {
            spec.left = true;
            // A dash before the digits rules out a position: in "%-2$s" the 2 is a width, and the
            // "$" is then refused as a conversion.
            if (!spec.position)
                dashSeen = true;
            ++p;
            // A format that ends after the dash prints the dash.
            if (p == m_end) {
                m_out.Put('-');
                return true;
            }
        }
        // The zero is only looked at here and is consumed as a digit below, so "%05d" gives pad
        // '0' and width 5.
        spec.pad = (p < m_end && *p == '0') ? '0' : ' ';
        int32_t digits = 0;
        bool any = false;
        while (p < m_end && *p >= '0' && *p <= '9') {
            // Stops the number growing at six digits, which keeps it clear of overflow. Further
            // digits are skipped.
            if (digits < 100000)
                digits = digits * 10 + (*p - '0');
            ++p;
            any = true;
        }
        spec.width = digits;
        // Once a sequential specifier has been seen, "n$" is no longer recognized, and the "$"
        // ends up in Convert as an unknown conversion.
        if (!spec.position && !m_sawAnsi && !dashSeen && any && p < m_end && *p == '$') {
            // Position 0 and positions above 10 have no slot in the table.
            if (digits < 1 || digits > kPositions)
                return Unknown();
            ++p;
            spec.position = digits;
            spec.width = 0;
            // Cleared once only. The flag stays set during the second walk, which would otherwise
            // wipe the collected values.
            if (!m_sawPositional) {
                for (Slot& s : m_table)
                    s = Slot{};
                m_sawPositional = true;
            }
            continue;
        }
        break;
    }
    if (!spec.position)
        m_sawAnsi = true;
    // Reached when a sequential specifier follows a positional one; the opposite order already
    // fails at the "$".
    if (m_sawAnsi && m_sawPositional) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Can't mix ANSI and %n$ specifiers";
        return Unknown();
    }
    if (p < m_end && *p == '.') {
        ++p;
        spec.precision = 0;
        while (p < m_end && *p >= '0' && *p <= '9') {
            if (spec.precision < 100000)
                spec.precision = spec.precision * 10 + (*p - '0');
            ++p;
        }
    }
    if (p < m_end && *p == '{') {
        ++p;
        if (p == m_end)
            return Unknown();
        if (*p == '*') {
            // The type code would itself be an argument, and the first positional walk does not
            // read arguments, so this form is sequential only.
            if (spec.position)
                return Unknown();
            ++p;
            // The code is taken from the list before the value it describes. A code of 0 leaves
            // the specifier untyped.
            spec.typeCode = int16_t(va_arg(*m_args, int32_t));
        } else {
            if (m_end - p < 2)
                return Unknown();
            // Pairs in the order of the type codes 1 to 14 in PrintfNumber.cpp: "uW" is the sixth
            // pair and gives 6, the unsigned 16-bit code. Both lists must change together.
            static constexpr char kTypes[] = "iBiWiLiQuBuWuLuQfSfDfXcScDcX";
            spec.typeCode = 0;
            for (int32_t i = 0; i < 14; ++i)
                if (kTypes[2 * i] == char(p[0]) && kTypes[2 * i + 1] == char(p[1]))
                    spec.typeCode = i + 1;
            p += 2;
            if (!spec.typeCode)
                return Unknown();
        }
        // The closing brace is skipped when present but not required.
        if (p < m_end && *p == '}')
            ++p;
    } else if (p < m_end && *p == 'l') {
        // A single "l" is accepted without effect: the argument is still read as 32 bits.
        ++p;
        if (p < m_end && *p == 'l') {
            ++p;
            spec.wide = true;
        }
    }
    // The format ended before a conversion character, as in "%5".
    if (p == m_end)
        return Unknown();
    return Convert(spec, *p++);
}

// A position may be used repeatedly as long as the kind agrees, since its value is read once.
// "%1$d %1$x" passes; "%1$d %1$s" does not.
bool Formatter::Record(Spec const& spec, int32_t kind) {
    Slot& s = m_table[spec.position - 1];
    if (s.kind != kUnused && s.kind != kind) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
            << "Parameter " << spec.position << " type info [" << kind << "] redefined (was [" << s.kind << "])";
        return Unknown();
    }
    s.kind = kind;
    return true;
}

bool Formatter::Collect() {
    int32_t position = 0;
    // Arguments can be read only in the order they were passed and with their right types, so the
    // loop goes up from position 1 and stops at the first slot without a kind.
    for (; position < kPositions && m_table[position].kind != kUnused; ++position) {
        Slot& s = m_table[position];
        switch (s.kind) {
        case kPointKind:
        case kPointerKind: s.p = va_arg(*m_args, void const*); break;
        case kIntKind:
        case kCodeKind: s.i = va_arg(*m_args, int32_t); break;
        case kDoubleKind: s.d = va_arg(*m_args, double); break;
        // A kInt64Kind slot ends up here, as it has no case above.
        default: DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "Bogus typeInfo"; return false;
        }
    }
    // A used slot beyond a gap cannot be reached, because the type of the skipped argument is
    // unknown. "%1$d %3$d" fails this way, while unused positions at the end are fine.
    for (int32_t later = position + 1; later < kPositions; ++later) {
        if (m_table[later].kind != kUnused) {
            DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
                << "Not all parameters between 1 and " << later << " specified";
            return false;
        }
    }
    return true;
}

// The argument kind of a conversion; kUnused for a character that is none.
int32_t KindOf(Spec const& spec, unsigned char conversion) {
    switch (conversion) {
    case 'd': case 'i': case 'u': case 'x': case 'o': case 'b':
        // A braced type makes the argument a pointer to the number instead of the number itself.
        return spec.typeCode ? kPointerKind : spec.wide ? kInt64Kind : kIntKind;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': return spec.typeCode ? kPointerKind : kDoubleKind;
    case 'c': return spec.width == 4 ? kCodeKind : kIntKind;
    case 's': case 'H': case 'h': case 'p': case 'P': case 'z': case 'r': case 'R': return kPointerKind;
    case 'q': case 'Q': return kPointKind;
    default: return kUnused;
    }
}

bool Formatter::Convert(Spec const& spec, unsigned char conversion) {
    // The first positional walk only notes the kind; nothing is printed or read for the specifier
    // yet.
    if (spec.position && !m_replay) {
        int32_t const kind = KindOf(spec, conversion);
        return kind == kUnused ? Unknown() : Record(spec, kind);
    }
    switch (conversion) {
    // Codes 64 to 68 select signed decimal, unsigned decimal, hexadecimal, octal and binary, as
    // IntegerText decodes them.
    case 'd': case 'i': Integer(spec, 64); break;
    case 'u': Integer(spec, 65); break;
    case 'x': Integer(spec, 66); break;
    case 'o': Integer(spec, 67); break;
    case 'b': Integer(spec, 68); break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': Floating(spec, conversion); break;
    case 'c': {
        // The bytes are taken from the high end down, whatever the byte order of the machine. For
        // 0x41424344, "%4c" prints "ABCD", "%2c" prints "CD" and "%c" prints "D". The width picks
        // the number of bytes here and adds no padding.
        uint32_t const v = uint32_t(IntArg(spec));
        unsigned char bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        if (spec.width == 4)
            Text(spec, bytes, 4);
        else if (spec.width == 2)
            Text(spec, bytes + 2, 2);
        else
            m_out.Put(bytes[3]);
        break;
    }
    case 's': {
        char const* s = static_cast<char const*>(PtrArg(spec));
        // A null string prints nothing, not even the padding.
        if (!s || spec.precision == 0)
            break;
        // With a precision the search for the NUL stops there, so a string of at least that many
        // bytes need not be terminated.
        size_t n = spec.precision > 0 ? strnlen(s, size_t(spec.precision)) : std::strlen(s);
        Text(spec, reinterpret_cast<unsigned char const*>(s), int32_t(n));
        break;
    }
    case 'H': {
        LStr* const* h = static_cast<LStr* const*>(PtrArg(spec));
        // A null handle, or one without a block, prints nothing. A negative count is taken as
        // empty text, which is still padded to the width.
        if (h && *h)
            Text(spec, (*h)->str, (*h)->cnt > 0 ? (*h)->cnt : 0);
        break;
    }
    case 'h': {
        ZBSubString const* sub = static_cast<ZBSubString const*>(PtrArg(spec));
        if (sub)
            Text(spec, sub->Text(), sub->Length() > 0 ? sub->Length() : 0);
        break;
    }
    case 'p': {
        unsigned char const* ps = static_cast<unsigned char const*>(PtrArg(spec));
        if (ps)
            Text(spec, ps + 1, ps[0]);
        break;
    }
    case 'P': {
        unsigned char const* ls = static_cast<unsigned char const*>(PtrArg(spec));
        if (ls) {
            // The count takes the first four bytes and the text follows it.
            int32_t const n = GetALong(ls);
            Text(spec, ls + 4, n > 0 ? n : 0);
        }
        break;
    }
    case 'z': PathText(PtrArg(spec)); break;
    case 'q': case 'Q': {
        Point const* pt = static_cast<Point const*>(PtrArg(spec));
        if (!pt)
            break;
        unsigned char text[kScratch];
        int32_t n = 0;
        // With h 3 and v 4, "%Q" prints "hv(3,4)" and "%q" prints "(3,4)".
        if (conversion == 'Q') {
            text[n++] = 'h';
            text[n++] = 'v';
        }
        text[n++] = '(';
        n += Coordinate(pt->h, text + n, kScratch - n);
        text[n++] = ',';
        n += Coordinate(pt->v, text + n, kScratch - n);
        text[n++] = ')';
        // Goes straight to the output, so width, precision and "-" have no effect on points;
        // rectangles behave the same.
        m_out.Put(text, n);
        break;
    }
    case 'r': case 'R': {
        Rect const* r = static_cast<Rect const*>(PtrArg(spec));
        if (!r)
            break;
        unsigned char text[kScratch];
        int32_t n = 0;
        if (conversion == 'R')
            for (char c : {'t', 'l', 'b', 'r'})
                text[n++] = static_cast<unsigned char>(c);
        text[n++] = '(';
        // The order matches the "tlbr" prefix.
        int16_t const fields[4] = {r->top, r->left, r->bottom, r->right};
        for (int32_t i = 0; i < 4; ++i) {
            if (i) {
                text[n++] = ',';
                text[n++] = ' ';
            }
            n += Coordinate(fields[i], text + n, kScratch - n);
        }
        text[n++] = ')';
        m_out.Put(text, n);
        break;
    }
    default: return Unknown();
    }
    return true;
}

// Strings and character codes: padding and text share the precision budget.
void Formatter::Text(Spec const& spec, unsigned char const* text, int32_t n) {
    // Width 5 and precision 4 with "abc" need 2 bytes of fill. Right-aligned, the fill leaves a
    // budget of 2 and the result is "  ab"; left-aligned, the text goes first and one space
    // follows.
    int32_t budget = spec.precision >= 0 ? spec.precision : INT32_MAX;
    int32_t const fill = spec.width > n ? spec.width - n : 0;
    if (!spec.left) {
        int32_t const k = fill < budget ? fill : budget;
        m_out.Repeat(spec.pad, k);
        budget -= k;
    }
    int32_t const k = n < budget ? n : budget;
    m_out.Put(text, k);
    budget -= k;
    if (spec.left)
        m_out.Repeat(' ', fill < budget ? fill : budget);
}

// Pads to the width but does not cut; the precision was already used when the digits were made.
void Formatter::Number(Spec const& spec, unsigned char const* text, int32_t n) {
    int32_t const fill = spec.width > n ? spec.width - n : 0;
    if (spec.left) {
        m_out.Put(text, n);
        // Spaces even when '0' was asked for, as zeros after the digits would change the number.
        m_out.Repeat(' ', fill);
        return;
    }
    // The sign goes before the zeros: -42 with "%06d" has a fill of 3 and prints "-00042". The
    // fill was computed while the sign still counted in n.
    if (spec.pad == '0' && n > 0 && text[0] == '-') {
        m_out.Put('-');
        ++text;
        --n;
    }
    m_out.Repeat(spec.pad, fill);
    m_out.Put(text, n);
}

int32_t Formatter::Coordinate(int16_t v, unsigned char* out, int32_t room) {
    char text[16];
    int32_t n = zb::printf::NumberText(&v, 2, 64, m_separator, text, sizeof text);
    if (n > room)
        n = room;
    std::memcpy(out, text, size_t(n));
    return n;
}

// A braced type reads through a pointer; otherwise the value itself comes from the arguments, as
// 64 bits after "ll" and as 32 bits without it.
void Formatter::Integer(Spec const& spec, int32_t code) {
    char text[kScratch];
    int32_t n;
    if (spec.typeCode)
        n = zb::printf::NumberText(PtrArg(spec), spec.typeCode, code, m_separator, text, kScratch);
    else if (spec.wide)  // never positional: a 64-bit argument stops the collection
        n = zb::printf::IntegerText(va_arg(*m_args, int64_t), true, code, text);
    else
        n = zb::printf::IntegerText(IntArg(spec), false, code, text);
    Number(spec, reinterpret_cast<unsigned char const*>(text), n);
}

void Formatter::Floating(Spec const& spec, unsigned char conversion) {
    double d = 0;
    void const* value;
    int32_t typeCode = spec.typeCode;
    if (typeCode) {
        value = PtrArg(spec);
    } else {
        d = DoubleArg(spec);
        value = &d;
        typeCode = 10;
    }
    int32_t code = 0;
    // The letters e, E, g and G are treated alike.
    bool exponential = conversion != 'f' && conversion != 'F';
    if (!exponential) {
        // Zero or a negative code stands for that many decimals: 6 by default and 63 at most.
        code = spec.precision < 0 ? -6 : spec.precision > 63 ? -63 : -spec.precision;
        // A fixed conversion turns exponential when the number is too long for the width, or for
        // 18 without one. Plain "%f" of 1e20 has a magnitude of 20 and switches.
        exponential = !zb::printf::NumberFitsFixed(typeCode, value, spec.width ? spec.width - 1 : 18);
    }
    if (exponential) {
        // A precision of 2 gives 3. Without a precision, a width of 12 gives 7, and so does a
        // width of 6 or less. The cap is 17.
        int32_t const m = spec.precision >= 0 ? spec.precision + 1 : spec.width > 6 ? spec.width - 5 : 7;
        code = m < 17 ? m : 17;
    }
    char text[kScratch];
    // The quick path serves only a double passed by value in fixed form. A result of -1 means it
    // declined, and NumberText does the work instead.
    int32_t n = value == &d && code <= 0 ? zb::printf::FixedText(d, -code, m_separator, text) : -1;
    if (n < 0)
        n = zb::printf::NumberText(value, typeCode, code, m_separator, text, kScratch);
    Number(spec, reinterpret_cast<unsigned char const*>(text), n);
}

void Formatter::PathText(void const* path) {
    Path_t** p = static_cast<Path_t**>(const_cast<void*>(path));
    if (!p) {
        m_out.Put(reinterpret_cast<unsigned char const*>("NULL"), 4);
        return;
    }
    // The count of -1 asks for the length alone, as this LStr has no room for text. The length
    // comes back in cnt.
    LStr sizing{-1, {0}};
    if (FPathToText(p, &sizing) != mgNoErr)
        return;
    if (sizing.cnt > kMaxPathText || sizing.cnt < 0) {
        // The length byte is limited to the 31 bytes that follow it in the array.
        m_out.Put(gPathTooLongStr + 1, gPathTooLongStr[0] < 32 ? gPathTooLongStr[0] : 31);
        return;
    }
    // The byte array gives the LStr its storage: 264 bytes, less 4 for the count, hold the longest
    // text allowed above.
    union {
        LStr text;
        unsigned char bytes[kScratch + 8];
    } buf;
    buf.text.cnt = sizing.cnt;
    if (FPathToText(p, &buf.text) == mgNoErr)
        m_out.Put(buf.text.str, buf.text.cnt);
}

}  // namespace

extern "C" int32_t SPrintfv(unsigned char* buffer, int32_t size, unsigned char const* format, int32_t formatLength,
                            va_list args) {
    // A null format gives 0 and leaves the buffer alone.
    if (!format)
        return 0;
    // Where va_list is an array type, the parameter is really a pointer and its address has the
    // wrong type. The local copy is a true va_list that the Formatter can point to.
    va_list local;
    va_copy(local, args);
    Formatter f(buffer, size, format, formatLength, &local);
    int32_t const result = f.Run();
    va_end(local);
    return result;
}

// Unlike SPrintfv this cannot measure: the NUL is stored in any case, so the buffer must exist.
extern "C" int32_t CStrPrintfv(char* buffer, int32_t capacity, char const* format, va_list args) {
    int32_t n = 0;
    if (format && capacity > 0)
        n = SPrintfv(reinterpret_cast<unsigned char*>(buffer), capacity, reinterpret_cast<unsigned char const*>(format),
                     static_cast<int32_t>(std::strlen(format)), args);
    // Keeps the NUL at index capacity or below. With capacity 0 only the NUL is written.
    n = n < 0 ? 0 : n > capacity ? capacity : n;
    buffer[n] = 0;
    return n;
}
