#pragma once
// The document's undo and redo stacks: each entry is a whole packed state of what a mesh
// command may change, named after the command it undoes or redoes. States are kept while
// their packed sizes add up to no more than a memory budget; past it the oldest undo states
// go first, then the redo states farthest from the present.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "mesh/mesh_flags.h"
#include "mesh/mesh_snapshot.h"
#include "scene/model.h"

namespace tessary {

// What a mesh command may change besides the mesh's records.
struct DocumentState {
    PackedMesh mesh;
    MeshKind meshKind = MeshKind::None;
    MeshFlags meshFlags = MeshFlags::None;
    bool regular = false;
    bool closed = false;
    // The window's saved views, as its hook packs them; empty without a window.
    std::vector<double> views;

    std::uint64_t byteSize() const { return mesh.byteSize() + views.capacity() * sizeof(double); }
};

struct HistoryEntry {
    std::string command;        // "Loop Subdivision"
    bool refitsViews = false;   // the command fitted the saved views to the new mesh
    std::uint64_t stateId = 0;  // which document state this is, for the modified flag
    DocumentState state;
};

class CommandHistory {
public:
    // A quarter of the machine's physical memory.
    static std::uint64_t defaultBudget();

    std::uint64_t budget() const { return budget_; }
    // Drops states at once when the stored ones no longer fit.
    void setBudget(std::uint64_t bytes);
    std::uint64_t storedBytes() const { return stored_; }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    const HistoryEntry& nextUndo() const { return undo_.back(); }
    const HistoryEntry& nextRedo() const { return redo_.back(); }
    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }

    // The state before a new command: the redo states go.
    void record(HistoryEntry entry);
    HistoryEntry takeUndo();
    HistoryEntry takeRedo();
    // What Undo and Redo leave for the way back.
    void pushUndo(HistoryEntry entry);
    void pushRedo(HistoryEntry entry);
    void clear();

private:
    void add(std::deque<HistoryEntry>& stack, HistoryEntry entry);
    HistoryEntry take(std::deque<HistoryEntry>& stack);
    void trim();

    std::deque<HistoryEntry> undo_;
    std::deque<HistoryEntry> redo_;
    std::uint64_t stored_ = 0;
    std::uint64_t budget_ = defaultBudget();
};

}  // namespace tessary
