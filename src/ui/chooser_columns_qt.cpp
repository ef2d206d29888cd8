#include "ui/chooser_columns_qt.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace tessary {

namespace {

// Widens the columns after the names' to what the listing shows, and the chooser by what the
// row then lacks. Doing it again changes nothing, so it runs whenever a folder is listed and
// once the chooser is shown, whichever comes last.
void fitColumns(QFileDialog& dialog, QTreeView& tree) {
    QHeaderView* header = tree.header();
    const QAbstractItemView& view = tree;  // sizeHintForColumn is public on the item view
    int row = header->sectionSize(0);
    for (int column = 1; column < header->count(); ++column) {
        const int wanted = std::max(view.sizeHintForColumn(column), header->sectionSizeHint(column));
        // The last column takes what is left of the row.
        if (column + 1 < header->count() || !header->stretchLastSection()) {
            header->resizeSection(column, std::max(wanted, header->sectionSize(column)));
        }
        row += column + 1 < header->count() ? header->sectionSize(column) : wanted;
    }
    const int lacking = row - tree.viewport()->width();
    if (lacking <= 0 || !dialog.isVisible() || dialog.screen() == nullptr) {
        return;
    }
    // Grown about its centre, so that it stays over the window it came from.
    const QRect screen = dialog.screen()->availableGeometry();
    const QRect before = dialog.geometry();
    const int width = std::min(before.width() + lacking, std::max(screen.width(), before.width()));
    const int left = std::clamp(before.center().x() - width / 2, screen.left(), screen.right() + 1 - width);
    dialog.setGeometry(left, before.top(), width, before.height());
}

class FitOnShow : public QObject {
public:
    FitOnShow(QFileDialog& dialog, QTreeView& tree) : QObject(&tree), dialog_(dialog), tree_(tree) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show) {
            QTimer::singleShot(0, &tree_, [this] { fitColumns(dialog_, tree_); });
        }
        return false;
    }

private:
    QFileDialog& dialog_;
    QTreeView& tree_;
};

}  // namespace

void fitChooserColumns(QFileDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (tree == nullptr || model == nullptr) {
        return;
    }
    dialog.installEventFilter(new FitOnShow(dialog, *tree));
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree,
                     [&dialog, tree] { QTimer::singleShot(0, tree, [&dialog, tree] { fitColumns(dialog, *tree); }); });
}

}  // namespace tessary
