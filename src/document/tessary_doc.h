#pragma once
// The one document: the model and its mesh, what is known about the file it came from, and
// what the builder reported about the mesh. Every mesh command of the menus is a document
// operation here, so the window, the command-line tool and the tests run the same code.
//
// Commands follow one shape: check the preconditions (the very functions the menus use to
// enable their items), show the wait cursor, run, refresh the derived geometry, tell the
// model, mark the document modified. A refused command does nothing and reports which
// condition failed through its refusal function.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/background_release.h"
#include "document/command_history.h"
#include "document/command_memory.h"
#include "framework/cdocument.h"
#include "io/mesh_file_format.h"
#include "io/mesh_writers.h"
#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/off_format.h"
#include "mesh/progress.h"
#include "scene/model.h"
#include "subdivision/subdivision_scheme.h"
#include "tools/repair_polygons.h"
#include "tools/smoothing.h"

namespace tessary {

// Why a command cannot run now; Refusal::None when it can.
enum class Refusal {
    None,
    NoMesh,
    NoFaces,
    NotRegular,
    NotClosed,
    NotTriangles,
    AlreadyTriangles,
    TargetOutOfRange,
    NothingToUndo,
    NothingToRedo,
    // The result would hold a coordinate that is not finite or that no saved file could
    // carry; the mesh is left as it was.
    CoordinateOutOfRange,
    // Fill Holes on a mesh without boundary.
    NoHoles,
    // A repair or smoothing value outside what the command takes.
    ValueOutOfRange,
    // A repair step would leave no face (every piece too small, everything welded into a
    // point); the mesh is left as it was.
    NoFaceWouldRemain,
};

// In words, for messages ("the mesh is not closed").
const char* refusalText(Refusal r);

// The file name without folder and extension; both '/' and '\' separate folders.
std::string meshNameFromPath(const std::string& path);

// Above this many faces the wireframe covers the whole picture (a black blob at a million),
// so a mesh that large opens with it hidden.
inline constexpr int kLargeMeshFaces = 250000;

// A mesh file read completely and no document's yet: File > Open reads into one while the
// window still shows the document that was open, and moves it in once the user has let that
// document go.
struct OpenedFile {
    std::string path;
    Mesh mesh;
    MeshFlags flags = MeshFlags::None;
    MeshFileKind kind;
    bool read = false;
    bool cancelled = false;
    // Why it did not read ("line 3: ..."); "cancelled" after a cancel.
    std::string error;

    // What the user is told when it did not read.
    std::string failureText() const { return "Cannot open " + path + ": " + error; }
};

class CTessaryDoc : public CDocument {
public:
    bool m_bHasMesh = false;
    Model m_model;
    OffFormat m_offFormat = OffPlain;
    bool m_bCanRevert = false;
    OffFormat m_revertFormat = OffPlain;
    std::string m_strFilePath;
    std::string m_strMeshName = "None";
    MeshFlags m_meshFlags = MeshFlags::None;
    bool m_bRegular = false;
    bool m_bClosed = false;
    // The format of the file the mesh came from; Save writes OFF whatever it is.
    MeshFileFormat m_fileFormat = MeshFileFormat::Off;

    CTessaryDoc();
    ~CTessaryDoc() override = default;

    // Framework steps, reporting nowhere. OnOpenDocument is open(); OnSaveDocument writes the
    // file without taking its name. Serialize reads the whole file through its archive before
    // it replaces the contents, so that a failed read leaves them to the framework to empty.
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    void DeleteContents() override;
    void Serialize(CArchive& ar) override;
    bool OnSaveDocument(const std::string& path) override;
    // Open in one step, the file read as readFile reads it: a file that cannot be opened
    // leaves the document as it was, one that is no mesh leaves it empty and untitled, and a
    // cancel keeps the document that was open. On failure lastError() says why, and
    // lastReadError() what the reader found.
    bool open(const std::string& path, Progress& progress = noProgress());
    // Save and Save As: the mesh written to `path` as OFF, which becomes the document's file.
    bool save(const std::string& path, Progress& progress = noProgress());

    // File > Open in two halves, so that the window can ask about the modified document in
    // between. readFile opens the file once and reads it completely, touching no document
    // (it may run on another thread). openFile makes a file that read this document's mesh,
    // path and everything known about the file, unmodified; the display settings stay.
    static OpenedFile readFile(const std::string& path, Progress& progress = noProgress());
    void openFile(OpenedFile&& file);
    // Turns the wireframe off when the mesh has more than kLargeMeshFaces faces; true when
    // it was on and is now off. Called once a file has opened.
    bool hideWireframeForLargeMesh();

