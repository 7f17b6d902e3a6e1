// Tag lists for remote clients: the flattened request and list, the clients
// that hold the current list, and requests read from outside bytes.
#include "IO/tags/TagListTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "IO/IOTestSupport.h"
#include "IO/tags/TagIPList.h"
#include "IO/tags/TagListClasses.h"
#include "IO/tags/TagStrings.h"

namespace ZB_FILE_LOCAL {

using TagListTransferTest = IONameTest;

std::vector<uint8_t> BE(std::initializer_list<int64_t> words) {
    std::vector<uint8_t> out;
    for (int64_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> shift));
    return out;
}

void Append(std::vector<uint8_t>* out, std::vector<uint8_t> const& more) {
    out->insert(out->end(), more.begin(), more.end());
}

std::vector<uint8_t> Slot(std::string const& text) {
    std::vector<uint8_t> slot(kTagStringSlot, 0);
    std::copy(text.begin(), text.end(), slot.begin());
    return slot;
}

std::vector<uint8_t> Flatten(CompatibilityTagInfo const& q) {
    std::vector<int32_t> set;
    int32_t size = 0;
    EXPECT_EQ(FlattenCompatibilityTagInfo(q, nullptr, &size, &set), nullptr);
    std::vector<uint8_t> out(static_cast<size_t>(size));
    uint8_t* const end = FlattenCompatibilityTagInfo(q, out.data(), &size, &set);
    EXPECT_EQ(end, out.data() + out.size());
    return out;
}

CompatibilityTagInfo Request(int32_t kind) {
    CompatibilityTagInfo q;
    q.kind = kind;
    return q;
}

unsigned char const kClient[] = "\01110.0.0.9";

TEST_F(TagListTransferTest, ARequestWithoutStringsIsTheHeaderAlone) {
    CompatibilityTagInfo q = Request(4);
    q.flag = 1;
    q.displayFilter = 0x2008;
    EXPECT_EQ(Flatten(q), BE({1, -1, 0x2008, -1, 4, -1, 0}));
}

TEST_F(TagListTransferTest, SharedIndicesShareOneSlotAndReadBackInterned) {
    int32_t const tc = InternTagString("Serial");
    int32_t const dev = InternTagString("COM1");
    CompatibilityTagInfo q = Request(7);
    q.typeClass = tc;
    q.subTypeClass = dev;
    q.device = dev;
    std::vector<uint8_t> expected = BE({0, 1, 0, 1, 7, 0, 2});
    Append(&expected, Slot("Serial"));
    Append(&expected, Slot("COM1"));
    std::vector<uint8_t> const flat = Flatten(q);
    EXPECT_EQ(flat, expected);
    // The receiver interns: a case variant maps to the stored index.
    std::vector<uint8_t> other = BE({0, 1, 0, 0, 7, 0, 2});
    Append(&other, Slot("SERIAL"));
    Append(&other, Slot("com1"));
    CompatibilityTagInfo read;
    int32_t consumed = 0;
    ASSERT_EQ(UnflattenCompatibilityTagInfo(other.data(), static_cast<int32_t>(other.size()), &read, &consumed), mgNoErr);
    EXPECT_EQ(consumed, 28 + 512);
    EXPECT_EQ(read.typeClass, tc);
    EXPECT_EQ(read.subTypeClass, tc);
    EXPECT_EQ(read.device, dev);
    EXPECT_EQ(read.kind, 7);
}

TEST_F(TagListTransferTest, BadRequestsAreRefusedWithoutReadingPastTheBuffer) {
    std::vector<uint8_t> request = BE({0, 0, 0, -1, 4, 5, 2});
    Append(&request, Slot("one"));
    CompatibilityTagInfo read;
    int32_t consumed = -5;
    // n claims two slots, one is there.
    EXPECT_EQ(UnflattenCompatibilityTagInfo(request.data(), static_cast<int32_t>(request.size()), &read, &consumed),
              mgArgErr);
    EXPECT_EQ(consumed, -5);
    std::vector<uint8_t> negative = BE({0, 0, 0, 0, 4, 0, -1});
    EXPECT_EQ(UnflattenCompatibilityTagInfo(negative.data(), 28, &read, &consumed), mgArgErr);
    std::vector<uint8_t> huge = BE({0, 0, 0, 0, 4, 0, 0x7FFFFFFF});
    EXPECT_EQ(UnflattenCompatibilityTagInfo(huge.data(), 28, &read, &consumed), mgArgErr);
    EXPECT_EQ(UnflattenCompatibilityTagInfo(huge.data(), 27, &read, &consumed), mgArgErr);
    EXPECT_EQ(UnflattenCompatibilityTagInfo(nullptr, 28, &read, &consumed), mgArgErr);
    // A position past the slots reads as none; a slot without its NUL is cut.
    std::vector<uint8_t> unterminated = BE({0, 3, 0, -2, 4, 0, 1});
    Append(&unterminated, std::vector<uint8_t>(kTagStringSlot, 'q'));
    ASSERT_EQ(UnflattenCompatibilityTagInfo(unterminated.data(), static_cast<int32_t>(unterminated.size()), &read,
                                            &consumed),
              mgNoErr);
    EXPECT_EQ(read.device, -1);
    EXPECT_EQ(read.subTypeClass, -2);
    char const* text = nullptr;
    GetTagString(read.typeClass, &text);
    EXPECT_EQ(std::string(text), std::string(255, 'q'));
}

