/*
 * Checks typed properties of a project data item: setting, reading back, type tags, persistence,
 * change counts and enumeration. The tests build a small document, add one or two items under its
 * root and work on named properties of those items. A setter replaces whatever the name held
 * before, and a getter for another type answers E_INVALIDARG, except that signed and unsigned
 * integers read as each other. Strings, blocks and paths that a getter hands out belong to the
 * caller, so the tests free them with the matching release function.
 */
#include "project/document/ProjectDataProperty.h"

#include <cstring>

#include <gtest/gtest.h>

#include "support/ZoneTest.h"

#include "platform/VRQOsDep.h"
#include "project/document/ProjectDataItemList.h"
#include "support/PathTestSupport.h"
#include "ProjectTestDocument.h"

namespace ZB_FILE_LOCAL {

// Copies the text and then frees it, so the caller must not use the pointer again. Null becomes
// "<null>", which makes a comparison fail with readable output instead of constructing a string
// from a null pointer.
std::u16string Take(char16_t* text) {
    std::u16string out = text ? text : u"<null>";
    ql::vrq::osdep::SystemFreeString(text);
    return out;
}

using ProjectDataProperty = ZoneTest;

TEST_F(ProjectDataProperty, EveryTagSetsReadsAndChangesType) {
    TestDocument d;
    CProjectDataItem* item = d.Add(d.root(), u"p");
    unsigned char const bytes[] = {0, 1, 0xFF, '<', '&'};
    struct Case {
        char const* what;
        HRESULT (*set)(CProjectDataItem*);
        _zbProjectPropType tag;
    } const cases[] = {
        {"Str", [](CProjectDataItem* i) { return i->SetStringProperty(u"v", u"text", 1); }, kzbPropStr},
        {"Int", [](CProjectDataItem* i) { return i->SetIntegerProperty(u"v", -7, 1); }, kzbPropInt},
        {"Bin", [](CProjectDataItem* i) {
             // A lambda without captures converts to the plain function pointer in Case, so it
             // cannot reach the local array bytes. It holds its own static copy of the same five
             // values.
             static unsigned char const b[] = {0, 1, 0xFF, '<', '&'};
             return i->SetBinaryProperty(u"v", 5, b, 1);
         }, kzbPropBin},
        {"Ref", [](CProjectDataItem* i) { return i->SetRefProperty(u"v", u"/x", 1); }, kzbPropRef},
        {"Dbl", [](CProjectDataItem* i) { return i->SetDoubleProperty(u"v", 2.5, 1); }, kzbPropDbl},
        {"UInt", [](CProjectDataItem* i) { return i->SetUnsignedIntegerProperty(u"v", 9, 1); }, kzbPropUInt},
        {"Bool", [](CProjectDataItem* i) { return i->SetBooleanProperty(u"v", 42, 1); }, kzbPropBool},
        {"Xml", [](CProjectDataItem* i) { return i->SetXmlProperty(u"v", u"<a/>", 1); }, kzbPropXml},
    };
    // The same name u"v" is set in all rounds, so from the second round on a setter has to change
    // the type of an existing property. The count of 1 shows that the old one is replaced and no
    // second one is added beside it.
    for (Case const& c : cases) {
        ASSERT_EQ(c.set(item), S_OK) << c.what;
        _zbProjectPropType tag = kzbPropNone;
        EXPECT_EQ(item->GetPropertyType(u"v", &tag), S_OK);
        EXPECT_EQ(tag, c.tag) << c.what;
        IzbEnumPropertyTag* names = nullptr;
        ASSERT_EQ(item->EnumProperties(&names), S_OK);
        uint32_t count = 0;
        names->GetCount(&count);
        EXPECT_EQ(count, 1u) << "one property per name";
        names->Release();
    }
    // The loop ended with the Xml case, so u"v" is an Xml property here. The following lines
    // depend on that order.
    char16_t* text = nullptr;
    int32_t flag = 0;
    EXPECT_EQ(item->GetBooleanProperty(u"v", &flag), E_INVALIDARG) << "Xml is no Bool";
    EXPECT_EQ(item->GetXmlProperty(u"v", &text), S_OK);
    EXPECT_EQ(Take(text), u"<a/>");
    item->SetStringProperty(u"v", u"text", 1);
    EXPECT_EQ(item->GetStringProperty(u"v", &text), S_OK);
    EXPECT_EQ(Take(text), u"text");
    int32_t i = 0;
    EXPECT_EQ(item->GetIntegerProperty(u"v", &i), E_INVALIDARG);
    // Booleans are normalized: 42 goes in and 1 comes out.
    item->SetBooleanProperty(u"v", 42, 1);
    EXPECT_EQ(item->GetBooleanProperty(u"v", &flag), S_OK);
    EXPECT_EQ(flag, 1);
    item->SetDoubleProperty(u"v", 2.5, 1);
    double dbl = 0;
    EXPECT_EQ(item->GetDoubleProperty(u"v", &dbl), S_OK);
    EXPECT_EQ(dbl, 2.5);
    item->SetBinaryProperty(u"v", 5, bytes, 1);
    uint32_t length = 0;
    unsigned char* block = nullptr;
    EXPECT_EQ(item->GetBinaryProperty(u"v", &length, &block), S_OK);
    ASSERT_EQ(length, 5u);
    EXPECT_EQ(std::memcmp(block, bytes, 5), 0);
    ql::vrq::DLLFree(block);
    // An empty block is a valid value: the read succeeds with length 0 instead of reporting a
    // missing property. The returned block is still passed to DLLFree.
    item->SetBinaryProperty(u"v", 0, nullptr, 1);
    EXPECT_EQ(item->GetBinaryProperty(u"v", &length, &block), S_OK);
    EXPECT_EQ(length, 0u);
    ql::vrq::DLLFree(block);
    // The length passed in is not trusted without data: 99 with a null block reads back as 0.
    item->SetBinaryProperty(u"v", 99, nullptr, 1);
    EXPECT_EQ(item->GetBinaryProperty(u"v", &length, &block), S_OK) << "a null block is read as empty";
    EXPECT_EQ(length, 0u);
    ql::vrq::DLLFree(block);
    // Null text is stored as null and not turned into an empty string, yet the property exists and
    // has the Str tag.
    item->SetStringProperty(u"v", nullptr, 1);
    EXPECT_EQ(item->FindProperty(u"v")->Tag(), kzbPropStr);
    EXPECT_EQ(item->FindProperty(u"v")->Text(), nullptr);
    // A null name is reported as E_OUTOFMEMORY, not as E_POINTER or E_INVALIDARG. Callers that
    // test for a particular code depend on this.
    EXPECT_EQ(item->SetStringProperty(nullptr, u"x", 1), E_OUTOFMEMORY);
    EXPECT_EQ(item->DeleteProperty(u"absent"), E_INVALIDARG);
    EXPECT_EQ(item->GetPropertyType(u"absent", nullptr), E_INVALIDARG);
}

TEST_F(ProjectDataProperty, IntegersReadAsEachOther) {
    TestDocument d;
    CProjectDataItem* item = d.Add(d.root(), u"p");
    // The 32 bits are kept and only their reading changes: 0xFFFFFFFF read as signed is -1, and -2
    // read as unsigned is 0xFFFFFFFE.
    item->SetUnsignedIntegerProperty(u"u", 0xFFFFFFFFu, 1);
    int32_t i = 0;
    EXPECT_EQ(item->GetIntegerProperty(u"u", &i), S_OK);
    EXPECT_EQ(i, -1);
    item->SetIntegerProperty(u"i", -2, 1);
    uint32_t u = 0;
    EXPECT_EQ(item->GetUnsignedIntegerProperty(u"i", &u), S_OK);
    EXPECT_EQ(u, 0xFFFFFFFEu);
    int32_t flag = 0;
    // The exchange between integer types does not extend to Bool, even though a Bool is also read
    // into an int32_t.
    EXPECT_EQ(item->GetBooleanProperty(u"i", &flag), E_INVALIDARG);
}

TEST_F(ProjectDataProperty, TypeWordsByFirstLetters) {
    TestDocument d;
    CProjectDataItem* item = d.Add(d.root(), u"p");
    CProjectDataProperty* p = item->FindOrCreateProperty(u"t", false);
    struct Case {
        char16_t const* word;
        // The word need not match in full: "Bx" still gives Bin. Unknown words such as "Zzz" and
        // the empty word fall back to Xml, so a type text is not rejected.
        _zbProjectPropType tag;
    } const cases[] = {{u"Bool", kzbPropBool}, {u"Bin", kzbPropBin}, {u"Bx", kzbPropBin}, {u"Dbl", kzbPropDbl},
                       {u"Int", kzbPropInt},   {u"Path", kzbPropPath}, {u"Ref", kzbPropRef}, {u"Str", kzbPropStr},
                       {u"UInt", kzbPropUInt}, {u"Xml", kzbPropXml}, {u"Zzz", kzbPropXml}, {u"", kzbPropXml}};
    for (Case const& c : cases) {
        p->SetTypeFromText(c.word);
        // The char16_t units are narrowed one by one for the message, which works because the
        // words are plain ASCII.
        EXPECT_EQ(p->Tag(), c.tag) << std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word));
    }
}

