/*
 * Moves meshes between files and the document, and gives mesh commands a frame in which they can
 * be cancelled or run out of memory without losing the mesh. A read first fills a separate
 * OpenedFile, geometry included, and only a complete one is moved into the model by adoptRead or
 * adoptFile. Exports pass through runWriter, which turns a cancel or an allocation failure into a
 * false result. Since false covers both a cancel and a failure, m_bLastCommandCancelled tells them
 * apart: operations reset it at the start, and callers check it before they set an error text.
 */
#include "document/tessary_doc.h"

#include <chrono>
#include <new>

#include <utility>
#include "framework/wait_cursor.h"

#include "io/mesh_reader.h"
#include "io/mesh_writers.h"
#include "io/off_writer.h"
#include "io/three_mf_writer.h"
#include "mesh/memory_budget.h"
#include "mesh/mesh_copy.h"

namespace tessary {

// Some texts are phrases to follow a prefix, as in "Cannot export STL: the mesh is not a triangle
// mesh", others are whole sentences. The pointers are to string literals, so nobody frees them.
// The return after the switch covers a value that is no enumerator.
const char* refusalText(Refusal r) {
    switch (r) {
        case Refusal::None:
            return "";
        case Refusal::NoMesh:
            return "no mesh is loaded";
        case Refusal::NoFaces:
            return "The mesh has no faces.";
        case Refusal::NotRegular:
            return "the mesh is not regular (it is not a consistently oriented manifold)";
        case Refusal::NotClosed:
            return "the mesh is not closed";
        case Refusal::NotTriangles:
            return "the mesh is not a triangle mesh";
        case Refusal::AlreadyTriangles:
            return "the mesh is already a triangle mesh";
        case Refusal::TargetOutOfRange:
            return "Unable to decimate mesh to requested number of triangles.";
        case Refusal::NothingToUndo:
            return "Nothing to undo.";
        case Refusal::NothingToRedo:
            return "Nothing to redo.";
        case Refusal::CoordinateOutOfRange:
            return "a coordinate of the result would not be finite or would not fit a 32-bit float";
        case Refusal::NoHoles:
            return "the mesh is closed: it has no holes";
        case Refusal::ValueOutOfRange:
            return "the value is out of range";
        case Refusal::NoFaceWouldRemain:
            return "the step would remove every face";
    }
    return "";
}

// The folder is cut off first, so a dot in a folder name does no harm. Only the last extension
// goes: "parts/gear.v2.off" gives "gear.v2", and a name without a dot is kept whole.
std::string meshNameFromPath(const std::string& path) {
    const auto sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

CTessaryDoc::CTessaryDoc() {
    m_model.setFlag(ShowWireframe, true);
    m_random.seed(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

int CTessaryDoc::nextRandom() {
    // The generator yields 32 bits; dropping the low 17 leaves the top 15, so the largest value is
    // 4294967295 >> 17 = 32767 and the result is never negative.
    return static_cast<int>(m_random() >> 17);
}

bool CTessaryDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

// Must run before adoptFile, not after it: it clears the very mesh, path, name and revert flag
// that adoptFile sets. Resetting m_bToldOffDropsColors lets the next document give its own note
// about colours.
void CTessaryDoc::DeleteContents() {
    m_model.clear();
    m_bHasMesh = false;
    m_bCanRevert = false;
    m_bToldOffDropsColors = false;
    resetHistory();
    // The exports propose the mesh name: an emptied document has none of the old file's.
    m_strFilePath.clear();
    m_strMeshName = "None";
    CDocument::DeleteContents();
}

void CTessaryDoc::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) {
        return;  // saving goes through OnSaveDocument
    }
    OpenedFile file = readOpen(*ar.GetFile(), noProgress());
    if (!file.read) {
        // The throw below leaves before DeleteContents, so on this path only the OFF format and
        // the read error have changed here.
        m_offFormat = OffPlain;
        m_strReadError = file.error;
        AfxThrowArchiveException(CArchiveException::badSchema, file.failureText());
    }
    DeleteContents();
    adoptFile(file);
}

bool CTessaryDoc::OnOpenDocument(const std::string& path) {
    return open(path);
}

bool CTessaryDoc::open(const std::string& path, Progress& progress) {
    m_bLastCommandCancelled = false;
    CFile file;
    if (!file.openForReading(path)) {
        setLastError("Cannot open " + path + ": " + file.error());
        return false;
    }
    OpenedFile read;
    try {
        // The read goes into a local OpenedFile, so a cancel caught here has touched neither the
        // mesh nor the path nor the history.
        read = readOpen(file, progress);
    } catch (const OperationCancelled&) {
        m_strReadError = "cancelled";
        return cancelled();
    }
    if (!read.read) {
        // A file that is no mesh empties the document, as any failed read of an archive does.
        m_offFormat = OffPlain;
        m_strReadError = read.error;
        DeleteContents();
        SetPathName("");
        SetTitle("Untitled");
        SetModifiedFlag(false);
        setLastError(read.failureText());
        return false;
    }
    openFile(std::move(read));
    return true;
}

// Reports every outcome in the returned value instead of throwing a cancel onwards. A caller looks
// at `cancelled` first, then at `read`; both a cancel and a failure leave `read` false and fill in
// `error`.
OpenedFile CTessaryDoc::readFile(const std::string& path, Progress& progress) {
    CFile file;
    if (!file.openForReading(path)) {
        OpenedFile unopened;
        unopened.path = path;
        unopened.error = file.error();
        return unopened;
    }
    try {
        return readOpen(file, progress);
    } catch (const OperationCancelled&) {
        OpenedFile stopped;
        stopped.path = path;
        stopped.cancelled = true;
        stopped.error = "cancelled";
        return stopped;
    }
}

// Expects a file whose `read` is true: adoptFile marks the document as having a mesh without
// checking. The old contents go first, and the path is set from the file before the document is
// marked unmodified.
void CTessaryDoc::openFile(OpenedFile&& file) {
    DeleteContents();
    adoptFile(file);
    SetPathName(file.path);
    SetModifiedFlag(false);
}

bool CTessaryDoc::hideWireframeForLargeMesh() {
    // The limit itself still counts as small: 250,000 faces keep the wireframe, 250,001 hide it.
    if (mesh().faceCount() <= kLargeMeshFaces || !m_model.hasFlag(ShowWireframe)) {
        return false;
    }
    m_model.setFlag(ShowWireframe, false);
    return true;
}

// Clears the refusal and the message too, so that a cancel is not taken for a command that was
// refused. It returns false so that callers can return its result directly.
bool CTessaryDoc::cancelled() {
    m_bLastCommandCancelled = true;
    m_lastCommandRefusal = Refusal::None;
    m_strCommandMessage.clear();
    return false;
}

// Touches no document, being static. Running out of memory becomes an ordinary failed read, while
// OperationCancelled passes through to the caller, which must catch it.
OpenedFile CTessaryDoc::readOpen(const CFile& file, Progress& progress) {
    OpenedFile out;
    out.path = file.GetFilePath();
    MeshReadError error;
    try {
        {
            // Reading and building; the derived geometry takes the rest of the bar.
            const Progress::Scope reading(progress, 0.0, 0.9);
            out.read = readOpenMeshFile(file.descriptor(), out.path, out.mesh, out.flags, out.kind, &error, progress);
        }
        if (out.read) {
            const Progress::Scope geometry(progress, 0.9, 1.0);
            // BadBoundary means that the faces around a vertex may not form a walkable fan, so the
            // vertex normals are told not to rely on one.
            refreshGeometry(out.mesh, !hasFlag(out.flags, MeshFlags::BadBoundary), progress);
        }
    } catch (const std::bad_alloc&) {
        // Replacing the mesh lets go of whatever was partly built, and `read` is reset because the
        // failure may have come in the geometry step, after the file itself had read well.
        out.mesh = Mesh();
        out.read = false;
        error = {0, "not enough memory to read the mesh"};
    }
    if (!out.read) {
        out.error = error.line > 0 ? "line " + std::to_string(error.line) + ": " + error.message : error.message;
    }
    return out;
}

void CTessaryDoc::adoptRead(OpenedFile& read) {
    m_strReadError.clear();
    m_model.mesh = std::move(read.mesh);
    // A moved-from object is only guaranteed to be valid, so a fresh Mesh gives the source a known
    // empty state.
    read.mesh = Mesh();
    m_meshFlags = read.flags;
    m_fileFormat = read.kind.format;
    m_offFormat = read.kind.offFormat;
    // The order decides the kind: with both bits set the mesh counts as Quads, and Triangles is
    // what remains when neither is set.
    if (hasFlag(m_meshFlags, MeshFlags::HasQuads)) {
        m_model.meshKind = MeshKind::Quads;
    } else if (hasFlag(m_meshFlags, MeshFlags::HasPolygons)) {
        m_model.meshKind = MeshKind::Polygons;
    } else {
        m_model.meshKind = MeshKind::Triangles;
    }
    m_bRegular = !hasFlag(m_meshFlags, MeshFlags::BadBoundary);
    m_bClosed = hasFlag(m_meshFlags, MeshFlags::Closed);
    // A file's own colours show from the start.
    m_model.setFlag(ShowColors, m_model.mesh.hasVertexColors() || m_model.mesh.hasFaceColors());
    // Told last, once the new mesh, its kind and the colour flag are all in place.
    m_model.meshChanged();
}

// adoptRead must come first, because m_revertFormat copies the m_offFormat that it sets.
void CTessaryDoc::adoptFile(OpenedFile& file) {
    adoptRead(file);
    m_bHasMesh = true;
    m_strFilePath = file.path;
    m_strMeshName = meshNameFromPath(file.path);
    m_bCanRevert = true;
    m_revertFormat = m_offFormat;
}

// Replaces the mesh but leaves the path, the name, the history and the modified flag alone; revert
// settles the last two itself. Both early returns come before adoptRead, which is what keeps the
// current mesh.
bool CTessaryDoc::readMeshFile(const std::string& path, Progress& progress) {
    m_bLastCommandCancelled = false;
    OpenedFile read = readFile(path, progress);
    if (read.cancelled) {
        m_strReadError = read.error;
        return cancelled();
    }
    if (!read.read) {
        m_strReadError = read.error;
        return false;
    }
    adoptRead(read);
    return true;
}

// The writer reports an ordinary failure by filling `error` itself, through the string its lambda
// captured; only the out-of-memory text is set here. After a cancel `error` is not filled in here,
// so the exports test m_bLastCommandCancelled before passing it to setLastError.
template <typename Write>
bool CTessaryDoc::runWriter(std::string& error, Progress& progress, Write&& write) {
    m_bLastCommandCancelled = false;
    try {
        return write(progress);
    } catch (const OperationCancelled&) {
        // The writer stopped before its commit: the old file is as it was.
        return cancelled();
    } catch (const std::bad_alloc&) {
        // Likewise: no commit, the old file stays.
        error = "not enough memory to write the file";
        return false;
    }
}

bool CTessaryDoc::writeOffFile(const std::string& path, Progress& progress) {
    std::string error;
    bool written = false;
    m_bLastCommandCancelled = false;
    try {
        // Normals are written unless flat shading is on. writeDocument derives m_offFormat from
        // the same flag, so the two tests have to stay in step.
        written = writeOff(path, m_model.mesh, !m_model.hasFlag(FlatShading), &error, progress);
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
    } catch (const OperationCancelled&) {
        return cancelled();
    }
    if (!written) {
        setLastError("Failed to save document: " + error);
        return false;
    }
    return true;
}

// A mesh without vertices is refused just like no mesh at all, but a point cloud, with vertices
// and no faces, can be saved.
Refusal CTessaryDoc::saveRefusal() const {
    return m_bHasMesh && mesh().vertexCount() > 0 ? Refusal::None : Refusal::NoMesh;
}

bool CTessaryDoc::OnSaveDocument(const std::string& path) {
    return writeDocument(path, noProgress());
}

bool CTessaryDoc::save(const std::string& path, Progress& progress) {
    if (!writeDocument(path, progress)) {
        return false;
    }
    // Reached only after a successful write, so a failed or cancelled Save As keeps the old
    // document name.
    SetPathName(path);
    return true;
}

bool CTessaryDoc::writeDocument(const std::string& path, Progress& progress) {
    m_bLastCommandCancelled = false;
    if (saveRefusal() != Refusal::None) {
        setLastError("Cannot save " + path + ": there is no mesh to save");
        return false;
    }
    CWaitCursor wait(waitIndicator());
    if (!writeOffFile(path, progress)) {
        return false;
    }
    // The file is written by now, so Revert goes to this file from here on. Recording m_stateId as
    // the saved state is what lets the modified flag follow undo and redo back to this point.
    m_strFilePath = path;
    m_strMeshName = meshNameFromPath(path);
    m_bCanRevert = true;
    m_offFormat = m_model.hasFlag(FlatShading) ? OffPlain : OffHasNormals;
    m_revertFormat = m_offFormat;
    m_fileFormat = MeshFileFormat::Off;
    m_savedStateId = m_stateId;
    SetModifiedFlag(false);
    noteColorsLeftOut();
    return true;
}

void CTessaryDoc::noteColorsLeftOut() {
    const Mesh& m = m_model.mesh;
    if (!m_bExportsColors || m_bToldOffDropsColors || (!m.hasVertexColors() && !m.hasFaceColors())) {
        return;
    }
    // Set before the text is built, so the note is not tried again even if memory runs out below.
    m_bToldOffDropsColors = true;
    try {
        m_strCommandMessage = "OFF keeps no colours: Export PLY keeps them";
        // OBJ is offered only when the mesh has no face colours. One with vertex colours alone
        // gets "OFF keeps no colours: Export PLY keeps them (so does Export OBJ)".
        m_strCommandMessage += m.hasFaceColors() ? "" : " (so does Export OBJ)";
    } catch (const std::bad_alloc&) {
        // The file is saved; only the note is lost.
    }
}

bool CTessaryDoc::revert(Progress& progress) {
    m_bLastCommandCancelled = false;
    // Only a file to go back to is required here; canRevert() also asks for a mesh and a modified
    // document.
    if (!m_bCanRevert) {
        return false;
    }
    // The file is parsed before the mesh is touched, so a failed or cancelled read keeps what
    // is shown, and the history with it.
    if (!readMeshFile(m_strFilePath, progress)) {
        // A cancel is no error, so the last error text is set only for a read that failed.
        if (!m_bLastCommandCancelled) {
            setLastError("Cannot revert to " + m_strFilePath + ": " + m_strReadError);
        }
        return false;
    }
    resetHistory();
    SetModifiedFlag(false);
    return true;
}

// The middle of the bounding box, not the mean of the vertices: corners (0, 0, 0) and (2, 4, 6)
// give (1, 2, 3) however the vertices are spread.
Vector3 CTessaryDoc::boundsCenter() const {
    return (mesh().boundsMin + mesh().boundsMax) * 0.5;
}

Vector3 CTessaryDoc::meshCentroid() const {
    return mesh().centroid();
}

// The longest side of the bounding box: one of 2 by 5 by 3 gives 5. It relies on the stored bounds
// being up to date.
double CTessaryDoc::largestExtent() const {
    const Vector3 d = mesh().boundsMax - mesh().boundsMin;
    double s = d.x;
    if (d.y > s) {
        s = d.y;
    }
    if (d.z > s) {
        s = d.z;
    }
    return s;
}

Refusal CTessaryDoc::stlExportRefusal() const {
    if (!m_bHasMesh) {
        return Refusal::NoMesh;
    }
    return m_model.meshKind == MeshKind::Triangles ? Refusal::None : Refusal::NotTriangles;
}

Refusal CTessaryDoc::meshExportRefusal() const {
    return m_bHasMesh ? Refusal::None : Refusal::NoMesh;
}

bool CTessaryDoc::exportStlBinary(const std::string& path, Progress& progress) {
    m_bLastCommandCancelled = false;
    if (m_model.meshKind != MeshKind::Triangles) {
        setLastError(std::string("Cannot export STL: ") + refusalText(Refusal::NotTriangles));
        return false;
    }
    std::string error;
    // `error` is captured by reference and also handed to runWriter, so whichever of the two fails
    // leaves its reason in the one string read below.
    const bool written =
        runWriter(error, progress, [&](Progress& p) { return writeStlBinary(path, m_model.mesh, &error, p); });
    if (!written && !m_bLastCommandCancelled) {
        setLastError(error);
    }
    return written;
}

bool CTessaryDoc::exportStlAscii(const std::string& path, Progress& progress) {
    m_bLastCommandCancelled = false;
    if (m_model.meshKind != MeshKind::Triangles) {
        setLastError(std::string("Cannot export STL: ") + refusalText(Refusal::NotTriangles));
        return false;
    }
    std::string error;
    const bool written = runWriter(
        error, progress, [&](Progress& p) { return writeStlAscii(path, m_model.mesh, m_strMeshName, &error, p); });
    if (!written && !m_bLastCommandCancelled) {
        setLastError(error);
    }
    return written;
}

bool CTessaryDoc::exportPoints(const std::string& path, Progress& progress) {
    std::string error;
    const bool written =
        runWriter(error, progress, [&](Progress& p) { return writePointCloud(path, m_model.mesh, &error, p); });
    if (!written && !m_bLastCommandCancelled) {
        setLastError(error);
    }
    return written;
}

bool CTessaryDoc::exportPly(const std::string& path, Progress& progress) {
    std::string error;
    const bool written =
        runWriter(error, progress, [&](Progress& p) { return writePly(path, m_model.mesh, &error, p, colorOutput()); });
    if (!written && !m_bLastCommandCancelled) {
        setLastError(error);
    }
    return written;
}

bool CTessaryDoc::exportObj(const std::string& path, Progress& progress) {
    std::string error;
    const bool written =
        runWriter(error, progress, [&](Progress& p) { return writeObj(path, m_model.mesh, &error, p, colorOutput()); });
    if (!written && !m_bLastCommandCancelled) {
        setLastError(error);
    }
    return written;
}

bool CTessaryDoc::exportThreeMf(const std::string& path, Progress& progress) {
    std::string error;
    const bool written = runWriter(error, progress, [&](Progress& p) {
        return writeThreeMf(path, m_model.mesh, m_strMeshName, &error, p, colorOutput());
    });
    if (!written && !m_bLastCommandCancelled) {
        setLastError(error);
    }
    return written;
}

// A refusal for lack of memory shows only in the message; m_lastCommandRefusal stays None. The
// operation works on m_model.mesh, which holds the copy by the time it is called.
bool CTessaryDoc::runWithinMemory(const CommandMemory& need, const std::function<std::string()>& refusal,
                                  const char* command, Progress& progress,
                                  const std::function<bool(Progress&)>& operation) {
    m_strCommandMessage.clear();
    m_lastCommandRefusal = Refusal::None;
    m_bLastCommandCancelled = false;
    Mesh& mesh = m_model.mesh;
    // The command runs on a copy while the mesh it started from is kept aside whole: a
    // cancel swaps that back at once, however far the command got, and the history packs it
    // only once the command has run.
    Mesh kept;
    bool saved = false;
    // The same arrays come back, so the display list made from them still holds.
    const auto putBack = [&] {
        // The command's half-built copy is handed to the background release, and the original then
        // takes its place by a move, without copying arrays.
        m_release.release(mesh);
        mesh = std::move(kept);
    };
    // Meshes handed over by an earlier cancel or failure are waited for, so that their memory is
    // back before the headroom is measured.
    m_release.wait();
    try {
        progress.checkCancel();
        if (need.extraBytes() > memoryHeadroomBytes()) {
            m_strCommandMessage = refusal();
            return false;
        }
        kept = std::move(mesh);
        // Set only once the original sits in `kept`. Were it set earlier, a cancel before the move
        // would make putBack overwrite the live mesh with an empty one.
        saved = true;
        mesh = Mesh();
        copyMesh(kept, mesh);
        progress.checkCancel();
        const bool ran = operation(progress);
        // A cancel asked for during the last report still counts.
        progress.checkCancel();
        // `kept` is packed as the state before the command, since m_model.mesh already holds the
        // result. An operation that returned false leaves no state for the history.
        if (ran) {
            rememberState(command, false, &kept);
        }
        return ran;
    } catch (const std::bad_alloc&) {
    } catch (const OperationCancelled&) {
        if (saved) {
            putBack();
        }
        return cancelled();
    }
    // Only an allocation failure arrives here, through the empty handler above. If `saved` is
    // still false the mesh was never moved and needs no putting back.
    if (saved) {
        putBack();
    }
    m_strCommandMessage = refusal();
    return false;
}

// The refresh in its steps, each a phase of the bar ending in a check point.
void CTessaryDoc::refreshGeometry(Mesh& mesh, bool fansWhole, Progress& progress) {
    progress.beginPhase(0.0, 0.1, 1);
    // Compacting comes first, so that the normals and the bounds are computed on the records that
    // remain.
    mesh.compact();
    progress.endPhase();
    progress.beginPhase(0.1, 0.45, 1);
    mesh.computeFaceNormals();
    progress.endPhase();
    progress.beginPhase(0.45, 0.8, 1);
    mesh.computeVertexNormals(fansWhole);
    progress.endPhase();
    progress.beginPhase(0.8, 1.0, 1);
    mesh.computeBounds();
    progress.endPhase();
    progress.checkCancel();
}

bool CTessaryDoc::fansWhole() const {
    if (!m_bRegular) {
        return false;
    }
    // A step that met a face holding both halves of an edge leaves them unpaired; the
    // vertex fans then cannot be walked, and the normals are summed face by face.
    const Mesh& mesh = m_model.mesh;
    // Looks at each half-edge until one has no valid twin, so a sound mesh costs a full pass; an
    // irregular one has already returned above.
    for (HalfEdgeId h : mesh.halfEdges()) {
        if (!mesh.twin(h).valid()) {
            return false;
        }
    }
    return true;
}

Refusal CTessaryDoc::meshCommandRefusal() const {
    if (!m_bHasMesh) {
        return Refusal::NoMesh;
    }
    // A point cloud: the schemes and tools have no faces to work from, and would leave a
    // mesh the reader refuses (Doo-Sabin keeps no vertex at all).
    return mesh().faceCount() == 0 ? Refusal::NoFaces : Refusal::None;
}

// Commands can return this call directly. Dropping the pending state keeps one captured for the
// refused command from entering the history later.
bool CTessaryDoc::refuse(Refusal r) {
    m_bLastCommandCancelled = false;
    m_lastCommandRefusal = r;
    dropPendingState();
    return false;
}

}  // namespace tessary
