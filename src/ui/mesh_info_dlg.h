#pragma once
// "Mesh Information": the mesh's counts, bounding box corners, box centre and vertex
// centroid, shown as the mesh stores them, and its kind, closed and regular findings (which
// say why a command is disabled), then its topology and measures. Read-only; OK closes it.

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

class QLabel;

namespace tessary {

struct MeshInfoText;

class CMeshInfoDlg : public QDialog {
    Q_OBJECT
public:
    std::string m_strEdges;
    std::string m_strFaces;
    std::string m_strVertices;
    std::string m_strCenter;
    std::string m_strCentroid;
    std::string m_strMaxCorner;
    std::string m_strMinCorner;
    std::string m_strKind;
    std::string m_strClosed;
    std::string m_strRegular;
    std::string m_strColors;
    // Label and value of each topology figure, in their fixed order.
    std::vector<std::pair<std::string, std::string>> m_topology;

    explicit CMeshInfoDlg(QWidget* parent = nullptr);

    // Fills the strings from the texts meshInfoText made.
    void setInfo(const MeshInfoText& info);
    int DoModal();

private:
    QLabel* m_vertices;
    QLabel* m_faces;
    QLabel* m_edges;
    QLabel* m_minCorner;
    QLabel* m_maxCorner;
    QLabel* m_center;
    QLabel* m_centroid;
    QLabel* m_kind;
    QLabel* m_closed;
    QLabel* m_regular;
    QLabel* m_colors;
    std::vector<QLabel*> m_topologyValues;
};

}  // namespace tessary
