#pragma once
// Driving modal dialogs from a test as a user would: an action is queued to run once a
// modal window of the wanted type is up (the dialog under test, or a message box over it),
// then the test calls DoModal(), which runs the nested event loop the action works in.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace tessary::test {

// Runs `action` on the first active modal widget of type T. Gives up (and records it in
// `*timedOut`) after a few seconds, so a dialog that never opens fails instead of hanging.
// The watch can be stopped early by deleting the timer returned (it is gone once it fired).
template <typename T>
QPointer<QTimer> whenModal(std::function<void(T*)> action, bool* timedOut = nullptr) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action, timedOut] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(w);
            return;
        }
        if (++*waited > 500) {
            timer->stop();
            timer->deleteLater();
            if (timedOut != nullptr) {
                *timedOut = true;
            }
            if (QWidget* other = QApplication::activeModalWidget()) {
                other->close();
            }
        }
    });
    timer->start();
    return timer;
}

// Replaces the text of the named edit as typing would.
inline void typeInto(QWidget* dialog, const char* name, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY2(edit != nullptr, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline QString editText(QWidget* dialog, const char* name) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    return edit != nullptr ? edit->text() : QStringLiteral("<no edit %1>").arg(QString::fromLatin1(name));
}

inline QPushButton* dialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box != nullptr ? box->button(which) : nullptr;
}

inline void pressOk(QWidget* dialog) { QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton); }
inline void pressCancel(QWidget* dialog) {
    QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
}

// Presses OK expecting a message box over the dialog; returns the box's text ("" if none).
inline QString pressOkExpectingMessage(QWidget* dialog) {
    QString text;
    whenModal<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    pressOk(dialog);
    return text;
}

}  // namespace tessary::test
