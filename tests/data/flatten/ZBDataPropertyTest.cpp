// Generated types and data against a model of the flattened form written
// apart from the writer: random values are encoded byte by byte from the
// layout tables, read by the reader, written again by the writer, and the
// bytes must be the model's, the sizes the bytes written, and a second read
// equal to the first. Native output is modelled as this machine's order
// with 8-byte extended values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/core/CompareData.h"
#include "data/core/DefaultData.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/measure/MDTRegistry.h"
#include "data/mutation/TypeMutation.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathText.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Checks reader and writer against a separate model of the flattened form, using random types and
// values. Generate builds a Node tree, FlatOfNode turns it into a descriptor, and Model encodes a
// random value of it straight to bytes. The test reads those bytes, writes the result, compares it
// with the model and reads it once more. The generators are seeded from the round number, so
// failures repeat and each byte order gets the same values. That holds only while Model draws the
// same random numbers in the same sequence whatever the byte order.
NativeEndianizer const kNative;

// A generated type.
struct Node {
    enum Kind { kNumber, kBoolean, kString, kPath, kStamp, kVariant, kArray, kCluster } kind;
    // Used by kNumber alone; other kinds are fully told by kind, dims and kids.
    uint8_t code = 0;
    int32_t dims = 0;
    // One element type for an array, one to three members for a cluster, empty for the rest.
    std::vector<Node> kids;
};

// Number codes and their widths (components for complex numbers).
struct NumberCode {
    uint8_t code;
    // Zero marks an extended number, whose width depends on the form and is taken from Form::ext.
    uint32_t width;
    uint32_t parts;
    bool floating;
};
NumberCode const kNumbers[] = {
    {0x01, 1, 1, false}, {0x02, 2, 1, false}, {0x03, 4, 1, false}, {0x04, 8, 1, false}, {0x05, 1, 1, false},
    {0x06, 2, 1, false}, {0x07, 4, 1, false}, {0x08, 8, 1, false}, {0x09, 4, 1, true},  {0x0A, 8, 1, true},
    {0x0B, 0, 1, true},  {0x0C, 4, 2, true},  {0x0D, 8, 2, true},  {0x0E, 0, 2, true},
};

// Generate picks its codes from kNumbers, so the fallback to the first entry is not reached by
// generated types.
NumberCode const& NumberOf(uint8_t code) {
    for (NumberCode const& n : kNumbers)
        if (n.code == code)
            return n;
    return kNumbers[0];
}

// The form the model writes: version, byte order and width of extended values.
struct Form {
    uint32_t version;
    bool big;
    // 16 for the binary128 layout or 8 for a plain double. Order() also takes 8 to mean the native
    // byte order.
    uint32_t ext;
    bool variants;
};

// Writes a random value of a Node as a flat stream, drawing from the caller's generator as it
// goes. The generator is held by reference and must outlive the model. Variants made on the way
// are handed out through Variants() and have to be destroyed by the caller.
class Model {
public:
    Model(Form const& form, std::mt19937& rng) : m_form(form), m_rng(rng) {}

    Bytes const& Bytes_() const { return m_out; }
    std::vector<ZbVariant*>& Variants() { return m_variants; }

    void Encode(Node const& n) {
        switch (n.kind) {
        case Node::kNumber: EncodeNumber(NumberOf(n.code)); break;
        case Node::kBoolean:
            // Both forms take one draw, so the version changes the width of the Boolean but not
            // the values that follow.
            if (OldBooleans())
                Put(Pick(2) ? 0x8000 : 0, 2);
            else
                m_out.push_back(static_cast<uint8_t>(Pick(2)));
            break;
        case Node::kString: {
            // Lengths run from 0 to 4, so empty strings, which are a bare length word, come up
            // often.
            uint32_t const length = Pick(5);
            Put(length, 4);
            for (uint32_t i = 0; i < length; ++i)
                m_out.push_back(static_cast<uint8_t>('a' + Pick(26)));
            break;
        }
        case Node::kPath: EncodePath(); break;
        case Node::kStamp: EncodeStamp(); break;
        case Node::kVariant: EncodeVariant(); break;
        case Node::kArray: EncodeArray(n); break;
        case Node::kCluster:
            // Members follow one another in order, with no count and no padding between them.
            for (Node const& k : n.kids)
                Encode(k);
            break;
        }
    }

