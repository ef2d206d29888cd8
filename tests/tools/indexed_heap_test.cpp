// The decimation queue: tie-breaks of the sifts, and repair at changed slots giving exactly
// the array a full heapify gives.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tools/indexed_heap.h"

namespace tessary {
namespace {

std::vector<int> itemsBySlot(const IndexedHeap& heap) {
    std::vector<int> out;
    for (int s = 0; s < heap.size(); ++s) {
        out.push_back(heap.itemAt(s));
        EXPECT_EQ(heap.slotOf(heap.itemAt(s)), s);
    }
    return out;
}

TEST(IndexedHeap, EqualKeysKeepTheParentAndRaiseTheLeftChild) {
    IndexedHeap heap;
    heap.assign({3.0, 1.0, 1.0, 3.0, 3.0});
    heap.siftDown(0);
    EXPECT_EQ(itemsBySlot(heap), (std::vector<int>{1, 0, 2, 3, 4}));  // of two equal children the left rises
    heap.siftDown(1);  // slot 1 (key 3) over children of key 3: nothing moves
    EXPECT_EQ(itemsBySlot(heap), (std::vector<int>{1, 0, 2, 3, 4}));
}

TEST(IndexedHeap, HeapifyOrdersEverySlot) {
    IndexedHeap heap;
    heap.assign({5, 4, 9, 1, 1, 0, 7, 3, 2, 8, 6});
    heap.heapify();
    for (int i = 1; i < heap.size(); ++i) {
        EXPECT_LE(heap.keyAt((i - 1) / 2), heap.keyAt(i));
    }
    EXPECT_EQ(heap.top(), 5);
    EXPECT_EQ(heap.itemAt(1), 3);  // the first of the two equal keys 1 ends nearer the root
}

TEST(IndexedHeap, RemovedItemsLoseTheirSlotAndIgnoreNewKeys) {
    IndexedHeap heap;
    heap.assign({2, 1, 3});
    heap.heapify();
    const int first = heap.top();
    heap.removeTop();
    heap.setKey(first, -5.0);
    heap.repair();
    EXPECT_EQ(heap.slotOf(first), -1);
    EXPECT_EQ(heap.size(), 2);
    EXPECT_EQ(heap.top(), 0);
    heap.removeTop();
    heap.removeTop();
    heap.repair();
    EXPECT_TRUE(heap.empty());
}

// Rounds like a decimation's: the top is taken out or re-keyed, a few items get new keys
// from a handful of values (so ties decide most sifts), then one heap is repaired and a copy
// of it heapified in full. Both must hold the same items in the same slots.
TEST(IndexedHeap, RepairGivesTheFullHeapifyArray) {
    std::mt19937 random(11);
    for (int n : {1, 2, 7, 64, 1000}) {
        SCOPED_TRACE(n);
        std::vector<double> keys(static_cast<std::size_t>(n));
        for (double& k : keys) {
            k = static_cast<double>(random() % 5);
        }
        IndexedHeap heap;
        heap.assign(keys);
        heap.heapify();
        for (int round = 0; round < 3000 && !heap.empty(); ++round) {
            if (random() % 3 == 0) {
                heap.removeTop();
            } else {
                heap.setKey(heap.top(), static_cast<double>(random() % 7));
            }
            const int changes = static_cast<int>(random() % 12);
            for (int c = 0; c < changes; ++c) {
                heap.setKey(static_cast<int>(random() % static_cast<unsigned>(n)),
                            static_cast<double>(random() % 7) - 1.0);
            }
            IndexedHeap reference = heap;
            reference.heapify();
            heap.repair();
            ASSERT_EQ(itemsBySlot(heap), itemsBySlot(reference)) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace tessary
