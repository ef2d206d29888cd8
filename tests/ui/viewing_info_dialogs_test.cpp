// The viewing-parameters dialog with its two refusals, and the mesh information dialog.
#include <QLabel>
#include <QTest>

#include "document/mesh_info.h"
#include "support/dialog_driver.h"
#include "support/test_support.h"
#include "ui/mesh_info_dlg.h"
#include "ui/viewing_dlg.h"

// Checks the viewing dialog and the mesh information dialog through queued actions, and calls the
// viewing rules directly without a window. The dialog tests cover showing, parsing and refusing
// text, while whether the numbers make a usable view is tested on checkViewingParameters, with one
// table row per case. Vector3 is registered as a metatype because the table's columns and QFETCH
// pass values through Qt's type system; the macro has to stand at global scope, before the first
// use.
Q_DECLARE_METATYPE(tessary::Vector3)

using namespace tessary;
using namespace tessary::test;

class ViewingInfoDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void viewingDialogShowsAndReadsTheTwelveFields() {
        CViewingDlg dlg;
        dlg.m_fromZ = 4.0;
        dlg.m_upY = 1.0;
        dlg.m_nearPlane = 0.1;
        dlg.m_farPlane = 20.0;
        dlg.m_viewAngle = 45.0;
        // One third has no finite decimal form, so the edit shows where the digits are cut:
        // fifteen threes.
        dlg.m_atX = 1.0 / 3.0;
        QStringList shown;
        whenModal<CViewingDlg>([&](CViewingDlg* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Set Viewing Parameters"));
            for (const char* n : {"fromZ", "upY", "nearPlane", "farPlane", "viewAngle", "atX"}) {
                shown << editText(d, n);
            }
            typeInto(d, "atY", "2");
            typeInto(d, "viewAngle", "30");
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(shown, QStringList({"4", "1", "0.1", "20", "45", "0.333333333333333"}));
        QCOMPARE(dlg.m_atY, 2.0);
        QCOMPARE(dlg.m_viewAngle, 30.0);
        // A field that was not retyped must survive the trip through its text unchanged.
        QCOMPARE(dlg.m_fromZ, 4.0);
        // Shown with 15 digits, read back as shown.
        QCOMPARE(dlg.m_atX, 0.333333333333333);
    }

    void viewingDialogRefusesAFieldThatIsNotANumber() {
        CViewingDlg dlg;
        QString message;
        bool focused = false;
        whenModal<CViewingDlg>([&](CViewingDlg* d) {
            typeInto(d, "farPlane", "far");
            // The other edits keep their defaults, which must parse, or the focus would land on a
            // different field.
            message = pressOkExpectingMessage(d);
            focused = d->focusWidget() == d->findChild<QLineEdit*>("farPlane");
            pressCancel(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
        QCOMPARE(message, QStringLiteral("Please enter a number."));
        QVERIFY(focused);
    }

    void viewingParametersAreChecked_data() {
        QTest::addColumn<Vector3>("from");
        QTest::addColumn<Vector3>("at");
        QTest::addColumn<Vector3>("up");
        // The enum travels as an int, and the test casts the function's result the same way before
        // comparing.
        QTest::addColumn<int>("problem");
        const int none = int(ViewingProblem::None);
        const int close = int(ViewingProblem::PointsTooClose);
        const int parallel = int(ViewingProblem::UpAlongSight);
        QTest::newRow("default view") << Vector3(0, 0, 4) << Vector3(0, 0, 0) << Vector3(0, 1, 0) << none;
        // Together with the next row this pins the least distance: 0.05 itself is allowed and
        // 0.049 is not.
        QTest::newRow("0.05 apart") << Vector3(0, 0, 0.05) << Vector3(0, 0, 0) << Vector3(0, 1, 0) << none;
        QTest::newRow("0.049 apart") << Vector3(0, 0, 0.049) << Vector3(0, 0, 0) << Vector3(0, 1, 0) << close;
        QTest::newRow("equal points") << Vector3(1, 2, 3) << Vector3(1, 2, 3) << Vector3(0, 1, 0) << close;
        QTest::newRow("up along sight") << Vector3(0, 0, 4) << Vector3(0, 0, 0) << Vector3(0, 0, 3) << parallel;
        // An up vector pointing the opposite way is as unusable as one along the sight, so the
        // sign of the cosine must not matter.
        QTest::newRow("up against sight") << Vector3(0, 0, 4) << Vector3(0, 0, 0) << Vector3(0, 0, -1) << parallel;
        // cos = 0.99999 exactly is still accepted: 0.0044721 is sqrt(1/0.99999^2 - 1) rounded up.
        QTest::newRow("nearly parallel, accepted")
            << Vector3(0, 0, 4) << Vector3(0, 0, 0) << Vector3(0.0044722, 0, 1) << none;
        // Here the cosine is 1 / sqrt(1 + 0.004^2), about 0.999992, which is above 0.99999 and so
        // counts as parallel.
        QTest::newRow("nearly parallel, refused")
            << Vector3(0, 0, 4) << Vector3(0, 0, 0) << Vector3(0.004, 0, 1) << parallel;
        // This up vector lies along the sight, yet it is accepted: at a length of 0.00005 it is
        // too short for the parallel rule to apply.
        QTest::newRow("tiny up passes") << Vector3(0, 0, 4) << Vector3(0, 0, 0) << Vector3(0, 0, 0.00005) << none;
    }

    void viewingParametersAreChecked() {
        QFETCH(Vector3, from);
        QFETCH(Vector3, at);
        QFETCH(Vector3, up);
        QFETCH(int, problem);
        // checkViewingParameters may change up in place, so the entered vector is kept for the
        // comparisons below.
        const Vector3 entered = up;
        QCOMPARE(int(checkViewingParameters(from, at, up)), problem);
        // For example, the refused (0, 0, 3) must still have length 3 and not come back scaled to
        // 1.
        if (problem != int(ViewingProblem::None)) {
            QCOMPARE(up, entered);  // a refusal leaves everything as entered
        } else if (entered.length() > 0.0001) {
            // An accepted up vector comes back with unit length. The row with (0.0044722, 0, 1) is
            // the one that shows it, its length being about 1.00001 on entry. The tiny vector is
            // left out by the 0.0001 limit above.
            QCOMPARE_LT(std::abs(up.length() - 1.0), 1e-12);
        }
    }

    void refusalTexts() {
        QCOMPARE(QString::fromLatin1(viewingProblemText(ViewingProblem::PointsTooClose)),
                 QStringLiteral("The From point and the At point need to be further apart."));
        QCOMPARE(QString::fromLatin1(viewingProblemText(ViewingProblem::UpAlongSight)),
                 QStringLiteral("The Up vector cannot be parallel to the line of sight."));
    }

    void meshInfoForTheUnitCube() {
        Mesh cube;
        buildUnitCube(cube);
        CMeshInfoDlg dlg;
        // The text is computed from the mesh before the dialog runs, so the labels are already
        // filled when the action reads them.
        dlg.setInfo(meshInfoText(cube));
        QStringList shown;
        whenModal<CMeshInfoDlg>([&](CMeshInfoDlg* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Mesh Information"));
            for (const char* n : {"vertices", "faces", "edges", "minCorner", "maxCorner", "center", "centroid"}) {
                shown << d->findChild<QLabel*>(QString::fromLatin1(n))->text();
            }
            pressOk(d);
        });
        dlg.DoModal();
        // Faces are counted as the cube's six squares, not as triangles, and an edge shared by two
        // faces counts once: 6 * 4 / 2 = 12. Coordinates are shown with three decimals. The center
        // and the centroid coincide for a cube, so this case does not tell them apart.
        QCOMPARE(shown, QStringList({"8", "6", "12", "(0.000, 0.000, 0.000)", "(1.000, 1.000, 1.000)",
                                     "(0.500, 0.500, 0.500)", "(0.500, 0.500, 0.500)"}));
    }
};

#include "viewing_info_dialogs_test.moc"

// The caller receives an object without a parent and so has to manage its lifetime.
QObject* makeViewingInfoDialogsTest() {
    return new ViewingInfoDialogsTest;
}
