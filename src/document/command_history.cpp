/*
 * Keeps two stacks of packed states whose ends nearest the present are at the back, with one byte
 * total over both. An entry joins through add(), which counts it and then trims, and leaves
 * through take(), which uncounts it. Undo or redo therefore takes from one stack and pushes the
 * present state on the other.
 */
#include "document/command_history.h"

#include <unistd.h>

namespace tessary {

std::uint64_t CommandHistory::defaultBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) {
        return std::uint64_t{1} << 30;  // a machine that will not say: 1 GiB
    }
    // Widened before multiplying, so a 32-bit long cannot overflow: 4194304 pages of 4096 bytes
    // give 4 GiB.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page) / 4;
}

void CommandHistory::setBudget(std::uint64_t bytes) {
    budget_ = bytes;
    trim();
}

void CommandHistory::record(HistoryEntry entry) {
    for (const HistoryEntry& e : redo_) {
        stored_ -= e.state.byteSize();
    }
    redo_.clear();
    add(undo_, std::move(entry));
}

HistoryEntry CommandHistory::takeUndo() {
    return take(undo_);
}
HistoryEntry CommandHistory::takeRedo() {
    return take(redo_);
}
void CommandHistory::pushUndo(HistoryEntry entry) {
    add(undo_, std::move(entry));
}
void CommandHistory::pushRedo(HistoryEntry entry) {
    add(redo_, std::move(entry));
}

void CommandHistory::clear() {
    undo_.clear();
    redo_.clear();
    stored_ = 0;
}

void CommandHistory::add(std::deque<HistoryEntry>& stack, HistoryEntry entry) {
    stored_ += entry.state.byteSize();
    stack.push_back(std::move(entry));
    trim();
}

HistoryEntry CommandHistory::take(std::deque<HistoryEntry>& stack) {
    // The stack must not be empty; callers ask canUndo() or canRedo() first.
    HistoryEntry e = std::move(stack.back());
    stack.pop_back();
    stored_ -= e.state.byteSize();
    return e;
}

void CommandHistory::trim() {
    // An entry larger than the whole budget drops even itself.
    while (stored_ > budget_ && !undo_.empty()) {
        stored_ -= undo_.front().state.byteSize();
        undo_.pop_front();
    }
    while (stored_ > budget_ && !redo_.empty()) {
        stored_ -= redo_.front().state.byteSize();
        redo_.pop_front();
    }
}

}  // namespace tessary
