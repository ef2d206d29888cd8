// Export > Image... and Edit > Copy Image from the real window: the size offered, pictures
// drawn at a size of their own (PNG and bitmap alike, and as the command line draws them),
// the transparent background, the fixed sentences of a failure, and the clipboard.
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <cstdlib>
#include <functional>

#include "app/main_frame.h"
#include "support/dialog_driver.h"
#include "support/picture_files.h"
#include "support/test_support.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "ui/image_export_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

std::unique_ptr<CTessaryApp> startWithMesh(const char* name) {
    return startApp(QString::fromStdString(sharedMeshPath(name)));
}

struct DialogSeen {
    bool shown = false;
    QString width;
    QString height;
    bool transparencyEnabled = false;
};

// Runs Export > Image... with `path` chosen; the dialog gets `width` x `height` typed (an
// empty text keeps what it offers) and the transparency box set, then OK.
DialogSeen exportPicture(CTessaryApp& app, const std::string& path, const QString& width = {},
                         const QString& height = {}, bool transparent = false) {
    ChooserAnswers chooser;
    chooser.choose(path);
    DialogSeen seen;
    whenModal<CImageExportDlg>([&](CImageExportDlg* d) {
        seen.shown = true;
        seen.width = editText(d, "width");
        seen.height = editText(d, "height");
        auto* box = d->findChild<QCheckBox*>("transparent");
        seen.transparencyEnabled = box->isEnabled();
        screenshotIfAsked(QStringLiteral("image-export-dialog"), d);
        if (!width.isEmpty()) {
            typeInto(d, "width", width);
        }
        if (!height.isEmpty()) {
            typeInto(d, "height", height);
        }
        box->setChecked(transparent);
        pressOk(d);
    });
    app.frame().runCommand(ID_EXPORT_PICTURE);
    return seen;
}

const unsigned char* pixelAt(const Picture& p, int x, int y) {
    return &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
}

}  // namespace

class PictureExportTest : public WindowTestCase {
    Q_OBJECT
    void prepare() override { failOnUnexpectedModalWindows(); }

private slots:

    // At the size offered (the view's), the picture is the one Image to BMP writes; and a
    // bitmap chosen here at that size is that very file.
    void offersTheViewsSizeAndDrawsWhatTheWindowShows() {
        auto app = startWithMesh("gv-icosa.off");
        QVERIFY(app);
        CTessaryView& view = app->view();
        view.repaint();
        ScratchDir dir;
        QVERIFY(view.exportImage(dir.file("window.bmp")));
        const DialogSeen seen = exportPicture(*app, dir.file("window.png"));
        QVERIFY(seen.shown);
        QCOMPARE(seen.width, QString::number(view.m_clientWidth));
        QCOMPARE(seen.height, QString::number(view.m_clientHeight));
        QVERIFY(seen.transparencyEnabled);
        const auto png = readPngFile(dir.file("window.png"));
        const auto bitmap = readBitmapFile(dir.file("window.bmp"));
        QVERIFY(png && bitmap);
        QVERIFY(sameColours(*png, *bitmap));
        QVERIFY(!exportPicture(*app, dir.file("again.bmp")).transparencyEnabled);
        QCOMPARE(readFile(dir.file("again.bmp")), readFile(dir.file("window.bmp")));
    }

    // Drawn at 3000 x 2000, not scaled up from the window: a PNG and a bitmap of that size
    // hold the same pixels, and they are the command line's picture at that size.
    void largePicturesAreDrawnAtTheirSize() {
        auto app = startWithMesh("gv-icosa.off");
        QVERIFY(app);
        ScratchDir dir;
        exportPicture(*app, dir.file("big.png"), "3000", "2000");
        exportPicture(*app, dir.file("big.bmp"), "3000", "2000");
        const std::string command = "env -u DISPLAY '" TESSARY_CLI_PATH "' '" + sharedMeshPath("gv-icosa.off") +
                                    "' --snapshot '" + dir.file("cli.png") + "' --size 3000x2000";
        QCOMPARE(std::system(command.c_str()), 0);
        const auto png = readPngFile(dir.file("big.png"));
        const auto bitmap = readBitmapFile(dir.file("big.bmp"));
        const auto cli = readPngFile(dir.file("cli.png"));
        QVERIFY(png && bitmap && cli);
        QCOMPARE(png->width, 3000);
        QCOMPARE(png->height, 2000);
        QVERIFY(sameColours(*png, *bitmap));
        QVERIFY(sameColours(*png, *cli));
        // The window keeps its own size and picture afterwards.
        QCOMPARE(picture(*app).size(), QSize(app->view().m_clientWidth, app->view().m_clientHeight));
        QVERIFY(centrePixel(picture(*app)) != qRgb(192, 192, 192));
    }

