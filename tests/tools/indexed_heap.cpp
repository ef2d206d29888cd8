#include "tools/indexed_heap.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace tessary {

void IndexedHeap::assign(const std::vector<double>& keys) {
    size_ = static_cast<int>(keys.size());
    slots_.resize(keys.size());
    slotOfItem_.resize(keys.size());
    for (int i = 0; i < size_; ++i) {
        slots_[static_cast<std::size_t>(i)] = {keys[static_cast<std::size_t>(i)], i};
        slotOfItem_[static_cast<std::size_t>(i)] = i;
    }
    pendingByDepth_.clear();
    deepestPending_ = -1;
    isPending_.assign(keys.size(), 0);
}

void IndexedHeap::markPending(int slot) {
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

void IndexedHeap::forgetPending() {
    for (std::vector<int>& slots : pendingByDepth_) {
        for (int slot : slots) {
            isPending_[static_cast<std::size_t>(slot)] = 0;
        }
        slots.clear();
    }
    deepestPending_ = -1;
}

void IndexedHeap::setKey(int item, double key) {
    const int slot = slotOf(item);
    if (slot < 0) {
        return;
    }
    slots_[static_cast<std::size_t>(slot)].key = key;
    markPending(slot);
    if (slot > 0) {
        markPending((slot - 1) / 2);
    }
}

void IndexedHeap::removeTop() {
    const int last = size_ - 1;
    slotOfItem_[static_cast<std::size_t>(top())] = -1;
    if (last > 0) {
        slots_[0] = slots_[static_cast<std::size_t>(last)];
        slotOfItem_[static_cast<std::size_t>(slots_[0].item)] = 0;
    }
    slots_[static_cast<std::size_t>(last)] = Slot();
    --size_;
    if (size_ > 0) {
        markPending(0);
    }
}

bool IndexedHeap::siftDownMoved(int i) {
    bool moved = false;
    for (;;) {
        int s = i;
        const int left = 2 * i + 1;
        const int right = 2 * i + 2;
        // Strict comparisons: on equal keys the parent stays and the left child rises.
        if (left < size_ && keyAt(left) < keyAt(s)) {
            s = left;
        }
        if (right < size_ && keyAt(right) < keyAt(s)) {
            s = right;
        }
        if (s == i) {
            return moved;
        }
        const auto a = static_cast<std::size_t>(i);
        const auto b = static_cast<std::size_t>(s);
        std::swap(slots_[a], slots_[b]);
        slotOfItem_[static_cast<std::size_t>(slots_[a].item)] = i;
        slotOfItem_[static_cast<std::size_t>(slots_[b].item)] = s;
        moved = true;
        i = s;
    }
}

void IndexedHeap::siftDown(int slot) {
    siftDownMoved(slot);
}

void IndexedHeap::heapify() {
    forgetPending();
    for (int i = size_ / 2; i >= 0; --i) {
        siftDown(i);
    }
}

// The full heapify sifts every slot from size/2 down to 0. A sift changes nothing unless
// the slot's key changed or one of its children changed since the array was last a heap,
// and a sift that moves anything changes only its own subtree, of which only the top slot
// has a parent still to come. So sifting the changed slots and their parents, and adding
// the parent of every slot a sift moved something into, makes exactly the swaps the full
// heapify makes, as long as every slot is sifted after all slots below it. Going up the tree
// depth by depth does that; slots of one depth have separate subtrees, so their order among
// themselves does not matter, and no sort is needed.
void IndexedHeap::repair() {
    for (int depth = deepestPending_; depth >= 0; --depth) {
        std::vector<int>& slots = pendingByDepth_[static_cast<std::size_t>(depth)];
        for (int slot : slots) {
            isPending_[static_cast<std::size_t>(slot)] = 0;
            if (slot < size_ && siftDownMoved(slot) && slot > 0) {
                markPending((slot - 1) / 2);  // one depth up: never this vector
            }
        }
        slots.clear();
    }
    deepestPending_ = -1;
}

}  // namespace tessary
