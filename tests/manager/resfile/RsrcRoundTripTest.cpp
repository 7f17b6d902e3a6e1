// Random edits of a resource file against a model: adding, removing, replacing, releasing,
// updating, reopening and imaging must always give back the same contents.

#include "support/RsrcTestSupport.h"

#include "manager/resfile/RsrcFormat.h"

#include <random>

namespace ZB_FILE_LOCAL {

// Drives one resource file through random edits and keeps a model of what it should contain. Each
// edit picks its target from the model, applies the change to m_file, checks the error code and
// then updates m_model to match. Snapshots of the file are compared with the model at intervals
// and again after a reopen at the end of each seed. The model leaves out the kResChanged bit,
// because that tells whether a write is pending and not what the resource contains.
class RsrcRoundTrip : public RsrcTest {
protected:
    void SetUp() override {
        RsrcTest::SetUp();
        OwnedPath p = PathOf("f.rsrc");
        ASSERT_EQ(ResFileFactory::RCreateFile(p.get(), 1, FourCC("ZBCR"), FourCC("ZBTF"), 0666), mgNoErr);
        Reopen();
    }

    // Closing writes the pending edits, so the file opened next shows what reached the disk. On
    // the call from SetUp there is no file to close yet.
    void Reopen() {
        if (m_file) {
            ASSERT_EQ(m_file->RCloseFile(), mgNoErr);
        }
        m_file = OpenFile("f.rsrc", 0);
        ASSERT_TRUE(m_file);
    }

    std::string RandomBytes(size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = char(m_random() & 0xFF);
        return s;
    }
    std::string RandomName() {
        // Half of the resources stay unnamed; the others get 1 to 20 lowercase letters.
        if (m_random() % 2)
            return "";
        std::string s(1 + m_random() % 20, 'a');
        for (char& c : s)
            c = char('a' + m_random() % 26);
        return s;
    }
    size_t Size() {
        // Five rolls in 100 give no data and five give 4093 to 7092 bytes, the sizes whose records
        // are written in several pieces. The rest give 0 to 299 bytes.
        const uint32_t roll = m_random() % 100;
        return roll < 5 ? 0 : roll < 10 ? 4093 + m_random() % 3000 : m_random() % 300;
    }
    // A resource of the model, or none when it is empty.
    std::optional<std::pair<uint32_t, int32_t>> Pick() {
        // Also keeps the modulo below from dividing by zero.
        if (m_model.empty())
            return std::nullopt;
        auto it = m_model.begin();
        std::advance(it, long(m_random() % m_model.size()));
        // The key is returned by value, so it stays valid after Remove erases the entry.
        return it->first;
    }

