// Where the window's message boxes come up: over the main window, or over the dialog they
// speak of, never alone in the middle of the screen -- also right after a dialog or a long
// command's progress window has closed, before the window system has made the main window
// active again.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <functional>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/test_support.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "ui/command_runner_qt.h"
#include "ui/progress_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// Where a box came up, and over what.
struct BoxPlace {
    QString text;
    QWidget* parent = nullptr;
    QRect geometry;
};

// Arranges to note the next box and close it.
QPointer<QObject> noteNextBox(BoxPlace& place) {
    return whenModal<QMessageBox>([&place](QMessageBox* box) {
        place.text = box->text();
        place.parent = box->parentWidget();
        place.geometry = box->frameGeometry();
        box->accept();
    });
}

// The progress window of the next long command shows at once and stays until it has been seen.
class ShownProgress {
public:
    ShownProgress() : gate_(CommandGate::Point::Start) {
        setCommandGate(&gate_);
        setProgressShowDelay(0);
        whenModal<CProgressDlg>([this](CProgressDlg*) { gate_.open(); }, ModalAnswer::Once, AnswerCloses::Later);
    }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;
    ~ShownProgress() {
        setCommandGate(nullptr);
        gate_.open();
        setProgressShowDelay(500);
    }

private:
    CommandGate gate_;
};

}  // namespace

class MessageBoxesTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void boxesComeUpOverTheMainWindow_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("open, after its progress") << "open";
        QTest::newRow("export, after its progress") << "export";
    }

    void boxesComeUpOverTheMainWindow() {
        QFETCH(QString, command);
        auto app = startApp(fixtures->write("cube.off", kTriangleCubeOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        // Away from the middle of the screen, where a box without a parent comes up.
        frame.setGeometry(20, 40, 520, 400);
        QTRY_COMPARE(frame.geometry().topLeft(), QPoint(20, 40));
        ChooserAnswers choosers;
        BoxPlace place;
        noteNextBox(place);
        {
            ShownProgress progress;
            if (command == "open") {
                choosers.choose(fixtures->write("empty.off", "").toStdString());
                QVERIFY(frame.runCommand(ID_FILE_OPEN));
            } else {
                choosers.choose(fixtures->path("missing/cube.ply").toStdString());
                QVERIFY(frame.runCommand(ID_EXPORT_PLY));
            }
        }
        QVERIFY2(!place.text.isEmpty(), "no box came");
        QCOMPARE(place.parent, static_cast<QWidget*>(&frame));
        QVERIFY2(frame.frameGeometry().contains(place.geometry.center()),
                 qPrintable(QStringLiteral("the box's centre (%1, %2) is off the window")
                                .arg(place.geometry.center().x())
                                .arg(place.geometry.center().y())));
    }
};

TESSARY_WINDOW_TEST_MAIN(MessageBoxesTest)

#include "message_boxes_test.moc"