    // Reads the file (OFF, STL, PLY or OBJ) into the model's mesh and brings the document up
    // to date. On failure or a cancel the current mesh is kept and lastReadError() says why.
    // The file is read into a mesh of its own, which takes the current one's place at the end.
    bool readMeshFile(const std::string& path, Progress& progress = noProgress());
    const std::string& lastReadError() const { return m_strReadError; }
    // Builds the mesh from plain arrays, as opening a file would, but keeps every coordinate
    // at full precision: `xyz` holds three numbers per vertex, face j has counts[j] corners
    // taken in turn from `indices`. What a reader would refuse is refused (an index that names
    // no vertex, a face without corners, a coordinate no file could carry), then what the
    // builder refuses; on failure the current mesh stays and lastReadError() says why. The
    // result has no file behind it to revert to; `name` is its mesh name.
    bool buildFromArrays(const std::vector<double>& xyz, const std::vector<int>& counts,
                         const std::vector<int>& indices, const std::string& name, Progress& progress = noProgress());
    // The same with colours, each array empty (none of that kind) or one colour per vertex
    // (per face) in the order given; a count that does not match is refused.
    bool buildFromArrays(const std::vector<double>& xyz, const std::vector<int>& counts,
                         const std::vector<int>& indices, std::vector<Rgba> vertexColors, std::vector<Rgba> faceColors,
                         const std::string& name, Progress& progress = noProgress());
    // OFF when flat shading is on, NOFF (with vertex normals) when smooth.
    bool writeOffFile(const std::string& path, Progress& progress = noProgress());
    // Re-reads the file last opened or saved. A file that can no longer be read leaves the
    // current mesh in place and returns false (lastError() says why).
    bool revert(Progress& progress = noProgress());
    bool canRevert() const { return m_bHasMesh && IsModified() && m_bCanRevert; }
    // Save and Save As need a mesh: an empty one would be written as a file no reader takes.
    Refusal saveRefusal() const;

    Mesh& mesh() { return m_model.mesh; }
    const Mesh& mesh() const { return m_model.mesh; }
    Vector3 boundsCenter() const;
    Vector3 meshCentroid() const;
    double largestExtent() const;

    // Exports. STL needs a triangle mesh; the others any loaded mesh.
    bool exportStlBinary(const std::string& path, Progress& progress = noProgress());
    bool exportStlAscii(const std::string& path, Progress& progress = noProgress());
    bool exportPoints(const std::string& path, Progress& progress = noProgress());
    bool exportPly(const std::string& path, Progress& progress = noProgress());
    // PLY and OBJ exports write the mesh's colours unless told to leave them out.
    void setExportsColors(bool exports) { m_bExportsColors = exports; }
    bool exportObj(const std::string& path, Progress& progress = noProgress());
    // One object in millimetres, polygons as fans of triangles.
    bool exportThreeMf(const std::string& path, Progress& progress = noProgress());
    Refusal stlExportRefusal() const;
    Refusal meshExportRefusal() const;

    // Subdivision: one step of one scheme.
    Refusal subdivideRefusal(SubdivisionScheme scheme) const;
    bool subdivide(SubdivisionScheme scheme, Progress& progress = noProgress());

    // Decimation to a target face count (a triangle mesh, regular).
    Refusal decimateRefusal() const;
    // The range the prompt accepts: 3 < target < current face count.
    bool decimateTargetInRange(int target) const;
    bool decimate(int target, Progress& progress = noProgress());

    // Vertex tools: any loaded mesh with faces. Perturb and Matrix Transform are refused,
    // the mesh untouched, when a coordinate of the result would not fit a saved file
    // (lastCommandRefusal() then says CoordinateOutOfRange).
    Refusal vertexToolRefusal() const;
    bool perturb(double limit, Progress& progress = noProgress());
    bool normalize(Progress& progress = noProgress());
    bool transform(const Vector3& row0, const Vector3& row1, const Vector3& row2, const Vector3& translation,
                   Progress& progress = noProgress());

    // Tessellation: a loaded mesh that is not already all triangles.
    Refusal tessellateRefusal() const;
    bool tessellate(Progress& progress = noProgress());