    // Gives 0 to n - 1; n must not be zero.
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(m_rng() % n); }

private:
    bool OldBooleans() const { return m_form.version <= kLastWordBooleanVersion; }

    // The low width bytes of v in the model's order.
    void Put(uint64_t v, uint32_t width) {
        for (uint32_t i = 0; i < width; ++i) {
            // For v 0x8000 and width 2 the shifts are 8 then 0 in big-endian order, giving 80 00,
            // and 0 then 8 in little-endian order, giving 00 80.
            uint32_t const shift = 8 * (m_form.big ? width - 1 - i : i);
            m_out.push_back(static_cast<uint8_t>(v >> shift));
        }
    }

    // A value exact in every width: a small integer over a power of two.
    double RandomReal() {
        // Mantissas run from -1000 to 1000 and exponents from -10 to 10, so 3 with exponent -2
        // gives 0.75. Ten bits of mantissa fit even a 32-bit float, so narrowing loses nothing and
        // the bytes can be compared exactly.
        auto const mantissa = static_cast<int32_t>(Pick(2001)) - 1000;
        return std::ldexp(mantissa, static_cast<int>(Pick(21)) - 10);
    }

    void EncodeNumber(NumberCode const& n) {
        for (uint32_t p = 0; p < n.parts; ++p) {
            if (!n.floating) {
                // The generator gives 32 bits a call, so two draws fill 64, and Put keeps the low
                // bytes the width asks for.
                Put((static_cast<uint64_t>(m_rng()) << 32) | m_rng(), n.width);
                continue;
            }
            double const v = RandomReal();
            if (n.width == 4) {
                float const f = static_cast<float>(v);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                Put(bits, 4);
            } else if (n.width == 8 || m_form.ext == 8) {
                // An extended number in the 8-byte form is written just like a Float64.
                uint64_t bits;
                std::memcpy(&bits, &v, 8);
                Put(bits, 8);
            } else {
                PutQuad(v);
            }
        }
    }

    // binary128 of a double: sign, exponent rebiased, fraction at the top.
    void PutQuad(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        uint64_t high = 0;
        uint64_t const sign = bits >> 63;
        uint64_t const exponent = (bits >> 52) & 0x7FF;
        uint64_t const fraction = bits & ((uint64_t(1) << 52) - 1);
        // A zero exponent here means the value zero, since RandomReal gives no subnormals.
        // Rebiasing it would turn zero into a tiny nonzero number.
        if (exponent != 0)
            high = (sign << 63) | ((exponent - 1023 + 16383) << 48) | (fraction >> 4);
        else if (sign)
            high = uint64_t(1) << 63;
        // Of the 52 fraction bits, 48 fit below the exponent in the high half; the last four go to
        // the top of the low half.
        uint64_t const low = exponent ? (fraction & 0xF) << 60 : 0;
        if (m_form.big) {
            Put(high, 8);
            Put(low, 8);
        } else {
            // Little-endian order reverses all 16 bytes, so the halves change places as well as
            // the bytes inside them.
            Put(low, 8);
            Put(high, 8);
        }
    }

    // Seconds then fraction as one 128-bit value, the seconds its high half.
    void EncodeStamp() {
        // Both halves are drawn before the order is looked at, which keeps the values equal across
        // byte orders.
        uint64_t const seconds = (static_cast<uint64_t>(m_rng()) << 32) | m_rng();
        uint64_t const fraction = (static_cast<uint64_t>(m_rng()) << 32) | m_rng();
        if (m_form.big) {
            Put(seconds, 8);
            Put(fraction, 8);
        } else {
            Put(fraction, 8);
            Put(seconds, 8);
        }
    }

    Endianizer const& Order() const {
        if (m_form.ext == 8)
            return kNative;
        return m_form.big ? static_cast<Endianizer const&>(kBigEndianizer) : kLittleEndianizer;
    }

    // Path records are the path manager's own form: taken from it.
    void EncodePath() {
        std::string const text = "/c/d" + std::to_string(Pick(100));
        Path_t** path = nullptr;
        // An ASSERT here leaves only this helper, not the test. The test notices through
        // HasFailure at the end of its pass.
        ASSERT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path), mgNoErr);
        HandleOutputBuf out(0);
        WriteFlatPath(path, &out, &Order());
        FDisposePath(path);
        DSHandle h = out.GetHandle(false);
        ASSERT_NE(h, nullptr);
        // Copies the record while out still exists, as the handle comes from that buffer.
        m_out.insert(m_out.end(), *h, *h + DSGetHandleSize(h));
    }

    // The variant form is its own: an Int32 with an attribute, or empty,
    // flattened by the variant writer at the model's form.
    void EncodeVariant() {
        ZbVariant* const v = NewZbVariant();
        // Listed at once, so the caller can destroy it even if an ASSERT below returns early.
        m_variants.push_back(v);
        // Two variants in three get contents and an attribute; the others stay empty.
        if (Pick(3)) {
            int32_t const value = static_cast<int32_t>(m_rng());
            v->SetContents(&value, TD(I32()), 1, 0, 0);
            v->SetAttribute(ZBSubString(Pick(2) ? "p" : "q"), &value, TD(I32()), nullptr, 0);
        }
        HandleOutputBuf out(0);
        ZBDataWriter writer(&out, m_form.version, 0, Order());
        ZbVariantFlattenInternal(v, &writer, 0);
        ASSERT_EQ(writer.GetError(), mgNoErr);
        DSHandle h = out.GetHandle(false);
        ASSERT_NE(h, nullptr);
        m_out.insert(m_out.end(), *h, *h + DSGetHandleSize(h));
    }

    void EncodeArray(Node const& n) {
        std::vector<uint32_t> sizes(static_cast<size_t>(n.dims));
        uint32_t count = 1;
        for (uint32_t& s : sizes) {
            // Each size is 0 to 3, and the sizes go out ahead of the elements. Sizes 2 and 3 give
            // six elements; one zero gives none, though the other size is still drawn and written.
            s = Pick(4);
            count *= s;
            Put(s, 4);
        }
        Node const& elt = n.kids[0];
        if (elt.kind == Node::kBoolean && OldBooleans()) {
            // Packed: each row of the last dimension on new 16-bit words,
            // bits from the most significant down.
            uint32_t const last = sizes.back();
            // Avoids dividing by a zero last dimension, which leaves no rows to write.
            uint32_t const rows = last ? count / last : 0;
            for (uint32_t r = 0; r < rows; ++r) {
                // Sizes 2 and 3 give two words, each with its bits at 15, 14 and 13, and not one
                // word with six bits.
                for (uint32_t at = 0; at < last; at += 16) {
                    uint32_t word = 0;
                    for (uint32_t b = 0; b < 16 && at + b < last; ++b)
                        word |= Pick(2) << (15 - b);
                    Put(word, 2);
                }
            }
            // The packed words are the whole array, so the element loop below must not run as
            // well.
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
            Encode(elt);
    }

    Form m_form;
    std::mt19937& m_rng;
    Bytes m_out;
    std::vector<ZbVariant*> m_variants;
};

