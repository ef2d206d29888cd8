// The Smooth dialog, driven through its method box and iterations edit.
#include <QComboBox>
#include <QTest>

#include "support/dialog_driver.h"
#include "ui/smooth_dlg.h"

using namespace tessary;
using namespace tessary::test;

// Checks that the Smooth dialog shows its fields, stores edits on OK and keeps its fields when a
// count is refused. Each dialog gets an action queued by whenModal, which works the widgets inside
// the event loop of DoModal(); the comparisons of the results follow once that call returns.
class SmoothDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheFieldsAndReadsThemBack() {
        CSmoothDlg dlg;
        dlg.m_method = SmoothingMethod::Taubin;
        dlg.m_nIterations = 7;
        QString shownIterations;
        int shownMethod = -1;
        whenModal<CSmoothDlg>([&](CSmoothDlg* d) {
            shownIterations = editText(d, "iterations");
            shownMethod = d->findChild<QComboBox*>("method")->currentIndex();
            // Taubin was shown as index 1, so index 0 is a real change and must come back as
            // Laplacian. The order of the box's entries therefore has to match this mapping.
            d->findChild<QComboBox*>("method")->setCurrentIndex(0);
            typeInto(d, "iterations", " 25 ");
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(shownIterations, QStringLiteral("7"));
        QCOMPARE(shownMethod, 1);
        QCOMPARE(dlg.m_nIterations, 25);
        QCOMPARE(dlg.m_method, SmoothingMethod::Laplacian);
    }

    // A count the command would refuse keeps the dialog open and the fields as they were.
    void refusesIterationsOutOfRange() {
        // 0 and 100001 lie just outside the accepted range at either end. 2.5 is inside it but is
        // no integer, so it gets the parse message instead.
        const struct {
            const char* text;
            const char* message;
        } cases[] = {
            {"0", "Enter a number of iterations from 1 to 100000."},
            {"100001", "Enter a number of iterations from 1 to 100000."},
            {"2.5", "Please enter an integer."},
        };
        for (const auto& c : cases) {
            CSmoothDlg dlg;
            dlg.m_method = SmoothingMethod::Taubin;
            QString message;
            whenModal<CSmoothDlg>([&](CSmoothDlg* d) {
                // A valid change made next to the bad count: it must be dropped too, which the
                // check for Taubin below proves.
                d->findChild<QComboBox*>("method")->setCurrentIndex(0);
                typeInto(d, "iterations", QString::fromLatin1(c.text));
                message = pressOkExpectingMessage(d);
                pressCancel(d);
            });
            QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
            QCOMPARE(message, QString::fromLatin1(c.message));
            // The test never sets the count, so 10 is the dialog's own default and changes here if
            // that does.
            QCOMPARE(dlg.m_nIterations, 10);
            QCOMPARE(dlg.m_method, SmoothingMethod::Taubin);
        }
    }
};

#include "smooth_dialog_test.moc"

QObject* makeSmoothDialogTest() {
    return new SmoothDialogTest;
}
