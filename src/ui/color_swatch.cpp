#include "ui/color_swatch.h"

#include <QFormLayout>
#include <QPainter>
#include <QPixmap>

#include "ui/ui_services.h"

namespace tessary {

ColorSwatch::ColorSwatch(QWidget* parent) : QPushButton(parent) {
    setFixedSize(56, 26);
    setAutoDefault(false);
    setDefault(false);
    refreshIcon();
}

void ColorSwatch::paintSwatch(PackedColor color) {
    color_ = color & 0x00FFFFFFu;
    refreshIcon();
}

// The colour fills the button's face but for a small native margin, framed so that a colour
// close to the dialog's own background still shows where the swatch is.
void ColorSwatch::refreshIcon() {
    const QSize face(40, 14);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(face * ratio);
    pixmap.setDevicePixelRatio(ratio);
    const QColor solid(static_cast<int>(color_ & 0xFF), static_cast<int>((color_ >> 8) & 0xFF),
                       static_cast<int>((color_ >> 16) & 0xFF));
    pixmap.fill(solid);
    QPainter painter(&pixmap);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(QRectF(0, 0, face.width() - 1, face.height() - 1));
    painter.end();
    setIcon(QIcon(pixmap));
    setIconSize(face);
}

ColorSwatch* addSwatchRow(QFormLayout* form, QWidget* parent, const char* label, const char* name) {
    auto* swatch = new ColorSwatch(parent);
    swatch->setObjectName(QString::fromLatin1(name));
    // "Ambient:" gives "Ambient Color".
    QString caption = QString::fromLatin1(label);
    if (caption.endsWith(':')) {
        caption.chop(1);
    }
    swatch->setCaption(caption + QStringLiteral(" Color"));
    form->addRow(QString::fromLatin1(label), swatch);
    return swatch;
}

bool editSwatchColor(ColorSwatch& swatch, PackedColor& color) {
    PackedColor chosen = color;
    if (!chooseColor(chosen, swatch.caption().toStdString())) {
        return false;
    }
    color = chosen;
    swatch.paintSwatch(chosen);
    return true;
}

}  // namespace tessary
