/*
 * Keeps one begin and one end callback in file-level pointers and forwards each call to its
 * callback, doing nothing while that is null.
 */
#include "framework/wait_cursor.h"

namespace tessary {

namespace {
WaitCursorHandler g_begin = nullptr;
WaitCursorHandler g_end = nullptr;
}  // namespace

void setWaitCursorHandlers(WaitCursorHandler begin, WaitCursorHandler end) {
    g_begin = begin;
    g_end = end;
}

void BeginWaitCursor() {
    if (g_begin != nullptr) {
        g_begin();
    }
}

void EndWaitCursor() {
    if (g_end != nullptr) {
        g_end();
    }
}

}  // namespace tessary
