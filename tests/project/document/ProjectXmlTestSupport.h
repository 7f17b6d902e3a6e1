// Documents read from and written to project XML text for the document
// tests, and the comparison of two item trees.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectXmlWriter.h"

// A bare document held by the test.
struct HeldDocument {
    HeldDocument() : doc(new CProjectData) { doc->AddRef(); }
    ~HeldDocument() { doc->Release(); }
    HeldDocument(HeldDocument const&) = delete;
    HeldDocument& operator=(HeldDocument const&) = delete;

    HRESULT Parse(std::string const& text) { return doc->LoadFromBuffer(text.data(), text.size(), 0); }
    std::string Write() const {
        ProjectStringSink sink;
        EXPECT_EQ(WriteProjectDocument(*doc, sink), S_OK);
        return sink.text();
    }
    CProjectDataItem* root() const { return doc->Root(); }

    CProjectData* doc;
};

// Records the events it is told; holds no count of its own.
class RecordingObserver : public IzbProjectDataObserver {
public:
    HRESULT QueryInterface(IID const&, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    void OnProjectDataEvent(uint32_t event, IzbProjectData*) override { events.push_back(event); }
    std::vector<uint32_t> events;
};

inline CProjectData* Impl(IzbProjectData* doc) {
    return static_cast<CProjectData*>(static_cast<IzbProjectData2*>(doc));
}

// The value as the writer puts it: a Ref by the path of its item.
inline std::u16string ComparableValue(CProjectDataItem const& item, CProjectDataProperty const& p) {
    std::u16string text = p.GetText().units();
    if (p.Tag() == kzbPropRef && !text.empty() && text[0] == u'{') {
        CProjectDataItem const* target = item.Document()->FindItem(ql::vrq::Guid::fromString(ql::vrq::WideString(text)));
        text = target ? target->GetItemPath().units() : u"";
    }
    return text;
}

// Kinds, labels, type texts, attributes but the ID, properties and children.
inline void ExpectSameTree(CProjectDataItem* a, CProjectDataItem* b, std::string const& where = "/") {
    ASSERT_NE(a, nullptr) << where;
    ASSERT_NE(b, nullptr) << where;
    _zbProjectDataType ka, kb;
    a->GetType(&ka);
    b->GetType(&kb);
    EXPECT_EQ(ka, kb) << where;
    ql::vrq::WideString ta, tb;
    a->GetAttribute(u"Type", &ta);
    b->GetAttribute(u"Type", &tb);
    EXPECT_EQ(ta.units(), tb.units()) << where;
    EXPECT_EQ(a->Label().units(), b->Label().units()) << where;
    EXPECT_EQ(a->ExtraAttributes(), b->ExtraAttributes()) << where;
    auto const& pa = a->Properties();
    auto const& pb = b->Properties();
    ASSERT_EQ(pa.size(), pb.size()) << where;
    for (auto ia = pa.begin(), ib = pb.begin(); ia != pa.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first) << where;
        EXPECT_EQ(ia->second->Tag(), ib->second->Tag()) << where;
        EXPECT_EQ(ComparableValue(*a, *ia->second), ComparableValue(*b, *ib->second)) << where;
    }
    ASSERT_EQ(a->Children().size(), b->Children().size()) << where;
    for (std::size_t i = 0; i < a->Children().size(); ++i)
        ExpectSameTree(a->Children()[i], b->Children()[i], where + std::to_string(i) + "/");
}