// Builds the descriptor that matches what Model::Encode writes for the same node; a kind added to
// one has to be added to the other.
Bytes FlatOfNode(Node const& n) {
    switch (n.kind) {
    case Node::kNumber: return Num(n.code);
    case Node::kBoolean: return Bool();
    case Node::kString: return String();
    case Node::kPath: return Desc(0x32, U32(0xFFFFFFFF));
    // Four Int32 make the 16 bytes that EncodeStamp writes as two 64-bit halves.
    case Node::kStamp: return MeasureData(6, Cluster({I32(), I32(), I32(), I32()}));
    case Node::kVariant: return Desc(0x53);
    // A dimension of -1 leaves the size open, which is why the model writes the sizes into the
    // stream.
    case Node::kArray: return Array(std::vector<int32_t>(static_cast<size_t>(n.dims), -1), FlatOfNode(n.kids[0]));
    case Node::kCluster: {
        std::vector<Bytes> elts;
        for (Node const& k : n.kids)
            elts.push_back(FlatOfNode(k));
        return Cluster(elts);
    }
    }
    return {};
}

// Streams up to this version hold one time stamp however many an array
// has (the reader's rule for them): arrays of them are not generated there.
constexpr uint32_t kLastOneStampVersion = 0x07004034;

// Makes a random type at most depth levels of nesting above its leaves. The flag inArray records
// whether an array encloses the node at any level, since that decides whether a time stamp may be
// used.
Node Generate(std::mt19937& rng, int depth, bool variants, bool stampsInArrays, bool inArray = false) {
    uint32_t const leaves = variants ? 6 : 5;
    // Choices below leaves are plain types, and the two after them are array and cluster. Without
    // variants 5 is an array and 6 a cluster; with them 5 is a variant, 6 an array and 7 a
    // cluster. At depth 0 only plain types remain, which ends the recursion.
    uint32_t const choice = static_cast<uint32_t>(rng() % (depth > 0 ? leaves + 2 : leaves));
    Node n{};
    switch (choice) {
    case 0: n.kind = Node::kNumber; n.code = kNumbers[rng() % std::size(kNumbers)].code; break;
    case 1: n.kind = Node::kBoolean; break;
    case 2: n.kind = Node::kString; break;
    case 3: n.kind = Node::kPath; break;
    case 4:
        // A string takes the place of a time stamp the stream version could not hold in an array.
        n.kind = inArray && !stampsInArrays ? Node::kString : Node::kStamp;
        break;
    default:
        if (choice == leaves) {
            n.kind = Node::kArray;
            n.dims = 1 + static_cast<int32_t>(rng() % 2);
            n.kids.push_back(Generate(rng, depth - 1, variants, stampsInArrays, true));
        } else if (choice == leaves + 1) {
            n.kind = Node::kCluster;
            for (uint32_t i = 0, k = 1 + rng() % 3; i < k; ++i)
                n.kids.push_back(Generate(rng, depth - 1, variants, stampsInArrays, inArray));
        } else {
            n.kind = Node::kVariant;
        }
    }
    return n;
}

