#pragma once
// Every command of the window in one table: where it sits in the menus, its text, keys and
// prompts, what it does and when it is enabled. The main frame builds the menu bar, the
// window's shortcuts and the toolbar from it, so a new command is one row here.

#include <QKeySequence>
#include <QList>
#include <functional>
#include <string>
#include <vector>

#include "ui/command_update_qt.h"

namespace tessary {

class CMainFrame;
class CTessaryApp;
class CTessaryDoc;
class CTessaryView;
class DialogCommands;
class MeshCommands;

struct CommandRow {
    // 0 for a separator.
    unsigned id = 0;
    // The menu path, submenus after slashes ("&View/&Display"); null for a command on no menu.
    const char* menu = nullptr;
    // The item's text, without its keys.
    const char* text = "";
    // "Prompt\nTooltip": the status bar shows the prompt while the command is enabled.
    const char* prompt = "";
    // The window's shortcuts; the first one is named after a tab in the item.
    QList<QKeySequence> keys{};
    // What the item names after the tab when that is not the first key's own name: a key the
    // frame handles itself (the keypad), or a key with a mnemonic.
    const char* keyLabel = nullptr;
    std::function<void()> handler{};
    // Without one, the command is enabled when it has a handler.
    std::function<void(CCmdUI*)> update{};
    // While the command is disabled, the status bar says why (mesh commands).
    std::function<std::string()> reason{};
};

// What the handlers act on.
struct CommandTargets {
    CMainFrame& frame;
    CTessaryApp& app;
    CTessaryDoc& doc;
    CTessaryView& view;
    DialogCommands& dialogs;
    MeshCommands& mesh;
};

// The rows in menu order.
std::vector<CommandRow> commandTable(const CommandTargets& targets);

// The toolbar's buttons, left to right; 0 is a separator.
const std::vector<unsigned>& toolbarButtons();

// The item's text as the menu shows it: the text, then a tab and the keys' name if it has keys.
QString menuText(const CommandRow& row);

}  // namespace tessary
