#pragma once
// Driving modal dialogs from a test as a user would. whenModal() arranges an action for the
// next modal window of a type (the dialog under test, or a message box over it); the test then
// runs the code that opens the window. The window is noticed as it is shown, and the action
// runs from the window's own event loop, as the first thing that loop does: no polling, no
// waiting for a time. A modal window that no test arranged for fails the running test and is
// closed at once, so an unexpected box fails quickly instead of hanging the program; only a
// long command's progress dialog may come unasked.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessary::test {

enum class ModalAnswer { Once, EveryTime };
// Whether the answer closes its window before it returns. A long command's progress dialog
// closes later, when its command has ended.
enum class AnswerCloses { Window, Later };

namespace detail {

// Watches every window that is shown, for the modal ones. One per application.
class ModalDispatcher : public QObject {
public:
    static ModalDispatcher& instance() {
        static QPointer<ModalDispatcher> dispatcher;
        if (!dispatcher) {
            dispatcher = new ModalDispatcher(qApp);
            qApp->installEventFilter(dispatcher);
        }
        return *dispatcher;
    }

    // A token whose deletion withdraws the watch; it is deleted once a single-use watch fired.
    QPointer<QObject> add(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> action,
                          ModalAnswer answer, AnswerCloses closes = AnswerCloses::Window) {
        dropWatchesOfEarlierTests();
        auto* token = new QObject(this);
        watches_.push_back({std::move(matches), std::move(action), answer, closes, token});
        return token;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && window->isModal()) {
                shown(window);
            }
        }
        return false;
    }

private:
    explicit ModalDispatcher(QObject* parent) : QObject(parent) {}

    struct Watch {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> action;
        ModalAnswer answer;
        AnswerCloses closes;
        QPointer<QObject> token;
    };

    // The window is being shown: its event loop starts right after, and runs the action.
    void shown(QWidget* window) {
        dropWatchesOfEarlierTests();
        for (auto it = watches_.begin(); it != watches_.end(); ++it) {
            if (!it->token || !it->matches(window)) {
                continue;
            }
            std::function<void(QWidget*)> action = it->action;
            const AnswerCloses closes = it->closes;
            if (it->answer == ModalAnswer::Once) {
                delete it->token.data();
                watches_.erase(it);
            }
            runInItsLoop(window, std::move(action), closes);
            return;
        }
        // A long command's progress shows whenever the command takes a moment, which depends
        // on the machine: it is expected only where a test asks for it.
        if (window->objectName() == QLatin1String("commandProgress")) {
            return;
        }
        runInItsLoop(window, [](QWidget* unexpected) {
            QString what = QString::fromLatin1(unexpected->metaObject()->className());
            if (auto* box = qobject_cast<QMessageBox*>(unexpected)) {
                what += QStringLiteral(" saying \"%1\"").arg(box->text());
            }
            QTest::qFail(qPrintable(QStringLiteral("a modal window came up that the test did not expect: %1, "
                                                   "titled \"%2\"")
                                        .arg(what, unexpected->windowTitle())),
                         __FILE__, __LINE__);
            close(unexpected);
        });
    }

    static void close(QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->reject();
        } else {
            window->close();
        }
    }

    void runInItsLoop(QWidget* window, std::function<void(QWidget*)> action,
                      AnswerCloses closes = AnswerCloses::Window) {
        QMetaObject::invokeMethod(
            this,
            [guarded = QPointer<QWidget>(window), action = std::move(action), closes] {
                QWidget* still = guarded.data();  // gone if it closed before its loop ran
                if (still == nullptr || !still->isVisible()) {
                    return;
                }
                action(still);
                // An answer closes its window. One that did not (a check in it failed and
                // returned early) would leave the window waiting for a user forever.
                still = guarded.data();
                if (closes == AnswerCloses::Window && still != nullptr && still->isVisible()) {
                    QTest::qFail(qPrintable(QStringLiteral("the test's answer left the %1 open")
                                                .arg(QString::fromLatin1(still->metaObject()->className()))),
                                 __FILE__, __LINE__);
                    close(still);
                }
            },
            Qt::QueuedConnection);
    }

    // A watch belongs to the test function (and data row) that made it; one left over from an
    // earlier test would answer for captures that no longer exist.
    void dropWatchesOfEarlierTests() {
        const QString test = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/') +
                             QString::fromLatin1(QTest::currentDataTag());
        if (test != test_) {
            for (Watch& w : watches_) {
                delete w.token.data();
            }
            watches_.clear();
            test_ = test;
        }
        std::erase_if(watches_, [](const Watch& w) { return !w.token; });
    }

    std::vector<Watch> watches_;
    QString test_;
};

}  // namespace detail

// From here on a modal window that no whenModal() arranged for fails the running test and is
// closed. whenModal() arranges this too; call it first where a program may show a box.
inline void failOnUnexpectedModalWindows() {
    detail::ModalDispatcher::instance();
}

// Runs `action` on the next modal window of type T (on every one, with EveryTime), from the
// window's own event loop. Delete the returned token to withdraw the watch.
template <typename T>
QPointer<QObject> whenModal(std::function<void(T*)> action, ModalAnswer answer = ModalAnswer::Once,
                            AnswerCloses closes = AnswerCloses::Window) {
    return detail::ModalDispatcher::instance().add(
        [](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
        [action = std::move(action)](QWidget* w) { action(qobject_cast<T*>(w)); }, answer, closes);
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

inline void pressOk(QWidget* dialog) {
    QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
}
inline void pressCancel(QWidget* dialog) {
    QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
}

// Presses OK expecting a message box over the dialog; returns the box's text ("" if none).
// A refusal shows its box while OK is handled, so once the click returns the box has come or
// never will.
inline QString pressOkExpectingMessage(QWidget* dialog) {
    QString text;
    const QPointer<QObject> watch = whenModal<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    pressOk(dialog);
    delete watch.data();
    return text;
}

}  // namespace tessary::test
