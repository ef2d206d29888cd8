#pragma once
// What tessary-cli reports while a step runs: one line per step on standard error, rewritten
// in place with a carriage return as the step goes ("loop subdivision  42%") and ended once
// the step is over. Silent when not shown; a cancel works either way.

#include <ostream>
#include <string>

#include "mesh/progress.h"

namespace tessary::cli {

class StepProgress final : public Progress {
public:
    StepProgress(std::ostream& err, bool shown) : err_(err), shown_(shown) {}
    ~StepProgress() = default;

    // A new step: the bar at 0 and, when shown, its line (none for an empty label). A pending
    // cancel is forgotten: the caller checks for its own reasons to stop after this.
    void beginStep(std::string label);
    // The step is over: a step that ran shows 100%, and the line is ended.
    void endStep(bool completed);

protected:
    void onProgress(double fraction) override;

private:
    void show(int percent);

    std::ostream& err_;
    bool shown_;
    std::string label_;
    int percent_ = -1;
    bool open_ = false;  // a line is on screen, not yet ended
};

}  // namespace tessary::cli
