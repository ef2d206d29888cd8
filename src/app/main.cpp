// tessary [FILE]: without an argument a new document, with one that file opened;
// tessary --help | --version.
#include <QApplication>
#include <QSurfaceFormat>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "app/startup_read.h"
#include "app/tessary_app.h"
#include "help/program_help.h"
#include "help/program_version.h"
#include "mesh/malloc_arenas.h"
#include "viewer/tessary_view.h"

int main(int argc, char* argv[]) {
    tessary::shareMallocArenasUnderAddressLimit();
    // Answered before Qt starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(tessary::help::helpText(tessary::help::windowHelp()).c_str(), stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("tessary %s\n", tessary::programVersion());
            return 0;
        }
    }
    // The file starts reading now, beside the toolkit's start and the window's making; the
    // readers keep to the C locale whatever the toolkit sets.
    auto startupRead = tessary::StartupRead::fromCommandLine(argc, argv);
    QSurfaceFormat::setDefaultFormat(tessary::CTessaryView::surfaceFormat());
    QApplication application(argc, argv);
    // Qt adopts the user's locale; numbers in files and on the command line never do.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QStringLiteral("Quillworks"));
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    QApplication::setApplicationVersion(QString::fromLatin1(tessary::programVersion()));
#ifdef TESSARY_APP_ID
    // The desktop entry this window belongs to: its icon and name in the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSARY_APP_ID));
#endif

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    tessary::CTessaryApp app;
    app.setStartupRead(std::move(startupRead));
    if (!app.InitInstance(arguments)) {
        return 1;
    }
    return QApplication::exec();
}
