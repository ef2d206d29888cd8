// The image dialog on its own: the size it offers and reads back, the sides it refuses, and
// the transparency box that only a format with alpha enables.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "support/dialog_driver.h"
#include "ui/image_export_dlg.h"

using namespace tessary;
using namespace tessary::test;

// Checks the image export dialog by running it modally and working its widgets as a user would. A
// test fills the dialog's fields and queues an action with whenModal before it calls DoModal(),
// which blocks until the action presses OK or Cancel. The action records what it sees in locals
// captured by reference, and the test compares these and the dialog's fields once DoModal() has
// returned. The action has to be queued first, because nothing after DoModal() runs while the
// dialog is open.
class ImageExportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheSizeAndReadsTheUsersBack() {
        CImageExportDlg dlg;
        dlg.m_nWidth = 800;
        dlg.m_nHeight = 577;
        dlg.m_strFileName = "cube.png";
        QString shownWidth, shownHeight, shownFile;
        // Starts false so that an action that never ran fails the check below.
        // m_bTransparencyAvailable is not set here, so the test also relies on its default
        // enabling the box.
        bool boxEnabled = false;
        whenModal<CImageExportDlg>([&](CImageExportDlg* d) {
            shownWidth = editText(d, "width");
            shownHeight = editText(d, "height");
            shownFile = d->findChild<QLabel*>("file")->text();
            auto* box = d->findChild<QCheckBox*>("transparent");
            boxEnabled = box->isEnabled();
            typeInto(d, "width", "3000");
            // The blanks around 2000 must be ignored on reading. Height is typed after width and
            // the width must still read back as 3000, so one edit may not rescale the other.
            typeInto(d, "height", " 2000 ");
            box->setChecked(true);
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(shownWidth, QStringLiteral("800"));
        QCOMPARE(shownHeight, QStringLiteral("577"));
        QCOMPARE(shownFile, QStringLiteral("cube.png"));
        QVERIFY(boxEnabled);
        QCOMPARE(dlg.m_nWidth, 3000);
        QCOMPARE(dlg.m_nHeight, 2000);
        QVERIFY(dlg.m_bTransparent);
    }

    // Each refused side keeps the dialog open with the range and the focus on that edit;
    // nothing is stored until a valid OK.
    void refusesSidesOutsideTheRange_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("Enter a size from 1 to 8,192 pixels.");
        QTest::newRow("zero width") << "width"
                                    << "0" << range;
        // One past the limit of 8192. Like 0 and -4 it parses as an integer and gets the range
        // message, while 12px fails to parse and gets the other text.
        QTest::newRow("width past the largest") << "width"
                                                << "8193" << range;
        QTest::newRow("negative height") << "height"
                                         << "-4" << range;
        QTest::newRow("height not a number") << "height"
                                             << "12px" << QStringLiteral("Please enter an integer.");
    }

    void refusesSidesOutsideTheRange() {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        CImageExportDlg dlg;
        // Both sides start valid and different, so the typed text alone causes the refusal, and a
        // stored or swapped value shows in the last two checks.
        dlg.m_nWidth = 10;
        dlg.m_nHeight = 20;
        QString shown;
        bool stayedOpen = false, focused = false;
        whenModal<CImageExportDlg>([&](CImageExportDlg* d) {
            typeInto(d, edit.toLatin1().constData(), text);
            shown = pressOkExpectingMessage(d);
            stayedOpen = d->isVisible();
            focused = d->focusWidget() == d->findChild<QLineEdit*>(edit);
            // A refused OK leaves the dialog running, so DoModal() returns only after this Cancel.
            pressCancel(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
        QCOMPARE(shown, message);
        QVERIFY(stayedOpen && focused);
        QCOMPARE(dlg.m_nWidth, 10);
        QCOMPARE(dlg.m_nHeight, 20);
    }

    // A JPEG or bitmap has no alpha: the box is greyed and a transparency asked for earlier
    // does not come back.
    void transparencyNeedsAFormatWithAlpha() {
        CImageExportDlg dlg;
        dlg.m_bTransparencyAvailable = false;
        dlg.m_bTransparent = true;
        // Both start at the value that fails, so the checks below hold only if the action ran and
        // read the box.
        bool enabled = true, checked = true;
        whenModal<CImageExportDlg>([&](CImageExportDlg* d) {
            auto* box = d->findChild<QCheckBox*>("transparent");
            enabled = box->isEnabled();
            checked = box->isChecked();
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QVERIFY(!enabled);
        QVERIFY(!checked);
        QVERIFY(!dlg.m_bTransparent);
    }
};

#include "image_export_dialog_test.moc"

// The object has no parent, so the caller owns it.
QObject* makeImageExportDialogTest() {
    return new ImageExportDialogTest;
}
