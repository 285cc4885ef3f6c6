/*
 * Tests CBuf, a growable array whose fields block, data and capacity are read directly. Push grows
 * the capacity from 8 by doubling. Append and EnsureIndex grow to what is needed when doubling
 * falls short, and an extra slot past the count is zeroed. GetAt returns the given default outside
 * the elements, Pop reports whether it removed one, and SetCount keeps the block.
 */
#include "regex/base/buffer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CBuf, PushGrowsByDoublingFromEight) {
    CBuf<int> buffer;
    std::vector<int> capacities;
    for (int i = 0; i < 40; ++i) {
        buffer.Push(i);
        if (capacities.empty() || capacities.back() != buffer.capacity) {
            capacities.push_back(buffer.capacity);
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{8, 16, 32, 64}));
    // After growth, data still points at the start of block.
    EXPECT_EQ(buffer.data, buffer.block);
    EXPECT_EQ(buffer.GetAt(39, -5), 39);
}

TEST(CBuf, AppendAndEnsureIndexFollowTheGrowthRule) {
    struct Case {
        const char* name;
        int appended;
        int extra;
        int expectedCapacity;
    };
    for (Case c :
         {Case{"empty append still allocates", 0, 0, 8}, Case{"doubling is enough", 12, 0, 16},
          Case{"past doubling", 30, 0, 40}, Case{"extra counts toward the need", 16, 1, 24}}) {
        SCOPED_TRACE(c.name);
        std::vector<int> source(static_cast<size_t>(c.appended), 7);
        CBuf<int> buffer;
        buffer.Append(source.data(), c.appended, c.extra);
        EXPECT_EQ(buffer.capacity, c.expectedCapacity);
        EXPECT_EQ(buffer.Count(), c.appended);
        if (c.extra > 0) {
            // The extra slot after the count is zero.
            EXPECT_EQ(buffer.block[c.appended], 0);
        }
    }

    CBuf<int> ensured;
    ensured.EnsureIndex(19, -1);
    // Index 19 means 20 elements, which gives a capacity of 24. The new elements take the fill
    // value.
    EXPECT_EQ(ensured.capacity, 24);
    EXPECT_EQ(ensured.Count(), 20);
    EXPECT_EQ(ensured.GetAt(19, 0), -1);
}

TEST(CBuf, EnsureIndexKeepsExistingElementsAndNeverShrinks) {
    CBuf<int> buffer;
    buffer.Push(4);
    buffer.Push(5);
    buffer.EnsureIndex(3, -1);
    EXPECT_EQ(buffer.Count(), 4);
    EXPECT_EQ(buffer.GetAt(0, 0), 4);
    EXPECT_EQ(buffer.GetAt(1, 0), 5);
    EXPECT_EQ(buffer.GetAt(2, 0), -1);
    EXPECT_EQ(buffer.GetAt(3, 0), -1);
    // An index already inside the count changes nothing, and existing elements keep their values.
    buffer.EnsureIndex(0, 9);
    EXPECT_EQ(buffer.Count(), 4);
    EXPECT_EQ(buffer.GetAt(0, 0), 4);

    int* block = buffer.block;
    buffer.SetCount(0);
    buffer.Push(1);
    // Truncating and pushing again reuses the same block without reallocating.
    EXPECT_EQ(buffer.block, block) << "truncation keeps the block";
}

TEST(CBuf, PopAndGetAtOutsideTheElements) {
    CBuf<int> buffer;
    int out = 42;
    // Pop on an empty buffer returns 0 and leaves out untouched. Data() still points at a zero
    // element.
    EXPECT_EQ(buffer.Pop(out), 0);
    EXPECT_EQ(out, 42);
    EXPECT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(*buffer.Data(), 0);

    buffer.Push(3);
    EXPECT_EQ(buffer.GetAt(1, -7), -7);
    // Indices past the end and negative ones both give the default.
    EXPECT_EQ(buffer.GetAt(-1, -7), -7);
    EXPECT_EQ(buffer.Pop(out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(buffer.Count(), 0);
}

TEST(CBuf, HoldsPointers) {
    int a = 1;
    int b = 2;
    CBuf<int*> pointers;
    pointers.Add(&a, 0);
    pointers.Push(&b);
    EXPECT_EQ(pointers.GetAt(0, nullptr), &a);
    EXPECT_EQ(pointers.GetAt(1, nullptr), &b);
    EXPECT_EQ(pointers.GetAt(2, nullptr), nullptr);
}
