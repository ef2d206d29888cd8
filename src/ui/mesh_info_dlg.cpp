/*
 * Shows prepared texts about a mesh in four groups of read-only labels. The constructor builds the
 * labels, setInfo only stores strings, and DoModal copies the strings into the labels before it
 * opens the dialog, so setInfo has to come first. The topology rows are not written out by name
 * here: they are made from meshStatsLines and later filled by position, which requires m_topology
 * to keep the same order as those lines.
 */
#include "ui/mesh_info_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "document/mesh_info.h"

namespace tessary {

namespace {

QLabel* addValue(QFormLayout* form, QWidget* parent, const char* label, const char* name) {
    auto* value = new QLabel(parent);
    value->setObjectName(QString::fromLatin1(name));
    // Lets the user select a figure with the mouse and copy it, which a plain label does not
    // allow.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The labels are still empty when built; the minimum keeps the value column from shrinking
    // around short texts.
    value->setMinimumWidth(170);
    form->addRow(QString::fromLatin1(label), value);
    return value;
}

}  // namespace

CMeshInfoDlg::CMeshInfoDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mesh Information"));

    auto* counts = new QGroupBox(QStringLiteral("Counts"), this);
    auto* countsForm = new QFormLayout(counts);
    m_vertices = addValue(countsForm, counts, "Vertices:", "vertices");
    m_faces = addValue(countsForm, counts, "Faces:", "faces");
    m_edges = addValue(countsForm, counts, "Edges:", "edges");

    auto* box = new QGroupBox(QStringLiteral("Bounding Box"), this);
    auto* boxForm = new QFormLayout(box);
    m_minCorner = addValue(boxForm, box, "Min Corner:", "minCorner");
    m_maxCorner = addValue(boxForm, box, "Max Corner:", "maxCorner");
    m_center = addValue(boxForm, box, "Center:", "center");
    m_centroid = addValue(boxForm, box, "Centroid:", "centroid");

    auto* kind = new QGroupBox(QStringLiteral("Mesh"), this);
    auto* kindForm = new QFormLayout(kind);
    m_kind = addValue(kindForm, kind, "Kind:", "kind");
    m_closed = addValue(kindForm, kind, "Closed:", "closed");
    m_regular = addValue(kindForm, kind, "Regular:", "regular");
    m_colors = addValue(kindForm, kind, "Colors:", "colors");

    // The labels are the figures' own, so that the dialog and --stats cannot drift apart.
    auto* topology = new QGroupBox(QStringLiteral("Topology"), this);
    auto* topologyForm = new QFormLayout(topology);
    // A default MeshStats is enough here because only the labels are used; its values are ignored,
    // and the real ones arrive through m_topology.
    for (const auto& [label, value] : meshStatsLines(MeshStats{})) {
        const std::string name = "topology " + label;
        // The temporary label text lives until the call ends, and addValue copies both strings
        // into QStrings, so no pointer is kept.
        auto* field = addValue(topologyForm, topology, (label + ":").c_str(), name.c_str());
        // Position i here belongs to line i of meshStatsLines, and DoModal relies on that when it
        // fills the rows.
        m_topologyValues.push_back(field);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // The topology stands beside the rest: one column of all four groups was taller than the
    // window at its first size, and came up over its menu bar.
    auto* left = new QVBoxLayout;
    left->addWidget(counts);
    left->addWidget(box);
    left->addWidget(kind);
    // The stretch takes up the spare height below the groups, so both columns start at the top
    // even when one is shorter.
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(topology);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // The dialog follows the size its contents need, so longer texts set in DoModal widen it,
    // while the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Copies every text out of info, so info need not outlive the call. The labels do not change until
// DoModal runs.
void CMeshInfoDlg::setInfo(const MeshInfoText& info) {
    m_strVertices = info.vertices;
    m_strFaces = info.faces;
    m_strEdges = info.edges;
    m_strMinCorner = info.minCorner;
    m_strMaxCorner = info.maxCorner;
    m_strCenter = info.center;
    m_strCentroid = info.centroid;
    m_strKind = info.kind;
    m_strClosed = info.closed;
    m_strRegular = info.regular;
    m_strColors = info.colors;
    m_topology = info.topology;
}

int CMeshInfoDlg::DoModal() {
    m_vertices->setText(QString::fromStdString(m_strVertices));
    m_faces->setText(QString::fromStdString(m_strFaces));
    m_edges->setText(QString::fromStdString(m_strEdges));
    m_minCorner->setText(QString::fromStdString(m_strMinCorner));
    m_maxCorner->setText(QString::fromStdString(m_strMaxCorner));
    m_center->setText(QString::fromStdString(m_strCenter));
    m_centroid->setText(QString::fromStdString(m_strCentroid));
    m_kind->setText(QString::fromStdString(m_strKind));
    m_closed->setText(QString::fromStdString(m_strClosed));
    m_regular->setText(QString::fromStdString(m_strRegular));
    m_colors->setText(QString::fromStdString(m_strColors));
    for (std::size_t i = 0; i < m_topologyValues.size(); ++i) {
        // Pairs by position and does not compare labels. With three rows and two values the third
        // row is blanked, which also removes a text left from an earlier run; values beyond the
        // last row are not shown.
        m_topologyValues[i]->setText(i < m_topology.size() ? QString::fromStdString(m_topology[i].second) : QString());
    }
    return exec();
}

}  // namespace tessary
