// The window's commands as the table makes them: one action per command, and the keys an
// item names are the keys that run it.
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/main_frame.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"

using namespace tessary;
using namespace tessary::test;

namespace {

void collectItems(const QMenu* menu, QList<QAction*>& items) {
    for (QAction* a : menu->actions()) {
        if (a->menu() != nullptr) {
            collectItems(a->menu(), items);
        } else if (!a->isSeparator()) {
            items << a;
        }
    }
}

QList<QAction*> menuItems(CMainFrame& frame) {
    QList<QAction*> items;
    for (QAction* top : frame.menuBar()->actions()) {
        collectItems(top->menu(), items);
    }
    return items;
}

}  // namespace

class CommandTableTest : public WindowTestCase {
    Q_OBJECT

private slots:
    // A repeated id would leave one of its items running the other's handler.
    void everyItemIsTheOnlyActionOfItsCommand() {
        auto app = startApp();
        QVERIFY(app);
        for (QAction* item : menuItems(app->frame())) {
            const unsigned id = item->data().toUInt();
            QVERIFY2(app->frame().action(id) == item,
                     qPrintable(item->text() + " shares its id " + QString::number(id)));
        }
    }

    // The name after the tab is the first shortcut's, mnemonic aside; the keypad's names are
    // the frame's own keys and no shortcut.
    void theKeysAnItemNamesAreItsShortcuts() {
        auto app = startApp();
        QVERIFY(app);
        int named = 0;
        for (QAction* item : menuItems(app->frame())) {
            const QString label = item->text().section('\t', 1).remove('&');
            const QList<QKeySequence> keys = item->shortcuts();
            if (label.contains(QStringLiteral("Num+"))) {
                QVERIFY2(keys.isEmpty(), qPrintable(item->text()));
                continue;
            }
            const QString first = keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::PortableText);
            QCOMPARE(label, first);
            named += keys.isEmpty() ? 0 : 1;
        }
        QVERIFY2(named >= 10, qPrintable(QString::number(named) + " items with keys"));
    }
};

TESSARY_WINDOW_TEST_MAIN(CommandTableTest)

#include "command_table_test.moc"
