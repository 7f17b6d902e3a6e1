// The flexible data of the in-house support library: one self-describing
// value held as its packet (the VI flex-data blob: u32 total, records, one
// item), a byte buffer and a protocol URL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/VRQText.h"

namespace ql::vrq {

// Checks a whole packet; 0 when it can be read. The data layer installs the
// reader of the form; without one only the frame is checked.
using FlexPacketCheck = int32_t (*)(unsigned char const* packet, std::size_t length);
void SetFlexPacketCheck(FlexPacketCheck check);

inline constexpr uint16_t kFlexVoidType = 1;

class FlexData {
public:
    // The top item's type, record tags skipped; void while empty.
    uint16_t getType() const;
    unsigned char const* begin() const { return m_packet.data(); }
    std::size_t getPacketSize() const { return m_packet.size(); }
    // Takes the packet in [start, end) once it passes the checks; a bad
    // packet throws DeserializationError and leaves the value as it was.
    void deserialize(unsigned char const* start, unsigned char const* end);

private:
    std::vector<unsigned char> m_packet;
    uint16_t m_type = kFlexVoidType;
};

class AutoBuffer {
public:
    AutoBuffer() = default;
    AutoBuffer(void const* bytes, std::size_t size);
    unsigned char const* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// A protocol URL: its text, and for a parsed or composed path its
// components and rendering. Text forms, with the separator s (backslash or
// slash): rendering 1 (network) s s c1 s c2 ..., 2 (rooted) s c1 s c2 ...,
// 4 (relative) c1 s c2 .... A URL made from text alone keeps the text.
class TavroURL {
public:
    enum Rendering : int32_t { kNetwork = 1, kRooted = 2, kRelative = 4 };
    // Bounds of a path that isValidPath accepts.
    static constexpr std::size_t kMaxPathUnits = 4096;
    static constexpr std::size_t kMaxComponents = 64;

    TavroURL() = default;
    explicit TavroURL(WideString text) : m_text(std::move(text)) {}
    // One component with the rendering; throws InvalidArgument for an empty
    // or separator-holding component or an unknown rendering.
    TavroURL(WideString const& component, int32_t rendering);

    // Whether the text is a path of one of the three forms: nonempty
    // components without control characters, one separator kind, within
    // the bounds.
    static bool isValidPath(WideString const& text);
    // The path's components and rendering; throws InvalidArgument for text
    // that isValidPath refuses.
    static TavroURL parse(WideString const& text);

    // Appends the components of more, joined with the separator (backslash or
    // slash; InvalidArgument otherwise, and when the bounds are passed).
    TavroURL& extend(char16_t separator, TavroURL const& more);
    // The components from index on, rendering 4 (none past the end).
    TavroURL tail(std::size_t from) const;

    std::size_t componentCount() const { return m_components.size(); }
    WideString const& component(std::size_t i) const { return m_components.at(i); }
    int32_t rendering() const { return m_rendering; }
    WideString const& str() const { return m_text; }

private:
    void Render();

    WideString m_text;
    std::vector<WideString> m_components;
    int32_t m_rendering = kRelative;
    char16_t m_separator = u'\\';
};

}  // namespace ql::vrq
