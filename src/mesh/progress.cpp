#include "mesh/progress.h"

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// The whole is reported in steps of about this much.
constexpr double kReportStep = 1.0 / 256.0;

class SilentProgress final : public Progress {
public:
    ~SilentProgress() = default;

protected:
    void onProgress(double) override {}
};

}  // namespace

void Progress::beginPhase(double begin, double end, std::uint64_t total) {
    const double span = rangeEnd_ - rangeBegin_;
    phaseBegin_ = rangeBegin_ + span * std::clamp(begin, 0.0, 1.0);
    phaseEnd_ = std::clamp(rangeBegin_ + span * std::clamp(end, 0.0, 1.0), phaseBegin_, 1.0);
    phaseTotal_ = total;
    // A phase that is a small share of the whole reports less often, so that the whole run
    // stays at a few hundred reports however many phases it has.
    const double share = phaseEnd_ - phaseBegin_;
    const double units = share > 0.0 ? static_cast<double>(total) * kReportStep / share : static_cast<double>(total);
    markStep_ = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::min(units, 1e18)));
    nextMark_ = 0;
    reachMark(0);
}

void Progress::reachMark(std::uint64_t done) {
    checkCancel();
    const std::uint64_t clamped = std::min(done, phaseTotal_);
    const double within = phaseTotal_ == 0 ? 1.0 : static_cast<double>(clamped) / static_cast<double>(phaseTotal_);
    const double whole = phaseBegin_ + (phaseEnd_ - phaseBegin_) * within;
    if (whole > reported_) {
        reported_ = whole;
        onProgress(whole);
    }
    // The next mark lies a step beyond this call; a phase's end is always reported once.
    nextMark_ = clamped >= phaseTotal_ ? UINT64_MAX : std::min(phaseTotal_, (clamped / markStep_ + 1) * markStep_);
}

void Progress::reset() {
    cancel_.store(false, std::memory_order_relaxed);
    phaseBegin_ = 0.0;
    phaseEnd_ = 1.0;
    phaseTotal_ = 0;
    nextMark_ = 0;
    markStep_ = 1;
    reported_ = 0.0;
    rangeBegin_ = 0.0;
    rangeEnd_ = 1.0;
}

Progress::Scope::Scope(Progress& progress, double begin, double end)
    : progress_(progress), outerBegin_(progress.rangeBegin_), outerEnd_(progress.rangeEnd_) {
    const double span = outerEnd_ - outerBegin_;
    progress_.rangeBegin_ = outerBegin_ + span * std::clamp(begin, 0.0, 1.0);
    progress_.rangeEnd_ = std::max(progress_.rangeBegin_, outerBegin_ + span * std::clamp(end, 0.0, 1.0));
}

Progress::Scope::~Scope() {
    progress_.rangeBegin_ = outerBegin_;
    progress_.rangeEnd_ = outerEnd_;
}

Progress& noProgress() {
    // One per thread: each is touched only by the operation running on that thread.
    thread_local SilentProgress silent;
    return silent;
}

}  // namespace tessary