TEST_F(ProjectDataProperty, PersistenceAndChangeNotifications) {
    TestDocument d;
    CProjectDataItem* item = d.Add(d.root(), u"p");
    // Building the document and adding the item may already have counted changes, so the counter
    // restarts here and the numbers below are exact.
    d.doc->changes = 0;
    // The last argument is the persistence flag. With 0 the property exists but raises no change,
    // and IsPersistent answers S_FALSE just as it does for an absent name; HasProperty tells the
    // two apart.
    item->SetIntegerProperty(u"quiet", 1, 0);
    EXPECT_EQ(d.doc->changes, 0);
    EXPECT_EQ(item->IsPersistent(u"quiet"), S_FALSE);
    EXPECT_EQ(item->HasProperty(u"quiet"), S_OK);
    EXPECT_EQ(item->IsPersistent(u"absent"), S_FALSE);
    item->SetIntegerProperty(u"loud", 1, 1);
    EXPECT_EQ(d.doc->changes, 1);
    EXPECT_EQ(item->IsPersistent(u"loud"), S_OK);
    // Deleting a persistent property counts as a change too, which takes the counter from 1 to 2.
    item->DeleteProperty(u"loud");
    EXPECT_EQ(d.doc->changes, 2);
    item->SetClass(u"VI");
    EXPECT_EQ(d.doc->changes, 2) << "the type text does not mark";
    item->SetLabel(u"renamed");
    EXPECT_EQ(d.doc->changes, 3);
    item->SetPersistingItem(0);
    item->SetIntegerProperty(u"loud", 1, 1);
    EXPECT_EQ(d.doc->changes, 3) << "an item that does not persist marks nothing";
}