    void transparentBackgroundLeavesTheMeshOpaque() {
        auto app = startWithMesh("gv-icosa.off");
        QVERIFY(app);
        ScratchDir dir;
        exportPicture(*app, dir.file("clear.png"), "300", "200", true);
        exportPicture(*app, dir.file("solid.png"), "300", "200", false);
        const auto clear = readPngFile(dir.file("clear.png"));
        const auto solid = readPngFile(dir.file("solid.png"));
        QVERIFY(clear && solid);
        int transparent = 0;
        int opaque = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const unsigned char* c = pixelAt(*clear, x, y);
                const unsigned char* s = pixelAt(*solid, x, y);
                QCOMPARE(int(s[3]), 255);
                const bool background = s[0] == 192 && s[1] == 192 && s[2] == 192;
                // Background pixels are see-through; every other pixel is the mesh, opaque
                // and in the colour the opaque picture has there.
                if (background) {
                    QCOMPARE(int(c[3]), 0);
                    ++transparent;
                } else {
                    QCOMPARE(int(c[3]), 255);
                    QVERIFY(c[0] == s[0] && c[1] == s[1] && c[2] == s[2]);
                    ++opaque;
                }
            }
        }
        QCOMPARE(int(pixelAt(*clear, 0, 0)[3]), 0);
        QCOMPARE(int(pixelAt(*clear, 150, 100)[3]), 255);
        QVERIFY(transparent > 1000 && opaque > 1000);
        // The window's own background stays opaque grey.
        QCOMPARE(picture(*app).pixel(0, 0), qRgb(192, 192, 192));
    }

    void failuresSayWhatAndWhere_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("PNG") << "missing/shot.png"
                             << "Error exporting image to file.";
        QTest::newRow("JPEG") << "missing/shot.jpg"
                              << "Error exporting image to file.";
        QTest::newRow("bitmap") << "missing/shot.bmp"
                                << "Error exporting image to bitmap.";
    }

    void failuresSayWhatAndWhere() {
        QFETCH(QString, name);
        QFETCH(QString, sentence);
        auto app = startWithMesh("gv-tetra.off");
        QVERIFY(app);
        ScratchDir dir;
        const std::string path = dir.file(name.toStdString());
        answerNextMessageBox();
        exportPicture(*app, path, "64", "48");
        const QStringList lines = takeAnsweredText().split('\n');
        QCOMPARE(lines.first(), sentence);
        QVERIFY(lines.size() == 3 && lines[2].contains(QString::fromStdString(path)));
        QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.file("missing"))));
    }

    void cancelWritesNothing() {
        auto app = startWithMesh("gv-tetra.off");
        QVERIFY(app);
        ScratchDir dir;
        ChooserAnswers chooser;
        chooser.choose(dir.file("never.png"));
        whenModal<CImageExportDlg>([](CImageExportDlg* d) { pressCancel(d); });
        app->frame().runCommand(ID_EXPORT_PICTURE);
        QCOMPARE(chooser.requests.size(), std::size_t(1));
        QCOMPARE(chooser.requests[0].defaultExtension, std::string("png"));
        QCOMPARE(chooser.requests[0].caption, std::string("Export Image"));
        QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.file("never.png"))));
    }

    void copyImagePutsTheViewOnTheClipboard() {
        auto app = startWithMesh("gv-icosa.off");
        QVERIFY(app);
        QGuiApplication::clipboard()->clear();
        app->frame().runCommand(ID_EDIT_COPY_IMAGE);
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!copied.isNull());
        const QImage shown = picture(*app);
        QCOMPARE(copied.size(), shown.size());
        QCOMPARE(copied, shown);
        QVERIFY(centrePixel(copied) != qRgb(192, 192, 192));
    }
};

TESSARY_WINDOW_TEST_MAIN(PictureExportTest)
#include "picture_export_test.moc"
