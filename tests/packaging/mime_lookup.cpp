// Prints the MIME type the desktop's shared database gives each file named, one a line, as a
// file manager would see it (name and content both count).
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString& file : files) {
        std::printf("%s\n", qPrintable(database.mimeTypeForFile(file).name()));
    }
    return 0;
}
