// A document for item tests that counts its change notifications.
#pragma once

#include <gtest/gtest.h>

#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"

class CountingDocument : public CProjectData {
public:
    void NotifyChanged() override {
        ++changes;
        CProjectData::NotifyChanged();
    }
    int changes = 0;
};

// A document held by the test with a root of the given kind.
struct TestDocument {
    explicit TestDocument(_zbProjectDataType kind = kzbProject) : doc(new CountingDocument) {
        doc->AddRef();
        CProjectDataItem* r = nullptr;
        EXPECT_EQ(doc->NewItem(kind, &r), S_OK);
        doc->SetRoot(r);
        r->Release();
        doc->changes = 0;
    }
    ~TestDocument() { doc->Release(); }
    TestDocument(TestDocument const&) = delete;
    TestDocument& operator=(TestDocument const&) = delete;

    CProjectDataItem* root() const { return doc->Root(); }
    // A new item of kind Item appended to parent, no reference kept.
    CProjectDataItem* Add(CProjectDataItem* parent, char16_t const* label) const {
        CProjectDataItem* item = nullptr;
        EXPECT_EQ(doc->NewItem(kzbItem, &item), S_OK);
        item->SetAttribute(u"Label", label);
        EXPECT_EQ(parent->AppendChild(item, nullptr), S_OK);
        item->Release();
        return item;
    }

    CountingDocument* doc;
};
