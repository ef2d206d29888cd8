// The dialog-driven commands run from the real main window, as a user runs them: the menu
// command, the dialog filled in and confirmed (or cancelled), then what the command left in
// the model, the camera, the light, the profile and the files.
#include <GL/gl.h>

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/main_frame.h"
#include "app/tessary_app.h"
#include "document/history_settings.h"
#include "document/mesh_status_text.h"
#include "io/bitmap_writer.h"
#include "render/model_display_list.h"
#include "support/dialog_driver.h"
#include "support/screenshot.h"
#include "support/test_support.h"
#include "support/vector_printer.h"
#include "support/window_test_case.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "ui/dialog_exchange.h"
#include "ui/file_filter_qt.h"
#include "ui/integer_value_dlg.h"
#include "ui/lighting_dlg.h"
#include "ui/material_dlg.h"
#include "ui/mesh_info_dlg.h"
#include "ui/real_value_dlg.h"
#include "ui/transform_dlg.h"
#include "ui/ui_services.h"
#include "ui/viewing_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// Runs menu commands in the real window and plays the user in the dialogs they open. A handler is
// set up with whenModal before runCommand, since the command returns after its dialog has closed.
// The handler copies what the dialog shows into locals, fills it in and closes it, and the test
// compares the copies and the program's state afterwards. Export and open tests mostly give their
// file names through ChooserAnswers, which also records what was asked. Colours are further
// checked in the stored profile, which outlives a program.
QString sharedMesh(const char* name) {
    return QString::fromStdString(sharedMeshPath(name));
}

// The program started as from the command line, its window shown; null, with a warning, when
// an input file is missing.
std::unique_ptr<CTessaryApp> startProgram(const QStringList& arguments) {
    // Checked before the program starts, so a missing input ends as a warning and a null result
    // and not as the program's own reaction to an unreadable file.
    for (const QString& file : arguments) {
        if (!QFileInfo::exists(file)) {
            qWarning("missing test input: %s", qPrintable(file));
            return nullptr;
        }
    }
    failOnUnexpectedModalWindows();
    auto app = std::make_unique<CTessaryApp>();
    if (!app->InitInstance(arguments, false)) {
        return nullptr;
    }
    // The size is fixed before the window is shown, and the picture tests read the resulting view
    // size instead of assuming one.
    app->frame().resize(420, 360);
    app->frame().show();
    if (!QTest::qWaitForWindowExposed(&app->frame())) {
        return nullptr;
    }
    return app;
}

// Reads the stored value through its own QSettings object, not through the running program. The
// fallback -1 marks an absent key, which tells it apart from a stored 0 such as black.
int profileInt(const char* key, int fallback = -1) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quillworks", "Tessary");
    return settings.value(QStringLiteral("Colors/") + key, fallback).toInt();
}

// The first filter of a request as the chooser shows it.
QString shownFilter(const FileChooserRequest& request) {
    // The Qt filter string joins its entries with ";;"; section 0 is the part before the first of
    // them.
    return qtFileFilter(request.filter).section(QStringLiteral(";;"), 0, 0);
}

// A failed write's box: the fixed sentence first, then the file and the system's reason.
void verifyWriteFailure(const QString& message, const char* sentence, const std::string& path) {
    // The message must split into exactly three lines: the sentence, an empty line, then the path
    // and reason. The checks here return from this helper alone, so the calling test still runs on
    // after a failure.
    const QStringList lines = message.split('\n');
    QCOMPARE(lines.first(), QString::fromUtf8(sentence));
    QVERIFY2(lines.size() == 3 && lines[1].isEmpty(), qPrintable(message));
    QVERIFY2(lines[2].contains(QString::fromStdString(path)), qPrintable(message));
    // The callers name a folder that does not exist, so the system's reason is the text for
    // ENOENT.
    QVERIFY2(lines[2].endsWith(QString::fromUtf8(std::strerror(ENOENT))), qPrintable(message));
}

// Answers the next message box with OK, keeping its text.
QPointer<QObject> answerMessage(QString& text) {
    // The handler keeps a reference to `text`, so the caller's string must live until the box has
    // been answered.
    return whenModal<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
}

}  // namespace

// The tests are written inside the class, and each starts its own program. What can last from one
// program to the next is the stored profile and the files, which some tests use on purpose.
class DialogCommandsTest : public WindowTestCase {
    Q_OBJECT
private slots:

    // --- colours and the profile ---

    void goldWritesItsKeysAndSurvivesARestart() {
        {
            // The first program is destroyed at the end of this block, so the one started after it
            // can know the gold material from the profile alone.
            auto app = startProgram({sharedMesh("gv-icosa.off")});
            QVERIFY(app);
            whenModal<CMaterialDlg>([](CMaterialDlg* d) {
                d->m_presetCombo->setCurrentIndex(d->m_presetCombo->findText("Gold"));
                // Choosing the preset in the list is followed by a click on its apply button; OK
                // then confirms the dialog's colours.
                QTest::mouseClick(d->findChild<QPushButton*>("apply"), Qt::LeftButton);
                pressOk(d);
            });
            app->frame().runCommand(ID_COLOR_OUTSIDE_SET);
            // The key packs the colour with red in the low byte: 1192511 is 0x12323F, so red 63,
            // green 50 and blue 18.
            QCOMPARE(profileInt("OutsideAmbient"), 1192511);
            // Shininess is stored as the bits of the float, not as a rounded number: 1112329421 is
            // 0x424CCCCD, which is 51.2f.
            QCOMPARE(profileInt("OutsideShininess"), 1112329421);
            QCOMPARE(app->document().m_model.getOutsideMaterial().getAmbient(), PackedColor{1192511});
            QVERIFY(!app->document().m_model.listCurrent);  // redrawn with the new material
        }
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        const Material gold(3);
        const Material m = app->document().m_model.getOutsideMaterial();
        for (int i = 0; i < 3; ++i) {
            // A channel goes through the profile as one of 256 steps, so it may come back up to
            // 1/255 away from the preset.
            QCOMPARE_LE(std::abs(m.ambient[i] - gold.ambient[i]), 1.0f / 255.0f);
            QCOMPARE_LE(std::abs(m.diffuse[i] - gold.diffuse[i]), 1.0f / 255.0f);
            QCOMPARE_LE(std::abs(m.specular[i] - gold.specular[i]), 1.0f / 255.0f);
        }
        QCOMPARE(m.ambient[3], 1.0f);
        // Compared exactly, unlike the colours, because the float's bits were stored.
        QCOMPARE(m.getShininess(), 51.2f);
        // The inside material was never touched: still the first-run default.
        QCOMPARE(app->document().m_model.getInsideMaterial().getDiffuse(), PackedColor{178});
    }

