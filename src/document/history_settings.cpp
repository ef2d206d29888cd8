/*
 * Carries the undo budget between the profile, which holds megabytes, and the document, which
 * holds bytes. A negative count stands for the default budget throughout.
 */
#include "document/history_settings.h"

#include <algorithm>

#include "document/tessary_doc.h"

namespace tessary {

namespace {
constexpr const char* kSection = "Settings";
constexpr const char* kEntry = "HistoryMegabytes";
constexpr std::uint64_t kMegabyte = 1000000;
}  // namespace

int readHistoryMegabytes(const ProfileStore& profile) {
    const int mb = GetProfileInt(profile, kSection, kEntry, kHistoryMegabytesUnset);
    // Out-of-range values read as unset; 0 is valid and leaves room for no state.
    return mb < 0 || mb > kHistoryMegabytesMax ? kHistoryMegabytesUnset : mb;
}

void writeHistoryMegabytes(ProfileStore& profile, int megabytes) {
    WriteProfileInt(profile, kSection, kEntry, megabytes);
}

std::uint64_t historyBudgetBytes(int megabytes) {
    // Widened first: the largest setting makes 10^15 bytes, too many for an int.
    return megabytes < 0 ? CommandHistory::defaultBudget() : static_cast<std::uint64_t>(megabytes) * kMegabyte;
}

int historyBudgetMegabytes(const CTessaryDoc& doc) {
    // Rounds down, and caps before narrowing to int.
    return static_cast<int>(
        std::min<std::uint64_t>(doc.history().budget() / kMegabyte, static_cast<std::uint64_t>(kHistoryMegabytesMax)));
}

void applyHistorySetting(CTessaryDoc& doc, const ProfileStore& profile) {
    doc.setHistoryBudget(historyBudgetBytes(readHistoryMegabytes(profile)));
}

}  // namespace tessary
