#pragma once
// The version of Tessary, as the project's build declares it.

namespace tessary {

const char* programVersion();

}  // namespace tessary
