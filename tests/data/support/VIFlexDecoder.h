// A reader of VI flex-data blobs written for the tests alone, apart from the
// engine's writer and reader: it renders a blob as text, so that what the
// writer wrote can be checked item by item. Scalars print as their tag and
// value in hexadecimal, texts quoted, arrays as [dims](elements), clusters as
// {elements}, variants as var(item) or var() when empty, records as @name.
// A blob it cannot follow renders as "bad".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Walks a blob with one running position, passed along by reference as at, which each step moves
// past what it has read. Item reads a complete type description with ParseType and then lets Value
// print the data behind it by that description, so a nested type is fully known before its first
// data byte. A failure sets m_bad, which nothing clears again, and Describe turns it into the
// final answer.
class FlexDecoder {
public:
    // Only a reference is kept, so the blob must live until Describe has returned.
    explicit FlexDecoder(std::vector<uint8_t> const& blob) : m_b(blob) {}

    std::string Describe() {
        size_t at = 4;
        // The first four bytes are the total, which counts itself: a blob of 10 bytes starts with
        // 0a 00 00 00. Six bytes is the least that holds the total and one tag.
        if (m_b.size() < 6 || U32(0) != m_b.size())
            return "bad";
        std::string const out = Item(at, true);
        // Bytes left over after the item count as a failure too.
        return m_bad || at != m_b.size() ? "bad" : out;
    }

private:
    struct Type {
        uint16_t tag = 0;
        uint16_t dims = 0;
        std::string records;
        std::vector<Type> elts;
    };

    uint32_t U16(size_t at) {
        // Past the end the result is 0 with m_bad set, so callers may go on and the failure still
        // shows at the end.
        if (at + 2 > m_b.size())
            return m_bad = true, 0;
        return m_b[at] | m_b[at + 1] << 8;
    }
    uint32_t U32(size_t at) { return U16(at) | U16(at + 2) << 16; }
    static std::string Hex(uint64_t v) {
        char text[24];
        std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
        return text;
    }

    std::string Item(size_t& at, bool pad) {
        Type const t = ParseType(at);
        return t.records + Value(t, at, pad);
    }

    Type ParseType(size_t& at) {
        Type t;
        // Tags 0x4000 to 0x5FFF stand in front of the real type. The length after such a tag
        // counts its own four bytes, so 2 + length leads to the next tag.
        while (!m_bad && (U16(at) & 0xE000) == 0x4000) {
            uint32_t const length = U32(at + 2);
            // Only this shape yields a name, with the text length at offset 14 and the text at 18.
            // Other records are stepped over unprinted.
            if (U16(at) == 0x4002 && U16(at + 6) == 0x4003 && U16(at + 12) == 0x0900) {
                uint32_t const n = U32(at + 14);
                if (at + 18 + n <= m_b.size())
                    t.records += "@" + std::string(m_b.begin() + static_cast<long>(at + 18),
                                                   m_b.begin() + static_cast<long>(at + 18 + n)) + " ";
            }
            at += 2 + length;
        }
        t.tag = static_cast<uint16_t>(U16(at));
        at += 2;
        if (t.tag == 0x0800) {
            t.dims = static_cast<uint16_t>(U16(at));
            // Two bytes of dimension count and four bytes that are not looked at.
            at += 6;
            t.elts.push_back(ParseType(at));
        } else if (t.tag == 0x0801) {
            uint32_t const n = U16(at);
            at += 2;
            for (uint32_t i = 0; i < n && !m_bad; ++i) {
                // The four bytes in front of each element type are skipped. Names found inside an
                // element stay in its own records, which Value does not print.
                at += 4;
                t.elts.push_back(ParseType(at));
            }
        }
        return t;
    }

    uint64_t LE(size_t at, int n) {
        uint64_t v = 0;
        // Runs from the highest byte down, so the byte at the lowest address becomes the least
        // significant.
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | (at + static_cast<size_t>(i) < m_b.size() ? m_b[at + static_cast<size_t>(i)] : (m_bad = true, 0));
        return v;
    }

