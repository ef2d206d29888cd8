// Undo and Redo of the mesh commands.
#include <new>

#include "document/tessary_doc.h"
#include "framework/wait_cursor.h"
#include "mesh/memory_budget.h"

namespace tessary {

Refusal CTessaryDoc::undoRefusal() const {
    return m_history.canUndo() ? Refusal::None : Refusal::NothingToUndo;
}

Refusal CTessaryDoc::redoRefusal() const {
    return m_history.canRedo() ? Refusal::None : Refusal::NothingToRedo;
}

std::string CTessaryDoc::undoCommandName() const {
    return m_history.canUndo() ? m_history.nextUndo().command : "";
}

std::string CTessaryDoc::redoCommandName() const {
    return m_history.canRedo() ? m_history.nextRedo().command : "";
}

DocumentState CTessaryDoc::captureState(const Mesh* mesh, Progress& progress) {
    DocumentState s;
    s.mesh = packMesh(mesh != nullptr ? *mesh : m_model.mesh, progress);
    s.meshKind = m_model.meshKind;
    s.meshFlags = m_meshFlags;
    s.regular = m_bRegular;
    s.closed = m_bClosed;
    if (m_viewHooks.capture) {
        s.views = m_viewHooks.capture();
    }
    return s;
}

void CTessaryDoc::rememberState(const char* command, bool refitsViews, const Mesh* before) {
    m_bPending = false;
    m_bDropHistory = false;
    if (!m_bHistoryWanted) {
        m_bForgetHistory = true;
        return;
    }
    const Mesh& mesh = before != nullptr ? *before : m_model.mesh;
    // The least a packed state takes (positions and links, normals left to be computed):
    // a mesh beyond that is not packed at all; one that packs larger is let go after. Either
    // way the history is given up once the command has run: one that is refused or
    // cancelled keeps it.
    const auto vertices = static_cast<std::uint64_t>(mesh.vertexCount());
    const auto halfEdges = static_cast<std::uint64_t>(mesh.halfEdgeCount());
    const auto faces = static_cast<std::uint64_t>(mesh.faceCount());
    const std::uint64_t leastBytes = vertices * (sizeof(Vector3) + sizeof(std::uint32_t)) +
                                     halfEdges * 3 * sizeof(std::uint32_t) + faces * sizeof(std::uint32_t);
    if (leastBytes > m_history.budget()) {
        m_bDropHistory = true;
        return;
    }
    try {
        m_pending.state = captureState(&mesh);
        if (m_pending.state.byteSize() > m_history.budget()) {
            m_pending.state = DocumentState();
            m_bDropHistory = true;
            return;
        }
    } catch (const std::bad_alloc&) {
        m_pending.state = DocumentState();
        m_history.clear();
        m_bHistoryOff = true;
        return;
    }
    m_pending.command = command;
    m_pending.refitsViews = refitsViews;
    m_pending.stateId = m_stateId;
    m_bPending = true;
}

void CTessaryDoc::dropPendingState() {
    m_pending = HistoryEntry();
    m_bPending = false;
    m_bDropHistory = false;
    m_bForgetHistory = false;
}

void CTessaryDoc::finishMeshCommand() {
    m_lastCommandRefusal = Refusal::None;
    m_model.meshChanged();
    m_stateId = m_nextStateId++;
    if (m_bForgetHistory) {
        m_history.clear();
        m_bForgetHistory = false;
    }
    if (m_bDropHistory) {
        m_history.clear();
        m_bHistoryOff = true;
        m_bDropHistory = false;
    }
    if (m_bPending) {
        // The command has run; a history that cannot grow by its entry is given up rather
        // than the command.
        try {
            m_history.record(std::move(m_pending));
            m_bHistoryOff = false;
        } catch (const std::bad_alloc&) {
            m_history.clear();
            m_bHistoryOff = true;
        }
        dropPendingState();
    }
    SetModifiedFlag(true);
}

void CTessaryDoc::restoreState(HistoryEntry& entry, Mesh&& mesh) {
    DocumentState& s = entry.state;
    m_model.mesh = std::move(mesh);
    m_model.meshKind = s.meshKind;
    m_meshFlags = s.meshFlags;
    m_bRegular = s.regular;
    m_bClosed = s.closed;
    m_model.meshChanged();
    m_stateId = entry.stateId;
    if (entry.refitsViews && m_viewHooks.restore) {
        m_viewHooks.restore(s.views);
    }
    SetModifiedFlag(m_stateId != m_savedStateId);
}

bool CTessaryDoc::stepHistory(bool forward, Progress& progress) {
    m_bLastCommandCancelled = false;
    if (forward ? !m_history.canRedo() : !m_history.canUndo()) {
        return false;
    }
    // The present state is packed and the stored one unpacked beside the present mesh, which
    // stays as it is until both are done: a cancel then only drops what was made. Refuse
    // before touching anything when memory cannot hold that, as the commands do.
    const Mesh& now = m_model.mesh;
    const PackedMesh& target = (forward ? m_history.nextRedo() : m_history.nextUndo()).state.mesh;
    const std::uint64_t targetHalfEdges = target.halfEdgeLinks.size() / (target.halfEdgeFaces ? 4 : 3);
    const std::uint64_t needed =
        historyStepExtraBytes(now, target.positions.size(), targetHalfEdges, target.faceHalfEdges.size());
    if (needed > memoryHeadroomBytes()) {
        setLastError(forward ? "Not enough memory to redo." : "Not enough memory to undo.");
        return false;
    }
    m_release.wait();
    CWaitCursor wait(waitIndicator());
    Progress& p = progress;
    HistoryEntry back;
    Mesh next;
    try {
        p.checkCancel();
        {
            const Progress::Scope packing(p, 0.0, 0.5);
            back.state = captureState(nullptr, p);
        }
        const Progress::Scope unpacking(p, 0.5, 1.0);
        unpackMesh(target, next, p);
        p.checkCancel();
    } catch (const OperationCancelled&) {
        m_release.release(next);
        return cancelled();
    } catch (const std::bad_alloc&) {
        setLastError(forward ? "Not enough memory to redo." : "Not enough memory to undo.");
        return false;
    }
    // From here on nothing can fail or stop: the present goes the other way.
    HistoryEntry entry = forward ? m_history.takeRedo() : m_history.takeUndo();
    back.command = entry.command;
    back.refitsViews = entry.refitsViews;
    back.stateId = m_stateId;
    restoreState(entry, std::move(next));
    if (forward) {
        m_history.pushUndo(std::move(back));
    } else {
        m_history.pushRedo(std::move(back));
    }
    return true;
}

bool CTessaryDoc::undo(Progress& progress) {
    return stepHistory(false, progress);
}

bool CTessaryDoc::redo(Progress& progress) {
    return stepHistory(true, progress);
}

void CTessaryDoc::resetHistory() {
    m_history.clear();
    m_bPending = false;
    m_bHistoryOff = false;
    m_stateId = m_nextStateId++;
    m_savedStateId = m_stateId;
}

}  // namespace tessary
