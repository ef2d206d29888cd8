#pragma once
// The undo history's memory as the user sets it in the window, kept in the profile in whole
// megabytes (decimal, as --history-mb counts them). Unset means the default: a quarter of
// the machine's memory.

#include <cstdint>

#include "framework/profile.h"

namespace tessary {

class CTessaryDoc;

inline constexpr int kHistoryMegabytesUnset = -1;
inline constexpr int kHistoryMegabytesMax = 1000000000;

int readHistoryMegabytes(const ProfileStore& profile);
void writeHistoryMegabytes(ProfileStore& profile, int megabytes);
std::uint64_t historyBudgetBytes(int megabytes);
// The budget in whole megabytes, as the prompt shows it.
int historyBudgetMegabytes(const CTessaryDoc& doc);
void applyHistorySetting(CTessaryDoc& doc, const ProfileStore& profile);

}  // namespace tessary