    // Ruby is applied inside the dialog before Cancel, so the test covers changes already made in
    // the dialog and not just an untouched one.
    void cancellingTheMaterialDialogChangesNothing() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        const Material before = app->document().m_model.getInsideMaterial();
        whenModal<CMaterialDlg>([](CMaterialDlg* d) {
            d->m_presetCombo->setCurrentIndex(d->m_presetCombo->findText("Ruby"));
            QTest::mouseClick(d->findChild<QPushButton*>("apply"), Qt::LeftButton);
            pressCancel(d);
        });
        app->frame().runCommand(ID_COLOR_INSIDE_SET);
        QCOMPARE(app->document().m_model.getInsideMaterial(), before);
        // -1 means the key is absent: Cancel must not write even the unchanged colour. The check
        // needs a profile without this key at the start.
        QCOMPARE(profileInt("InsideAmbient"), -1);
    }

    void defaultCommandsRestoreAndWriteTheirKeys() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        CTessaryView& view = app->view();
        // Background and outside material are first moved off their defaults, so the commands have
        // something to restore.
        view.m_bgColor = 0x123456;
        app->document().m_model.setOutsideMaterial(Material(5));
        app->frame().runCommand(ID_COLOR_BACKGROUND_DEFAULT);
        app->frame().runCommand(ID_COLOR_OUTSIDE_DEFAULT);
        app->frame().runCommand(ID_COLOR_WIREFRAME_DEFAULT);
        QCOMPARE(view.m_bgColor, PackedColor{0xC0C0C0});
        QCOMPARE(profileInt("BgColor"), 12632256);
        // 11665408 is 0xB20000, a blue of 178, and the specular 11711154 is 0xB2B2B2, a grey of
        // 178.
        QCOMPARE(profileInt("OutsideAmbient"), 11665408);
        QCOMPARE(profileInt("OutsideSpecular"), 11711154);
        // The float bits 0x42480000, which is a shininess of 50.
        QCOMPARE(profileInt("OutsideShininess"), 1112014848);
        // Black is 0, so this also shows that the key was written: an absent key would read as -1.
        QCOMPARE(profileInt("Wireframe"), 0);
        QCOMPARE(app->document().m_model.getOutsideMaterial(), Material(kPresetDefaultOutside));
    }

    void backgroundAndWireframeColoursComeFromTheChooser() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        // Sets up an answer for one colour chooser. The colour is captured by value because the
        // handler runs after this lambda has returned.
        auto choose = [](QColor c) {
            whenModal<QColorDialog>([c](QColorDialog* chooser) {
                chooser->setCurrentColor(c);
                chooser->accept();
            });
        };
        choose(QColor(10, 20, 30));
        app->frame().runCommand(ID_COLOR_BACKGROUND_SET);
        // Red is the low byte: 10, 20, 30 become 0x0A, 0x14 and 0x1E, written from the high end as
        // 0x1E140A.
        QCOMPARE(app->view().m_bgColor, PackedColor{0x1E140A});
        QCOMPARE(profileInt("BgColor"), 0x1E140A);

        // With the wireframe hidden the colour is kept and written, the list stays current.
        Model& model = app->document().m_model;
        model.setFlag(ShowWireframe, false);
        // Drawing brings the display list up to date. Without it the later check that the list
        // stays current would have nothing to show.
        app->view().renderPicture();  // a frame drawn without the wireframe
        QVERIFY(model.listCurrent);
        choose(QColor(255, 0, 0));
        app->frame().runCommand(ID_COLOR_WIREFRAME_SET);
        QCOMPARE(model.getWireColor(), PackedColor{0x0000FF});
        QCOMPARE(profileInt("Wireframe"), 0xFF);
        QVERIFY(model.listCurrent);

        // Cancel leaves both alone.
        whenModal<QColorDialog>([](QColorDialog* chooser) { chooser->reject(); });
        app->frame().runCommand(ID_COLOR_BACKGROUND_SET);
        // The key still holds the colour from the first choice, so the rejected chooser wrote
        // nothing.
        QCOMPARE(profileInt("BgColor"), 0x1E140A);
    }

    // --- lighting ---

    void lightingDialogOpensOnThePointLightAndStoresDirectional() {
        // Opens the lighting dialog twice in one program: first to switch the light to
        // directional, then to see that choice shown again and cancelled.
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        bool point = false;
        QStringList position;
        PackedColor ambient = 0, diffuse = 0;
        whenModal<CLightingDlg>([&](CLightingDlg* d) {
            point = d->findChild<QRadioButton*>("point")->isChecked();
            position << editText(d, "x") << editText(d, "y") << editText(d, "z");
            ambient = d->m_colors.getAmbient();
            diffuse = d->m_colors.getDiffuse();
            // The position fields are left as they are, so the stored light changes in its kind
            // and not in its coordinates.
            QTest::mouseClick(d->findChild<QRadioButton*>("directional"), Qt::LeftButton);
            pressOk(d);
        });
        app->frame().runCommand(ID_LIGHTING_SET);
        QVERIFY(point);
        QCOMPARE(position, QStringList({"0", "0", "1"}));
        QCOMPARE(ambient, PackedColor{0x4C4C4C});  // 0.3 x 255 truncates to 76
        QCOMPARE(diffuse, PackedColor{0xFFFFFF});
        const Light& light = app->view().m_light;
        // The fourth component tells the kind, as in OpenGL: 0 makes the first three a direction,
        // 1 makes them a place. Only this component differs from the default light checked at the
        // end.
        QVERIFY((light.position == std::array<float, 4>{0.0f, 0.0f, 1.0f, 0.0f}));
        // Colours went through as floats: an unchanged OK loses nothing.
        QVERIFY((light.ambient == std::array<float, 4>{0.3f, 0.3f, 0.3f, 1.0f}));

        // The dialog now opens on "Directional"; cancelling after a colour pick keeps the light.
        bool directional = false;
        whenModal<CLightingDlg>([&](CLightingDlg* d) {
            directional = d->findChild<QRadioButton*>("directional")->isChecked();
            // The colour chooser opens on top of the lighting dialog, so its handler is set up
            // inside the outer one, just before the click that brings it.
            whenModal<QColorDialog>([](QColorDialog* chooser) {
                chooser->setCurrentColor(QColor(0, 0, 255));
                chooser->accept();
            });
            QTest::mouseClick(d->findChild<QWidget*>("diffuse"), Qt::LeftButton);
            pressCancel(d);
        });
        app->frame().runCommand(ID_LIGHTING_SET);
        QVERIFY(directional);
        // Still white: the blue picked in the chooser belonged to the dialog and was dropped with
        // it.
        QVERIFY((app->view().m_light.diffuse == std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));

        app->frame().runCommand(ID_LIGHTING_DEFAULT);
        QVERIFY((app->view().m_light.position == std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
    }

    // --- viewing parameters and saved views ---

    void viewingDialogRefusesBadCamerasWithTheirTexts_data() {
        // A row names one field to spoil, the value typed into it and the refusal text; the other
        // fields keep the default camera, so one cause explains each refusal.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The icosahedron's default view looks from (0, 0, 2S) at the origin.
        QTest::newRow("from on at") << "fromZ"
                                    << "0.0001" << QString(kPointsTooCloseText);
        // With upY cleared by the test, the up vector is (0, 0, 5), parallel to the line of sight
        // along z.
        QTest::newRow("up along sight") << "upZ"
                                        << "5" << QString(kUpAlongSightText);
        // Planes that draw nothing; the far plane after a fit is ten times the mesh's size.
        QTest::newRow("near beyond far") << "nearPlane"
                                         << "1000000" << QString(kClippingPlanesText);
        QTest::newRow("near at the eye") << "nearPlane"
                                         << "0" << QString(kClippingPlanesText);
        // The near plane opens at 0.1, so a far plane of 0.05 lies in front of it.
        QTest::newRow("far before near") << "farPlane"
                                         << "0.05" << QString(kClippingPlanesText);
        // Angles that make no projection.
        QTest::newRow("no view angle") << "viewAngle"
                                       << "0" << QString(kViewAngleText);
        // The half angle would be 90 degrees, whose tangent has no finite value; at 0 the picture
        // would have no height.
        QTest::newRow("view angle of 180") << "viewAngle"
                                           << "180" << QString(kViewAngleText);
    }

    void viewingDialogRefusesBadCamerasWithTheirTexts() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        CTessaryView& view = app->view();
        // A copy, not a reference, so the comparisons at the end see the camera from before the
        // dialog.
        const Camera before = view.m_camera;
        QString shown;
        bool stayedOpen = false;
        QString kept;
        whenModal<CViewingDlg>([&](CViewingDlg* d) {
            typeInto(d, field.toLatin1().constData(), value);
            // The default up vector has y = 1. Left in place it would give (0, 1, 5), which is not
            // parallel to the sight and would be accepted.
            if (field == "upZ") {
                typeInto(d, "upY", "0");
            }
            shown = pressOkExpectingMessage(d);
            // The refusal comes before the dialog closes: it is still up with what was typed.
            stayedOpen = d->isVisible();
            kept = editText(d, field.toLatin1().constData());
            // The refused dialog is still open and must be closed here, or runCommand would not
            // return.
            pressCancel(d);
        });
        app->frame().runCommand(ID_VIEWING_SET);
        QCOMPARE(shown, message);
        QVERIFY(stayedOpen);
        QCOMPARE(kept, value);
        QCOMPARE(view.m_camera.from, before.from);
        QCOMPARE(view.m_camera.up, before.up);
        QCOMPARE(view.m_camera.viewAngle, before.viewAngle);
        QCOMPARE(view.m_camera.nearPlane, before.nearPlane);
        QCOMPARE(view.m_camera.farPlane, before.farPlane);
    }

    // Home and the standard views bring back planes that hold the whole mesh: a far plane
    // typed to cut it does not stay in the default view.
    void homeAndTheStandardViewsBringBackPlanesThatFit() {
        // The casts give the list a single element type. A new program for each command keeps the
        // first one's camera from helping the second.
        for (const unsigned command : {unsigned(ID_VIEW_LOAD_DEFAULT), unsigned(ID_VIEW_FRONT)}) {
            auto app = startProgram({sharedMesh("gv-icosa.off")});
            QVERIFY(app);
            CTessaryView& view = app->view();
            // The command runs once before anything is changed, so `whole` is its own picture and
            // later comparisons do not mix two views.
            QVERIFY(app->frame().runCommand(command));
            const QImage whole = view.renderPicture();
            whenModal<CViewingDlg>([&](CViewingDlg* d) {
                typeInto(d, "farPlane", "1");
                pressOk(d);
            });
            app->frame().runCommand(ID_VIEWING_SET);
            QCOMPARE(view.m_camera.farPlane, 1.0);
            // Shows that the short far plane really alters the picture; otherwise the equality
            // after the command would prove nothing.
            QCOMPARE_NE(view.renderPicture(), whole);  // the far plane cuts the mesh away
            QVERIFY(app->frame().runCommand(command));
            // The pictures must match pixel for pixel, so the angle and both planes have to come
            // back along with the eye. The command's menu text tells which of the two failed.
            QVERIFY2(view.renderPicture() == whole, qPrintable(app->frame().action(command)->text()));
        }
    }

    void viewingDialogOpensOnTheCameraAndAppliesWhatIsEntered() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        CTessaryView& view = app->view();
        QStringList shown;
        whenModal<CViewingDlg>([&](CViewingDlg* d) {
            // Read before anything is typed, so these are the values the dialog opened with.
            shown << editText(d, "viewAngle") << editText(d, "nearPlane") << editText(d, "upY");
            typeInto(d, "upX", "0");
            // The up vector is typed as (0, 3, 0) to see its length removed: (0, 1, 0) must be
            // stored.
            typeInto(d, "upY", "3");
            typeInto(d, "viewAngle", "30");
            pressOk(d);
        });
        app->frame().runCommand(ID_VIEWING_SET);
        QCOMPARE(shown, QStringList({"45", "0.1", "1"}));
        QCOMPARE(view.m_camera.up, Vector3(0, 1, 0));  // stored normalised
        QCOMPARE(view.m_camera.viewAngle, 30.0);
    }

    void savedViewComesBackExactlyWithCtrl1And1() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        CTessaryView& view = app->view();
        // Turns away from the default view, so that Home moves the camera and the recalled view
        // differs from it.
        view.m_camera.orbit(17.0, -33.0);
        const Camera saved = view.m_camera;
        // Keyboard shortcuts work in the active window, so the test waits for activation before it
        // sends keys.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(&frame, Qt::Key_Home);
        // The first view slot holds the default view, so this shows that Home left the saved view
        // before the key 1 brings it back.
        QCOMPARE(view.m_camera.from, view.m_viewSlots[0].from);
        // Changed between saving and recalling: a recall that also restored the projection would
        // undo the 60.
        view.m_camera.viewAngle = 60.0;
        QTest::keyClick(&frame, Qt::Key_1);
        QCOMPARE(view.m_camera.from, saved.from);
        QCOMPARE(view.m_camera.at, saved.at);
        QCOMPARE(view.m_camera.up, saved.up);
        QCOMPARE(view.m_camera.viewAngle, 60.0);  // the projection is not part of a view
    }

    // --- tools ---

    // The prompt proposes the current count, which the command cannot take: a value out of
    // 4 .. n-1 is refused in the dialog, which stays open with the value selected and says
    // the range, over the dialog.
    void decimatePromptShowsTheFaceCountAndRefusesOutOfRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // Nothing typed leaves the proposed 20 in the field, and confirming it is refused because
        // the target must be below the current count.
        QTest::newRow("the proposal, the current count") << "" << true;
        QTest::newRow("three") << "3" << true;
        QTest::newRow("above") << "25" << true;
        QTest::newRow("in range") << "10" << false;
        // 19 is n-1 for the 20 triangles, the upper end of the accepted range.
        QTest::newRow("in range, the highest") << "19" << false;
    }

    // One body serves both outcomes: a refused value leaves the dialog open with a box over it, an
    // accepted one closes it and reduces the mesh.
    void decimatePromptShowsTheFaceCountAndRefusesOutOfRange() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        QString caption, prompt, value, message, selected;
        bool boxOverTheDialog = false;
        bool stayedOpen = false;
        whenModal<CIntegerValueDlg>([&](CIntegerValueDlg* d) {
            caption = d->windowTitle();
            prompt = d->findChild<QLabel*>("prompt")->text();
            value = editText(d, "value");
            if (!typed.isEmpty()) {
                typeInto(d, "value", typed);
            }
            // Set up for accepted values too, so that a refusal where none is expected shows as a
            // message that is not empty.
            const QPointer<QObject> watch = whenModal<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                boxOverTheDialog = box->parentWidget() == d;
                screenshotIfAsked(QStringLiteral("4-decimate-refused-") + QTest::currentDataTag(), box);
                box->accept();
            });
            pressOk(d);
            // When no box appeared the watch is still waiting and could answer some later box, so
            // it is removed. After it has run the QPointer may be null, and deleting null does
            // nothing.
            delete watch.data();
            stayedOpen = d->isVisible();
            selected = d->findChild<QLineEdit*>("value")->selectedText();
            // An accepted value has closed the dialog already; a refused one still needs Cancel
            // before the command can return.
            if (stayedOpen) {
                pressCancel(d);
            }
        });
        app->frame().runCommand(ID_TOOLS_DECIMATE);
        QCOMPARE(caption, QStringLiteral("Decimate Mesh"));
        QCOMPARE(prompt, QStringLiteral("Mesh currently contains 20 triangles.\n\n"
                                        "Enter target number of triangles to reduce to:"));
        QCOMPARE(value, QStringLiteral("20"));
        if (refused) {
            QCOMPARE(message, QStringLiteral("Unable to decimate mesh to requested number of triangles.\n\n"
                                             "Enter a number of triangles from 4 to 19."));
            QVERIFY(stayedOpen);
            QVERIFY(boxOverTheDialog);
            // The whole refused entry is selected, so the user's next typing replaces it; with
            // nothing typed that is the proposed 20.
            QCOMPARE(selected, typed.isEmpty() ? QStringLiteral("20") : typed);
            QCOMPARE(app->document().mesh().faceCount(), 20);
            QVERIFY(!app->document().IsModified());
        } else {
            QCOMPARE(message, QString());
            QVERIFY(!stayedOpen);
            // A collapse takes two faces of a closed mesh, so 19 gives 18.
            QCOMPARE_LE(app->document().mesh().faceCount(), typed.toInt());
            // The count may end one below an odd target. From 20 the faces go 18, 16, 14, 12, 10,
            // so a target of 10 is met exactly.
            QCOMPARE_GE(app->document().mesh().faceCount(), typed.toInt() - 1);
            QVERIFY(app->document().IsModified());
        }
    }

    // The prompt keeps its plain count; the range added under the refusal groups its digits
    // as the user's locale does (commas where the locale has no grouping, as the status bar).
    void decimateRangeGroupsDigitsAsTheLocaleDoes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("range");
        // The C locale has no grouping of its own, so this row checks the fallback to commas.
        QTest::newRow("C") << "C"
                           << "from 4 to 5,803.";
        QTest::newRow("German") << "de_DE"
                                << "from 4 to 5.803.";
        QTest::newRow("English") << "en_US"
                                 << "from 4 to 5,803.";
    }

    void decimateRangeGroupsDigitsAsTheLocaleDoes() {
        QFETCH(QString, locale);
        QFETCH(QString, range);
        // A default-constructed QLocale holds the current default, which is what gets put back
        // later.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        auto app = startProgram({sharedMesh("cow.off")});
        QVERIFY(app);
        QString prompt, message;
        whenModal<CIntegerValueDlg>([&](CIntegerValueDlg* d) {
            prompt = d->findChild<QLabel*>("prompt")->text();
            // Confirms the proposal itself, 5804, which is out of range and so brings the message
            // with the range.
            message = pressOkExpectingMessage(d);
            pressCancel(d);
        });
        app->frame().runCommand(ID_TOOLS_DECIMATE);
        // Restored before the checks on the texts: a failing check leaves the function at once,
        // and the tests after it would otherwise run in this locale.
        QLocale::setDefault(before);
        QVERIFY2(prompt.startsWith("Mesh currently contains 5804 triangles."), qPrintable(prompt));
        // The upper end is the count less one, 5804 - 1 = 5803, here grouped as the locale asks
        // while the prompt keeps the plain 5804.
        QVERIFY2(message.endsWith(range), qPrintable(message));
    }

    // History Memory keeps its dialog open on a value out of range, and sets nothing.
    void historyMemoryRefusesAnOutOfRangeValueInItsDialog() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        // The budget is compared with its value before the command, so the test does not depend on
        // what the default is.
        const std::uint64_t budget = app->document().history().budget();
        QString message;
        bool stayedOpen = false;
        whenModal<CIntegerValueDlg>([&](CIntegerValueDlg* d) {
            typeInto(d, "value", "-1");
            message = pressOkExpectingMessage(d);
            stayedOpen = d->isVisible();
            pressCancel(d);
        });
        app->frame().runCommand(ID_EDIT_HISTORY_MEMORY);
        QVERIFY(stayedOpen);
        // The limit goes through the same grouping function as the status texts, so the expected
        // message follows the locale the test runs in.
        QCOMPARE(message, QStringLiteral("Enter a number of megabytes from 0 to %1.")
                              .arg(QString::fromStdString(groupedCount(kHistoryMegabytesMax))));
        QCOMPARE(app->document().history().budget(), budget);
    }

    // The design has no message for a decimation that stops above its target; the status
    // bar says where it stopped, until the next command.
    void aDecimationThatStopsShortSaysSoInTheStatusBar() {
        auto app = startProgram({sharedMesh("holes.off")});
        QVERIFY(app);
        whenModal<CIntegerValueDlg>([](CIntegerValueDlg* d) {
            // 4 is the lowest target the dialog takes, so the command starts and runs out of
            // allowed collapses on the way, at 11 faces.
            typeInto(d, "value", QStringLiteral("4"));
            pressOk(d);
        });
        app->frame().runCommand(ID_TOOLS_DECIMATE);
        QCOMPARE(app->document().mesh().faceCount(), 11);
        QCOMPARE(app->frame().statusBar()->currentMessage(),
                 QStringLiteral("stopped at 11 faces: no collapse left is allowed"));
        // An unrelated command follows, to see the note give way to the usual text.
        app->frame().runCommand(ID_VIEW_WIREFRAME);
        QCOMPARE(app->frame().statusBar()->currentMessage(), QStringLiteral("Ready"));
    }

    void transformDialogOpensOnTheIdentity() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        CTessaryView& view = app->view();
        // Moves the camera off the default view, so the return to it at the end can be seen.
        view.m_camera.orbit(30.0, 10.0);
        QStringList shown;
        whenModal<CTransformDlg>([&](CTransformDlg* d) {
            // Reads the matrix row by row and then the translation. Ones at m00, m11 and m22 and
            // zeros elsewhere make the identity.
            for (const char* n : {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21", "m22", "tx", "ty", "tz"}) {
                shown << editText(d, n);
            }
            pressOk(d);
        });
        app->frame().runCommand(ID_TOOLS_MATRIX_TRANSFORM);
        QCOMPARE(shown, QStringList({"1", "0", "0", "0", "1", "0", "0", "0", "1", "0", "0", "0"}));
        // Even an identity marks the document modified and returns to the default view.
        QVERIFY(app->document().IsModified());
        QCOMPARE(view.m_camera.from, view.m_viewSlots[0].from);
    }

    // Runs the command twice: cancelled, to read its texts and see the document untouched, then
    // confirmed with a limit of 0.
    void perturbPromptsForOnePercentAndRefits() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        CTessaryView& view = app->view();
        // Taken before the command, since the proposed limit is one hundredth of it: a mesh 2
        // units across would be offered 0.02.
        const double extent = app->document().largestExtent();
        QString caption, prompt, value;
        whenModal<CRealValueDlg>([&](CRealValueDlg* d) {
            caption = d->windowTitle();
            prompt = d->findChild<QLabel*>("prompt")->text();
            value = editText(d, "value");
            pressCancel(d);
        });
        app->frame().runCommand(ID_TOOLS_PERTURB);
        QCOMPARE(caption, QStringLiteral("Enter Perturbation"));
        QCOMPARE(prompt, QStringLiteral("Enter perturbation limit p. Each point of the mesh will be perturbed in each "
                                        "coordinate by an amount between -p and +p."));
        // Formatted with the dialog's own number formatter, so the comparison is between equal
        // texts and not between rounded values.
        QCOMPARE(value, QString::fromStdString(formatDialogDouble(0.01 * extent)));
        QVERIFY(!app->document().IsModified());

        // A limit of 0 moves nothing, yet the document is modified and the view refitted.
        view.m_camera.orbit(20.0, 20.0);
        whenModal<CRealValueDlg>([&](CRealValueDlg* d) {
            typeInto(d, "value", "0");
            pressOk(d);
        });
        app->frame().runCommand(ID_TOOLS_PERTURB);
        QVERIFY(app->document().IsModified());
        QCOMPARE(view.m_camera.from, view.m_viewSlots[0].from);
    }

    // --- mesh information ---

    void meshInfoShowsTheUnitCube() {
        ScratchDir dir;
        // A unit cube with a corner at the origin: 8 corners and 6 square faces, with each of the
        // 12 edges shared by two faces.
        writeFile(dir.file("cube.off"),
                  "OFF\n8 6 12\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
                  "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n");
        auto app = startProgram({QString::fromStdString(dir.file("cube.off"))});
        QVERIFY(app);
        QStringList shown;
        whenModal<CMeshInfoDlg>([&](CMeshInfoDlg* d) {
            // The labels are found by object name, and the order here is the order of the expected
            // list below.
            for (const char* n : {"vertices", "faces", "edges", "minCorner", "maxCorner", "center", "centroid"}) {
                shown << d->findChild<QLabel*>(QString::fromLatin1(n))->text();
            }
            pressOk(d);
        });
        app->frame().runCommand(ID_VIEW_MESH_INFO);
        // Centre and centroid agree because the cube is symmetric; the corners and both centres
        // are shown with three decimals.
        QCOMPARE(shown, QStringList({"8", "6", "12", "(0.000, 0.000, 0.000)", "(1.000, 1.000, 1.000)",
                                     "(0.500, 0.500, 0.500)", "(0.500, 0.500, 0.500)"}));
    }

    // The second part reads an irregular mesh from its polygons, and changes nothing.
    void meshInfoShowsTheTopologyOfThreeTrianglesOnAnEdge() {
        ScratchDir dir;
        // Three triangles meet on the edge between vertices 0 and 1. Each brings two edges of its
        // own, which makes 6 boundary edges and one non-manifold edge.
        writeFile(dir.file("fin.off"),
                  "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 -1 0\n"
                  "3 0 1 2\n3 1 0 3\n3 0 1 4\n");
        auto app = startProgram({QString::fromStdString(dir.file("fin.off"))});
        QVERIFY(app);
        QStringList shown;
        whenModal<CMeshInfoDlg>([&](CMeshInfoDlg* d) {
            for (const char* n :
                 {"Components", "Unreferenced vertices", "Boundary edges", "Boundary loops", "Non-manifold edges",
                  "Misoriented edges", "Non-manifold vertices", "Genus", "Area", "Volume"}) {
                const auto* value = d->findChild<QLabel*>(QStringLiteral("topology ") + QString::fromLatin1(n));
                // A label that is not there becomes a text in the list, so the comparison shows
                // which one is missing and no null pointer is used.
                shown << (value != nullptr ? value->text() : QStringLiteral("(missing)"));
            }
            pressOk(d);
        });
        app->frame().runCommand(ID_VIEW_MESH_INFO);
        // The two non-manifold vertices are the ends of the shared edge. Each triangle has legs of
        // length 1 and area 0.5, which gives 1.5. Genus and volume show a dash.
        QCOMPARE(shown, QStringList({"1", "0", "6", "1", "1", "0", "2", "-", "1.5", "-"}));
        QVERIFY(!app->document().IsModified());
        // Looking at the information must not leave an undo step behind either.
        QVERIFY(!app->document().canUndo());
    }

    // --- exports ---

    void imageExportWithoutAMeshIsTheBackground() {
        auto app = startProgram({});
        QVERIFY(app);
        ScratchDir dir;
        ChooserAnswers chooser;
        chooser.choose(dir.file("empty.bmp"));
        app->frame().runCommand(ID_EXPORT_IMAGE);
        QCOMPARE(chooser.requests.size(), std::size_t(1));
        const FileChooserRequest& asked = chooser.requests[0];
        QCOMPARE(asked.kind, FileChooserRequest::Kind::Save);
        // Without a mesh the chooser still gets a name to offer, here "None".
        QCOMPARE(asked.initialName, std::string("None"));
        QCOMPARE(asked.defaultExtension, std::string("bmp"));
        QCOMPARE(shownFilter(asked), QStringLiteral("Windows Bitmaps (*.bmp *.BMP)"));
        CTessaryView& view = app->view();
        const std::string f = readFile(dir.file("empty.bmp"));
        const int w = view.m_clientWidth;
        const int h = view.m_clientHeight;
        QVERIFY(w > 0 && h > 0);
        QCOMPARE(f.size(), std::size_t(bitmapFileBytes(w, h)));
        const auto row = std::size_t(bitmapRowBytes(w));
        int others = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The pixel data starts at byte 54, a row takes `row` bytes with its padding, and
                // a pixel takes 3. Pixel 2 of the first row is thus at 54 + 6 = 60.
                const std::size_t at = 54 + row * std::size_t(y) + 3 * std::size_t(x);
                // compare gives 0 for equal bytes, so the comparison adds 1 for a pixel that is
                // not the background grey. The three bytes are equal, so their order does not
                // matter here.
                others += f.compare(at, 3, "\xC0\xC0\xC0") != 0;
            }
        }
        QCOMPARE(others, 0);
        // The GL query below answers for the current context, so the view's context has to be made
        // current first.
        QVERIFY(view.makeContextCurrent());
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        // GL starts with a pack alignment of 4, so a 1 here means the program has set it.
        QCOMPARE(alignment, 1);
    }

    void imageExportReadsTheMeshPicture() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        CTessaryView& view = app->view();
        // Unlike update(), repaint() draws before it returns, so the picture taken next is the
        // current frame.
        view.repaint();  // the frame on screen, drawn now
        const QImage shown = view.lastPicture();
        ScratchDir dir;
        QVERIFY(view.exportImage(dir.file("icosa.bmp")));
        const std::string f = readFile(dir.file("icosa.bmp"));
        const int w = view.m_clientWidth;
        const int h = view.m_clientHeight;
        QCOMPARE(f.size(), std::size_t(bitmapFileBytes(w, h)));
        // The file holds the picture on screen: compare a few pixels, bottom-up rows.
        const auto row = std::size_t(bitmapRowBytes(w));
        for (const auto& [x, y] : {std::pair{w / 2, h / 2}, std::pair{1, 1}, std::pair{w / 3, 2 * h / 3}}) {
            // The file's first row is the bottom of the picture, so row y from the top is row
            // h-1-y in the file: with h = 300, y = 1 is found in row 298.
            const std::size_t at = 54 + row * std::size_t(h - 1 - y) + 3 * std::size_t(x);
            const QColor c = shown.pixelColor(x, y);
            // The bytes of a pixel run blue, green, red, so red is at offset 2. The cast is needed
            // because char may be signed, and 0xC0 would then compare as -64.
            QCOMPARE(int(static_cast<unsigned char>(f[at + 2])), c.red());
            QCOMPARE(int(static_cast<unsigned char>(f[at + 1])), c.green());
            QCOMPARE(int(static_cast<unsigned char>(f[at])), c.blue());
        }
        // The middle of the picture is not the background grey, so the matching pixels above do
        // not come from an empty view.
        QCOMPARE_NE(f.compare(54 + row * std::size_t(h / 2) + 3 * std::size_t(w / 2), 3, "\xC0\xC0\xC0"), 0);
    }

    // The command-line picture is the window's picture: same start state, default view and
    // colours, byte for byte at the same size.
    void commandLineSnapshotEqualsTheWindowsPicture() {
        auto app = startProgram({sharedMesh("gv-icosa.off")});
        QVERIFY(app);
        CTessaryView& view = app->view();
        view.repaint();
        ScratchDir dir;
        QVERIFY(view.exportImage(dir.file("window.bmp")));
        // The size is taken from the view as it came out on this desktop, so both pictures have
        // the same number of pixels.
        const QString size = QStringLiteral("%1x%2").arg(view.m_clientWidth).arg(view.m_clientHeight);
        // DISPLAY is removed from the environment, so the command-line program has to draw without
        // a display. The quotes keep paths with spaces in one piece.
        const std::string command = "env -u DISPLAY '" TESSARY_CLI_PATH "' '" + sharedMeshPath("gv-icosa.off") +
                                    "' --snapshot '" + dir.file("cli.bmp") + "' --size " + size.toStdString();
        QCOMPARE(std::system(command.c_str()), 0);
        const std::string window = readFile(dir.file("window.bmp"));
        const std::string cli = readFile(dir.file("cli.bmp"));
        QCOMPARE(cli.size(), window.size());
        // Row padding is left unset by the read-back; compare the pixels only.
        const auto row = std::size_t(bitmapRowBytes(view.m_clientWidth));
        int differing = 0;
        for (int y = 0; y < view.m_clientHeight; ++y) {
            const std::size_t at = 54 + row * std::size_t(y);
            // Compares a whole row at a time, leaving out its padding, so the count is of rows
            // that differ and not of pixels. A view 100 wide compares 300 bytes per row.
            differing += window.compare(at, 3 * std::size_t(view.m_clientWidth), cli, at,
                                        3 * std::size_t(view.m_clientWidth)) != 0;
        }
        QCOMPARE(differing, 0);
    }

    void imageExportToAnUnwritableFolderSaysSo() {
        auto app = startProgram({});
        QVERIFY(app);
        ScratchDir dir;
        ChooserAnswers chooser;
        // The folder in this path is never created; the scratch directory around it exists, so
        // nothing else stands in the way of the write.
        chooser.choose(dir.file("missing/picture.bmp"));
        QString message;
        answerMessage(message);
        app->frame().runCommand(ID_EXPORT_IMAGE);
        verifyWriteFailure(message, "Error exporting image to bitmap.", dir.file("missing/picture.bmp"));
        // The failed export must not have created the folder.
        QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.file("missing"))));
    }

    // A row pairs an export command with the extension and filter its chooser must offer. Both STL
    // commands share them, since they differ just in how the file is written.
    void meshExportsOfferTheMeshNameAndReportFailures_data() {
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("filter");
        QTest::newRow("binary STL") << unsigned(ID_EXPORT_STL_BINARY) << "stl"
                                    << "STL File (*.stl *.STL)";
        QTest::newRow("ASCII STL") << unsigned(ID_EXPORT_STL_ASCII) << "stl"
                                   << "STL File (*.stl *.STL)";
        QTest::newRow("point cloud") << unsigned(ID_EXPORT_POINTS) << "pts"
                                     << "Point Cloud File (*.pts *.PTS)";
        QTest::newRow("PLY") << unsigned(ID_EXPORT_PLY) << "ply"
                             << "PLY File (*.ply *.PLY)";
        QTest::newRow("OBJ") << unsigned(ID_EXPORT_OBJ) << "obj"
                             << "OBJ File (*.obj *.OBJ)";
        QTest::newRow("3MF") << unsigned(ID_EXPORT_3MF) << "3mf"
                             << "3MF File (*.3mf *.3MF)";
    }

    // Goes through a good path, a missing folder and a cancelled chooser in one program, so a
    // failure must not spoil the command for the next use.
    void meshExportsOfferTheMeshNameAndReportFailures() {
        QFETCH(unsigned, command);
        QFETCH(QString, extension);
        QFETCH(QString, filter);
        auto app = startProgram({sharedMesh("gv-tetra.off")});
        QVERIFY(app);
        ScratchDir dir;
        const std::string written = dir.file("out." + extension.toStdString());
        ChooserAnswers chooser;

        // The chooser offers the mesh's name, the command's extension and filter; the file is
        // written where it says.
        chooser.choose(written);
        app->frame().runCommand(command);
        QCOMPARE(chooser.requests.size(), std::size_t(1));
        const FileChooserRequest& asked = chooser.requests[0];
        QCOMPARE(asked.kind, FileChooserRequest::Kind::Save);
        QCOMPARE(asked.initialName, std::string("gv-tetra"));
        QCOMPARE(asked.defaultExtension, extension.toStdString());
        QCOMPARE(shownFilter(asked), filter);
        // A missing file has size 0 too, so this covers both existence and content.
        QVERIFY2(QFileInfo(QString::fromStdString(written)).size() > 0, written.c_str());
        // An export is not a change: the document must not ask to be saved because of it.
        QVERIFY(!app->document().IsModified());

        // A folder that does not exist: the box, and no file.
        chooser.choose(dir.file("missing/out." + extension.toStdString()));
        QString message;
        answerMessage(message);
        app->frame().runCommand(command);
        verifyWriteFailure(message, "Error exporting mesh to file.",
                           dir.file("missing/out." + extension.toStdString()));
        QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.file("missing"))));

        // Cancel writes nothing and says nothing.
        std::filesystem::remove(written);
        chooser.cancel();
        app->frame().runCommand(command);
        // Three in all: the written export, the failed one and this. Cancel was therefore given to
        // a chooser that really was asked.
        QCOMPARE(chooser.requests.size(), std::size_t(3));
        QVERIFY(!QFileInfo::exists(QString::fromStdString(written)));
    }

    // The one test that goes through the real save dialog, typing into it as a user does: the
    // name field offers the mesh's name, and a name typed without extension gets the command's.
    void theRealSaveDialogTakesATypedNameAndAddsTheExtension() {
        auto app = startProgram({sharedMesh("gv-tetra.off")});
        QVERIFY(app);
        ScratchDir dir;
        // A full path without extension, so the export lands in the scratch directory whatever
        // folder the dialog starts in.
        const QString typed = QString::fromStdString(dir.file("typed"));
        QString offered, startFolder;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            // Read before typing, because a path typed into the field could move the dialog to
            // another folder.
            startFolder = dialog->directory().absolutePath();
            // Typed keys go where the focus is once the dialog is the active window: its name
            // field. (The dialog only follows typing into its list while the field has focus.)
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
            auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            offered = name->text();
            // Selects the offered name, so the typed path replaces it instead of being added to
            // it.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, typed);
            QCOMPARE(name->text(), typed);
            // What Save would take: the typed name with the command's extension.
            QTRY_COMPARE(dialog->selectedFiles(), QStringList(typed + ".stl"));
            // Return in the name field confirms the dialog as a click on Save would, and lets the
            // command go on to write the file.
            QTest::keyClick(name, Qt::Key_Return);
        });
        app->frame().runCommand(ID_EXPORT_STL_BINARY);
        QCOMPARE(offered, QStringLiteral("gv-tetra"));
        // Nothing exported before: the chooser starts beside the document.
        QCOMPARE(startFolder, QFileInfo(sharedMesh("gv-tetra.off")).absolutePath());
        // Size above 0 shows that the data went to the name with the extension and not to the one
        // typed.
        QCOMPARE_GT(QFileInfo(typed + ".stl").size(), 0);
    }

    // --- other formats ---

    void openOffersEveryMeshFormatFirstAndOpensAnStl() {
        ScratchDir dir;
        const std::string stl = dir.file("scan.stl");
        {
            // The STL is made by the program itself from the icosahedron. That program ends with
            // the block, so the next one knows the mesh from the file alone.
            auto source = startProgram({sharedMesh("gv-icosa.off")});
            QVERIFY(source);
            QVERIFY(source->document().exportStlBinary(stl));
        }
        auto app = startProgram({});
        QVERIFY(app);
        ChooserAnswers chooser;
        chooser.choose(stl);
        app->frame().runCommand(ID_FILE_OPEN);
        // at(0) throws when no request was recorded, where plain indexing would read past the end.
        QVERIFY(
            shownFilter(chooser.requests.at(0)).startsWith("Meshes (*.off *.OFF *.stl *.STL *.ply *.PLY *.obj *.OBJ"));
        QVERIFY(app->document().m_bHasMesh);
        QCOMPARE(app->document().m_fileFormat, MeshFileFormat::Stl);
        // An STL stores the corners of each triangle separately: 20 triangles give 60 corners,
        // which must be merged to 12 vertices before the surface can count as closed.
        QVERIFY(app->document().m_bClosed);  // the welded icosahedron
        QVERIFY2(app->frame().windowHandle()->title().contains(QStringLiteral("scan.stl")),
                 qPrintable(app->frame().windowHandle()->title()));
    }

    // The original is never overwritten in another format: Save asks for NAME.off beside it.
    void savingAMeshFromAnotherFormatAsksForAnOffName() {
        ScratchDir dir;
        const std::string obj = dir.file("part.obj");
        // A single square, kept as a string so the original can be compared with it after saving.
        const std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
        writeFile(obj, text);
        auto app = startProgram({QString::fromStdString(obj)});
        QVERIFY(app);
        ChooserAnswers chooser;
        chooser.choose(dir.file("part.off"));
        app->frame().runCommand(ID_FILE_SAVE);
        QCOMPARE(chooser.requests.size(), std::size_t(1));
        QCOMPARE(chooser.requests[0].kind, FileChooserRequest::Kind::Save);
        // Unlike the exports, which offer a bare name, this request carries the full path, so the
        // new file is proposed beside the original.
        QCOMPARE(chooser.requests[0].initialName, dir.file("part.off"));
        QCOMPARE(chooser.requests[0].defaultExtension, std::string("off"));
        QVERIFY(std::filesystem::exists(dir.file("part.off")));
        QCOMPARE(readFile(obj), text);
        // Saving moves the document over to the new file: its format and path are now those of the
        // OFF, which lets the next Save go ahead without a question.
        QCOMPARE(app->document().m_fileFormat, MeshFileFormat::Off);
        QCOMPARE(app->document().GetPathName(), dir.file("part.off"));
        // Now an OFF document: Save writes in place, without asking.
        std::filesystem::remove(dir.file("part.off"));
        app->frame().runCommand(ID_FILE_SAVE);
        // Still the one request from the first Save, so the chooser was not asked again.
        QCOMPARE(chooser.requests.size(), std::size_t(1));
        QVERIFY(std::filesystem::exists(dir.file("part.off")));
    }
};

// The macro is given the test class, and the moc output for its inline slots has to be included
// here because no header declares it.
TESSARY_WINDOW_TEST_MAIN(DialogCommandsTest)

#include "dialog_commands_test.moc"
