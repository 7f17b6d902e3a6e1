#include "IO/instruments/GpibParse.h"

#include <cstring>

char const* const gMiscNames[kGpibMiscCount] = {"cac", "cmd", "dma", "gts", "ist", "llo", "loc", "off",
                                                "pct", "ppc", "ppu", "rpp", "rsc", "rsv", "sic", "sre"};

namespace {

constexpr uint16_t kSecondaryBase = 96;
constexpr uint32_t kMaxAddress = 30;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decimal digits held in 16 bits; a number that passes them stays at the
// top, out of every range, instead of wrapping round into one.
uint16_t Accumulate(uint16_t number, char digit) {
    uint32_t const next = number * 10u + static_cast<uint32_t>(digit - '0');
    return next > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(next);
}

uint16_t Word(uint16_t primary, int32_t secondary) {
    return secondary < 0 ? primary : static_cast<uint16_t>(primary | (secondary + kSecondaryBase) << 8);
}

// A cursor over the text, with the blanks the command grammar skips.
struct Scan {
    char const* text;
    size_t length;
    size_t at = 0;

    bool AtEnd() const { return at >= length; }
    char Peek() const { return AtEnd() ? '\0' : text[at]; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(text[at]))
            ++at;
    }
    // Digits read; false when there are none.
    bool Number(uint16_t* number) {
        size_t const start = at;
        *number = 0;
        while (!AtEnd() && IsDigit(text[at]))
            *number = Accumulate(*number, text[at++]);
        return at > start;
    }
};

// "[board:]primary[+secondary]", read one character at a time with an end
// marker after the last.
class AddressScan {
public:
    explicit AddressScan(GpibAddressText& out) : m_out(out) {}

    void Run(char const* text, size_t length) {
        for (size_t i = 0; i <= length; ++i) {
            bool const end = i == length;
            char const c = end ? '\0' : text[i];
            if (!end && IsDigit(c)) {
                m_number = Accumulate(m_number, c);
            } else if (!end && c == ':' && m_field == kFirst) {
                if (m_number > kGpibMaxBoard) {
                    m_out.error = kGpibAddressErr;
                    m_out.board = 0;
                    return;
                }
                m_out.board = m_number;
                m_field = kPrimary;
                m_number = 0;
            } else if ((end || c == '+') && m_field != kSecondary) {
                FinishPrimary();
                m_field = kSecondary;
                m_number = 0;
            } else if (end) {
                FinishSecondary();
            } else {
                if (m_field == kSecondary)
                    FinishSecondary();
                else
                    FinishPrimary();
                m_out.error = kGpibAddressErr;
                break;
            }
        }
        if (m_primary >= 0 && !m_dropped)
            m_out.address = Word(static_cast<uint16_t>(m_primary), m_secondary);
    }

private:
    enum Field { kFirst, kPrimary, kSecondary };

    void FinishPrimary() {
        if (m_number <= kMaxAddress)
            m_primary = m_number;
        else if (m_number != kGpibNone)
            m_out.error = kGpibAddressErr;
    }
    void FinishSecondary() {
        if (m_number <= kMaxAddress) {
            m_secondary = m_number;
        } else {
            m_out.error = kGpibAddressErr;
            m_dropped = true;
        }
    }

    GpibAddressText& m_out;
    Field m_field = kFirst;
    uint16_t m_number = 0;
    int32_t m_primary = -1;
    int32_t m_secondary = -1;
    bool m_dropped = false;
};

// Blanks, primary digits and "+" with secondary digits directly after them.
// A secondary above 30 would carry into the address word's high bits: it
// is refused like a bad primary address in an address text.
void CommandAddress(Scan& s, GpibCommandText& out, bool optional) {
    s.SkipBlanks();
    uint16_t primary = 0;
    if (!s.Number(&primary)) {
        if (!optional)
            out.error = kGpibCommandErr;
        return;
    }
    if (primary > kMaxAddress) {
        out.error = kGpibCommandErr;
        return;
    }
    int32_t secondary = -1;
    if (s.Peek() == '+') {
        ++s.at;
        uint16_t number = 0;
        s.Number(&number);
        if (number > kMaxAddress) {
            out.error = kGpibAddressErr;
            return;
        }
        secondary = number;
    }
    out.address = Word(primary, secondary);
}

// "0" or "1" after blanks.
void CommandFlag(Scan& s, GpibCommandText& out) {
    s.SkipBlanks();
    char const c = s.Peek();
    if (c == '0' || c == '1')
        out.value = c - '0';
    else
        out.error = kGpibCommandErr;
}

