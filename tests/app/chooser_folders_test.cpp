// Where the file choosers start, from the real window: beside the current document until a
// folder has been chosen for that kind of file, then in the folder last chosen for it (Open,
// Save As and each export apart), also in the next run of the program; Save As starts beside
// the document it saves. The chooser itself shows each file's size, kind and date whole.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// The folder the chooser of `command` starts in, answered with `answer` (or cancelled).
QString startFolderOf(CMainFrame& frame, unsigned command, const QString& answer = QString()) {
    ChooserAnswers choosers;
    answer.isEmpty() ? choosers.cancel() : choosers.choose(answer.toStdString());
    frame.runCommand(command);
    return choosers.requests.size() == 1 ? QString::fromStdString(choosers.requests[0].folder)
                                         : QStringLiteral("(%1 requests)").arg(choosers.requests.size());
}

}  // namespace

class ChooserFoldersTest : public WindowTestCase {
    Q_OBJECT

protected:
    void prepare() override {
        for (const char* folder : {"first", "second", "exports", "saved"}) {
            QVERIFY(QDir().mkpath(fixtures->path(folder)));
        }
    }

private slots:
    void choosersStartInTheLastFolderOfTheirKindOrBesideTheDocument() {
        const QString first = fixtures->path("first");
        const QString second = fixtures->path("second");
        const QString exports = fixtures->path("exports");
        const QString saved = fixtures->path("saved");
        const QString secondMesh = fixtures->write("second/other.off", kTriangleCubeOff);
        auto app = startApp(fixtures->write("first/cube.off", kTriangleCubeOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();

        // Nothing chosen yet: beside the document; a cancelled chooser remembers nothing.
        QCOMPARE(startFolderOf(frame, ID_FILE_OPEN), first);
        QCOMPARE(startFolderOf(frame, ID_FILE_OPEN, secondMesh), first);
        QCOMPARE(startFolderOf(frame, ID_FILE_OPEN), second);

        // Each export by itself: PLY remembers its folder, OBJ still starts beside the document.
        QCOMPARE(startFolderOf(frame, ID_EXPORT_PLY, exports + "/out.ply"), second);
        QCOMPARE(startFolderOf(frame, ID_EXPORT_PLY), exports);
        QCOMPARE(startFolderOf(frame, ID_EXPORT_OBJ), second);
        QCOMPARE(startFolderOf(frame, ID_EXPORT_IMAGE, exports + "/picture.bmp"), second);
        QCOMPARE(startFolderOf(frame, ID_EXPORT_IMAGE), exports);

        // Save As of an OFF file starts beside it, wherever the last Save As went.
        QCOMPARE(startFolderOf(frame, ID_FILE_SAVE_AS, saved + "/copy.off"), second);
        QCOMPARE(QFileInfo(QString::fromStdString(app->document().GetPathName())).absolutePath(), saved);
        QCOMPARE(startFolderOf(frame, ID_FILE_SAVE_AS), saved);

        // The next run of the program remembers, and a folder that is gone is passed over.
        app.reset();
        auto again = startApp(saved + "/copy.off");
        QVERIFY(again);
        QCOMPARE(startFolderOf(again->frame(), ID_FILE_OPEN), second);
        QCOMPARE(startFolderOf(again->frame(), ID_EXPORT_PLY), exports);
        QVERIFY(QDir(second).removeRecursively());
        QCOMPARE(startFolderOf(again->frame(), ID_FILE_OPEN), saved);
    }

    // The columns after the names' fit what the listing shows ("12.70 MiB", "plain text
    // document", the date with its year), in the Open chooser and in a save chooser.
    void choosersShowTheColumnsOfTheirListingWhole() {
        auto app = startApp(fixtures->write("first/a mesh with a long enough name.off", kTriangleCubeOff));
        QVERIFY(app);
        for (const unsigned command : {unsigned(ID_FILE_OPEN), unsigned(ID_FILE_SAVE_AS)}) {
            QStringList cut{QStringLiteral("never listed")};
            whenModal<QFileDialog>([&cut](QFileDialog* chooser) {
                auto* tree = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
                QVERIFY(tree != nullptr);
                const QAbstractItemView& view = *tree;
                const auto columnsCut = [&] {
                    cut.clear();
                    if (tree->model()->rowCount(tree->rootIndex()) == 0) {
                        cut << QStringLiteral("no rows");
                    }
                    for (int column = 1; column < tree->header()->count(); ++column) {
                        if (tree->header()->sectionSize(column) < view.sizeHintForColumn(column)) {
                            cut << tree->model()->headerData(column, Qt::Horizontal).toString();
                        }
                    }
                    return !cut.isEmpty();
                };
                QTRY_VERIFY(!columnsCut());
                chooser->reject();
            });
            app->frame().runCommand(command);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        }
    }
};

TESSARY_WINDOW_TEST_MAIN(ChooserFoldersTest)

#include "chooser_folders_test.moc"
