#pragma once
// The document's wait cursor as the application's override cursor. Asked for on a worker
// thread (a command the window runs in the background), it does nothing: the command's
// progress dialog shows instead.

#include "framework/wait_cursor.h"

namespace tessary {

class QtWaitCursor final : public WaitIndicator {
public:
    void begin() override;
    void end() override;
};

}  // namespace tessary
