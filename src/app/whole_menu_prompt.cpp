#include "app/whole_menu_prompt.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QStatusBar>
#include <QToolTip>

void showWholePromptsOf(QMenu* menu, const QStatusBar* bar, std::function<int()> room) {
    QObject::connect(menu, &QMenu::hovered, menu, [menu, bar, room = std::move(room)](QAction* action) {
        const QString prompt = action->statusTip();
        if (prompt.isEmpty() || !bar->isVisible() || bar->fontMetrics().horizontalAdvance(prompt) <= room()) {
            QToolTip::hideText();
            return;
        }
        const QRect item = menu->actionGeometry(action);
        // Beside the menu, not over the items below; rich text, so that the prompt wraps
        // instead of running off the screen.
        QToolTip::showText(menu->mapToGlobal(QPoint(menu->width(), item.top())),
                           QStringLiteral("<p>%1</p>").arg(prompt.toHtmlEscaped()), menu, item);
    });
}