// One byte order told twice: order goes to the reader and writer, big and ext to the model. The
// two must describe the same form, or correct output would fail.
struct Named {
    char const* name;
    Endianizer const* order;
    bool big;
    uint32_t ext;
};

// Prepares the mutation services and the measure data classes that the time stamp type needs. The
// check is an EXPECT because an ASSERT returns a value-less return, which a constructor cannot
// use.
class ZBDataPropertyTest : public KeptHandlesTest {
protected:
    ZBDataPropertyTest() {
        InstallTypeMutationServices();
        EXPECT_EQ(InitMDTClasses(), mgNoErr);
    }
};

TEST_F(ZBDataPropertyTest, GeneratedTypesAgainstTheModel) {
    // The native row follows the host, so the model expects this machine's own order.
    bool const bigHost = kMachineByteOrder == ByteOrder::kBig;
    Named const orders[] = {
        {"big", &kBigEndianizer, true, 16},
        {"little", &kLittleEndianizer, false, 16},
        {"native", &kNative, bigHost, 8},
    };
    uint32_t const versions[] = {gZBVersion, 0x08002184, kLastFlatTDVersion, 0x06002055, 0x04502004, 0x04502003};
    for (uint32_t round = 0; round < 150; ++round) {
        for (uint32_t version : versions) {
            // Variants in the length form are proven on their own.
            bool const variants = version > kLastFlatTDVersion;
            // Seeded by the round alone, yet the type may differ between versions because the two
            // flags change what the draws mean.
            std::mt19937 typeRng(round);
            Node const node = Generate(typeRng, 3, variants, version > kLastOneStampVersion);
            TDR const td = TD(FlatOfNode(node));
            // The same values in every order: what each order reads compares
            // equal to what the first read.
            std::vector<uint8_t> reference;
            for (Named const& o : orders) {
                // The seed leaves out the byte order on purpose: the three streams then hold the
                // same values, as the comparison with reference requires.
                std::mt19937 rng(round * 7919 + version);
                Model model({version, o.big, o.ext, variants}, rng);
                model.Encode(node);
                Bytes const& stream = model.Bytes_();
                std::string const what = std::string(o.name) + " " + std::to_string(round) + " v" +
                                         std::to_string(version);

                std::vector<uint8_t> first(static_cast<size_t>(td.DataSizeCore(0)), 0);
                std::vector<uint8_t> second(first.size(), 0);
                // Both buffers get valid default data before the reader fills them, since it works
                // on existing data and not on raw memory.
                ASSERT_EQ(InflateDefDataTDR(td, first.data()), mgNoErr);
                ASSERT_EQ(InflateDefDataTDR(td, second.data()), mgNoErr);
                {
                    MemInputBuf input(stream.data(), static_cast<uint32_t>(stream.size()));
                    ZBDataReader reader(&input, version, nullptr, 0, *o.order);
                    reader.ReadData(td, first.data(), 1);
                    ASSERT_EQ(reader.GetError(), mgNoErr) << what;
                    // Nothing may be left over, or the reader and the model disagree about the
                    // length even if the values look right.
                    EXPECT_EQ(input.GetBytesRead(), stream.size()) << what;
                }
                HandleOutputBuf out(0);
                ZBDataWriter writer(&out, version, 0, *o.order);
                writer.WriteData(td, first.data(), 1);
                ASSERT_EQ(writer.GetError(), mgNoErr) << what;
                // The size is computed from the data without writing and must equal what was
                // written.
                EXPECT_EQ(writer.FlatSize(td, first.data()), static_cast<int32_t>(out.GetBytesWritten())) << what;
                DSHandle h = out.GetHandle(false);
                Bytes const written = h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
                // Equality of bytes is stricter than equality of values: it also fixes byte order,
                // widths and Boolean packing.
                EXPECT_EQ(written, stream) << what;
                {
                    MemInputBuf input(written.data(), static_cast<uint32_t>(written.size()));
                    ZBDataReader reader(&input, version, nullptr, 0, *o.order);
                    reader.ReadData(td, second.data(), 1);
                    EXPECT_EQ(reader.GetError(), mgNoErr) << what;
                }
                EXPECT_EQ(CompareData(td, first.data(), second.data()), 0) << what;
                DeflateDataTDR(td, second.data());
                if (reference.empty()) {
                    // The first order's data move to reference undeflated and stay alive for the
                    // later orders. The others are compared and deflated at once.
                    reference = std::move(first);
                } else {
                    EXPECT_EQ(CompareData(td, reference.data(), first.data()), 0) << what;
                    DeflateDataTDR(td, first.data());
                }
                // The model's variants belong to the test and are destroyed on each pass, before
                // the failure check can return.
                for (ZbVariant* v : model.Variants())
                    ZbVariantDestroy(v);
                // Stops at the first failing pass, which keeps one fault from being reported for
                // hundreds of later ones.
                if (HasFailure())
                    return;
            }
            // Released after the last order has been compared with it; an empty vector holds no
            // data to deflate.
            if (!reference.empty())
                DeflateDataTDR(td, reference.data());
        }
    }
}

}  // namespace ZB_FILE_LOCAL