TEST_F(ProjectDataProperty, RefsResolveToIdText) {
    TestDocument d;
    CProjectDataItem* item = d.Add(d.root(), u"p");
    CProjectDataItem* target = d.Add(d.root(), u"target");
    item->SetRefProperty(u"r", u"/target", 1);
    // The out pointer starts with a non-null address, so a getter that reported success without
    // writing it would not pass unnoticed as null.
    char16_t* text = reinterpret_cast<char16_t*>(&text);
    ASSERT_EQ(item->GetRefProperty(u"r", &text), S_OK);
    std::u16string const id = Take(text);
    EXPECT_EQ(id, target->ID().toString().units());
    _zbProjectPropType tag = kzbPropNone;
    item->GetPropertyType(u"r", &tag);
    EXPECT_EQ(tag, kzbPropRef);
    // Reading a reference has a side effect: the path "/target" is resolved and replaced by the ID
    // of the target. The second read therefore starts from the ID text and must give the same
    // result.
    EXPECT_EQ(*item->FindProperty(u"r")->Text(), id) << "the stored value is now the ID text";
    EXPECT_EQ(item->GetRefProperty(u"r", &text), S_OK);
    EXPECT_EQ(Take(text), id);

    struct Case {
        // In order: a well-formed ID that no item has, text that is neither an ID nor a path from
        // the root, empty text, an unclosed brace, and a path to no item. All give E_FAIL and a
        // null result.
        char16_t const* value;
    } const failing[] = {{u"{00000000-0000-0000-0000-00000000ABCD}"}, {u"plain"}, {u""}, {u"{bad"}, {u"/nowhere"}};
    for (Case const& c : failing) {
        item->SetRefProperty(u"r", c.value, 1);
        text = reinterpret_cast<char16_t*>(&text);
        EXPECT_EQ(item->GetRefProperty(u"r", &text), E_FAIL);
        EXPECT_EQ(text, nullptr);
    }
    item->SetIntegerProperty(u"i", 1, 1);
    // A property of another type gives E_INVALIDARG, which keeps a wrong type apart from a
    // reference that does not resolve.
    EXPECT_EQ(item->GetRefProperty(u"i", &text), E_INVALIDARG);
}

