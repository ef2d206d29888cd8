// The value prompts and the transform dialog, driven through their edits and buttons.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "support/dialog_driver.h"
#include "ui/integer_value_dlg.h"
#include "ui/real_value_dlg.h"
#include "ui/transform_dlg.h"

using namespace tessary;
using namespace tessary::test;

// Checks the integer prompt, the real-number prompt and the transform dialog for what they show,
// what they store on OK and which texts they refuse. In each case whenModal queues the user's part
// first, and DoModal() then runs it in a nested event loop. For a refusal, pressOkExpectingMessage
// answers the message box from a second queued action and hands back its text, after which Cancel
// ends the dialog that stayed open. The stored fields are compared after DoModal() returns.
class ValuePromptsTest : public QObject {
    Q_OBJECT
private slots:
    void integerPromptShowsFieldsAndReadsValueBack() {
        CIntegerValueDlg dlg;
        dlg.m_strCaption = "Decimate Mesh";
        dlg.m_strPrompt = "Line one\n\nLine three";
        dlg.m_nValue = 12;
        QString shownValue, shownPrompt, shownTitle;
        whenModal<CIntegerValueDlg>([&](CIntegerValueDlg* d) {
            shownValue = editText(d, "value");
            shownPrompt = d->findChild<QLabel*>("prompt")->text();
            shownTitle = d->windowTitle();
            // The blanks around 7 must be ignored when the value is read.
            typeInto(d, "value", " 7 ");
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(shownTitle, QStringLiteral("Decimate Mesh"));
        QCOMPARE(shownPrompt, QStringLiteral("Line one\n\nLine three"));
        QCOMPARE(shownValue, QStringLiteral("12"));
        QCOMPARE(dlg.m_nValue, 7);
    }

    // Each refused text keeps the dialog open with the message and the focus on the edit;
    // the value is untouched until a valid OK.
    void integerPromptRefusesWhatIsNotAnInteger() {
        // The empty text leaves the edit blank. 12x and 0x10 start with digits, so a parser that
        // stops at the first bad character would wrongly take 12 and 0. 99999999999 is all digits
        // but exceeds the largest 32-bit int, 2147483647, and gets the same message.
        const char* refused[] = {"", "abc", "2.5", "12x", "99999999999", "0x10"};
        for (const char* text : refused) {
            CIntegerValueDlg dlg;
            dlg.m_nValue = 5;
            QString message;
            bool stayedOpen = false, focused = false;
            whenModal<CIntegerValueDlg>([&](CIntegerValueDlg* d) {
                typeInto(d, "value", QString::fromLatin1(text));
                message = pressOkExpectingMessage(d);
                stayedOpen = d->isVisible();
                // focusWidget() is asked of the dialog itself, so it names the child that holds
                // focus within it even if the window is not the active one.
                focused = d->focusWidget() == d->findChild<QLineEdit*>("value");
                pressCancel(d);
            });
            QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
            // Passing the text names the input that failed, which the loop would otherwise hide.
            QVERIFY2(stayedOpen && focused, text);
            QCOMPARE(message, QStringLiteral("Please enter an integer."));
            QCOMPARE(dlg.m_nValue, 5);
        }
    }

    void realPromptShowsFifteenDigitsAndParsesWithoutLocale() {
        // A user locale with a decimal comma must not change how numbers read or print.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CRealValueDlg dlg;
        dlg.m_value = 0.1 + 0.2;  // 0.30000000000000004: 15 digits show 0.3
        QString shown;
        whenModal<CRealValueDlg>([&](CRealValueDlg* d) {
            shown = editText(d, "value");
            // Covers the sign, the decimal point and the exponent in one text. Under the German
            // locale a point is a group separator, so a parser that followed the default locale
            // would not read this as -0.00125.
            typeInto(d, "value", "-1.25e-3");
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(shown, QStringLiteral("0.3"));
        QCOMPARE(dlg.m_value, -1.25e-3);
    }

    void realPromptRefusesCommasAndNonFiniteValues() {
        // nan and inf are texts that common parsers accept as doubles, and 1e999 overflows, the
        // largest double being about 1.8e308. All of them must be refused like the malformed
        // texts, with the same message.
        for (const char* text : {"0,5", "nan", "inf", "1e999", "--1"}) {
            CRealValueDlg dlg;
            dlg.m_value = 2.0;
            QString message;
            whenModal<CRealValueDlg>([&](CRealValueDlg* d) {
                typeInto(d, "value", QString::fromLatin1(text));
                message = pressOkExpectingMessage(d);
                pressCancel(d);
            });
            QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
            QVERIFY2(message == QStringLiteral("Please enter a number."), text);
            QCOMPARE(dlg.m_value, 2.0);
        }
    }

    void transformDialogShowsAndReadsAllTwelveFields() {
        CTransformDlg dlg;
        // The identity matrix. The translation is not set, so the zeros expected for tx and tz are
        // the dialog's defaults.
        dlg.m_matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        QStringList shown;
        whenModal<CTransformDlg>([&](CTransformDlg* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Enter Transformation"));
            // A sample of six edits is read and three others are retyped; the two whole-array
            // comparisons at the end cover the cells not touched.
            for (const char* n : {"m00", "m01", "m11", "m22", "tx", "tz"}) {
                shown << editText(d, n);
            }
            typeInto(d, "m01", "2");
            typeInto(d, "m20", "-0.5");
            typeInto(d, "ty", "3.25");
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(shown, QStringList({"1", "0", "1", "1", "0", "0"}));
        // The cells are stored row by row, so a cell's index is 3 * row + column: m01 is index 1
        // and m20 is index 6. The arrays are compared exactly, which works because 2, -0.5 and
        // 3.25 have exact binary forms.
        const std::array<double, 9> m{1, 2, 0, 0, 1, 0, -0.5, 0, 1};
        QCOMPARE(dlg.m_matrix, m);
        // The extra parentheses keep the commas in the type and the braces from splitting the
        // macro's argument.
        QVERIFY((dlg.m_translation == std::array<double, 3>{0, 3.25, 0}));
    }

    // A bad cell anywhere keeps the dialog open with the focus on that cell, and no field
    // changes, not even the valid ones typed before it.
    void transformDialogRefusesABadCell() {
        CTransformDlg dlg;
        QString message;
        bool focused = false;
        whenModal<CTransformDlg>([&](CTransformDlg* d) {
            // A valid cell ahead of the bad one: if the dialog stored cells while still parsing, 4
            // would end up in m_matrix[0].
            typeInto(d, "m00", "4");
            typeInto(d, "m12", "x");
            message = pressOkExpectingMessage(d);
            focused = d->focusWidget() == d->findChild<QLineEdit*>("m12");
            pressCancel(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
        QCOMPARE(message, QStringLiteral("Please enter a number."));
        QVERIFY(focused);
        // m_matrix was never filled in, so 0 is the dialog's initial value for this cell.
        QCOMPARE(dlg.m_matrix[0], 0.0);
    }
};

#include "value_prompts_test.moc"

QObject* makeValuePromptsTest() {
    return new ValuePromptsTest;
}
