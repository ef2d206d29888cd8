/*
 * Turns toolbar command ids into icons and supplies the application's window icon. A command takes
 * one of three routes: the style's standard icon, the desktop theme's icon with a style icon
 * behind it, or the theme's icon with a picture painted here behind it. The painted pictures share
 * one 16x16 transparent canvas and are laid down back to front.
 */
#include "ui/toolbar_icons_qt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include "ui/command_ids.h"

namespace tessary {

namespace {

// A new QPixmap holds undefined pixels, so the fill must come before a painter starts on it.
QPixmap blank(int size = 16) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon drawnCut() {
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1.2));
    g.drawLine(QPointF(4, 1), QPointF(10, 10));
    g.drawLine(QPointF(12, 1), QPointF(6, 10));
    // The QPointF overload takes a centre and two radii: 12.5 + 2.5 puts the lowest edge at 15,
    // inside the 16-pixel canvas.
    g.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
    g.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
    return QIcon(p);
}

QIcon drawnCopy() {
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(Qt::white);
    g.drawRect(1, 1, 8, 10);
    // Drawn second, so its white fill hides the corner of the back sheet.
    g.drawRect(6, 5, 8, 10);
    return QIcon(p);
}

QIcon drawnPaste() {
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(QColor(176, 128, 64));
    g.drawRect(2, 2, 10, 12);
    g.setBrush(Qt::white);
    g.drawRect(7, 6, 7, 9);
    g.setBrush(Qt::gray);
    g.drawRect(5, 1, 4, 2);
    return QIcon(p);
}

QIcon drawnPrint() {
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(Qt::white);
    g.drawRect(4, 1, 8, 6);
    g.setBrush(Qt::lightGray);
    // The body covers the foot of the sheet above; the sheet drawn next covers the body in turn.
    g.drawRect(1, 6, 14, 6);
    g.setBrush(Qt::white);
    g.drawRect(4, 10, 8, 5);
    return QIcon(p);
}

}  // namespace

QIcon toolbarIcon(unsigned commandId, QStyle* style) {
    switch (commandId) {
        case ID_FILE_NEW:
            return style->standardIcon(QStyle::SP_FileIcon);
        case ID_FILE_OPEN:
            return style->standardIcon(QStyle::SP_DirOpenIcon);
        case ID_FILE_SAVE:
            return style->standardIcon(QStyle::SP_DialogSaveButton);
        case ID_EDIT_UNDO:
            return QIcon::fromTheme(QStringLiteral("edit-undo"), style->standardIcon(QStyle::SP_ArrowBack));
        case ID_EDIT_REDO:
            return QIcon::fromTheme(QStringLiteral("edit-redo"), style->standardIcon(QStyle::SP_ArrowForward));
        case ID_EDIT_CUT:
            // The fallback is an ordinary argument, so it is painted even when the theme has the
            // icon.
            return QIcon::fromTheme(QStringLiteral("edit-cut"), drawnCut());
        case ID_EDIT_COPY:
            return QIcon::fromTheme(QStringLiteral("edit-copy"), drawnCopy());
        case ID_EDIT_PASTE:
            return QIcon::fromTheme(QStringLiteral("edit-paste"), drawnPaste());
        case ID_FILE_PRINT:
            return QIcon::fromTheme(QStringLiteral("document-print"), drawnPrint());
        case ID_APP_ABOUT:
            return style->standardIcon(QStyle::SP_MessageBoxQuestion);
        default:
            // An id without a picture gets a null icon, which isNull() reports.
            return {};
    }
}

QIcon applicationIcon() {
    // Rendered from the drawing the desktop shows for the installed program.
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tessary-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/tessary-256.png"), QSize(256, 256));
    return icon;
}

}  // namespace tessary
