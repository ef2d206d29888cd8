#pragma once
// "Set Material": the three colours of one material as swatches, its shininess, and the
// preset list with "Apply". The caller copies the model's material into m_material, runs the
// dialog, and after OK takes m_material back (its shininess set from the edit).

#include <QDialog>

#include "scene/material.h"

class QComboBox;
class QLineEdit;

namespace tessary {

class ColorSwatch;

class CMaterialDlg : public QDialog {
    Q_OBJECT
public:
    Material m_material;
    // The preset names, sorted alphabetically, each carrying its preset index as item data.
    QComboBox* m_presetCombo;
    float m_shininess = 0.0f;

    explicit CMaterialDlg(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

private:
    void onApply();
    void onAmbientSwatch();
    void onDiffuseSwatch();
    void onSpecularSwatch();
    void paintSwatches();

    ColorSwatch* m_ambientSwatch;
    ColorSwatch* m_diffuseSwatch;
    ColorSwatch* m_specularSwatch;
    QLineEdit* m_shininessEdit;
};

}  // namespace tessary
