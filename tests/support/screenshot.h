#pragma once
// With TESSARY_TEST_SCREENSHOTS set to a folder, a window test saves the whole screen there
// as NAME.png at the moments worth looking at; otherwise nothing happens. A window that has
// just been shown (`shown`) is waited for until the X server has put it on the screen.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

namespace tessary::test {

inline void screenshotIfAsked(const QString& name, QWidget* shown = nullptr) {
    const QString folder = qEnvironmentVariable("TESSARY_TEST_SCREENSHOTS");
    if (folder.isEmpty() || QGuiApplication::primaryScreen() == nullptr) {
        return;
    }
    if (shown != nullptr) {
        (void)QTest::qWaitForWindowExposed(shown);
        shown->repaint();
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace tessary::test
