/*
 * Builds the light dialog once in the constructor, then moves values between the public fields and
 * the controls on each run. DoModal loads the controls from the fields, so the caller must set the
 * fields before calling it. Type and position go back to the fields only in accept, after all
 * three coordinates have parsed, while each picked colour goes into m_colors straight away.
 */
#include "ui/lighting_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/color_swatch.h"
#include "ui/dialog_exchange.h"

namespace tessary {

namespace {

// The parent owns the edit, so the returned pointer is only for access and must not be deleted.
// The object name lets findChild locate the edit.
QLineEdit* addEdit(QFormLayout* form, QWidget* parent, const char* label, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(90);
    form->addRow(QString::fromLatin1(label), edit);
    return edit;
}

}  // namespace

CLightingDlg::CLightingDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Change Lighting Settings"));

    auto* color = new QGroupBox(QStringLiteral("Color"), this);
    auto* colorForm = new QFormLayout(color);
    m_ambientSwatch = addSwatchRow(colorForm, color, "Ambient:", "ambient");
    m_diffuseSwatch = addSwatchRow(colorForm, color, "Diffuse:", "diffuse");
    m_specularSwatch = addSwatchRow(colorForm, color, "Specular:", "specular");

    auto* type = new QGroupBox(QStringLiteral("Type"), this);
    auto* typeBox = new QVBoxLayout(type);
    m_pointButton = new QRadioButton(QStringLiteral("Point"), type);
    m_pointButton->setObjectName("point");
    m_directionalButton = new QRadioButton(QStringLiteral("Directional"), type);
    m_directionalButton->setObjectName("directional");
    typeBox->addWidget(m_pointButton);
    typeBox->addWidget(m_directionalButton);
    typeBox->addStretch();
    // One exclusive group; it starts with neither button checked, which is how a type of -1
    // shows.
    auto* group = new QButtonGroup(this);
    // The ids equal the m_lightType values, but DoModal and accept work on the buttons themselves,
    // so a new type needs a change there as well as here.
    group->addButton(m_pointButton, 0);
    group->addButton(m_directionalButton, 1);

    auto* position = new QGroupBox(QStringLiteral("Position"), this);
    auto* positionForm = new QFormLayout(position);
    m_posXEdit = addEdit(positionForm, position, "X:", "x");
    m_posYEdit = addEdit(positionForm, position, "Y:", "y");
    m_posZEdit = addEdit(positionForm, position, "Z:", "z");

    connect(m_ambientSwatch, &QPushButton::clicked, this, &CLightingDlg::onAmbientSwatch);
    connect(m_diffuseSwatch, &QPushButton::clicked, this, &CLightingDlg::onDiffuseSwatch);
    connect(m_specularSwatch, &QPushButton::clicked, this, &CLightingDlg::onSpecularSwatch);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so this connection reaches the override below and OK cannot skip
    // the checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // This layout and the next are made without a parent; addLayout hands each to the layout
    // around it, which then owns it.
    auto* right = new QVBoxLayout;
    right->addWidget(type);
    right->addWidget(position);
    auto* groups = new QHBoxLayout;
    groups->addWidget(color);
    groups->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // Ties the dialog to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CLightingDlg::DoModal() {
    m_ambientSwatch->paintSwatch(m_colors.getAmbient());
    m_diffuseSwatch->paintSwatch(m_colors.getDiffuse());
    m_specularSwatch->paintSwatch(m_colors.getSpecular());
    m_pointButton->setChecked(m_lightType == 0);
    m_directionalButton->setChecked(m_lightType == 1);
    showDouble(m_posXEdit, m_posX);
    showDouble(m_posYEdit, m_posY);
    showDouble(m_posZEdit, m_posZ);
    return exec();
}

void CLightingDlg::accept() {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The || stops at the first refused edit, so the user sees one message at a time and the focus
    // stays on that edit. Reading into locals keeps the position whole: with a good X and a bad Y,
    // m_posX still holds its old value.
    if (!readDouble(this, m_posXEdit, x) || !readDouble(this, m_posYEdit, y) || !readDouble(this, m_posZEdit, z)) {
        return;
    }
    // With neither button checked the type goes back as -1, so a light opened without a type can
    // be confirmed without gaining one.
    m_lightType = m_pointButton->isChecked() ? 0 : m_directionalButton->isChecked() ? 1 : -1;
    m_posX = x;
    m_posY = y;
    m_posZ = z;
    QDialog::accept();
}

// The colours change at once, as the user picks them; Cancel on the whole dialog still
// leaves the light alone because the caller copies them back only after OK.
void CLightingDlg::onAmbientSwatch() {
    // The edit works on a copy, which is stored only when editSwatchColor returns true.
    PackedColor c = m_colors.getAmbient();
    if (editSwatchColor(*m_ambientSwatch, c)) {
        m_colors.setAmbient(c);
    }
}

void CLightingDlg::onDiffuseSwatch() {
    PackedColor c = m_colors.getDiffuse();
    if (editSwatchColor(*m_diffuseSwatch, c)) {
        m_colors.setDiffuse(c);
    }
}

void CLightingDlg::onSpecularSwatch() {
    PackedColor c = m_colors.getSpecular();
    if (editSwatchColor(*m_specularSwatch, c)) {
        m_colors.setSpecular(c);
    }
}

}  // namespace tessary