    void Add() {
        static const uint32_t kTypes[] = {FourCC("AAAA"), FourCC("BBBB"), FourCC("vers"), FourCC("STR#")};
        const uint32_t type = kTypes[m_random() % 4];
        // Ids run from -16 to 47. With four types that makes 256 keys, few enough for duplicates
        // to come up.
        const int32_t id = int32_t(m_random() % 64) - 16;
        const std::string data = RandomBytes(Size());
        const std::string name = RandomName();
        PName n(name);
        const MgErr err = m_file->RAddPtr(reinterpret_cast<unsigned char const*>(data.data()), int32_t(data.size()),
                                          type, id, name.empty() ? nullptr : n.bytes);
        // A duplicate must be refused and leave the existing resource, and so the model, as it
        // was.
        if (m_model.count({type, id})) {
            EXPECT_EQ(err, rBadResource);
        } else {
            EXPECT_EQ(err, mgNoErr);
            m_model[{type, id}] = {data, name, 0};
        }
    }
    void Remove() {
        auto key = Pick();
        if (!key)
            return;
        Resource* r = nullptr;
        ASSERT_EQ(m_file->RGet(key->first, key->second, &r), mgNoErr);
        // A protected resource stays: the removal gives rNotFound and the model keeps its entry.
        if (m_model[*key].attrs & rsrc::kResProtected) {
            EXPECT_EQ(m_file->RRemove(r), rNotFound);
        } else {
            EXPECT_EQ(m_file->RRemove(r), mgNoErr);
            m_model.erase(*key);
        }
    }
    void Replace() {
        auto key = Pick();
        if (!key)
            return;
        const std::string data = RandomBytes(Size());
        EXPECT_EQ(m_file->RReplacePtr(reinterpret_cast<unsigned char const*>(data.data()), int32_t(data.size()),
                                      key->first, key->second),
                  mgNoErr);
        // Replacing changes the data alone; name and attributes carry over.
        m_model[*key].data = data;
    }
    void SetAttrs() {
        auto key = Pick();
        if (!key)
            return;
        Resource* r = nullptr;
        ASSERT_EQ(m_file->RGet(key->first, key->second, &r), mgNoErr);
        // Half of the time the attributes go back to 0, so that a protected resource can become
        // removable again.
        const int32_t attrs = int32_t(m_random() % 2 ? 0 : m_random() & 0x1FA);
        EXPECT_EQ(r->RSetAttrs(attrs), mgNoErr);
        m_model[*key].attrs = attrs & ~rsrc::kResChanged;
    }
    void Release() {
        auto key = Pick();
        if (!key)
            return;
        Resource* r = nullptr;
        ASSERT_EQ(m_file->RGet(key->first, key->second, &r), mgNoErr);
        int32_t attrs = 0;
        // Read from the live resource, since the model does not record the changed bit. A resource
        // with unwritten changes refuses the release; otherwise its contents must come back on the
        // next read.
        ASSERT_EQ(r->RGetAttrs(&attrs), mgNoErr);
        EXPECT_EQ(r->RRelease(), attrs & rsrc::kResChanged ? mgArgErr : mgNoErr);
    }
    void CheckImage() {
        // The snapshot comes first and reads the resources. A file just opened, with nothing read
        // or changed, refuses to give an image.
        const Snapshot now = TakeSnapshot(m_file.get());
        UHandle image = nullptr;
        ASSERT_EQ(m_file->RGetMemFileHandle(&image), mgNoErr);
        ResFile* f = nullptr;
        ASSERT_EQ(ResFileFactory::ROpenMemFile(image, &f, nullptr, nullptr), mgNoErr);
        OwnedResFile owned(f);
        EXPECT_EQ(TakeSnapshot(f), now);
    }

    std::mt19937 m_random;
    Snapshot m_model;
    OwnedResFile m_file;
};

TEST_F(RsrcRoundTrip, RandomEditsKeepTheContents) {
    CapturedReports quiet;
    // Fixed seeds make a failure repeatable. File and model carry over from one seed to the next,
    // so later seeds start with a filled file.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        m_random.seed(seed);
        // An ASSERT in a helper leaves just that helper, so the loop has to look for the failure
        // itself.
        for (int step = 0; step < 250 && !HasFatalFailure(); ++step) {
            // Out of 100 rolls, 40 add, 15 remove, 13 replace, 8 set attributes, 10 release, 6
            // update, 5 reopen and 3 check an image.
            const uint32_t roll = m_random() % 100;
            if (roll < 40)
                Add();
            else if (roll < 55)
                Remove();
            else if (roll < 68)
                Replace();
            else if (roll < 76)
                SetAttrs();
            else if (roll < 86)
                Release();
            else if (roll < 92)
                EXPECT_EQ(m_file->RUpdateFile(), mgNoErr);
            else if (roll < 97)
                Reopen();
            else
                CheckImage();
            if (step % 25 == 0) {
                ASSERT_EQ(TakeSnapshot(m_file.get()), m_model) << "step " << step;
            }
        }
        Reopen();
        ASSERT_EQ(TakeSnapshot(m_file.get()), m_model);
        CheckImage();
    }
}

}  // namespace ZB_FILE_LOCAL
