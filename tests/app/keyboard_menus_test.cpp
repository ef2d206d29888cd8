// The menus from the keyboard around a long command: Alt and a letter opens a menu, arrows and
// Enter start the command, and once its progress dialog has gone the menus open from the
// keyboard again, with the focus back where it was. The keys go through the window system's
// path (the focus widget, the shortcut map, the open popup), as a user's keys do.
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/test_support.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"
#include "ui/command_runner_qt.h"
#include "ui/progress_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

QMenu* openPopup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The letter a menu text underlines, lower-cased; none for a text without one.
QChar mnemonicOf(const QString& text) {
    for (qsizetype at = text.indexOf('&'); at >= 0 && at + 1 < text.size(); at = text.indexOf('&', at + 2)) {
        if (text[at + 1] != '&') {
            return text[at + 1].toLower();
        }
    }
    return {};
}

// "Menu: letter shared by A and B" for every pair of items in one menu (the menu bar
// included) that underline the same letter, so that the letter only moves between them.
void collectSharedLetters(const QString& where, const QList<QAction*>& actions, QStringList& shared) {
    QHash<QChar, QString> holder;
    for (const QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        const QString text = action->text().section('\t', 0, 0).remove('&');
        const QChar letter = mnemonicOf(action->text().section('\t', 0, 0));
        if (!letter.isNull()) {
            if (holder.contains(letter)) {
                shared << QStringLiteral("%1: '%2' in %3 and %4").arg(where, letter, holder[letter], text);
            } else {
                holder.insert(letter, text);
            }
        }
        if (action->menu() != nullptr) {
            collectSharedLetters(where + QStringLiteral(" > ") + text, action->menu()->actions(), shared);
        }
    }
}

// A key as the window system delivers it, to whichever window has the keyboard.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) {
        target = QApplication::activeWindow();
    }
    QVERIFY2(target != nullptr && target->windowHandle() != nullptr, "no window has the keyboard");
    QTest::keyClick(target->windowHandle(), key, modifiers);
}

// Walks the open popup down to the item named `text`, then presses Enter.
void chooseWithArrows(const QString& text) {
    QMenu* menu = openPopup();
    QVERIFY2(menu != nullptr, "no menu is open");
    for (int step = 0;
         step < menu->actions().size() && (menu->activeAction() == nullptr || menu->activeAction()->text() != text);
         ++step) {
        press(Qt::Key_Down);
    }
    QVERIFY2(menu->activeAction() != nullptr && menu->activeAction()->text() == text, qPrintable(text));
    press(Qt::Key_Return);
}

}  // namespace

class KeyboardMenusTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void menusOpenFromTheKeyboardAfterALongCommand() {
        auto app = startApp(QString::fromStdString(sharedMeshPath("eight.off")));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QWidget* focusBefore = QApplication::focusWidget();
        const int faces = app->document().mesh().faceCount();

        // The worker waits at its start until the progress dialog is up, so the dialog
        // shows whatever the machine's speed.
        CommandGate gate(CommandGate::Point::Start);
        setCommandGate(&gate);
        setProgressShowDelay(0);
        bool progressShown = false;
        whenModal<CProgressDlg>(
            [&](CProgressDlg*) {
                progressShown = true;
                gate.open();
            },
            ModalAnswer::Once, AnswerCloses::Later);
        press(Qt::Key_S, Qt::AltModifier);
        chooseWithArrows(QStringLiteral("&Loop"));
        setCommandGate(nullptr);
        gate.open();
        setProgressShowDelay(500);
        QVERIFY(progressShown);
        QCOMPARE(app->document().mesh().faceCount(), 4 * faces);
        // The X server gives the activation back when it gets to it: a loaded machine can take
        // longer than the usual five seconds, and the bound only decides when to give up.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &frame, 30000);
        QCOMPARE(QApplication::focusWidget(), focusBefore);

        for (const Qt::Key letter : {Qt::Key_E, Qt::Key_V}) {
            press(letter, Qt::AltModifier);
            QMenu* menu = openPopup();
            QVERIFY2(menu != nullptr, "Alt and a letter opened no menu");
            QCOMPARE(menu->title(), letter == Qt::Key_E ? QStringLiteral("&Edit") : QStringLiteral("&View"));
            screenshotIfAsked(QStringLiteral("1-menu-after-loop-") + menu->title().remove('&'), menu);
            press(Qt::Key_Escape);
            press(Qt::Key_Escape);
            QTRY_VERIFY(openPopup() == nullptr);
        }
        QCOMPARE(QApplication::focusWidget(), focusBefore);
    }

    // A letter two items of one menu share only moves between them, so Alt+T, D never opens
    // Decimate. The one pair left is in the menu texts the program has always had.
    void eachMenuLetterChoosesOneItem() {
        auto app = startApp(QString::fromStdString(sharedMeshPath("eight.off")));
        QVERIFY(app);
        QStringList shared;
        collectSharedLetters(QStringLiteral("menu bar"), app->frame().menuBar()->actions(), shared);
        const QStringList expected{QStringLiteral("menu bar > View > Viewing: 's' in Set... and Save")};
        QVERIFY2(shared == expected, qPrintable(shared.join(QStringLiteral("; "))));
    }
};

TESSARY_WINDOW_TEST_MAIN(KeyboardMenusTest)

#include "keyboard_menus_test.moc"
