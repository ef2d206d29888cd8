#pragma once
// The wait cursor shown while a document command runs. The document only asks for it,
// through the indicator it was given; the window gives it one that really shows and hides
// the cursor. Without one (the command-line tool, tests) nothing is shown.

namespace tessary {

// What shows that the program is busy.
class WaitIndicator {
public:
    virtual void begin() = 0;
    virtual void end() = 0;

protected:
    WaitIndicator() = default;
    WaitIndicator(const WaitIndicator&) = default;
    WaitIndicator& operator=(const WaitIndicator&) = default;
    ~WaitIndicator() = default;
};

// Shows the indicator, when there is one, for its lifetime, so it is hidden again on every
// way out.
class CWaitCursor {
public:
    explicit CWaitCursor(WaitIndicator* indicator) : m_indicator(indicator) {
        if (m_indicator != nullptr) {
            m_indicator->begin();
        }
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor() {
        if (m_indicator != nullptr) {
            m_indicator->end();
        }
    }

private:
    WaitIndicator* m_indicator;
};

}  // namespace tessary
