#pragma once
// The commands of the menus that open a dialog or a chooser and leave the mesh as it is:
// colours, lighting, the viewing parameters, mesh information, the exports, and the copy of
// the picture. Every change the user confirms reaches the profile at once, so nothing chosen
// is lost should the program end abnormally.
//
// The view itself keeps navigation, painting and the saved views, and MeshCommands every
// command that changes the mesh; these handlers drive the view from the shell, with the
// update handlers the main frame routes beside them.

#include "document/tessary_doc.h"
#include "ui/command_update_qt.h"
#include "viewer/tessary_view.h"

namespace tessary {

class DialogCommands {
public:
    DialogCommands(CTessaryView& view, CTessaryDoc& document) : m_view(view), m_doc(document) {}

    // View > Colors
    void OnBackgroundSet();
    void OnBackgroundDefault();
    void OnWireColorSet();
    void OnWireColorDefault();
    void OnOutsideMaterialSet();
    void OnOutsideMaterialDefault();
    void OnInsideMaterialSet();
    void OnInsideMaterialDefault();
    void OnUpdateColorCommand(CCmdUI* pCmdUI);
    // View > Lighting
    void OnLightingSet();
    void OnLightingDefault();
    void OnUpdateLightingCommand(CCmdUI* pCmdUI);
    // View > Viewing > Set
    void OnViewingSet();
    void OnUpdateViewingSet(CCmdUI* pCmdUI);
    // View > Mesh Info
    void OnMeshInfo();
    void OnUpdateMeshInfo(CCmdUI* pCmdUI);
    // Export
    void OnExportImage();
    void OnUpdateExportImage(CCmdUI* pCmdUI);
    // Export > Image...: a PNG, JPEG or bitmap as the chosen name says, at the size the
    // image dialog sets (the view's by default), drawn afresh at that size. Always enabled.
    void OnExportPicture();
    // Edit > Copy Image: the view's picture as shown, on the clipboard. Always enabled.
    void OnCopyImage();
    void OnExportStlAscii();
    void OnExportStlBinary();
    void OnUpdateExportStl(CCmdUI* pCmdUI);
    void OnExportPoints();
    void OnExportPly();
    void OnExportObj();
    void OnExportThreeMf();
    void OnUpdateExportMesh(CCmdUI* pCmdUI);

private:
    CTessaryView& m_view;
    CTessaryDoc& m_doc;
};

}  // namespace tessary
