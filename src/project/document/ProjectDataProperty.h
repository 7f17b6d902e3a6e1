// One typed value of an item's property bag. Clearing a persistent value
// tells the owning item that it changed.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/VRQText.h"
#include "project/document/ProjectInterfaces.h"

class CProjectDataItem;
class ProjectXmlSink;

class CProjectDataProperty {
public:
    explicit CProjectDataProperty(CProjectDataItem* owner) : m_owner(owner) {}
    ~CProjectDataProperty();
    CProjectDataProperty(CProjectDataProperty const&) = delete;
    CProjectDataProperty& operator=(CProjectDataProperty const&) = delete;

    // Drops the value, keeps the tag; marks the owner when persistent.
    void Clear();
    void SetType(_zbProjectPropType tag) { m_tag = tag; }
    // By the type word's first letters: "Bo" Bool, other "B" Bin, "D", "I", "P", "R", "S", "U", "X".
    void SetTypeFromText(char16_t const* word);
    // tag Str, Ref, Xml or Path; a null text is held as null.
    void SetString(char16_t const* text, _zbProjectPropType tag);
    void SetBoolean(bool value);
    void SetInteger(int32_t value);
    void SetUnsignedInteger(uint32_t value);
    void SetDouble(double value);
    // A null block stores an empty one.
    void SetBinary(uint32_t length, unsigned char const* bytes);
    // The path in the caller's path variable, as platform-independent text.
    void SetPath(void const* pathVariable);
    void CopyFrom(CProjectDataProperty const& other);

    _zbProjectPropType Tag() const { return m_tag; }
    bool Persistent() const { return m_persistent; }
    void SetPersistent(bool on) { m_persistent = on; }
    // Null for a string tag holding no text.
    std::u16string const* Text() const { return std::get_if<std::u16string>(&m_value); }
    std::vector<unsigned char> const* Bytes() const { return std::get_if<std::vector<unsigned char>>(&m_value); }
    template <class T>
    T const* Get() const {
        return std::get_if<T>(&m_value);
    }
    // The value's text form: decimal integers, "true"/"false", uuencoded
    // blocks and doubles (big-endian bytes), strings as held.
    ql::vrq::WideString GetText() const;
    // The value from its text form by the current tag (none becomes Str):
    // 0, or 0x80070057 with the value cleared when the text does not convert.
    HRESULT SetText(ql::vrq::WideString const& text);
    // One Property element; a property without a type word writes nothing.
    HRESULT WriteXml(ql::vrq::WideString const& name, ProjectXmlSink& out, int32_t depth) const;

private:
    using Value = std::variant<std::monostate, bool, int32_t, uint32_t, double, std::u16string,
                               std::vector<unsigned char>>;
    template <class T>
    void Store(_zbProjectPropType tag, T value) {
        Clear();
        m_tag = tag;
        m_value = std::move(value);
    }

    // A path names its item by ID when it resolves; a braced GUID is kept.
    void SetRefText(ql::vrq::WideString const& text);

    CProjectDataItem* m_owner;
    _zbProjectPropType m_tag = kzbPropNone;
    Value m_value;
    bool m_persistent = true;
};
