// Finding the library references of a reference list with a cursor.

#include <gtest/gtest.h>

#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/refsearch/LibraryRefSearch.h"

namespace ZB_FILE_LOCAL {

// A reference of the code that accepts it.
class KindRef : public TestLinkRef {
public:
    KindRef(LinkIdentity const& id, LinkObj* refer, uint32_t code) : TestLinkRef(id, refer), m_code(code) {}
    bool InheritsFrom(uint32_t code) const override { return code == m_code || TestLinkRef::InheritsFrom(code); }
    uint32_t GetType() const override { return m_code; }

private:
    uint32_t m_code;
};

class LibraryRefSearchTest : public LinkGraphTest {
protected:
    // The holder's references, one of each code in order.
    std::vector<LinkRef*> Refs(std::vector<uint32_t> const& codes) {
        holder = Make("Holder.vi", A(), kLinkObjVI);
        std::vector<LinkRef*> refs;
        int n = 0;
        for (uint32_t code : codes) {
            auto* ref = new KindRef(Ident("R" + std::to_string(n++), A()), holder, code);
            EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
            refs.push_back(ref);
        }
        return refs;
    }

    TestLinkObj* holder = nullptr;
};

constexpr uint32_t kOther = FourCharCode("VIVI");

TEST_F(LibraryRefSearchTest, RepeatedCallsVisitEachLibraryReferenceOnceThenStopAtTheCount) {
    std::vector<LinkRef*> const refs =
        Refs({kOther, kLinkRefVIToLib, kLinkRefSubLibToLib, kLinkRefVIToLib, kOther, kLinkRefSubLibToLib});
    LinkRefList const* list = &holder->GetRefs();
    struct Case {
        LinkRef* (*find)(LinkRefList const*, int32_t*);
        std::vector<int32_t> found;
    } const cases[] = {{FindLibraryRef, {1, 3}}, {FindSubLibraryRef, {2, 5}}};
    for (Case const& c : cases) {
        int32_t cursor = 0;
        for (int32_t index : c.found) {
            EXPECT_EQ(c.find(list, &cursor), refs[size_t(index)]);
            EXPECT_EQ(cursor, index + 1);
        }
        EXPECT_EQ(c.find(list, &cursor), nullptr);
        EXPECT_EQ(cursor, 6);
        // Past the end: nothing, the cursor at the count.
        cursor = 40;
        EXPECT_EQ(c.find(list, &cursor), nullptr);
        EXPECT_EQ(cursor, 6);
        // Without a cursor: the first one.
        EXPECT_EQ(c.find(list, nullptr), refs[size_t(c.found[0])]);
    }
}

TEST_F(LibraryRefSearchTest, AListWithoutOneAnswersNullAtOnce) {
    Refs({kOther, kOther});
    int32_t cursor = 0;
    EXPECT_EQ(FindLibraryRef(&holder->GetRefs(), &cursor), nullptr);
    EXPECT_EQ(cursor, 2);
    cursor = 5;
    EXPECT_EQ(FindSubLibraryRef(nullptr, &cursor), nullptr);
    EXPECT_EQ(cursor, 0);
}

}  // namespace ZB_FILE_LOCAL
