// The material and lighting dialogs: preset list, "Apply", swatches, shininess range, radio
// group and position exchange.
#include <QColorDialog>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include "support/dialog_driver.h"
#include "support/screenshot.h"
#include "ui/color_swatch.h"
#include "ui/lighting_dlg.h"
#include "ui/material_dlg.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// A missing swatch gives 0xFFFFFFFF, which matches none of the colours the tests expect, so a
// wrong name fails the comparison instead of crashing.
PackedColor swatchColor(QWidget* dialog, const char* name) {
    auto* s = dialog->findChild<ColorSwatch*>(QString::fromLatin1(name));
    return s != nullptr ? s->color() : 0xFFFFFFFFu;
}

// Picks `color` in the colour chooser that a click on the swatch opens (or cancels it).
void clickSwatchAndChoose(QWidget* dialog, const char* name, QColor color, bool confirm) {
    // The handler has to be arranged before the click, because the chooser comes up while the
    // click is being handled.
    whenModal<QColorDialog>([color, confirm](QColorDialog* chooser) {
        chooser->setCurrentColor(color);
        if (confirm) {
            chooser->accept();
        } else {
            chooser->reject();
        }
    });
    QTest::mouseClick(dialog->findChild<ColorSwatch*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Gives -1 when no entry has that name, and setting that as the current index would clear the
// selection.
int presetIndexByName(QComboBox* combo, const QString& name) {
    return combo->findText(name);
}

}  // namespace

// Each test fills the members of a dialog, arranges a handler with whenModal and then calls
// DoModal, during which the handler works the widgets and closes the dialog. What the widgets show
// is copied into locals and compared after DoModal returns: a failing QCOMPARE only returns from
// the function it stands in, so inside the handler it would skip the press that closes the dialog.
class AppearanceDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void materialDialogListsPresetsSorted() {
        CMaterialDlg dlg;
        dlg.m_material = Material(kPresetDefaultOutside);
        QStringList names;
        QString shininess;
        PackedColor ambient = 0;
        whenModal<CMaterialDlg>([&](CMaterialDlg* d) {
            for (int i = 0; i < d->m_presetCombo->count(); ++i) {
                names << d->m_presetCombo->itemText(i);
            }
            shininess = editText(d, "shininess");
            ambient = swatchColor(d, "ambient");
            pressCancel(d);
        });
        dlg.DoModal();
        QCOMPARE(names.size(), 22);
        QCOMPARE(names.first(), QStringLiteral("Black Plastic"));
        QCOMPARE(names.at(1), QStringLiteral("Black Rubber"));
        QCOMPARE(names.at(2), QStringLiteral("Brass"));
        QCOMPARE(names.last(), QStringLiteral("Turquoise"));
        // Sorting a copy without regard to case and comparing it with the original checks the
        // order of the whole list, not just of the names tested above.
        QStringList sorted = names;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(names, sorted);
        QCOMPARE(shininess, QStringLiteral("50"));
        // Packed colours hold red in the lowest byte and blue in the third, so 0xB20000 is red 0,
        // green 0, blue 0xB2.
        QCOMPARE(ambient, PackedColor{0xB20000});  // blue 178
    }

    // The list shows the preset the material is, also one that came back from the profile as
    // colour words, and no entry for a material of the user's own.
    void materialDialogOpensOnTheMatchingPreset_data() {
        // The number selects how the test builds the material: 0 leaves the preset as it is, 1
        // copies Gold's values one by one, 2 changes only the diffuse colour.
        QTest::addColumn<int>("material");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default outside") << 0 << "Default Outside";
        QTest::newRow("gold, from the profile") << 1 << "Gold";
        QTest::newRow("a colour of the user's") << 2 << "";
    }

    void materialDialogOpensOnTheMatchingPreset() {
        QFETCH(int, material);
        QFETCH(QString, shown);
        CMaterialDlg dlg;
        dlg.m_material = Material(kPresetDefaultOutside);
        if (material == 1) {
            // Only the four values are carried over, so the dialog has to recognise Gold by
            // comparing them, not by a remembered preset number.
            const Material gold(3);  // "Gold"
            dlg.m_material.setAmbient(gold.getAmbient());
            dlg.m_material.setDiffuse(gold.getDiffuse());
            dlg.m_material.setSpecular(gold.getSpecular());
            dlg.m_material.setShininess(gold.getShininess());
        } else if (material == 2) {
            dlg.m_material.setDiffuse(0x123456);
        }
        // This text equals none of the expected names, so the test fails if the handler never
        // runs.
        QString current = "(not opened)";
        whenModal<CMaterialDlg>([&](CMaterialDlg* d) {
            current = d->m_presetCombo->currentText();
            screenshotIfAsked(QStringLiteral("4-material-preset-") + QTest::currentDataTag(), d);
            // Apply with no entry chosen changes nothing.
            QTest::mouseClick(d->findChild<QPushButton*>("apply"), Qt::LeftButton);
            pressCancel(d);
        });
        const Material before = dlg.m_material;
        dlg.DoModal();
        QCOMPARE(current, shown);
        if (shown.isEmpty()) {
            QCOMPARE(dlg.m_material, before);
        }
    }

    void applyingMatteGraySetsShininess128AndABlackSpecularSwatch() {
        CMaterialDlg dlg;
        dlg.m_material = Material(kPresetDefaultOutside);
        QString shininess;
        // The starting values differ from the expected 0 and 0x7F7F7F, so swatches that were never
        // read cannot pass.
        PackedColor specular = 1, diffuse = 0;
        whenModal<CMaterialDlg>([&](CMaterialDlg* d) {
            d->m_presetCombo->setCurrentIndex(presetIndexByName(d->m_presetCombo, "Matte Gray"));
            QTest::mouseClick(d->findChild<QPushButton*>("apply"), Qt::LeftButton);
            shininess = editText(d, "shininess");
            specular = swatchColor(d, "specular");
            diffuse = swatchColor(d, "diffuse");
            pressOk(d);
        });
        // OK must carry the applied preset back into m_material, which is compared as a whole
        // further down.
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(shininess, QStringLiteral("128"));
        QCOMPARE(specular, PackedColor{0});
        QCOMPARE(diffuse, PackedColor{0x7F7F7F});
        QCOMPARE(dlg.m_material, Material(kPresetMatteGray));
    }

    // Gold's ambient truncates to 63, 50, 18; its shininess 51.2 is stored as float bits.
    void applyingGoldGivesGoldsValues() {
        CMaterialDlg dlg;
        whenModal<CMaterialDlg>([&](CMaterialDlg* d) {
            d->m_presetCombo->setCurrentIndex(presetIndexByName(d->m_presetCombo, "Gold"));
            QTest::mouseClick(d->findChild<QPushButton*>("apply"), Qt::LeftButton);
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        // 18 * 65536 + 50 * 256 + 63 = 1192511, with blue in the high byte and red in the low one.
        QCOMPARE(dlg.m_material.getAmbient(), PackedColor{1192511});
        // 51.2 is 1.6 * 32, whose single-precision bits are 0x424CCCCD, or 1112329421 as an
        // integer.
        QCOMPARE(shininessToProfile(dlg.m_material.getShininess()), 1112329421);
    }

    void shininessOutside0To128KeepsTheDialogOpen() {
        struct Case {
            const char* text;
            const char* message;
        };
        // One value above the range, one below it and one that is no number at all; the last gets
        // a different message.
        const Case refused[] = {{"200", "Please enter a number between 0 and 128."},
                                {"-0.5", "Please enter a number between 0 and 128."},
                                {"shiny", "Please enter a number."}};
        for (const Case& c : refused) {
            CMaterialDlg dlg;
            dlg.m_material = Material(kPresetDefaultOutside);
            QString message;
            bool open = false, focused = false;
            whenModal<CMaterialDlg>([&](CMaterialDlg* d) {
                typeInto(d, "shininess", QString::fromLatin1(c.text));
                message = pressOkExpectingMessage(d);
                // Both are read after the message is gone and before the text is corrected: the
                // refused OK must leave the dialog up with the focus back in the field at fault.
                open = d->isVisible();
                focused = d->focusWidget() == d->findChild<QLineEdit*>("shininess");
                // A valid entry is needed to end the dialog, as DoModal would not return
                // otherwise. 128 also shows that the upper limit itself is accepted.
                typeInto(d, "shininess", "128");
                pressOk(d);
            });
            QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
            QVERIFY2(open && focused, c.text);
            QCOMPARE(message, QString::fromLatin1(c.message));
            QCOMPARE(dlg.m_material.getShininess(), 128.0f);
        }
    }

    void swatchClickEditsOnlyThatColourAndCancelKeepsIt() {
        CMaterialDlg dlg;
        dlg.m_material = Material(kPresetDefaultOutside);
        PackedColor shown = 0;
        whenModal<CMaterialDlg>([&](CMaterialDlg* d) {
            // The first chooser is confirmed and the second cancelled, so diffuse must change
            // while specular keeps its preset value although another colour had been picked in the
            // chooser.
            clickSwatchAndChoose(d, "diffuse", QColor(10, 20, 30), true);
            clickSwatchAndChoose(d, "specular", QColor(1, 2, 3), false);
            shown = swatchColor(d, "diffuse");
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        // Red 10, green 20, blue 30 pack to 0x1E140A: 0x1E is blue, 0x14 green and 0x0A red.
        QCOMPARE(shown, PackedColor{0x1E140A});
        QCOMPARE(dlg.m_material.getDiffuse(), PackedColor{0x1E140A});
        QCOMPARE(dlg.m_material.getSpecular(), Material(kPresetDefaultOutside).getSpecular());
        QCOMPARE(dlg.m_material.getAmbient(), Material(kPresetDefaultOutside).getAmbient());
    }

    void lightingDialogShowsTypeAndPosition() {
        struct Case {
            int type;
            bool point, directional;
        };
        // Type 0 checks the point button and type 1 the directional one. With -1 neither is
        // checked, and OK must hand -1 back instead of falling to one of the two.
        for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{-1, false, false}}) {
            CLightingDlg dlg;
            dlg.m_lightType = c.type;
            dlg.m_posZ = 1.0;
            bool point = false, directional = false;
            QString z;
            whenModal<CLightingDlg>([&](CLightingDlg* d) {
                point = d->findChild<QRadioButton*>("point")->isChecked();
                directional = d->findChild<QRadioButton*>("directional")->isChecked();
                z = editText(d, "z");
                pressOk(d);
            });
            QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
            QCOMPARE(point, c.point);
            QCOMPARE(directional, c.directional);
            QCOMPARE(z, QStringLiteral("1"));
            QCOMPARE(dlg.m_lightType, c.type);
        }
    }

    void lightingDialogReadsTypePositionAndColours() {
        CLightingDlg dlg;
        dlg.m_lightType = 0;
        dlg.m_colors.setAmbient(0x4C4C4C);
        PackedColor ambientShown = 0;
        whenModal<CLightingDlg>([&](CLightingDlg* d) {
            ambientShown = swatchColor(d, "ambient");
            // The dialog opens with type 0, so this click has to move the selection for
            // m_lightType to come back as 1.
            QTest::mouseClick(d->findChild<QRadioButton*>("directional"), Qt::LeftButton);
            typeInto(d, "x", "0.5");
            typeInto(d, "y", "-2");
            clickSwatchAndChoose(d, "specular", QColor(255, 0, 0), true);
            pressOk(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(ambientShown, PackedColor{0x4C4C4C});
        QCOMPARE(dlg.m_lightType, 1);
        QCOMPARE(dlg.m_posX, 0.5);
        QCOMPARE(dlg.m_posY, -2.0);
        // Pure red fills only the low byte, which would show up as 0xFF0000 if red and blue were
        // swapped.
        QCOMPARE(dlg.m_colors.getSpecular(), PackedColor{0x0000FF});
    }

    void lightingDialogRefusesAPositionThatIsNotANumber() {
        CLightingDlg dlg;
        dlg.m_posY = 3.0;
        QString message;
        bool focused = false;
        whenModal<CLightingDlg>([&](CLightingDlg* d) {
            // Two decimal points make the text unreadable as a number, so OK is refused and the
            // focus returns to this field.
            typeInto(d, "y", "1..2");
            message = pressOkExpectingMessage(d);
            focused = d->focusWidget() == d->findChild<QLineEdit*>("y");
            pressCancel(d);
        });
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
        QCOMPARE(message, QStringLiteral("Please enter a number."));
        QVERIFY(focused);
        // After the refused OK and the Cancel the member still holds the value set before the
        // dialog opened.
        QCOMPARE(dlg.m_posY, 3.0);
    }
};

#include "appearance_dialogs_test.moc"

// Lets the main program create the test without seeing its class, which is defined only in this
// source file. The caller owns the object.
QObject* makeAppearanceDialogsTest() {
    return new AppearanceDialogsTest;
}