// A space and the byte after it.
bool CommandByte(Scan& s, GpibCommandText& out) {
    if (s.Peek() != ' ' || s.at + 1 >= s.length) {
        out.error = kGpibCommandErr;
        return false;
    }
    out.value = static_cast<unsigned char>(s.text[s.at + 1]);
    s.at += 2;
    return true;
}

enum Command { kCac, kCmd, kDma, kGts, kIst, kLlo, kLoc, kOff, kPct, kPpc, kPpu, kRpp, kRsc, kRsv, kSic, kSre };

void CommandArguments(Scan& s, GpibCommandText& out) {
    switch (out.command) {
    case kCac:
    case kDma:
    case kGts:
    case kIst:
    case kRsc:
    case kSre:
        CommandFlag(s, out);
        break;
    case kCmd:
        if (s.Peek() != ' ') {
            out.error = kGpibCommandErr;
            break;
        }
        out.data = s.text + s.at + 1;
        out.length = static_cast<int32_t>(s.length - s.at - 1);
        break;
    case kRsv:
        CommandByte(s, out);
        break;
    case kPpc:
        if (CommandByte(s, out))
            CommandAddress(s, out, false);
        break;
    case kLoc:
        s.SkipBlanks();
        if (!s.AtEnd())
            CommandAddress(s, out, false);
        break;
    case kOff:
        CommandAddress(s, out, true);
        break;
    case kPct:
        CommandAddress(s, out, false);
        break;
    default:  // llo, ppu, rpp, sic
        break;
    }
}

bool HasText(LStrHandle text) { return text && *text && (*text)->cnt > 0; }

}  // namespace

GpibAddressText ParseGpibAddress(char const* text, size_t length) {
    GpibAddressText out;
    if (text && length)
        AddressScan(out).Run(text, length);
    return out;
}

GpibCommandText ParseGpibCommand(char const* text, size_t length) {
    GpibCommandText out;
    if (!text || !length) {
        out.error = kGpibCommandErr;
        return out;
    }
    Scan s{text, length};
    s.SkipBlanks();
    uint16_t board = 0;
    if (s.Number(&board)) {
        if (s.Peek() != ':' || board > kGpibMaxBoard) {
            out.error = kGpibBoardErr;
            return out;
        }
        out.board = board;
        ++s.at;
    }
    s.SkipBlanks();
    if (s.length - s.at < 3) {
        out.error = kGpibCommandErr;
        return out;
    }
    for (int32_t i = 0; i < kGpibMiscCount; ++i)
        if (std::memcmp(s.text + s.at, gMiscNames[i], 3) == 0)
            out.command = i;
    if (out.command == kGpibMiscCount) {
        out.error = kGpibCommandErr;
        return out;
    }
    s.at += 3;
    CommandArguments(s, out);
    return out;
}

extern "C" {

MgErr ParseAddressString(LStrHandle text, int32_t* board, uint16_t* address, MgErr* error) {
    GpibAddressText const parsed = HasText(text) ? ParseGpibAddress(reinterpret_cast<char const*>((*text)->str),
                                                                     static_cast<size_t>((*text)->cnt))
                                                 : GpibAddressText{};
    if (board)
        *board = parsed.board;
    if (address)
        *address = parsed.address;
    if (error)
        *error = parsed.error;
    return mgNoErr;
}

MgErr ParseMiscString(LStrHandle text, int32_t* board, int32_t* command, uint16_t* address, int32_t* value,
                      char const** data, int32_t* length, MgErr* error) {
    GpibCommandText const parsed =
        HasText(text) ? ParseGpibCommand(reinterpret_cast<char const*>((*text)->str), static_cast<size_t>((*text)->cnt))
                      : ParseGpibCommand(nullptr, 0);
    if (board)
        *board = parsed.board;
    if (command)
        *command = parsed.command;
    if (address)
        *address = parsed.address;
    if (value)
        *value = parsed.value;
    if (data)
        *data = parsed.data;
    if (length)
        *length = parsed.length;
    if (error)
        *error = parsed.error;
    return mgNoErr;
}

MgErr MakeAddress(uint32_t primary, uint32_t secondary, uint16_t* address) {
    uint16_t word = kGpibNoAddress;
    MgErr err = mgNoErr;
    if (primary >= kGpibNone) {
        if (primary != kGpibNone || secondary != kGpibNone)
            err = kGpibCommandErr;
    } else if (secondary >= kGpibNone) {
        word = static_cast<uint16_t>(primary);
        if (secondary != kGpibNone)
            err = kGpibCommandErr;
    } else {
        word = Word(static_cast<uint16_t>(primary), static_cast<int32_t>(secondary));
    }
    if (address)
        *address = word;
    return err;
}

}  // extern "C"