    std::string Value(Type const& t, size_t& at, bool pad) {
        if (m_bad)
            return "";
        uint32_t const cls = t.tag & 0xFF00;
        int const width = cls == 0x0100 ? 1 : cls == 0x0200 ? 2 : cls == 0x0300 ? 4 : cls == 0x0400 ? 8 : 0;
        if (width) {
            std::string const v = Hex(t.tag) + "=" + Hex(LE(at, width));
            // A one-byte value has a filler byte behind it when it stands alone or in a cluster,
            // but not among array elements, which are packed.
            at += static_cast<size_t>(width) + (width == 1 && pad ? 1 : 0);
            // The position has already moved by 8, hence the offsets back: the first four bytes
            // print before the last four.
            return t.tag == 0x0403 ? Hex(t.tag) + "=" + Hex(LE(at - 8, 4)) + "," + Hex(LE(at - 4, 4)) : v;
        }
        switch (t.tag) {
        case 0x0500:
        case 0x0501:
        case 0x0504: {
            std::string const v = Hex(t.tag) + "=" + Hex(LE(at, 8)) + ":" + Hex(LE(at + 8, 8));
            at += 16;
            return v;
        }
        case 0x0900: {
            uint32_t const n = U32(at);
            if (at + 4 + n > m_b.size())
                return m_bad = true, "";
            std::string const v = "\"" + std::string(m_b.begin() + static_cast<long>(at + 4),
                                                     m_b.begin() + static_cast<long>(at + 4 + n)) + "\"";
            // A text of odd length carries a filler byte: "abc" takes 4 + 3 + 1 = 8 bytes.
            at += 4 + n + (n & 1);
            return v;
        }
        case 0x0905: {
            uint32_t const count = U16(at + 2);
            size_t size = 4;
            std::string v = "path" + Hex(U16(at)) + "(";
            for (uint32_t i = 0; i < count && at + size < m_b.size(); ++i) {
                v += std::string(m_b.begin() + static_cast<long>(at + size + 1),
                                 m_b.begin() + static_cast<long>(at + size + 1 + m_b[at + size])) + "/";
                size += 1 + m_b[at + size];
            }
            // The size covers the four header bytes and each segment with its length byte. One
            // segment "ab" makes 4 + 1 + 2 = 7, so a filler byte follows.
            at += size + (size & 1);
            return v + ")";
        }
        case 0x0800: {
            std::string v = "[";
            uint64_t count = 1;
            for (uint32_t i = 0; i < t.dims; ++i, at += 4) {
                count *= U32(at);
                v += (i ? "x" : "") + std::to_string(U32(at));
            }
            v += "](";
            for (uint64_t i = 0; i < count && !m_bad; ++i) {
                // Variant elements each carry their own length and type, so they are read as whole
                // items and print without var().
                if (t.elts[0].tag == 0x0902) {
                    size_t const from = at;
                    at += 4;
                    v += (i ? "," : "") + Item(at, true);
                    if (at - from != U32(from))
                        m_bad = true;
                } else {
                    v += (i ? "," : "") + Value(t.elts[0], at, false);
                }
            }
            // Whether a filler byte follows depends on the position in the blob, not on the size
            // of the array.
            at += at & 1;
            return v + ")";
        }
        case 0x0801: {
            std::string v = "{";
            for (size_t i = 0; i < t.elts.size() && !m_bad; ++i)
                v += (i ? "," : "") + Value(t.elts[i], at, true);
            return v + "}";
        }
        case 0x0902: {
            size_t const from = at;
            uint32_t const length = U32(at);
            at += 4;
            std::string v;
            // A length of 10 is 4 for the length itself, 2 for the tag and 4 for the value, whose
            // content is not checked.
            if (U16(at) == 0x0305 && length == 10) {
                at += 6;
                v = "var()";
            } else {
                v = "var(" + Item(at, true) + ")";
            }
            if (at - from != length)
                m_bad = true;
            return v;
        }
        default: return m_bad = true, "";
        }
    }

    std::vector<uint8_t> const& m_b;
    bool m_bad = false;
};
