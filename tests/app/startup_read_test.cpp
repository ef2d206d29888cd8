// The file named on the command line, read from the start of the process, beside the window:
// the window must end up exactly as when it opens that file itself, for a file that reads
// and for one that does not.
#include <QStatusBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/startup_read.h"
#include "app/tessary_app.h"
#include "document/tessary_doc.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// What the user sees of an open from the command line.
struct Outcome {
    QString message;  // the box's text, empty when none came
    bool hasMesh = false;
    int faces = 0;
    QString title;
    QString windowTitle;
    bool modified = false;
    QString status;
    QStringList recentFiles;
};

// Starts the application as `tessary ARGUMENT` does; with `startupFile` given, that file
// starts reading first, as the program's main() reads the first argument it finds.
Outcome startWith(const QString& argument, const QString& startupFile) {
    clearSettings();
    CTessaryApp app;
    if (!startupFile.isEmpty()) {
        std::string program = "tessary";
        std::string file = startupFile.toStdString();
        std::vector<char*> argv{program.data(), file.data()};
        app.setStartupRead(StartupRead::fromCommandLine(static_cast<int>(argv.size()), argv.data()));
    }
    answerNextMessageBox();
    if (!app.InitInstance({argument}, false)) {
        return {};
    }
    Outcome seen;
    seen.message = takeAnsweredText();
    seen.hasMesh = app.document().m_bHasMesh;
    seen.faces = app.document().mesh().faceCount();
    seen.title = QString::fromStdString(app.document().GetTitle());
    seen.windowTitle = app.frame().windowTitle();
    seen.modified = app.document().IsModified();
    seen.status = app.frame().statusBar()->currentMessage();
    seen.recentFiles = app.recentFiles();
    return seen;
}

}  // namespace

class StartupReadTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void opensAsTheWindowItselfWould_data();
    void opensAsTheWindowItselfWould();
    void startupReadOfAnotherFileIsNotUsed();
    void commandLineNamesTheFileToReadFirst_data();
    void commandLineNamesTheFileToReadFirst();
};

void StartupReadTest::opensAsTheWindowItselfWould_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("opens");
    QTest::newRow("good OFF") << "cube.off" << QByteArray(kCubeOff) << true;
    QTest::newRow("not a mesh") << "notoff.off" << QByteArray("PLY\n") << false;
    QTest::newRow("broken face") << "broken.off" << QByteArray("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n") << false;
    QTest::newRow("missing") << "gone.off" << QByteArray() << false;
}

void StartupReadTest::opensAsTheWindowItselfWould() {
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(bool, opens);
    const QString path = text.isEmpty() ? fixtures->path(name) : fixtures->write(name, text.constData());

    const Outcome itself = startWith(path, QString());
    const Outcome early = startWith(path, path);

    QCOMPARE(early.hasMesh, opens);
    QCOMPARE(early.message.isEmpty(), opens);
    if (!opens) {
        QVERIFY2(early.message.contains(name), qPrintable(early.message));
        QCOMPARE(early.title, QString("Untitled"));
    } else {
        QCOMPARE(early.title, name);
        QVERIFY(early.faces > 0);
    }
    QCOMPARE(early.message, itself.message);
    QCOMPARE(early.hasMesh, itself.hasMesh);
    QCOMPARE(early.faces, itself.faces);
    QCOMPARE(early.title, itself.title);
    QCOMPARE(early.windowTitle, itself.windowTitle);
    QCOMPARE(early.modified, false);
    QCOMPARE(itself.modified, false);
    QCOMPARE(early.status, itself.status);
    QCOMPARE(early.recentFiles, itself.recentFiles);
}

// The toolkit may take the first argument as an option's value: the file it leaves to open
// is then read afresh, not the one read at the start.
void StartupReadTest::startupReadOfAnotherFileIsNotUsed() {
    const QString cube = fixtures->write("cube.off", kCubeOff);
    const QString triangle = fixtures->write("tri.off", kTriangleOff);
    const Outcome seen = startWith(triangle, cube);
    QVERIFY2(seen.message.isEmpty(), qPrintable(seen.message));
    QCOMPARE(seen.title, QString("tri.off"));
    QCOMPARE(seen.faces, 1);
}

void StartupReadTest::commandLineNamesTheFileToReadFirst_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("read");  // empty: nothing read before the window
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("options only") << QStringList({"-reverse"}) << QString();
    QTest::newRow("after an option") << QStringList({"-reverse", "cube.off"}) << QString("cube.off");
    QTest::newRow("the first of two") << QStringList({"a.ply", "b.off"}) << QString("a.ply");
    // Read by a child process, which must not be forked while the toolkit starts.
    QTest::newRow("3MF") << QStringList({"part.3mf"}) << QString();
}

void StartupReadTest::commandLineNamesTheFileToReadFirst() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, read);
    std::vector<std::string> words{"tessary"};
    for (const QString& argument : arguments) {
        words.push_back(argument.startsWith('-') ? argument.toStdString() : fixtures->path(argument).toStdString());
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    const auto startup = StartupRead::fromCommandLine(static_cast<int>(argv.size()), argv.data());
    QCOMPARE(startup == nullptr, read.isEmpty());
    if (startup) {
        QCOMPARE(startup->absolutePath(), fixtures->path(read));
    }
}

TESSARY_WINDOW_TEST_MAIN(StartupReadTest)
#include "startup_read_test.moc"
