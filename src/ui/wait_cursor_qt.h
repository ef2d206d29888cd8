#pragma once
// Shows the document's wait cursor as the application's override cursor.

namespace tessary {

void installQtWaitCursor();

}  // namespace tessary
