#include "support/window_test_case.h"

#include <QSettings>
#include <QSurfaceFormat>
#include <clocale>

#include "viewer/tessary_view.h"

namespace tessary::test {

void clearSettings() { QSettings("Quillworks", "Tessary").clear(); }

void WindowTestCase::init() {
    clearSettings();
    fixtures = std::make_unique<Fixtures>();
    prepare();
}

void WindowTestCase::cleanup() { fixtures.reset(); }

void beforeApplication() { QSurfaceFormat::setDefaultFormat(CTessaryView::surfaceFormat()); }

void afterApplication() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace tessary::test
