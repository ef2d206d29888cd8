#pragma once
// The handlers of every command that changes the mesh, with the update handlers that enable
// them: File > Revert, Edit > Undo, Redo and History Memory, the Subdivision menu, and the
// Tools menu with Repair and Smooth. Each takes its values (a prompt where the command has
// one), runs the document command behind the view's progress window, and tells in a box what
// the document could not do. An item is enabled exactly when the document would take the
// command: both ask the same refusal function.
//
// mesh_commands.cpp holds File, Edit and Subdivision, mesh_commands_tools.cpp the Tools
// menu's own commands, mesh_commands_repair.cpp Repair and Smooth.

#include <functional>

#include "document/tessary_doc.h"
#include "ui/command_update_qt.h"
#include "viewer/tessary_view.h"

namespace tessary {

class MeshCommands {
public:
    MeshCommands(CTessaryView& view, CTessaryDoc& document) : m_view(view), m_doc(document) {}

    // File
    void OnRevert();
    void OnUpdateRevert(CCmdUI* pCmdUI);
    // Edit > Undo and Redo: the item's text names the command; the saved views come back
    // where the command had refitted them.
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    // Edit > History Memory: the undo history's budget in megabytes, kept in the profile.
    // Always enabled.
    void OnHistoryMemory();
    // Subdivision: one step of the scheme.
    void OnSubdivide(SubdivisionScheme scheme);
    void OnUpdateSubdivide(CCmdUI* pCmdUI, SubdivisionScheme scheme);

    // Tools
    void OnMatrixTransform();
    void OnUpdateMatrixTransform(CCmdUI* pCmdUI);
    void OnDecimate();
    void OnUpdateDecimate(CCmdUI* pCmdUI);
    void OnPerturb();
    void OnUpdatePerturb(CCmdUI* pCmdUI);
    void OnTessellate();
    void OnUpdateTessellate(CCmdUI* pCmdUI);
    void OnNormalize();
    void OnUpdateNormalize(CCmdUI* pCmdUI);

    // Tools > Repair and Tools > Smooth...
    void OnWeld();
    void OnRemoveUnreferenced();
    void OnRemoveDegenerate();
    void OnRemoveSmallPieces();
    void OnOrient();
    void OnFillHoles();
    void OnMakeRegular();
    void OnSmooth();
    void OnUpdateRepair(CCmdUI* pCmdUI);
    void OnUpdateFillHoles(CCmdUI* pCmdUI);

private:
    using Command = std::function<bool(Progress&)>;
    // Runs a command that leaves the views alone; a result that did not fit in memory is
    // told in a box.
    void runInPlace(const QString& name, const Command& command);
    // Revert, Undo and Redo: a failure (a file that no longer reads, no memory) is told in a
    // box, a cancel is not. True when the command ran.
    bool runTellingError(const QString& name, const Command& command);
    // Perturb and Matrix Transform: the views are fitted to the moved mesh; a result refused
    // for its coordinates is told in a box.
    void runVertexTool(const char* name, const Command& command);
    // A repair step: a result that did not fit in memory, or a refusal found only once the
    // step had run, is told in a box.
    void runRepair(const char* name, const Command& command);

    CTessaryView& m_view;
    CTessaryDoc& m_doc;
    // The last values entered, offered again the next time.
    double m_weldTolerance = 0.0;
    int m_smallPieceFaces = 10;
    int m_holeEdges = 30;
    SmoothingMethod m_smoothingMethod = SmoothingMethod::Taubin;
    int m_smoothingIterations = 10;
};

}  // namespace tessary