    // Repair and Smooth: any loaded mesh with faces, regular or not (they are what makes an
    // irregular mesh regular). Each rebuilds the mesh from its polygons, so afterwards the
    // mesh's kind, closed and regular state are what the builder finds. Fill Holes also needs
    // a boundary. A value out of range (a negative or non-finite tolerance, fewer than one
    // face or edge, a negative iteration count) is refused with ValueOutOfRange, a step that
    // would remove every face with NoFaceWouldRemain.
    Refusal repairRefusal() const;
    Refusal fillHolesRefusal() const;
    bool weldVertices(double tolerance, Progress& progress = noProgress());
    bool removeUnreferencedVertices(Progress& progress = noProgress());
    bool removeDegenerateFaces(Progress& progress = noProgress());
    bool removeSmallComponents(int minFaces, Progress& progress = noProgress());
    bool orientFaces(Progress& progress = noProgress());
    // Holes of up to `maxEdges` sides; a triangle mesh gets triangles, any other one polygon
    // per hole.
    bool fillHoles(int maxEdges, Progress& progress = noProgress());
    bool smooth(SmoothingMethod method, int iterations, Progress& progress = noProgress());
    // Weld, remove degenerate faces and unused vertices, cut non-manifold edges and vertices
    // apart, orient: afterwards the mesh is regular.
    bool makeRegular(Progress& progress = noProgress());

    // After a mesh command that returned false: why it stopped before changing anything ("Not
    // enough memory: Loop subdivision would make 66,355,200 faces, about 9.1 GB"). After one
    // that ran: what it could not do in full ("stopped at 11 faces: no collapse left is
    // allowed"). Empty when the command did what was asked.
    const std::string& lastCommandMessage() const { return m_strCommandMessage; }
    // The window forgets the message before each command, so that one never outlives its own.
    void clearCommandMessage() { m_strCommandMessage.clear(); }
    // History of the mesh commands. Each command above keeps the state before it; Undo brings
    // that back exactly (records in their order, kind, flags, and the saved views it refitted)
    // and keeps the state it leaves for Redo, which never runs the command again. Open, New and
    // Revert clear the history; Save does not, and the modified flag follows it back to the
    // state last saved.
    Refusal undoRefusal() const;
    Refusal redoRefusal() const;
    bool undo(Progress& progress = noProgress());
    bool redo(Progress& progress = noProgress());
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    // The command the next Undo or Redo takes back or brings again ("Loop Subdivision").
    std::string undoCommandName() const;
    std::string redoCommandName() const;
    // Whether the mesh was too large for one state in the budget when the last command ran, so
    // that command and those before it cannot be undone.
    bool historyOff() const { return m_bHistoryOff; }
    void setHistoryBudget(std::uint64_t bytes) { m_history.setBudget(bytes); }
    // Whether an Undo or Redo may still be asked for. A caller that knows none will (the
    // command line, which has all its steps) spares each command the packing of its state:
    // the history is then let go as each command completes, as if its state had been kept
    // and dropped, and the commands' memory needs leave the packed state out.
    void setHistoryWanted(bool wanted) { m_bHistoryWanted = wanted; }
    bool historyWanted() const { return m_bHistoryWanted; }
    const CommandHistory& history() const { return m_history; }

    // How the window keeps its saved views in a state: `capture` packs them, `restore` puts
    // them back (and fits the camera) when a command that refitted them is undone or redone.
    struct ViewStateHooks {
        std::function<std::vector<double>()> capture;
        std::function<void(const std::vector<double>&)> restore;
    };
    void setViewStateHooks(ViewStateHooks hooks) { m_viewHooks = std::move(hooks); }
    // Why the last mesh command returned false; None after one that ran.
    Refusal lastCommandRefusal() const { return m_lastCommandRefusal; }

    // Whether the last long operation was stopped. Each long operation (open, every mesh
    // command, save and every export) reports to the `progress` it is given, through which it
    // can be stopped: the caller owns it and may call requestCancel() from any thread; the
    // default reports nowhere. A cancelled operation returns false with everything as it was
    // before it began.
    bool lastCommandCancelled() const { return m_bLastCommandCancelled; }

