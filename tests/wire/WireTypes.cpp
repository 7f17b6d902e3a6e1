#include "wire/WireTypes.h"

#include <cstring>

namespace wire {

namespace {

// Variable dimension size of an array descriptor.
constexpr uint32_t kVariableDim = 0xFFFFFFFF;

void WriteOldForm(Writer& w, Type const& t) {
    std::size_t const start = w.size();
    w.U16(0).U8(0).U8(static_cast<uint8_t>(t.kind));
    switch (t.kind) {
    case Kind::kString:
    case Kind::kPath:
        w.U32(kVariableDim);
        break;
    case Kind::kArray:
        w.U16(1).U32(kVariableDim);
        WriteOldForm(w, t.elems.at(0));
        break;
    case Kind::kCluster:
        w.U16(static_cast<uint16_t>(t.elems.size()));
        for (Type const& e : t.elems)
            WriteOldForm(w, e);
        break;
    default:
        break;
    }
    w.PatchU16(start, static_cast<uint16_t>(w.size() - start));
}

// The records of a type list, each distinct type once, elements first.
struct Records {
    std::vector<Type> types;
    std::vector<Bytes> records;

    uint16_t Add(Type const& t) {
        std::vector<uint16_t> refs;
        for (Type const& e : t.elems)
            refs.push_back(Add(e));
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] == t)
                return static_cast<uint16_t>(i);
        Writer w;
        w.U16(0).U8(0).U8(static_cast<uint8_t>(t.kind));
        if (t.kind == Kind::kString || t.kind == Kind::kPath)
            w.U32(kVariableDim);
        if (t.kind == Kind::kArray)
            w.U16(1).U32(kVariableDim);
        if (t.kind == Kind::kCluster)
            w.U16(static_cast<uint16_t>(refs.size()));
        for (uint16_t ref : refs)
            w.U16(ref);
        Bytes b = w.bytes();
        b[0] = static_cast<uint8_t>(b.size() >> 8);
        b[1] = static_cast<uint8_t>(b.size());
        types.push_back(t);
        records.push_back(std::move(b));
        return static_cast<uint16_t>(types.size() - 1);
    }
};

bool KnownKind(uint8_t code) {
    switch (static_cast<Kind>(code)) {
    case Kind::kInt32:
    case Kind::kUInt8:
    case Kind::kUInt32:
    case Kind::kDouble:
    case Kind::kBoolean:
    case Kind::kString:
    case Kind::kPath:
    case Kind::kArray:
    case Kind::kCluster:
        return true;
    }
    return false;
}

// An index of the saved form: 16 bits, or 32 with the top bit set.
uint32_t ReadIndex(Reader& r) {
    uint16_t const first = r.U16();
    if (!(first & 0x8000))
        return first;
    return ((static_cast<uint32_t>(first) << 16) & 0x7FFF0000) | r.U16();
}

std::optional<Type> ReadOldForm(Reader& r, int depth) {
    std::size_t const start = r.Pos();
    uint16_t const size = r.U16();
    r.U8();
    uint8_t const code = r.U8();
    if (!r.Ok() || size < 4 || depth > 16 || !KnownKind(code))
        return std::nullopt;
    Type t{static_cast<Kind>(code), {}};
    if (t.kind == Kind::kString || t.kind == Kind::kPath) {
        r.U32();
    } else if (t.kind == Kind::kArray) {
        uint16_t const dims = r.U16();
        for (uint16_t i = 0; i < dims; ++i)
            r.U32();
        if (dims != 1)
            return std::nullopt;
        std::optional<Type> e = ReadOldForm(r, depth + 1);
        if (!e)
            return std::nullopt;
        t.elems.push_back(*e);
    } else if (t.kind == Kind::kCluster) {
        uint16_t const n = r.U16();
        for (uint16_t i = 0; i < n; ++i) {
            std::optional<Type> e = ReadOldForm(r, depth + 1);
            if (!e)
                return std::nullopt;
            t.elems.push_back(*e);
        }
    }
    if (!r.Ok() || r.Pos() - start != size)
        return std::nullopt;
    return t;
}

}  // namespace

Bytes OldFormTD(Type const& t) {
    Writer w;
    WriteOldForm(w, t);
    return w.bytes();
}

Bytes NewFormTD(Type const& t) {
    Records list;
    uint16_t const root = list.Add(t);
    Writer body;
    body.U32(static_cast<uint32_t>(list.records.size()));
    for (Bytes const& rec : list.records)
        body.Raw(rec);
    body.U16(1).U16(root);
    return Writer().LStr(std::string(body.bytes().begin(), body.bytes().end())).bytes();
}

std::optional<Type> DecodeOldFormTD(Reader& r) {
    return ReadOldForm(r, 0);
}

