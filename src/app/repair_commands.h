#pragma once
// The handlers of Tools > Repair and Tools > Smooth...: the prompts that take their values,
// the document command run behind its progress window, and the update handlers that grey
// an item exactly when the document would refuse it.

#include "document/tessary_doc.h"
#include "ui/command_update_qt.h"
#include "viewer/tessary_view.h"

namespace tessary {

class CRepairCommands {
public:
    CRepairCommands(CTessaryView& view, CTessaryDoc& document) : m_view(view), m_doc(document) {}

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
    // Runs the command; a result that did not fit in memory is told in a box.
    void run(const char* name, const std::function<bool()>& command);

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
