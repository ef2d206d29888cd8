#pragma once
// The document's wait cursor as the application's override cursor.

#include "framework/wait_cursor.h"

namespace tessary {

class QtWaitCursor final : public WaitIndicator {
public:
    void begin() override;
    void end() override;
};

}  // namespace tessary
