#pragma once
// The forked-child helper now serves the tests of every layer.
#include "support/child_process.h"
