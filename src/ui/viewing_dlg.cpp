/*
 * Builds the camera dialog, moves its numbers between members and edits, and holds the checks that
 * decide whether they can be used. The constructor files each edit in m_edits under its Field
 * index, and fieldAt maps the same index to the member, so loading and storing are plain loops.
 * DoModal copies the members into the edits and runs the dialog; accept reads them into a local
 * array, checks it and only then writes the members. The check functions need no dialog and can be
 * called on their own.
 */
#include "ui/viewing_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/dialog_exchange.h"

namespace tessary {

namespace {

// The order is shared by m_edits and the table in fieldAt, so all three must change together. X, Y
// and Z of a point must stay consecutive because pointGroup fills three slots from the first.
// FieldCount is 12, the size of m_edits.
enum Field { AtX, AtY, AtZ, Far, FromX, FromY, FromZ, Near, UpX, UpY, UpZ, Angle, FieldCount };

// Wide enough for the longest text a value is shown with (15 significant digits, a sign, a
// point and a three-digit exponent), so that no leading digit scrolls out of sight.
int editWidthForValues(const QLineEdit* edit) {
    const QFontMetrics metrics = edit->fontMetrics();
    const int text = metrics.horizontalAdvance(QStringLiteral("-8.88888888888888e-888"));
    // The frame and margins a line edit adds around its text, as its own size hint counts them.
    const int chrome = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    // The floor of 8 pixels keeps some room when a style's size hint leaves little or even a
    // negative remainder.
    return text + std::max(chrome, 8);
}

QLineEdit* addEdit(QFormLayout* form, QWidget* parent, const char* label, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(editWidthForValues(edit));
    form->addRow(QString::fromLatin1(label), edit);
    return edit;
}

// `edits` points to the first of three consecutive slots. Object names join prefix and axis, so
// "from" and "X" give "fromX".
QGroupBox* pointGroup(QWidget* parent, const char* title, const char* prefix, QLineEdit** edits) {
    auto* group = new QGroupBox(QString::fromLatin1(title), parent);
    auto* form = new QFormLayout(group);
    const char* labels[3] = {"X:", "Y:", "Z:"};
    const char* axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = std::string(prefix) + axes[i];
        edits[i] = addEdit(form, group, labels[i], name.c_str());
    }
    return group;
}

}  // namespace

CViewingDlg::CViewingDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set Viewing Parameters"));

    QGroupBox* from = pointGroup(this, "From Point", "from", &m_edits[FromX]);
    QGroupBox* at = pointGroup(this, "At Point", "at", &m_edits[AtX]);
    QGroupBox* up = pointGroup(this, "Up Vector", "up", &m_edits[UpX]);

    auto* other = new QGroupBox(QStringLiteral("Other Properties"), this);
    auto* otherForm = new QFormLayout(other);
    m_edits[Near] = addEdit(otherForm, other, "Near Plane:", "nearPlane");
    m_edits[Far] = addEdit(otherForm, other, "Far Plane:", "farPlane");
    m_edits[Angle] = addEdit(otherForm, other, "View Angle:", "viewAngle");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so OK still reaches the override below with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(from, 0, 0);
    grid->addWidget(at, 0, 1);
    grid->addWidget(up, 1, 0);
    grid->addWidget(other, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The entries must follow Field order: index 3 is Far, so the fourth is m_farPlane. The index is
// not checked and must be from 0 to FieldCount - 1.
double* CViewingDlg::fieldAt(int i) {
    double* fields[FieldCount] = {&m_atX,   &m_atY,       &m_atZ, &m_farPlane, &m_fromX, &m_fromY,
                                  &m_fromZ, &m_nearPlane, &m_upX, &m_upY,      &m_upZ,   &m_viewAngle};
    return fields[i];
}

// Returns exec()'s result. Cancel leaves the members as the caller set them, since only accept
// writes them.
int CViewingDlg::DoModal() {
    for (int i = 0; i < FieldCount; ++i) {
        showDouble(m_edits[i], *fieldAt(i));
    }
    m_edits[FromX]->setFocus();
    return exec();
}

// Read in field order; nothing changes until every edit holds a number and the eye, target
// and up make a camera. A refused camera keeps the dialog open with what was typed.
void CViewingDlg::accept() {
    double values[FieldCount];
    for (int i = 0; i < FieldCount; ++i) {
        if (!readDouble(this, m_edits[i], values[i])) {
            return;
        }
    }
    const Vector3 from(values[FromX], values[FromY], values[FromZ]);
    const Vector3 at(values[AtX], values[AtY], values[AtZ]);
    // Not const, because the check normalises it on success. That result stays local: the members
    // receive the up vector as typed.
    Vector3 up(values[UpX], values[UpY], values[UpZ]);
    const ViewingProblem problem = checkViewingParameters(from, at, up);
    if (problem != ViewingProblem::None) {
        QMessageBox::warning(this, QStringLiteral("Tessary"), QString::fromLatin1(viewingProblemText(problem)));
        // Points too close send the user to the From X edit, a parallel up vector to the Up X
        // edit.
        QLineEdit* culprit = m_edits[problem == ViewingProblem::PointsTooClose ? FromX : UpX];
        culprit->setFocus();
        culprit->selectAll();
        return;
    }
    if (!checkClippingPlanes(values[Near], values[Far])) {
        QMessageBox::warning(this, QStringLiteral("Tessary"), QString::fromLatin1(kClippingPlanesText));
        m_edits[Near]->setFocus();
        m_edits[Near]->selectAll();
        return;
    }
    if (!checkViewAngle(values[Angle])) {
        QMessageBox::warning(this, QStringLiteral("Tessary"), QString::fromLatin1(kViewAngleText));
        m_edits[Angle]->setFocus();
        m_edits[Angle]->selectAll();
        return;
    }
    // Reached only after every check has passed, so the members never hold a mix of old and new
    // values.
    for (int i = 0; i < FieldCount; ++i) {
        *fieldAt(i) = values[i];
    }
    QDialog::accept();
}

// Equal planes are refused: 5 and 5 fail, 0.1 and 10 pass. A NaN fails too, as its comparisons are
// false.
bool checkClippingPlanes(double nearPlane, double farPlane) {
    return nearPlane > 0.0 && nearPlane < farPlane;
}

bool checkViewAngle(double degrees) {
    return degrees > 0.0 && degrees < 180.0;
}

ViewingProblem checkViewingParameters(const Vector3& from, const Vector3& at, Vector3& up) {
    Vector3 u = up;
    u.normalize();
    Vector3 sight = from - at;
    const double distance = sight.normalizeAndLength();
    // The distance goes first because the test below needs a sight line of usable length. Exactly
    // 0.05 is accepted.
    if (distance < 0.05) {
        return ViewingProblem::PointsTooClose;
    }
    // For unit vectors the dot product is the cosine of the angle between them, so 0.99999 refuses
    // an up vector within about 0.26 degrees of the line. fabs catches the opposite direction as
    // well.
    if (std::fabs(sight.dot(u)) > 0.99999) {
        return ViewingProblem::UpAlongSight;
    }
    // Written only on success, so a refused `up` stays as the caller passed it.
    up = u;
    return ViewingProblem::None;
}

const char* viewingProblemText(ViewingProblem problem) {
    switch (problem) {
        case ViewingProblem::PointsTooClose:
            return kPointsTooCloseText;
        case ViewingProblem::UpAlongSight:
            return kUpAlongSightText;
        case ViewingProblem::None:
            break;
    }
    // None has no message and yields an empty string rather than a null pointer.
    return "";
}

}  // namespace tessary
