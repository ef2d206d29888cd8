#pragma once
// Command update: before a menu opens and after every command, each command's update
// handler is asked whether it is enabled and checked. The handler gets a CCmdUI for the
// command's menu action and calls Enable and SetCheck on it, as it would on any toolkit.

#include <QAction>

namespace tessary {

class CCmdUI {
public:
    CCmdUI(unsigned id, QAction* action) : m_nID(id), action_(action) {}
    CCmdUI(const CCmdUI&) = delete;
    CCmdUI& operator=(const CCmdUI&) = delete;
    virtual ~CCmdUI() = default;

    void Enable(bool on = true) {
        enabled_ = on;
        if (action_ != nullptr) {
            action_->setEnabled(on);
        }
    }
    // The item's text, for commands whose item names what they will do ("&Undo Decimate").
    void SetText(const QString& text) {
        if (action_ != nullptr && action_->text() != text) {
            action_->setText(text);
        }
    }
    // 0 unchecked, 1 checked. Makes the item checkable the first time.
    void SetCheck(int check = 1) {
        checked_ = check != 0;
        if (action_ != nullptr) {
            action_->setCheckable(true);
            action_->setChecked(checked_);
        }
    }

    bool enabled() const { return enabled_; }
    bool checked() const { return checked_; }

    const unsigned m_nID;

private:
    QAction* action_;
    bool enabled_ = true;
    bool checked_ = false;
};

}  // namespace tessary
