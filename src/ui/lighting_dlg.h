#pragma once
// "Change Lighting Settings": the three colours of the light (as swatches), its type and
// its position. The caller fills the fields from the light, runs the dialog, and after OK
// copies them back (w = 1 for "Point", 0 for "Directional").

#include <QDialog>

#include "scene/material.h"

class QLineEdit;
class QRadioButton;

namespace tessary {

class ColorSwatch;

class CLightingDlg : public QDialog {
    Q_OBJECT
public:
    // Only the three colours are used; their alphas are not shown.
    Material m_colors;
    // 0 "Point", 1 "Directional", -1 neither button selected.
    int m_lightType = -1;
    double m_posX = 0.0;
    double m_posY = 0.0;
    double m_posZ = 0.0;

    explicit CLightingDlg(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

private:
    void onAmbientSwatch();
    void onDiffuseSwatch();
    void onSpecularSwatch();

    ColorSwatch* m_ambientSwatch;
    ColorSwatch* m_diffuseSwatch;
    ColorSwatch* m_specularSwatch;
    QRadioButton* m_pointButton;
    QRadioButton* m_directionalButton;
    QLineEdit* m_posXEdit;
    QLineEdit* m_posYEdit;
    QLineEdit* m_posZEdit;
};

}  // namespace tessary
