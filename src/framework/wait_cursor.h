#pragma once
// The wait cursor shown while a document command runs. The document only asks for it; the
// window installs handlers that really show and hide it. Without handlers (the command-line
// tool, tests) nothing is shown.

namespace tessary {

using WaitCursorHandler = void (*)();
void setWaitCursorHandlers(WaitCursorHandler begin, WaitCursorHandler end);
void BeginWaitCursor();
void EndWaitCursor();

// Shows the wait cursor for its lifetime, so it is hidden again on every way out.
class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor() { EndWaitCursor(); }
};

}  // namespace tessary
