// The decimator's queue must hold exactly IndexedHeap's array after any sequence of
// the calls decimation makes: ties, NaN keys, keys set to the value they have, and repairs
// of many slots at once included.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tools/candidate_queue.h"
#include "tools/indexed_heap.h"

namespace tessary {
namespace {

// Comparing slot by slot asks for more than equal removal order: items with equal keys must also
// sit in the same places. The last check makes sure that slotOf() is the inverse of itemAt().
void expectSameArray(const IndexedHeap& expected, const CandidateQueue& actual) {
    ASSERT_EQ(actual.size(), expected.size());
    for (int s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(actual.itemAt(s), expected.itemAt(s)) << "slot " << s;
        ASSERT_EQ(actual.slotOf(actual.itemAt(s)), s);
    }
}

TEST(CandidateQueue, FollowsIndexedHeapThroughRandomRuns) {
    // The fixed seed makes every run draw the same sequence, so a failure can be repeated.
    std::mt19937 random(12);
    for (int n : {1, 2, 7, 64, 1000, 5000}) {
        for (int distinctKeys : {1, 3, 1000}) {
            SCOPED_TRACE(std::to_string(n) + " items, " + std::to_string(distinctKeys) + " keys");
            // Few distinct keys: ties everywhere; one in 50 a NaN.
            auto key = [&] {
                if (random() % 50 == 0) {
                    return std::nan("");
                }
                // With 3 distinct keys the values are 0, 1 and 2, so among 5000 items well over a
                // thousand share each one; with 1, every key is 0 or NaN.
                return static_cast<double>(random() % static_cast<unsigned>(distinctKeys));
            };
            std::vector<double> keys(static_cast<std::size_t>(n));
            for (double& k : keys) {
                k = key();
            }
            IndexedHeap expected;
            CandidateQueue actual;
            expected.assign(keys);
            actual.assign(keys);
            expected.heapify();
            actual.heapify();
            expectSameArray(expected, actual);
            // About a third of the rounds remove an item, so the small queues run empty before
            // round 300; the size check then ends the loop, and removeTop() is never called on an
            // empty queue.
            for (int round = 0; round < 300 && expected.size() > 0; ++round) {
                const int changes = static_cast<int>(random() % 12);
                for (int c = 0; c < changes; ++c) {
                    // Drawn from all n items, so later rounds also set keys of items already
                    // removed, and both queues must treat those alike.
                    const int item = static_cast<int>(random() % static_cast<unsigned>(n));
                    // Drawn once and handed to both, since a second draw would give the queues
                    // different keys.
                    const double k = key();
                    expected.setKey(item, k);
                    actual.setKey(item, k);
                }
                // The top is removed while this round's key changes still wait for repair, so both
                // must also agree on an array that is out of order.
                if (random() % 3 == 0) {
                    expected.removeTop();
                    actual.removeTop();
                }
                // Now and then a full heapify() takes the place of repair(), and must deal with
                // the same waiting changes.
                if (random() % 40 == 0) {
                    expected.heapify();
                    actual.heapify();
                } else {
                    expected.repair();
                    actual.repair();
                }
                expectSameArray(expected, actual);
            }
        }
    }
}

}  // namespace
}  // namespace tessary
