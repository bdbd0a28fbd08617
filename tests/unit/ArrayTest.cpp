/*
 * Checks how an array gives up, keeps, grows and reorders its elements under three deletion
 * policies, and how smart pointers count references. Logged writes its tag to the shared g_log
 * when it is destroyed, so one vector shows both which elements died and in what order. The log
 * outlives a single test, so the tests that use Logged clear it first.
 */
#include "engine/core/Array.h"
#include "engine/core/RefCounting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tolva;

namespace {

// Records the order in which elements are given up.
std::vector<int> g_log;

struct Logged : RefCounting {
    explicit Logged(int tag_) : tag(tag_) {}
    ~Logged() override { g_log.push_back(tag); }
    int tag;
};

// The elements come straight from new with a count of 1 and no pointer is kept here, so the
// array's policy alone decides what Clear does to them.
template <class Policy>
void FillAndClear(Array<Logged *, Policy> &array)
{
    for (int i = 1; i <= 3; ++i) {
        array.Add(new Logged(i));
    }
    array.Clear();
}

} // namespace

TEST(Array, DeleteAndReleasePoliciesGiveElementsUpLastFirst)
{
    g_log.clear();
    Array<Logged *, DeletePolicy_Delete> owned;
    FillAndClear(owned);
    EXPECT_EQ(g_log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(owned.Count(), 0u);
    EXPECT_EQ(owned.Capacity(), 0u);

    g_log.clear();
    Array<Logged *, DeletePolicy_Release> shared;
    FillAndClear(shared);
    EXPECT_EQ(g_log, (std::vector<int>{3, 2, 1}));

    // A released element that someone else still holds survives the array.
    g_log.clear();
    Logged *kept = new Logged(7);
    kept->AddRef(); // one reference for the array, one kept here
    {
        Array<Logged *, DeletePolicy_Release> holder;
        // Add takes no reference of its own: AddRef has raised the count to 2, and the array's
        // release at the end of the scope brings it back to 1.
        holder.Add(kept);
    }
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(kept->RefCount(), 1);
    kept->Release();
    EXPECT_EQ(g_log, (std::vector<int>{7}));
}

TEST(Array, NoDeletePolicyLeavesElementsAlone)
{
    g_log.clear();
    // Lives on the stack, so the array must not delete it; its own destructor runs after the log
    // has been checked.
    Logged item(5);
    {
        Array<Logged *, DeletePolicy_NoDelete> borrowed;
        borrowed.Add(&item);
        borrowed.Add(nullptr);
    }
    EXPECT_TRUE(g_log.empty());
}

TEST(Array, DeletePolicyDestroysOnDestructionAndSkipsNull)
{
    g_log.clear();
    {
        Array<Logged *, DeletePolicy_Delete> owned;
        owned.Add(new Logged(1));
        owned.Add(nullptr);
        owned.Add(new Logged(2));
    }
    EXPECT_EQ(g_log, (std::vector<int>{2, 1}));
}

TEST(Array, GrowsInStepsOf32)
{
    Array<int> values;
    EXPECT_EQ(values.Add(10), 1u);
    EXPECT_EQ(values.Capacity(), 32u);
    for (int i = 1; i < 32; ++i) {
        values.Add(10 + i);
    }
    EXPECT_EQ(values.Capacity(), 32u);
    // The 33rd element is the first that does not fit into 32, so the capacity steps to 64. Add
    // answers the new count, not the index.
    EXPECT_EQ(values.Add(42), 33u);
    EXPECT_EQ(values.Capacity(), 64u);
    for (unsigned i = 0; i < 32; ++i) {
        EXPECT_EQ(values[i], static_cast<int>(10 + i));
    }
    EXPECT_EQ(values[32], 42);
}

TEST(Array, RemoveAtAndMoveKeepOrder)
{
    g_log.clear();
    Array<Logged *, DeletePolicy_Delete> owned;
    for (int i = 0; i < 5; ++i) {
        owned.Add(new Logged(i));
    }
    owned.RemoveAt(5); // index equal to the count: nothing
    owned.RemoveAt(99);
    EXPECT_EQ(owned.Count(), 5u);
    EXPECT_TRUE(g_log.empty());

    owned.RemoveAt(1);
    EXPECT_EQ(g_log, (std::vector<int>{1}));
    auto tags = [&owned] {
        std::vector<int> out;
        for (unsigned i = 0; i < owned.Count(); ++i) {
            out.push_back(owned[i]->tag);
        }
        return out;
    };
    EXPECT_EQ(tags(), (std::vector<int>{0, 2, 3, 4}));

    // The element ends up at the target index and those between close the gap: 0 goes behind 4.
    // Moving index 3 to 1 then shifts 3 and 4 right.
    owned.Move(0, 3);
    EXPECT_EQ(tags(), (std::vector<int>{2, 3, 4, 0}));
    owned.Move(3, 1);
    EXPECT_EQ(tags(), (std::vector<int>{2, 0, 3, 4}));
    // Moving onto itself changes nothing, nor does index 4, which equals the count, on either
    // side.
    owned.Move(1, 1);
    owned.Move(4, 0);
    owned.Move(0, 4);
    EXPECT_EQ(tags(), (std::vector<int>{2, 0, 3, 4}));
}

#ifndef NDEBUG
TEST(ArrayDeathTest, DebugBuildsAssertOnIndexOutOfRange)
{
    Array<int> values;
    values.Add(1);
    EXPECT_DEATH((void)values.Get(1), "");
}
#endif

TEST(SmartPointer, HoldsOneReferenceAndFollowsAssignmentRules)
{
    g_log.clear();
    Logged *a = new Logged(1); // count 1, held by this test
    {
        SmartPointer<Logged> p;
        EXPECT_FALSE(p.IsSet());
        p = a;
        EXPECT_EQ(a->RefCount(), 2);
        p = a; // the same pointer again: nothing
        EXPECT_EQ(a->RefCount(), 2);

        SmartPointer<Logged> q(p);
        EXPECT_EQ(a->RefCount(), 3);
        EXPECT_TRUE(p == q);

        Logged *b = new Logged(2);
        q = b;
        EXPECT_EQ(a->RefCount(), 2);
        EXPECT_EQ(b->RefCount(), 2);
        b->Release(); // creator's reference: q now holds the last one
        // Drops the last reference to b, which logs 2, and raises a from 2 to 3.
        q = p;
        EXPECT_EQ(g_log, (std::vector<int>{2}));
        EXPECT_EQ(a->RefCount(), 3);
        q.Reset();
        EXPECT_FALSE(q.IsSet());
        EXPECT_EQ(a->RefCount(), 2);
    }
    EXPECT_EQ(a->RefCount(), 1);
    a->Release();
    EXPECT_EQ(g_log, (std::vector<int>{2, 1}));
}
