#include "cli/step_progress.h"

#include <cmath>

namespace tessary::cli {

void StepProgress::beginStep(std::string label) {
    reset();
    label_ = std::move(label);
    percent_ = -1;
    show(0);
}

void StepProgress::endStep(bool completed) {
    if (completed) {
        show(100);
    }
    if (open_) {
        err_ << '\n' << std::flush;
        open_ = false;
    }
}

void StepProgress::onProgress(double fraction) {
    // Floor, so that 100% is shown only once the step is over.
    show(static_cast<int>(std::floor(fraction * 100.0)));
}

void StepProgress::show(int percent) {
    if (!shown_ || label_.empty() || percent <= percent_) {
        return;
    }
    percent_ = percent;
    // One write per update, so that the line is never seen half drawn.
    err_ << ('\r' + label_ + "  " + std::to_string(percent) + '%') << std::flush;
    open_ = true;
}

}  // namespace tessary::cli
