// tessary [FILE]: without an argument a new document, with one that file opened.
#include <QApplication>
#include <QSurfaceFormat>
#include <clocale>

#include "app/tessary_app.h"
#include "viewer/tessary_view.h"

int main(int argc, char* argv[]) {
    QSurfaceFormat::setDefaultFormat(tessary::CTessaryView::surfaceFormat());
    QApplication application(argc, argv);
    // Qt adopts the user's locale; numbers in files and on the command line never do.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QStringLiteral("Quillworks"));
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    QApplication::setApplicationVersion(QStringLiteral("1.5"));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    tessary::CTessaryApp app;
    if (!app.InitInstance(arguments)) {
        return 1;
    }
    return QApplication::exec();
}
