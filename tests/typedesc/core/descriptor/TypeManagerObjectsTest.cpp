/*
 * Checks the dictionaries that keep one shared object for equal descriptors or equal names. Making
 * a TDR from a private handle, or calling CheckInTD, finds the equal object or enters a new one,
 * and interns its name and elements too. An entry holds a reference of its own, so an object stays
 * until a purge finds no other holder. Small descriptor kinds with chosen hashes force collisions
 * and let a destructor call back into the dictionary. Several tests run eight threads at once and
 * require one object per value at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/CapturedReports.h"
#include "support/TestThreads.h"
#include "typedesc/numeric/TDNumeric.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

TDImp* Imp(TDR const& td) {
    return td.GetTDImpPtr().get();
}

// A name no other test uses, so purges can be observed.
std::string UniqueName(char const* base) {
    // The counter is shared by all calls, so no number comes twice: base-0, base-1 and so on. The
    // dictionaries are global, and a descriptor left over under the same name would keep that name
    // from being purged.
    static std::atomic<int> s_next{0};
    return std::string(base) + "-" + std::to_string(s_next.fetch_add(1));
}

// A kind whose hash is the same for every value.
class CollidingImp : public TDImp {
public:
    explicit CollidingImp(int32_t value) : m_value(value) {}
    TDTypeCode GetTypeCode() const override { return 0x61; }
    TDImpPtr NewInstance() const override { return new CollidingImp(*this); }
    int32_t DataSizeCore(int32_t) const override { return 0; }
    uint32_t GetHashValue() const override { return 77; }
    // The base comparison stands first so that the cast is reached only once it has passed.
    bool IsSameAs(TDImp const& other) const override {
        return TDImp::IsSameAs(other) && static_cast<CollidingImp const&>(other).m_value == m_value;
    }

private:
    int32_t m_value;
};

using TDDictionary = Dictionary<TDImpPtr, TDImp>;

TEST(DictionaryTest, IsEmptyAfterConstruction) {
    TDDictionary dict;
    EXPECT_EQ(dict.Size(), 0);
    TestInt32Imp key;
    EXPECT_FALSE(dict.Find(key));
}

TEST(DictionaryTest, AddEntersOnceAndHandsBackTheEqualObject) {
    TDDictionary dict;
    TDImpPtr first(new TestInt32Imp);
    TDImpPtr second(new TestInt32Imp);
    ASSERT_EQ(dict.Add(first), mgNoErr);
    ASSERT_EQ(dict.Add(second), mgNoErr);
    // Add takes the pointer by reference and, when an equal object is already entered, points it
    // at that one. The object that second held before is released.
    EXPECT_EQ(second, first);
    EXPECT_EQ(dict.Size(), 1);
    EXPECT_EQ(RefCount(first), 3u);  // the entry, first and second
    TDImpPtr none;
    EXPECT_EQ(dict.Add(none), mgArgErr);
}

TEST(DictionaryTest, EqualHashesKeepBothEntries) {
    TDDictionary dict;
    TDImpPtr a(new CollidingImp(1));
    TDImpPtr b(new CollidingImp(2));
    ASSERT_EQ(dict.Add(a), mgNoErr);
    ASSERT_EQ(dict.Add(b), mgNoErr);
    EXPECT_NE(a, b);
    EXPECT_EQ(dict.Size(), 2);
    // All values hash to 77, so IsSameAs alone tells the entries apart. Value 3 has the same hash
    // and is still not found.
    EXPECT_EQ(dict.Find(CollidingImp(1)), a);
    EXPECT_EQ(dict.Find(CollidingImp(2)), b);
    EXPECT_FALSE(dict.Find(CollidingImp(3)));
}

TEST(DictionaryTest, PurgeKeepsObjectsHeldElsewhere) {
    TDDictionary dict;
    TDImpPtr kept(new CollidingImp(1));
    TDImpPtr dropped(new CollidingImp(2));
    dict.Add(kept);
    dict.Add(dropped);
    dropped = nullptr;
    // Just the entry still refers to value 2, so that object goes; value 1 has a second holder and
    // stays.
    EXPECT_EQ(dict.Purge(), 1u) << "the number deleted";
    EXPECT_EQ(dict.Size(), 1);
    EXPECT_EQ(dict.Find(CollidingImp(1)), kept);
    EXPECT_EQ(RefCount(kept), 2u);
    kept = nullptr;
    EXPECT_EQ(dict.Purge(), 1u);
    EXPECT_EQ(dict.Size(), 0);
    EXPECT_EQ(dict.Purge(), 0u);
}

// Objects whose destructors come back into the dictionary that deletes them.
class ReentrantImp : public CollidingImp {
public:
    ReentrantImp(int32_t value, TDDictionary* dict) : CollidingImp(value), m_dict(dict) {}
    ~ReentrantImp() override {
        if (m_dict)
            found = static_cast<bool>(m_dict->Find(CollidingImp(0)));
    }
    TDImpPtr NewInstance() const override { return new ReentrantImp(*this); }
    // Static because it is read after the object is gone, and true at first so that false proves
    // that the destructor ran and its lookup came back empty.
    static inline bool found = true;

private:
    TDDictionary* m_dict;
};

TEST(DictionaryTest, ADestructorThatComesBackIsRefused) {
    TDDictionary dict;
    // Value 0 is entered and held, so the lookup in the destructor would find it if it were let
    // through.
    TDImpPtr zero(new CollidingImp(0));
    dict.Add(zero);
    TDImpPtr p(new ReentrantImp(5, &dict));
    dict.Add(p);
    // The entry is now the last holder, so Purge runs the destructor in the middle of its own
    // work. The lookup made from there gets nothing and leaves one internal warning.
    p = nullptr;
    CapturedReports reports;
    dict.Purge();
    EXPECT_FALSE(ReentrantImp::found);
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_EQ(dict.Size(), 1);
    EXPECT_EQ(dict.Find(CollidingImp(0)), zero);
}

TEST(CheckInTDTest, EqualPrivateDescriptorsBecomeOneObject) {
    std::string const name = UniqueName("equal");
    TDW a = NewInt32(name.c_str());
    TDW b = NewInt32(name.c_str());
    TDR ra(a);
    uint32_t const count = RefCount(ra.GetTDImpPtr());
    TDR rb(b);
    EXPECT_EQ(ra, rb);
    // The second handle adds one reference to the object that ra already holds.
    EXPECT_EQ(RefCount(ra.GetTDImpPtr()), count + 1);
    EXPECT_TRUE(Imp(ra)->IsCheckedIn());
    // The given descriptors stay private and unchanged.
    EXPECT_FALSE(Imp(a)->IsCheckedIn());
    EXPECT_NE(Imp(a), Imp(ra));
    EXPECT_NE(Imp(a)->GetNameImpPtr(), Imp(ra)->GetNameImpPtr());
    EXPECT_TRUE(Imp(ra)->GetNameImpPtr()->IsCheckedIn());
    EXPECT_FALSE(Imp(a)->GetNameImpPtr()->IsCheckedIn());
}

TEST(CheckInTDTest, ACheckedInDescriptorChecksInAsItself) {
    TDR interned(NewInt32(UniqueName("self").c_str()));
    int32_t const size = gTDDictionary.Size();
    TDImpPtr again = CheckInTD(Imp(interned));
    EXPECT_EQ(again, interned.GetTDImpPtr());
    EXPECT_EQ(gTDDictionary.Size(), size);
    EXPECT_FALSE(CheckInTD(nullptr));
}

TEST(CheckInTDTest, PartsAreInternedWithTheContainer) {
    std::string const name = UniqueName("elt");
    TDW elt = NewInt32(name.c_str());
    TDW cluster = NewCluster({elt});
    TDR interned(cluster);
    auto const* c = static_cast<TestContainerImp const*>(Imp(interned));
    ASSERT_EQ(c->NumElts(), 1u);
    EXPECT_TRUE(c->Elt(0)->IsCheckedIn());
    // Checking in the element by itself leads to the same object that was interned with the
    // cluster.
    EXPECT_EQ(c->Elt(0), TDR(elt).GetTDImpPtr());
    // The private cluster still holds its private element.
    EXPECT_EQ(static_cast<TestContainerImp const*>(Imp(cluster))->Elt(0), elt.GetTDImpPtr());
}

TEST(CloneTDTest, GivesAPrivateCopyInNoDictionary) {
    TDR interned(NewInt32(UniqueName("clone").c_str()));
    int32_t const size = gTDDictionary.Size();
    TDImpPtr clone = CloneTD(Imp(interned));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), Imp(interned));
    EXPECT_FALSE(clone->IsCheckedIn());
    EXPECT_TRUE(clone->IsSameAs(*Imp(interned)));
    EXPECT_FALSE(clone->GetNameImpPtr()->IsCheckedIn());
    EXPECT_EQ(gTDDictionary.Size(), size);
    EXPECT_FALSE(CloneTD(nullptr));
}

TEST(PurgeTest, DescriptorsGoFirstThenTheNamesOnlyTheyUsed) {
    std::string const name = UniqueName("purged");
    TDImpPtr probe;
    {
        TDR interned(NewInt32(name.c_str()));
        probe = interned.GetTDImpPtr();
    }
    // The key is an object of its own in no dictionary, so searching with it does not keep the
    // interned name alive.
    TDNameImp const key(reinterpret_cast<unsigned char const*>(name.data()), static_cast<int32_t>(name.size()));
    TDNameImpPtr name1 = gNameDictionary.Find(key);
    ASSERT_TRUE(name1);
    // This pointer would itself hold the name through the purges below.
    name1 = nullptr;
    // Held by probe: both stay.
    gTDDictionary.Purge();
    gNameDictionary.Purge();
    EXPECT_TRUE(gTDDictionary.Find(*probe));
    EXPECT_TRUE(gNameDictionary.Find(key));
    // A private equal serves as the search key later on, because the interned object must not be
    // touched once probe has let go of it.
    TestInt32Imp equal;
    equal.SetName(name.c_str());
    probe = nullptr;
    gTDDictionary.Purge();
    EXPECT_FALSE(gTDDictionary.Find(equal));
    // Deleting the descriptor releases its name but leaves the name's entry. That goes with a
    // purge of the name dictionary, which therefore has to come second.
    EXPECT_TRUE(gNameDictionary.Find(key));
    gNameDictionary.Purge();
    EXPECT_FALSE(gNameDictionary.Find(key));
}

TEST(PurgeTest, AContainerAndItsOnlyElementGoWithinTwoPasses) {
    std::string const name = UniqueName("inner");
    TDW elt = NewInt32(name.c_str());
    TDW cluster = NewCluster({elt}, UniqueName("outer").c_str());
    { TDR interned(cluster); }
    // The cluster holds its element, so a pass that meets the element first has to leave it. Once
    // the cluster is gone, the second pass can delete it.
    gTDDictionary.Purge();
    gTDDictionary.Purge();
    EXPECT_FALSE(gTDDictionary.Find(*Imp(cluster)));
    EXPECT_FALSE(gTDDictionary.Find(*Imp(elt)));
}

TEST(CheckInTDTest, ConcurrentCheckInsConvergeOnOneObject) {
    constexpr int kThreads = 8;
    std::string const name = UniqueName("race");
    std::vector<TDImpPtr> results(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            TDW mine = NewCluster({NewInt32(name.c_str()), NewBlock(8)});
            // The threads wait for each other so that their check-ins of equal clusters overlap.
            // Each writes to its own slot of results, which has its full size beforehand, so no
            // lock is needed.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < 200; ++i)
                results[t] = TDR(mine).GetTDImpPtr();
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(results[t], results[0]);
}

// A kind of as many hashes as the modulus gives, equal by value.
class ValueImp : public TDImp {
public:
    ValueImp(int32_t value, uint32_t modulus) : m_value(value), m_modulus(modulus) {}
    TDTypeCode GetTypeCode() const override { return 0x62; }
    TDImpPtr NewInstance() const override { return new ValueImp(*this); }
    int32_t DataSizeCore(int32_t) const override { return 0; }
    uint32_t GetHashValue() const override { return static_cast<uint32_t>(m_value) % m_modulus; }
    bool IsSameAs(TDImp const& other) const override {
        return TDImp::IsSameAs(other) && static_cast<ValueImp const&>(other).m_value == m_value;
    }

private:
    int32_t m_value;
    uint32_t m_modulus;
};

// The interned object of the value: the one found, else a new one entered.
TDImpPtr Intern(TDDictionary& dict, int32_t value, uint32_t modulus) {
    ValueImp const key(value, modulus);
    if (TDImpPtr found = dict.Find(key))
        return found;
    // Another thread may enter the value between Find and Add. Add then points made at the entered
    // object, so made is the right result either way.
    TDImpPtr made(new ValueImp(value, modulus));
    EXPECT_EQ(dict.Add(made), mgNoErr);
    return made;
}

// Eight threads enter the same values (past the first table's size, so the
// table grows meanwhile) and values of their own, with few and many hashes.
TEST(DictionaryTest, EightThreadsGetOneObjectPerValue) {
    constexpr int kThreads = 8;
    constexpr int kShared = 300;
    constexpr int kOwn = 50;
    // Modulus 7 crowds the values into seven hashes, while 1 << 30 leaves each value a hash of its
    // own.
    for (uint32_t const modulus : {7u, 1u << 30}) {
        TDDictionary dict;
        std::vector<std::vector<TDImpPtr>> got(kThreads, std::vector<TDImpPtr>(kShared + kOwn));
        RunOnThreads(kThreads, [&](int t) {
            for (int v = 0; v < kShared; ++v) {
                // 7 and 300 share no factor, so each thread meets each shared value exactly once.
                // The term t * 13 staggers them: thread 1 starts at 13, thread 2 at 26.
                int const value = (v * 7 + t * 13) % kShared;
                got[size_t(t)][size_t(value)] = Intern(dict, value, modulus);
            }
            // A thread's own values form a separate block behind the shared ones: thread 2 has 400
            // to 449. In its row of got they stand from index 300 on.
            for (int v = 0; v < kOwn; ++v)
                got[size_t(t)][size_t(kShared + v)] = Intern(dict, kShared + t * kOwn + v, modulus);
        });
        for (int v = 0; v < kShared; ++v) {
            for (int t = 1; t < kThreads; ++t)
                EXPECT_EQ(got[size_t(t)][size_t(v)], got[0][size_t(v)]) << modulus << " " << v;
            EXPECT_EQ(dict.Find(ValueImp(v, modulus)), got[0][size_t(v)]);
        }
        // 300 shared values and 8 * 50 own ones make 700 entries; a value entered twice would
        // raise the number.
        EXPECT_EQ(dict.Size(), kShared + kThreads * kOwn) << modulus;
    }
}

// Threads that let go of their values and intern them again while another
// purges: whoever holds a value at the end holds the one interned object.
TEST(DictionaryTest, PurgesWhileEightThreadsInternKeepOneObjectPerValue) {
    constexpr int kThreads = 8;
    constexpr int kValues = 40;
    constexpr int kRounds = 150;
    TDDictionary dict;
    std::atomic<int> running{kThreads};
    std::vector<std::vector<TDImpPtr>> held(kThreads, std::vector<TDImpPtr>(kValues));
    RunOnThreads(kThreads + 1, [&](int t) {
        if (t == kThreads) {
            // Purging goes on until the eight other threads have counted running down to 0.
            while (running.load() > 0)
                dict.Purge();
            return;
        }
        for (int r = 0; r < kRounds; ++r) {
            for (int v = 0; v < kValues; ++v) {
                TDImpPtr& mine = held[size_t(t)][size_t(v)];
                // Each round drops about a third of the values, and another third the next time.
                // Some thus lose their last holder, and Purge may delete one just before it is
                // interned again.
                if ((v + r + t) % 3 == 0)
                    mine = nullptr;
                mine = Intern(dict, v, 5);
            }
        }
        running.fetch_sub(1);
    });
    for (int v = 0; v < kValues; ++v) {
        TDImpPtr const found = dict.Find(ValueImp(v, 5));
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(held[size_t(t)][size_t(v)], found) << v;
    }
    // With the rows gone the entries alone hold the objects, and these do not refer to each other,
    // so one pass empties the dictionary.
    held.clear();
    dict.Purge();
    EXPECT_EQ(dict.Size(), 0);
}

TEST(DictionaryTest, ANotedObjectIsFoundAgainUntilAPurgeDeletesIt) {
    TDDictionary dict;
    // The memo notes the object without counting as a holder, so it cannot keep a purge from
    // deleting it. The number in made shows how often FindNoted had to fall back on intern.
    DictionaryMemo memo;
    int made = 0;
    auto const intern = [&] {
        ++made;
        return Intern(dict, 1, 5);
    };
    TDImpPtr first = dict.FindNoted(memo, intern);
    TDImpPtr again = dict.FindNoted(memo, intern);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(RefCount(first), 3u);  // the entry, first and again
    // A purge that deletes nothing leaves the memo good.
    TDImpPtr const other = Intern(dict, 2, 5);
    dict.Purge();
    EXPECT_EQ(dict.FindNoted(memo, intern), first);
    EXPECT_EQ(made, 1);
    // Purged, the object is interned anew and the memo notes the new one.
    first = nullptr;
    // Both handles have to let go, or Purge would keep the object. Value 2 is still held, so value
    // 1 alone is deleted.
    again = nullptr;
    dict.Purge();
    EXPECT_FALSE(dict.Find(ValueImp(1, 5)));
    TDImpPtr const fresh = dict.FindNoted(memo, intern);
    EXPECT_EQ(made, 2);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh, dict.Find(ValueImp(1, 5)));
    EXPECT_EQ(dict.FindNoted(memo, intern), fresh);
    EXPECT_EQ(made, 2);
}

// Eight threads drop the value and ask their memos for it again while
// another purges: each gets the one interned object, never a deleted one.
TEST(DictionaryTest, NotedObjectsStayOnePerValueWhileAnotherThreadPurges) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    TDDictionary dict;
    std::atomic<int> running{kThreads};
    std::vector<TDImpPtr> held(kThreads);
    std::atomic<int> wrong{0};
    RunOnThreads(kThreads + 1, [&](int t) {
        if (t == kThreads) {
            while (running.load() > 0)
                dict.Purge();
            return;
        }
        // Each thread has a memo of its own; what they share is the dictionary.
        DictionaryMemo memo;
        TDImpPtr& mine = held[size_t(t)];
        for (int r = 0; r < kRounds; ++r) {
            // Letting go first gives the purging thread a chance to delete the very object that
            // the memo notes.
            mine = nullptr;
            mine = dict.FindNoted(memo, [&] { return Intern(dict, 3, 5); });
            if (!mine || !mine->IsSameAs(ValueImp(3, 5)))
                wrong.fetch_add(1);
        }
        running.fetch_sub(1);
    });
    EXPECT_EQ(wrong.load(), 0);
    TDImpPtr const found = dict.Find(ValueImp(3, 5));
    for (TDImpPtr const& h : held)
        EXPECT_EQ(h, found);
}

TEST(CheckInTDTest, DefaultHandlesHoldTheInternedDescriptorAcrossPurges) {
    // A raw pointer keeps nothing alive, so it is compared only while a and b hold the object.
    TDImp const* first = nullptr;
    {
        TDRInt32 const a;
        TDRInt32 const b;
        first = Imp(a);
        EXPECT_EQ(Imp(b), first);
        // Built by hand with the null name and null typedef, this key equals the default
        // descriptor and so checks in as that same object.
        TDInt32Imp const key(gNullNameImpPtr, gNullTypedefImpPtr);
        EXPECT_EQ(CheckInTD(&key).get(), first);
    }
    gTDDictionary.Purge();
    gTDDictionary.Purge();
    TDRInt32 const c;
    ASSERT_FALSE(c.IsEmpty());
    EXPECT_TRUE(c.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(c.GetTypeCode(), 0x03);
    EXPECT_EQ(gTDDictionary.Find(*c.GetTDImpPtr()), c.GetTDImpPtr());
    // Private default handles are new descriptors each time.
    EXPECT_NE(Imp(TDWInt32()), Imp(c));
}

}  // namespace ZB_FILE_LOCAL
