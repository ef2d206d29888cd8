#include "tools/candidate_queue.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "mesh/huge_pages.h"

namespace tessary {

void CandidateQueue::assign(const std::vector<double>& keys) {
    if (recording_ != nullptr) {
        recording_->startKeys = keys;
        recording_->calls.clear();
    }
    size_ = static_cast<int>(keys.size());
    // Four spare slots: three to reach the wanted offset from any 16-byte boundary, and slot
    // size_, which a sift reads as the missing right child of the last slot. A sift walks
    // from the root to a leaf through a different page at every level near the bottom: huge
    // pages, where the system gives them, spare most of its TLB misses.
    storage_.clear();
    reserveLarge(storage_, keys.size() + 4);
    storage_.resize(keys.size() + 4, Slot{0.0, 0, 0});
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    const std::size_t shift = ((16 + 64 - address % 64) % 64) / 16;
    slots_ = storage_.data() + shift;
    slotOfItem_.resize(keys.size());
    for (int i = 0; i < size_; ++i) {
        slots_[i] = {keys[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i), 0};
        slotOfItem_[static_cast<std::size_t>(i)] = i;
    }
    pendingByDepth_.clear();
    deepestPending_ = -1;
    isPending_.assign(keys.size(), 0);
}

void CandidateQueue::markPending(int slot) {
    if (isPending_[static_cast<std::size_t>(slot)] == 0) {
        isPending_[static_cast<std::size_t>(slot)] = 1;
        const int depth = std::bit_width(static_cast<unsigned>(slot) + 1U) - 1;
        if (depth >= static_cast<int>(pendingByDepth_.size())) {
            pendingByDepth_.resize(static_cast<std::size_t>(depth) + 1);
        }
        pendingByDepth_[static_cast<std::size_t>(depth)].push_back(slot);
        deepestPending_ = std::max(deepestPending_, depth);
    }
}

void CandidateQueue::forgetPending() {
    for (std::vector<int>& slots : pendingByDepth_) {
        for (int slot : slots) {
            isPending_[static_cast<std::size_t>(slot)] = 0;
        }
        slots.clear();
    }
    deepestPending_ = -1;
}

void CandidateQueue::setKey(int item, double key) {
    record(QueueRecording::Call::SetKey, item, key);
    const int slot = slotOf(item);
    if (slot < 0) {
        return;
    }
    // Between repairs every slot with a child of smaller key is pending. A key that rises
    // can only put its own slot above a child, one that falls only its parent above it, and
    // an equal key (about half of the updates around a vertex where costs are flat) neither:
    // so only that slot is queued for repair, and the sifts left out would have moved
    // nothing. With a NaN on either side both are queued, as IndexedHeap queues them always.
    const double old = slots_[slot].key;
    slots_[slot].key = key;
    if (old == key) {
        return;
    }
    if (!(key < old)) {
        markPending(slot);
    }
    if (!(key > old) && slot > 0) {
        markPending((slot - 1) / 2);
    }
}

void CandidateQueue::removeTop() {
    record(QueueRecording::Call::RemoveTop);
    const int last = size_ - 1;
    slotOfItem_[static_cast<std::size_t>(top())] = -1;
    if (last > 0) {
        slots_[0] = slots_[last];
        slotOfItem_[slots_[0].item] = 0;
    }
    slots_[last] = Slot{0.0, 0xffffffffU, 0};
    --size_;
    if (size_ > 0) {
        markPending(0);
    }
}

// The comparisons of IndexedHeap's sift, in the same order (so that NaN keys go the same
// way): the left child replaces the slot in hand only on a strictly smaller key, the right
// child only on a key strictly smaller than the winner so far.
bool CandidateQueue::siftDownMoved(int i) {
    const Slot moving = slots_[i];
    const int start = i;
    for (;;) {
        const int left = 2 * i + 1;
        if (left >= size_) {
            break;
        }
        // The grandchildren's line, and the two after it, while this level is compared.
        const int grandchildren = 4 * i + 3;
        if (grandchildren < size_) {
            __builtin_prefetch(slots_ + grandchildren);
            const int below = 8 * i + 7;
            if (below < size_) {
                __builtin_prefetch(slots_ + below);
                __builtin_prefetch(slots_ + below + 4);
            }
        }
        // Selects rather than branches: which child wins is a coin toss the branch predictor
        // loses half the time. The right child's slot exists even at the end of the queue
        // (slot size_ is spare storage), so it is read unconditionally.
        const int right = left + 1;
        const double leftKey = slots_[left].key;
        const double rightKey = slots_[right].key;
        const bool takeLeft = leftKey < moving.key;
        const double best = takeLeft ? leftKey : moving.key;
        const bool takeRight = right < size_ && rightKey < best;
        const int s = takeRight ? right : (takeLeft ? left : i);
        if (s == i) {
            break;
        }
        slots_[i] = slots_[s];
        slotOfItem_[slots_[i].item] = i;
        i = s;
    }
    if (i == start) {
        return false;
    }
    slots_[i] = moving;
    slotOfItem_[moving.item] = i;
    return true;
}

void CandidateQueue::heapify() {
    record(QueueRecording::Call::Heapify);
    forgetPending();
    for (int i = size_ / 2; i >= 0; --i) {
        siftDownMoved(i);
    }
}

// As IndexedHeap::repair(): the changed slots and their parents, deepest first, each sift that
// moves something adding its parent.
void CandidateQueue::repair() {
    record(QueueRecording::Call::Repair);
    for (int depth = deepestPending_; depth >= 0; --depth) {
        std::vector<int>& slots = pendingByDepth_[static_cast<std::size_t>(depth)];
        for (int slot : slots) {
            isPending_[static_cast<std::size_t>(slot)] = 0;
            if (slot < size_ && siftDownMoved(slot) && slot > 0) {
                markPending((slot - 1) / 2);
            }
        }
        slots.clear();
    }
    deepestPending_ = -1;
}

}  // namespace tessary