TEST_F(ProjectDataProperty, PathsStoreTheirPlatformIndependentText) {
    TestDocument d;
    CProjectDataItem* item = d.Add(d.root(), u"p");
    OwnedPath path(NewPath(1, {"sub", "file.vi"}));
    Path_t** variable = path.get();
    ASSERT_EQ(item->SetPathProperty(u"path", &variable, 1), S_OK);
    EXPECT_EQ(item->FindProperty(u"path")->Tag(), kzbPropPath);
    Path_t** back = nullptr;
    EXPECT_EQ(item->GetPathProperty(u"path", &back), S_OK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(FPathEqual(back, path.get()));
    // The path read back is a separate handle owned by the caller; the one in path is freed by its
    // OwnedPath.
    FDestroyPath(&back);
}

TEST_F(ProjectDataProperty, EnumeratorIsASortedSnapshot) {
    TestDocument d;
    CProjectDataItem* item = d.Add(d.root(), u"p");
    // The names go in as zeta, alpha and must come out as alpha, zeta. The name "later" is added
    // after the enumerator was made and must not appear in it.
    item->SetIntegerProperty(u"zeta", 1, 0);
    item->SetIntegerProperty(u"alpha", 1, 1);
    IzbEnumPropertyTag* names = nullptr;
    ASSERT_EQ(item->EnumProperties(&names), S_OK);
    item->SetIntegerProperty(u"later", 1, 1);
    char16_t* got[5] = {};
    uint32_t fetched = 0;
    // Asking for 5 names when 2 exist fills two slots and answers S_FALSE, so a caller has to use
    // fetched and not the requested count.
    EXPECT_EQ(names->Next(5, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(Take(got[0]), u"alpha");
    EXPECT_EQ(Take(got[1]), u"zeta");
    EXPECT_EQ(names->Reset(), S_OK);
    // Skipping both names is refused, and the failed call leaves the position at the start: the
    // Skip(1) after it reaches index 1, which is zeta.
    EXPECT_EQ(names->Skip(2), E_FAIL);
    EXPECT_EQ(names->Skip(1), S_OK);
    IzbEnumPropertyTag* copy = nullptr;
    ASSERT_EQ(names->Clone(&copy), S_OK);
    // The clone starts at the position of the original, not at the beginning. The fetched count
    // may be null here, where one name is requested.
    EXPECT_EQ(copy->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(Take(got[0]), u"zeta");
    EXPECT_EQ(names->Next(1, nullptr, nullptr), E_POINTER);
    copy->Release();
    names->Release();
}

}  // namespace ZB_FILE_LOCAL
