// Until the window's own services are linked here: the colour chooser as a plain Qt colour
// dialog, so that swatch clicks open a real modal chooser the tests can drive.
#include <QApplication>
#include <QColorDialog>

#include "app/framework/ui_services.h"

namespace tessary {

bool chooseColor(std::uint32_t& packed) {
    const QColor initial(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF));
    QColorDialog dialog(initial, QApplication::activeModalWidget());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QColor c = dialog.currentColor();
    packed = std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
    return true;
}

}  // namespace tessary
