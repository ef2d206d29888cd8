#pragma once
// The decimation queue of the decimator: the plain binary min-heap that its tests keep as the
// reference (IndexedHeap), with the same sifts, the same tie-breaks and the same repair, so that after
// any sequence of calls both hold exactly the same array. Only the memory work differs, which
// is what a large queue costs: a sift carries the moving slot in hand and writes it once, the
// two children of a slot always share one cache line, each step down fetches the next two
// levels ahead, and a changed key queues for repair only the one slot whose order it can
// break.

#include <cstdint>
#include <vector>

namespace tessary {

// Every call a queue was given, in order, with the keys it started from: replayed on a
// fresh queue it repeats the run's heap work alone, without the mesh work around it.
struct QueueRecording {
    enum class Call : std::uint8_t { SetKey, RemoveTop, Repair, Heapify };
    struct Entry {
        double key;
        std::int32_t item;
        Call call;
    };
    std::vector<double> startKeys;
    std::vector<Entry> calls;
};

class CandidateQueue {
public:
    CandidateQueue() = default;
    // The slots point into the storage: moving keeps it, copying would not.
    CandidateQueue(const CandidateQueue&) = delete;
    CandidateQueue& operator=(const CandidateQueue&) = delete;
    CandidateQueue(CandidateQueue&&) = default;
    CandidateQueue& operator=(CandidateQueue&&) = default;

    // Items 0 .. keys.size()-1 with these keys, item i in slot i, not yet in heap order.
    void assign(const std::vector<double>& keys);

    // What the queue takes per item: its slot, the item's slot index and its repair mark.
    static constexpr std::size_t kBytesPerItem = 16 + sizeof(int) + sizeof(std::uint8_t);

    int size() const { return size_; }
    int itemAt(int slot) const { return static_cast<int>(slots_[slot].item); }
    double keyAt(int slot) const { return slots_[slot].key; }
    int top() const { return itemAt(0); }
    // The slot of an item, or -1 once it has been taken out.
    int slotOf(int item) const { return slotOfItem_[static_cast<std::size_t>(item)]; }

    // A hint that setKey(item, ...) comes soon: its slot index is fetched, and its slot once
    // the index is there.
    void prefetchSlotOf(int item) const { __builtin_prefetch(&slotOfItem_[static_cast<std::size_t>(item)]); }
    // The second stage, once the slot index is there: the slot and the repair marks setKey
    // touches.
    void prefetchSlot(int item) const {
        const int slot = slotOf(item);
        if (slot >= 0) {
            __builtin_prefetch(slots_ + slot);
            __builtin_prefetch(&isPending_[static_cast<std::size_t>(slot)]);
            __builtin_prefetch(&isPending_[static_cast<std::size_t>(slot) / 2]);
        }
    }

    // Gives a queued item a new key and remembers its slot for repair(); an item already
    // taken out is left alone.
    void setKey(int item, double key);
    // Takes the top item out: the last item moves to slot 0, which waits for repair().
    void removeTop();
    // Puts every slot in order and forgets the pending repairs.
    void heapify();
    // Restores the order after setKey() and removeTop(), at the changed slots only.
    void repair();

    // From the next assign() on, every call is also written to `recording` (null: none).
    void recordInto(QueueRecording* recording) { recording_ = recording; }

private:
    struct Slot {
        double key;
        std::uint32_t item;
        std::uint32_t unused;
    };
    static_assert(sizeof(Slot) == 16);

    bool siftDownMoved(int slot);
    void markPending(int slot);
    void forgetPending();

    // Slot 0 sits 16 bytes past a 64-byte boundary: then slots 2i+1 and 2i+2 share a line and
    // slots 4i+3 .. 4i+6 fill one.
    std::vector<Slot> storage_;
    Slot* slots_ = nullptr;
    std::vector<int> slotOfItem_;
    int size_ = 0;
    std::vector<std::vector<int>> pendingByDepth_;
    int deepestPending_ = -1;
    std::vector<std::uint8_t> isPending_;
    QueueRecording* recording_ = nullptr;

    void record(QueueRecording::Call call, int item = 0, double key = 0.0) {
        if (recording_ != nullptr) {
            recording_->calls.push_back({key, item, call});
        }
    }
};

}  // namespace tessary
