/*
 * Edits one material through three colour swatches, a shininess text and a list of presets.
 * m_material is the working copy: a swatch or "Apply" changes it at once, while a typed shininess
 * enters it only in accept. Cancel does not put the earlier colours back, so the caller may take
 * m_material only when DoModal returned Accepted. Combo rows are in name order, not preset order,
 * so a row is turned into a preset through its item data.
 */
#include "ui/material_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/color_swatch.h"
#include "ui/dialog_exchange.h"

namespace tessary {

namespace {

// The preset names in alphabetical order, ignoring case, each with its index.
std::vector<std::pair<QString, int>> sortedPresets() {
    std::vector<std::pair<QString, int>> presets;
    const auto& names = materialPresetNames();
    // The index is paired with the name before sorting, because the position in the list no longer
    // tells the preset afterwards.
    for (int i = 0; i < kMaterialPresetCount; ++i) {
        presets.emplace_back(QString::fromStdString(names[static_cast<std::size_t>(i)]), i);
    }
    // Ignoring case puts "brass" before "Chrome", where a plain comparison would put capitals
    // first. Being stable, the sort leaves names that differ only in case in index order.
    std::stable_sort(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return presets;
}

// Compared as the profile keeps them: a preset chosen in an earlier run comes back from the
// profile as colour words, a little off the preset's own floats.
bool sameAsSaved(const Material& a, const Material& b) {
    // The colours are compared in the packed form the getters return, so small differences between
    // floats that pack alike do not count. Shininess has to match exactly.
    return a.getAmbient() == b.getAmbient() && a.getDiffuse() == b.getDiffuse() && a.getSpecular() == b.getSpecular() &&
           a.getShininess() == b.getShininess();
}

}  // namespace

CMaterialDlg::CMaterialDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set Material"));

    auto* properties = new QGroupBox(QStringLiteral("Properties"), this);
    auto* form = new QFormLayout(properties);
    m_ambientSwatch = addSwatchRow(form, properties, "Ambient:", "ambient");
    m_diffuseSwatch = addSwatchRow(form, properties, "Diffuse:", "diffuse");
    m_specularSwatch = addSwatchRow(form, properties, "Specular:", "specular");
    m_shininessEdit = new QLineEdit(properties);
    m_shininessEdit->setObjectName("shininess");
    m_shininessEdit->setMaximumWidth(90);
    form->addRow(QStringLiteral("Shininess:"), m_shininessEdit);

    auto* preset = new QGroupBox(QStringLiteral("Preset Material"), this);
    auto* presetRow = new QHBoxLayout(preset);
    m_presetCombo = new QComboBox(preset);
    m_presetCombo->setObjectName("preset");
    auto* apply = new QPushButton(QStringLiteral("Apply"), preset);
    apply->setObjectName("apply");
    // Keeps "Apply" from acting as the default button, so that Enter in the shininess edit does
    // not load a preset over what was typed.
    apply->setAutoDefault(false);
    presetRow->addWidget(m_presetCombo, 1);
    presetRow->addWidget(apply);

    connect(apply, &QPushButton::clicked, this, &CMaterialDlg::onApply);
    connect(m_ambientSwatch, &QPushButton::clicked, this, &CMaterialDlg::onAmbientSwatch);
    connect(m_diffuseSwatch, &QPushButton::clicked, this, &CMaterialDlg::onDiffuseSwatch);
    connect(m_specularSwatch, &QPushButton::clicked, this, &CMaterialDlg::onSpecularSwatch);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(properties);
    layout->addWidget(preset);
    layout->addWidget(buttons);
    // Holds the dialog at the size its contents ask for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The list opens on the preset the material being edited is, or on no entry when it is none
// of them; it applies nothing until "Apply" is pressed.
int CMaterialDlg::DoModal() {
    m_shininess = m_material.getShininess();
    showFloat(m_shininessEdit, m_shininess);
    // The list is rebuilt on each run; without clearing, a second DoModal would show every preset
    // twice.
    m_presetCombo->clear();
    for (const auto& [name, index] : sortedPresets()) {
        m_presetCombo->addItem(name, index);
    }
    // A combo box selects its first entry by itself when filled, so the selection is removed
    // before looking for a match; otherwise a material that is no preset would appear as the first
    // one.
    m_presetCombo->setCurrentIndex(-1);
    for (int row = 0; row < m_presetCombo->count(); ++row) {
        // Builds each preset from its index to compare it with the edited material. The search
        // ends at the first match, so of two equal presets the one earlier in the alphabet is
        // selected.
        if (sameAsSaved(Material(static_cast<unsigned>(m_presetCombo->itemData(row).toInt())), m_material)) {
            m_presetCombo->setCurrentIndex(row);
            break;
        }
    }
    paintSwatches();
    return exec();
}

void CMaterialDlg::accept() {
    float shininess = 0.0f;
    // The limits are 0 and 128. A refused text returns before m_shininess and m_material's
    // shininess are touched, and the dialog stays open.
    if (!readFloatInRange(this, m_shininessEdit, 0.0f, 128.0f, shininess)) {
        return;
    }
    m_shininess = shininess;
    m_material.setShininess(m_shininess);
    QDialog::accept();
}

void CMaterialDlg::onApply() {
    const int row = m_presetCombo->currentIndex();
    // The row is -1 while no preset is selected, and then there is nothing to apply.
    if (row < 0) {
        return;
    }
    m_material.applyPreset(static_cast<unsigned>(m_presetCombo->itemData(row).toInt()));
    // The preset replaces colours and shininess together, so the swatches and the edit are both
    // refreshed; a shininess typed but not yet accepted is overwritten.
    paintSwatches();
    m_shininess = m_material.getShininess();
    showFloat(m_shininessEdit, m_shininess);
}

void CMaterialDlg::paintSwatches() {
    m_ambientSwatch->paintSwatch(m_material.getAmbient());
    m_diffuseSwatch->paintSwatch(m_material.getDiffuse());
    m_specularSwatch->paintSwatch(m_material.getSpecular());
}

void CMaterialDlg::onAmbientSwatch() {
    // The swatch editor works on a copy, which is stored only when it returns true. The other two
    // swatch handlers follow the same pattern.
    PackedColor c = m_material.getAmbient();
    if (editSwatchColor(*m_ambientSwatch, c)) {
        m_material.setAmbient(c);
    }
}

void CMaterialDlg::onDiffuseSwatch() {
    PackedColor c = m_material.getDiffuse();
    if (editSwatchColor(*m_diffuseSwatch, c)) {
        m_material.setDiffuse(c);
    }
}

void CMaterialDlg::onSpecularSwatch() {
    PackedColor c = m_material.getSpecular();
    if (editSwatchColor(*m_specularSwatch, c)) {
        m_material.setSpecular(c);
    }
}

}  // namespace tessary