TEST_F(TagListTransferTest, TheTagListMatchesItsFormByteForByte) {
    int32_t const tc = InternTagString("Scope");
    int32_t const dev = InternTagString("PXI1");
    CompatibilityTagInfo info = Request(9);
    info.device = dev;
    info.displayFilter = 0x1000;
    SeededList<SAMPLIXTagList> list(info);
    TagRec& a = list.Add("ab", 0x1001, tc, -1, dev);
    a.extra = 5;
    a.guid[3] = 9;
    list.Add("", 0x1000, -3);
    std::vector<uint8_t> expected = BE({2});
    Append(&expected, Slot("PXI1"));
    Append(&expected, Slot("Scope"));
    Append(&expected, BE({0, 9, -1, 0x1000, -1, 0, 2}));
    Append(&expected, BE({2, 2}));
    expected.push_back('a');
    expected.push_back('b');
    Append(&expected, BE({1, -1, 0, 0x1001, 5, 0, 0, 0, 0}));
    Append(&expected, BE({0, 0, -3, -1, -1, 0x1000, -1, 0, 0, 0, 0}));
    ASSERT_EQ(FlattenTagList(&list, nullptr), static_cast<int32_t>(expected.size()));
    std::vector<uint8_t> flat(expected.size());
    EXPECT_EQ(FlattenTagList(&list, flat.data()), static_cast<int32_t>(flat.size()));
    EXPECT_EQ(flat, expected);
    EXPECT_EQ(FlattenTagList(nullptr, flat.data()), 0);
}

TEST_F(TagListTransferTest, EachClientIsSentTheListOnceUntilMarked) {
    int32_t send = -1;
    TagList* const list = GetTagListForRemote(Request(2), kClient, 3, &send);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(send, 1);
    EXPECT_EQ(GetTagListForRemote(Request(2), kClient, 3, &send), list);
    EXPECT_EQ(send, 0);
    // Another id of the address is another client.
    GetTagListForRemote(Request(2), kClient, 4, &send);
    EXPECT_EQ(send, 1);
    MarkIPForUpdateAllLists(kClient, 3);
    GetTagListForRemote(Request(2), kClient, 3, &send);
    EXPECT_EQ(send, 1);
    GetTagListForRemote(Request(2), kClient, 4, &send);
    EXPECT_EQ(send, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(list->GetTargetURL() + 1), list->GetTargetURL()[0]),
              "localhost");
    send = -1;
    EXPECT_EQ(GetTagListForRemote(Request(17), kClient, 3, &send), nullptr);
    EXPECT_EQ(send, -1);
}

TEST_F(TagListTransferTest, AChangedMasterIsSentToEveryClientAgain) {
    int32_t send = 0;
    TagList* const list = GetTagListForRemote(Request(8), kClient, 1, &send);
    ASSERT_NE(list, nullptr);
    list->ServedFilters().Add(Request(8));
    GetTagListForRemote(Request(8), kClient, 1, &send);
    EXPECT_EQ(send, 1);
    EXPECT_EQ(list->ServedFilters().Count(), 0);
}

// Remote clients are served from threads of their own: clients that ask at
// the same time are each registered, so none is sent the list twice.
TEST_F(TagListTransferTest, ClientsAskingAtOnceAreEachRegisteredOnce) {
    constexpr int32_t kPerThread = 150;
    std::vector<std::thread> threads;
    std::vector<int> sent(2, 0);
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([t, &sent] {
            for (int32_t id = 0; id < kPerThread; ++id) {
                int32_t send = 0;
                GetTagListForRemote(Request(2), kClient, t * kPerThread + id, &send);
                sent[static_cast<size_t>(t)] += send;
            }
        });
    std::thread marker([] {
        for (int i = 0; i < 200; ++i)
            MarkIPForUpdateAllLists(kClient, -1);
    });
    for (std::thread& t : threads)
        t.join();
    marker.join();
    EXPECT_EQ(sent[0] + sent[1], 2 * kPerThread);
    int again = 0;
    for (int32_t id = 0; id < 2 * kPerThread; ++id) {
        int32_t send = 0;
        GetTagListForRemote(Request(2), kClient, id, &send);
        again += send;
    }
    EXPECT_EQ(again, 0);
}

TEST_F(TagListTransferTest, TheClientTableGrowsByTwoAndReusesFreeEntries) {
    TagIPList clients;
    EXPECT_EQ(clients.Count(), 4);
    unsigned char address[] = "\001a";
    for (int32_t id = 0; id < 5; ++id)
        EXPECT_EQ(clients.AddIfNeeded(address, id), 1);
    EXPECT_EQ(clients.Count(), 6);
    EXPECT_EQ(clients.AddIfNeeded(address, 2), 0);
    clients.MarkForUpdate(address, 2);
    EXPECT_EQ(clients.Find(address, 2, true), nullptr);
    EXPECT_NE(clients.Find(address, 2, false), nullptr);
    clients.MarkAllForUpdate();
    unsigned char other[] = "\001b";
    EXPECT_EQ(clients.Add(other, 0), mgNoErr);
    EXPECT_EQ(clients.Count(), 6);
}

}  // namespace ZB_FILE_LOCAL
