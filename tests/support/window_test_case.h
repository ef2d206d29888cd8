#pragma once
// The frame of every window test program: TESSARY_WINDOW_TEST_MAIN(Class) makes main(), and
// a test class derived from WindowTestCase starts each test as a first run, with no settings
// left by the test before it and a fresh scratch folder.

#include <QApplication>
#include <QObject>
#include <QTest>
#include <memory>
#include <type_traits>

#include "support/window_fixtures.h"

namespace tessary::test {

// The settings the program keeps between runs, all removed.
void clearSettings();

class WindowTestCase : public QObject {
    Q_OBJECT

protected:
    // What a test class adds to the start of each of its tests, after the settings are cleared.
    virtual void prepare() {}

    std::unique_ptr<Fixtures> fixtures;

private slots:
    void init();
    void cleanup();
};

// Around making the application: the view's surface format before, numbers in the C locale
// after.
void beforeApplication();
void afterApplication();

// False, with a message, when the test class has an init() or cleanup() of its own: that would
// hide the one that clears the settings.
bool keepsTheSharedStart(const QObject& test);

template <typename TestClass>
int runWindowTests(int argc, char** argv) {
    static_assert(std::is_base_of_v<WindowTestCase, TestClass>, "a window test class derives from WindowTestCase");
    beforeApplication();
    QApplication application(argc, argv);
    afterApplication();
    TestClass test;
    if (!keepsTheSharedStart(test)) {
        return 1;
    }
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tessary::test

#define TESSARY_WINDOW_TEST_MAIN(TestClass)                          \
    int main(int argc, char** argv) {                                \
        return tessary::test::runWindowTests<TestClass>(argc, argv); \
    }
