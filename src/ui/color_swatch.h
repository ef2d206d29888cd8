#pragma once
// A colour swatch of the material and lighting dialogs: a push button filled with one solid
// colour. A click asks the dialog to edit that colour; the dialog opens the colour chooser
// and, when the user confirms, paints the swatch again with the chosen word.

#include <QPushButton>

class QFormLayout;

#include "scene/material.h"

namespace tessary {

class ColorSwatch : public QPushButton {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    // Shows the colour (0x00BBGGRR; the top byte is ignored).
    void paintSwatch(PackedColor color);
    PackedColor color() const { return color_; }
    // The colour chooser's caption for this swatch ("Ambient Color").
    void setCaption(const QString& caption) { caption_ = caption; }
    const QString& caption() const { return caption_; }

private:
    void refreshIcon();

    PackedColor color_ = 0;
    QString caption_ = QStringLiteral("Color");
};

// A labelled swatch row of a form ("Ambient:" and its swatch), found by `name` in tests.
ColorSwatch* addSwatchRow(QFormLayout* form, QWidget* parent, const char* label, const char* name);

// The chooser opened on `color`; true and the new word on OK, false and `color` unchanged on
// Cancel. Shared by the swatch handlers of both dialogs.
bool editSwatchColor(ColorSwatch& swatch, PackedColor& color);

}  // namespace tessary
