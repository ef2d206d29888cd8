// Long use of one running window: every file of the sample folder and of the fuzz seeds,
// opened one after another, each followed by commands the menus enable (value prompts
// answered as a user would), with the mesh checked after every step and the process's
// memory no larger at the end than after the first rounds.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "mesh/mesh_validation.h"
#include "support/dialog_driver.h"
#include "support/process_memory.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"
#include "ui/integer_value_dlg.h"
#include "ui/real_value_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;

namespace {

template <typename Records>
bool numberedDensely(const Records& records, int count) {
    auto expected = static_cast<std::uint32_t>(count);
    for (auto id : records) {
        if (id.index() != --expected) {
            return false;
        }
    }
    return expected == 0;
}

}  // namespace
using namespace tessary::test;

namespace {

// The commands that need no file chooser or colour chooser; the value prompts among them are
// answered by the answerer below.
const unsigned kCommands[] = {
    ID_SUBDIVIDE_4SPLIT,
    ID_SUBDIVIDE_9SPLIT,
    ID_SUBDIVIDE_BUTTERFLY,
    ID_SUBDIVIDE_CATMULL_CLARK,
    ID_SUBDIVIDE_DOO_SABIN,
    ID_SUBDIVIDE_LOOP,
    ID_SUBDIVIDE_PN_SPLIT,
    ID_SUBDIVIDE_QUAD_SPLIT,
    ID_TOOLS_TESSELLATE,
    ID_TOOLS_NORMALIZE,
    ID_TOOLS_DECIMATE,
    ID_TOOLS_PERTURB,
    ID_TOOLS_MATRIX_TRANSFORM,
    ID_FILE_REVERT,
    ID_VIEW_WIREFRAME,
    ID_VIEW_SHADED,
    ID_VIEW_SMOOTH,
    ID_LOOKAT_CENTER,
    ID_LOOKAT_CENTROID,
    ID_LOOKAT_ZERO,
    ID_VIEW_LOAD_ONE,
    ID_VIEW_SAVE_TWO,
    ID_VIEW_FREE_CAMERA,
    ID_COLOR_OUTSIDE_DEFAULT,
    ID_LIGHTING_DEFAULT,
    ID_VIEW_LOAD_DEFAULT,
};

void clickOk(QWidget* dialog) {
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
            ok->click();
            return;
        }
    }
    if (auto* dlg = qobject_cast<QDialog*>(dialog)) {
        dlg->accept();
    }
}

void setFirstEdit(QWidget* dialog, const QString& text) {
    if (auto* edit = dialog->findChild<QLineEdit*>()) {
        edit->setText(text);
    }
}

}  // namespace

class RepeatedUseTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void manyFilesAndCommandsInOneWindow();

private:
    CTessaryDoc* doc = nullptr;
    int answered = 0;
};

void RepeatedUseTest::manyFilesAndCommandsInOneWindow() {
    QStringList files;
    for (const QString& dir :
         {QStringLiteral(TESSARY_TEST_DATA_DIR "/meshes"), QStringLiteral(TESSARY_SOURCE_DIR "/fuzz/corpus/open")}) {
        const QStringList names = QDir(dir).entryList({"*.off"}, QDir::Files, QDir::Name);
        QVERIFY2(names.size() >= 10, qPrintable("missing test inputs: fewer than 10 meshes in " + dir));
        for (const QString& name : names) {
            files << QDir(dir).filePath(name);
        }
    }

    auto app = startApp();
    QVERIFY(app != nullptr);
    doc = &app->document();
    CMainFrame& frame = app->frame();

    // Answers whatever modal window comes up: value prompts with modest values, boxes with OK.
    const QPointer<QObject> answerer = whenModal<QWidget>(
        [this](QWidget* modal) {
            ++answered;
            if (qobject_cast<CIntegerValueDlg*>(modal) != nullptr) {
                setFirstEdit(modal, QString::number(doc->mesh().faceCount() / 2));
                clickOk(modal);
            } else if (qobject_cast<CRealValueDlg*>(modal) != nullptr) {
                setFirstEdit(modal, QStringLiteral("0.01"));
                clickOk(modal);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->button(box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok)->click();
            } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                chooser->reject();
            } else {
                clickOk(modal);
            }
            // A prompt that refused its value stays open over its box: leave it as Cancel would.
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible()) {
                dialog->reject();
            }
        },
        ModalAnswer::EveryTime);

    // Each file gets the same commands on every pass, so the passes do the same work and any
    // growth from one pass to the next is memory that was not given back.
    long afterSecondPass = 0;
    long afterLastFullPass = 0;
    for (int round = 0; round < 200; ++round) {
        const QString file = files[round % files.size()];
        std::mt19937 random(static_cast<unsigned>(round % files.size()));
        app->OpenDocumentFile(file);
        for (int step = 0; step < 4 && doc->m_bHasMesh; ++step) {
            if (doc->mesh().faceCount() > 40000) {
                break;  // keep each round quick; the commands' speed is measured elsewhere
            }
            const unsigned id = kCommands[random() % std::size(kCommands)];
            frame.runCommand(id);
            const std::string problem =
                checkMeshInvariants(doc->mesh(), doc->m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural);
            QVERIFY2(
                problem.empty(),
                qPrintable(QString("%1 after command %2: %3").arg(file).arg(id).arg(QString::fromStdString(problem))));
            // The mesh holds only live records: nothing a command made or replaced is left
            // behind in its arrays (records numbered densely from the newest down to 0).
            const Mesh& mesh = doc->mesh();
            QVERIFY(numberedDensely(mesh.vertices(), mesh.vertexCount()));
            QVERIFY(numberedDensely(mesh.halfEdges(), mesh.halfEdgeCount()));
            QVERIFY(numberedDensely(mesh.faces(), mesh.faceCount()));
        }
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.view()->repaint();
        if ((round + 1) % files.size() == 0) {
            const int pass = static_cast<int>((round + 1) / files.size());
            afterLastFullPass = residentKiB();
            qInfo("after pass %d: %ld KiB resident", pass, afterLastFullPass);
            if (pass == 2) {
                afterSecondPass = afterLastFullPass;
            }
        }
    }
    delete answerer.data();
    QCOMPARE_GE(200 / files.size(), 3);
    const long grown = afterLastFullPass - afterSecondPass;
    qInfo("answered %d modal windows; %ld KiB more resident after the last full pass than after the second", answered,
          grown);
#if !defined(__SANITIZE_ADDRESS__)
    // The records are counted exactly above; what is left is the toolkit's and the GL
    // driver's memory, whose allocators keep freed pages in steps of some megabytes.
    QVERIFY2(grown < 48 * 1024, qPrintable(QString("memory grew by %1 KiB from pass to pass").arg(grown)));
#endif
}

TESSARY_WINDOW_TEST_MAIN(RepeatedUseTest)
#include "repeated_use_test.moc"
