#pragma once
// A progress listener for tests: it keeps every fraction it is told and asks for a cancel
// once the bar reaches `cancelAt` (by default never), so that a test stops an operation at
// a chosen point of its run without threads or timing.

#include <vector>

#include "mesh/progress.h"

namespace tessary::test {

class RecordedProgress final : public Progress {
public:
    explicit RecordedProgress(double cancelAt = 2.0) : cancelAt_(cancelAt) {}
    ~RecordedProgress() = default;

    std::vector<double> reports;

protected:
    void onProgress(double fraction) override {
        reports.push_back(fraction);
        if (fraction >= cancelAt_) {
            requestCancel();
        }
    }

private:
    double cancelAt_;
};

}  // namespace tessary::test