std::optional<Type> DecodeNewFormTD(Reader& r) {
    int32_t const n = r.I32();
    if (!r.Ok() || n < 0 || static_cast<std::size_t>(n) > r.Left())
        return std::nullopt;
    Bytes const body = r.Raw(static_cast<std::size_t>(n));
    Reader b(body);
    uint32_t const count = b.U32();
    std::vector<Type> types;
    for (uint32_t i = 0; i < count && b.Ok(); ++i) {
        std::size_t const start = b.Pos();
        uint16_t const size = b.U16();
        b.U8();
        uint8_t const code = b.U8();
        if (!b.Ok() || !KnownKind(code))
            return std::nullopt;
        Type t{static_cast<Kind>(code), {}};
        std::vector<uint32_t> refs;
        if (t.kind == Kind::kString || t.kind == Kind::kPath) {
            b.U32();
        } else if (t.kind == Kind::kArray) {
            if (b.U16() != 1)
                return std::nullopt;
            b.U32();
            refs.push_back(ReadIndex(b));
        } else if (t.kind == Kind::kCluster) {
            uint32_t const elems = ReadIndex(b);
            for (uint32_t e = 0; e < elems && b.Ok(); ++e)
                refs.push_back(ReadIndex(b));
        }
        for (uint32_t ref : refs) {
            if (ref >= types.size())
                return std::nullopt;
            t.elems.push_back(types[ref]);
        }
        if (!b.Ok() || b.Pos() - start != size)
            return std::nullopt;
        types.push_back(t);
    }
    uint32_t const entries = ReadIndex(b);
    uint32_t const root = ReadIndex(b);
    if (!b.AtEnd() || entries != 1 || root >= types.size())
        return std::nullopt;
    return types[root];
}

Bytes FlatPath(PathValue const& p) {
    Writer comps;
    for (std::string const& c : p.components)
        comps.PStr(c);
    Writer w;
    w.Raw({'P', 'T', 'H', '0'}).U32(static_cast<uint32_t>(4 + comps.size()));
    w.U16(static_cast<uint16_t>(p.type)).U16(static_cast<uint16_t>(p.components.size())).Raw(comps.bytes());
    return w.bytes();
}

std::optional<PathValue> DecodeFlatPath(Reader& r) {
    if (r.Raw(4) != Bytes{'P', 'T', 'H', '0'})
        return std::nullopt;
    uint32_t const length = r.U32();
    if (!r.Ok() || length > r.Left())
        return std::nullopt;
    if (length < 4) {
        r.U32();
        return r.Ok() ? std::optional<PathValue>(PathValue{}) : std::nullopt;
    }
    Bytes const data = r.Raw(length);
    Reader d(data);
    PathValue p;
    p.type = static_cast<int16_t>(d.U16());
    uint16_t const count = d.U16();
    for (uint16_t i = 0; i < count && d.Ok(); ++i)
        p.components.push_back(d.PStr());
    if (!d.AtEnd())
        return std::nullopt;
    return p;
}

Bytes FlatData(Type const& t, Value const& v) {
    Writer w;
    switch (t.kind) {
    case Kind::kInt32:
        w.I32(static_cast<int32_t>(v.number));
        break;
    case Kind::kUInt8:
        w.U8(static_cast<uint8_t>(v.number));
        break;
    case Kind::kUInt32:
        w.U32(static_cast<uint32_t>(v.number));
        break;
    case Kind::kDouble:
        w.F64(v.number);
        break;
    case Kind::kBoolean:
        w.U8(v.number != 0 ? 1 : 0);
        break;
    case Kind::kString:
        w.LStr(v.text);
        break;
    case Kind::kPath:
        w.Raw(FlatPath(v.path));
        break;
    case Kind::kArray:
        w.U32(static_cast<uint32_t>(v.elems.size()));
        for (Value const& e : v.elems)
            w.Raw(FlatData(t.elems.at(0), e));
        break;
    case Kind::kCluster:
        for (std::size_t i = 0; i < t.elems.size(); ++i)
            w.Raw(FlatData(t.elems[i], v.elems.at(i)));
        break;
    }
    return w.bytes();
}

std::optional<Value> DecodeFlatData(Type const& t, Reader& r) {
    Value v;
    switch (t.kind) {
    case Kind::kInt32:
        v.number = r.I32();
        break;
    case Kind::kUInt8:
        v.number = r.U8();
        break;
    case Kind::kUInt32:
        v.number = r.U32();
        break;
    case Kind::kDouble:
        v.number = r.F64();
        break;
    case Kind::kBoolean:
        v.number = r.U8();
        break;
    case Kind::kString:
        v.text = r.LStr();
        break;
    case Kind::kPath: {
        std::optional<PathValue> p = DecodeFlatPath(r);
        if (!p)
            return std::nullopt;
        v.path = *p;
        break;
    }
    case Kind::kArray: {
        uint32_t const n = r.U32();
        for (uint32_t i = 0; i < n && r.Ok(); ++i) {
            std::optional<Value> e = DecodeFlatData(t.elems.at(0), r);
            if (!e)
                return std::nullopt;
            v.elems.push_back(*e);
        }
        break;
    }
    case Kind::kCluster:
        for (Type const& et : t.elems) {
            std::optional<Value> e = DecodeFlatData(et, r);
            if (!e)
                return std::nullopt;
            v.elems.push_back(*e);
        }
        break;
    }
    if (!r.Ok())
        return std::nullopt;
    return v;
}

}  // namespace wire