    // Perturb's random numbers, 0 .. 32767. Seeded once from the clock; reseed for repeatable runs.
    void seedRandom(std::uint32_t seed) { m_random.seed(seed); }
    int nextRandom();

private:
    // Reads the open `file` with the derived geometry. A cancel throws OperationCancelled.
    static OpenedFile readOpen(const CFile& file, Progress& progress);
    // Makes the mesh of a read this document's, with what the reader said about it.
    void adoptRead(OpenedFile& read);
    // The same, for a read of a file: the file becomes the one to revert to.
    void adoptFile(OpenedFile& file);
    // The one place that turns a cancel into the command's result: false, with
    // lastCommandCancelled() true.
    bool cancelled();
    // Runs a writer; a cancel, or memory running out (said in `error`), leaves the old file
    // and returns false.
    template <typename Write>
    bool runWriter(std::string& error, Progress& progress, Write&& write);
    // Packs the state before a command; finishMeshCommand keeps it. A state that does not fit
    // the budget (or memory) leaves the command without history, and clears the older states,
    // which could no longer be reached step by step. `before`: the mesh to pack in place of
    // the current one.
    void rememberState(const char* command, bool refitsViews, const Mesh* before = nullptr);
    void finishMeshCommand();
    // Runs `operation` on a copy of the mesh, reporting to `progress`, keeping the mesh it
    // started from aside, and packs that for the history (rememberState) once it has run.
    // Refused beforehand when what the command `need`s beside the mesh cannot fit in the memory left;
    // an allocation failure inside puts the kept mesh back. Either way lastCommandMessage()
    // is what `refusal` says, and the mesh is as it was. A cancel puts the kept mesh back
    // too, with no message.
    bool runWithinMemory(const CommandMemory& need, const std::function<std::string()>& refusal, const char* command,
                         Progress& progress, const std::function<bool(Progress&)>& operation);
    // Perturb, Normalize and Matrix Transform: `tool` moves the vertices of a copy of the
    // mesh and returns whether its positions must then be checked to fit a file.
    bool runVertexTool(const char* command, Progress& progress, const std::function<bool(Mesh&, Progress&)>& tool);
    // A repair step: the mesh's polygons edited by `step` and the mesh built again from them.
    bool runRepairStep(const char* command, Progress& progress,
                       const std::function<void(RepairPolygons&, Progress&)>& step);
    // Compacts and refreshes normals and bounds, as one phase of `progress`. `fansWhole`:
    // every vertex's faces can be walked as its fan (see fansWhole()).
    static void refreshGeometry(Mesh& mesh, bool fansWhole, Progress& progress);
    // The mesh was built regular and no step has left halves unpaired since.
    bool fansWhole() const;
    DocumentState captureState(const Mesh* mesh = nullptr, Progress& progress = noProgress());
    // Makes `mesh`, unpacked from the entry, the document's, with the rest of its state.
    void restoreState(HistoryEntry& entry, Mesh&& mesh);
    void resetHistory();
    // Forgets the state kept for a command that did not run.
    void dropPendingState();
    bool stepHistory(bool forward, Progress& progress);

    CommandHistory m_history;
    // Frees what a cancelled command had built.
    BackgroundRelease m_release;
    HistoryEntry m_pending;
    bool m_bPending = false;
    // The command's state did not fit the budget: the history goes once the command has run.
    bool m_bDropHistory = false;
    bool m_bHistoryOff = false;
    bool m_bHistoryWanted = true;
    // A command ran with no history wanted: the stored states go once it has run.
    bool m_bForgetHistory = false;
    std::uint64_t m_stateId = 0;
    std::uint64_t m_savedStateId = 0;
    std::uint64_t m_nextStateId = 1;
    ViewStateHooks m_viewHooks;
    // What every mesh command needs first: a mesh, and faces in it.
    Refusal meshCommandRefusal() const;
    // Records `r` as the reason of a command that does not run; returns false.
    bool refuse(Refusal r);

    Refusal m_lastCommandRefusal = Refusal::None;
    bool m_bLastCommandCancelled = false;

    std::string m_strReadError;
    std::string m_strCommandMessage;
    bool m_bExportsColors = true;
    bool m_bToldOffDropsColors = false;  // the OFF save says once per document that colours stay behind
    ColorOutput colorOutput() const { return m_bExportsColors ? ColorOutput::Written : ColorOutput::Left; }
    void noteColorsLeftOut();
    // The save step itself, without adopting the path as the document's name.
    bool writeDocument(const std::string& path, Progress& progress);
    std::mt19937 m_random;
};

}  // namespace tessary
