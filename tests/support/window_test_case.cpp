/*
 * Gives each window test cleared settings and a new scratch folder before prepare() runs, and sets
 * up what must surround the making of the QApplication.
 */
#include "support/window_test_case.h"

#include <QMetaObject>
#include <QSettings>
#include <QSurfaceFormat>
#include <clocale>

#include "viewer/tessary_view.h"

namespace tessary::test {

void clearSettings() {
    QSettings("Quillworks", "Tessary").clear();
}

void WindowTestCase::init() {
    clearSettings();
    fixtures = std::make_unique<Fixtures>();
    prepare();
}

void WindowTestCase::cleanup() {
    fixtures.reset();
}

bool keepsTheSharedStart(const QObject& test) {
    const int shared = WindowTestCase::staticMetaObject.methodCount();
    for (const char* slot : {"init()", "cleanup()"}) {
        // Method indices continue from base to derived class, and the lookup starts at the most
        // derived one. An index at or above the base's count therefore means the test class
        // declares the slot itself.
        if (test.metaObject()->indexOfMethod(slot) >= shared) {
            qCritical("%s declares %s: put what it adds to each test in prepare()", test.metaObject()->className(),
                      slot);
            return false;
        }
    }
    return true;
}

void beforeApplication() {
    QSurfaceFormat::setDefaultFormat(CTessaryView::surfaceFormat());
}

void afterApplication() {
    // On Unix, QApplication adopts the user's locale, where printf and strtod may expect a decimal
    // comma.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace tessary::test
