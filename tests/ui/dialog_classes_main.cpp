// Runs the dialog-class tests in one application.
#include <QApplication>
#include <QTest>

#include <memory>

#include "support/dialog_driver.h"

// Each factory returns a new test object that the loop in main takes over.
QObject* makeValuePromptsTest();
QObject* makeAppearanceDialogsTest();
QObject* makeViewingInfoDialogsTest();
QObject* makeSmoothDialogTest();
QObject* makeImageExportDialogTest();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set up before the first test runs, so that it covers all of them.
    tessary::test::failOnUnexpectedModalWindows();
    int failures = 0;
    for (auto make : {makeValuePromptsTest, makeAppearanceDialogsTest, makeViewingInfoDialogsTest, makeSmoothDialogTest,
                      makeImageExportDialogTest}) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    // The summed failures are reduced to 0 or 1, since a large count might not survive as an exit
    // status.
    return failures == 0 ? 0 : 1;
}
