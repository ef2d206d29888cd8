#pragma once
// The reference the decimation queue is checked against, written for clarity rather than
// speed: a binary min-heap of items 0 .. n-1 keyed by doubles, that knows where each item sits, so
// that changing the keys of a few items and repairing costs only a few sifts.
//
// Ties are part of the result (they decide which edge a decimation collapses first), so the
// order is fixed: sifts compare strictly, a parent stays on an equal key and of two equal
// children the left one rises; heapify() sifts every slot from size()/2 down to 0.
//
// repair() sifts only the slots whose keys changed since the heap was last in order, and
// their parents, and ends with exactly the array that heapify() would give from the same
// state: callers may mix both freely.

#include <cstdint>
#include <vector>

namespace tessary {

class IndexedHeap {
public:
    // Items 0 .. keys.size()-1 with these keys, item i in slot i, not yet in heap order.
    void assign(const std::vector<double>& keys);

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int itemAt(int slot) const { return slots_[static_cast<std::size_t>(slot)].item; }
    double keyAt(int slot) const { return slots_[static_cast<std::size_t>(slot)].key; }
    int top() const { return itemAt(0); }
    // The slot of an item, or -1 once it has been taken out.
    int slotOf(int item) const { return slotOfItem_[static_cast<std::size_t>(item)]; }

    // Gives a queued item a new key and remembers its slot for repair(); an item already
    // taken out is left alone.
    void setKey(int item, double key);
    // Takes the top item out: the last item moves to slot 0, which waits for repair().
    void removeTop();

    void siftDown(int slot);
    // Puts every slot in order and forgets the pending repairs.
    void heapify();
    // Restores the order after setKey() and removeTop(), at the changed slots only.
    void repair();

private:
    struct Slot {
        double key = 0.0;  // beside the item, so a sift reads and moves one small array
        int item = -1;
    };

    bool siftDownMoved(int slot);
    void markPending(int slot);
    void forgetPending();

    std::vector<Slot> slots_;
    std::vector<int> slotOfItem_;
    int size_ = 0;
    // Slots to sift, by their depth in the tree (slot s lies at depth log2(s + 1)).
    std::vector<std::vector<int>> pendingByDepth_;
    int deepestPending_ = -1;
    std::vector<std::uint8_t> isPending_;  // per slot
};

}  // namespace tessary
