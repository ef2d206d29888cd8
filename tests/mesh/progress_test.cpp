// The progress counter: few reports whatever the count, in order, ending at the whole, and
// a cancel seen at the next check point.
#include "mesh/progress.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tessary {
namespace {

// Drives a Progress through phases, scopes and a cancel, and checks what a listener hears. The
// subclass stores each fraction handed to onProgress, while fraction() gives the current position
// in the whole. A phase is begun with its range and unit count, and advance then takes the running
// count of units done, not a step. A cancel surfaces as OperationCancelled at a check point and
// stays in force until reset.
class RecordedProgress final : public Progress {
public:
    std::vector<double> reports;

protected:
    void onProgress(double fraction) override { reports.push_back(fraction); }
};

TEST(Progress, CountingEveryRecordReportsAFewHundredTimesInOrder) {
    RecordedProgress progress;
    // Each phase begins where the one before ended, so the fractions can rise throughout. The last
    // has no width: its 500 units must add no report, since a second 1.0 would break the strict
    // order checked below.
    const struct {
        double begin, end;
        std::uint64_t total;
    } phases[] = {{0.0, 0.05, 3}, {0.05, 0.6, 1000000}, {0.6, 1.0, 7}, {1.0, 1.0, 500}};
    for (const auto& phase : phases) {
        progress.beginPhase(phase.begin, phase.end, phase.total);
        for (std::uint64_t i = 1; i <= phase.total; ++i) {
            progress.advance(i);
        }
    }
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_LE(progress.reports.size(), 300U);
    for (std::size_t i = 1; i < progress.reports.size(); ++i) {
        EXPECT_LT(progress.reports[i - 1], progress.reports[i]);
    }
    EXPECT_DOUBLE_EQ(progress.reports.back(), 1.0);
    EXPECT_DOUBLE_EQ(progress.fraction(), 1.0);
}

TEST(Progress, APhaseOfNoUnitsIsDoneAtOnce) {
    RecordedProgress progress;
    progress.beginPhase(0.0, 0.5, 0);
    EXPECT_DOUBLE_EQ(progress.fraction(), 0.5);
}

TEST(Progress, CancelFromAnotherThreadStopsAtTheNextCheckPoint) {
    RecordedProgress progress;
    progress.beginPhase(0.0, 1.0, 1000000);
    // Joined at once, so the request is in place before the first advance and the result does not
    // depend on thread timing.
    std::thread([&] { progress.requestCancel(); }).join();
    std::uint64_t stoppedAt = 0;
    try {
        for (std::uint64_t i = 1; i <= 1000000; ++i) {
            stoppedAt = i;
            progress.advance(i);
        }
        FAIL() << "the cancel was not seen";
    } catch (const OperationCancelled&) {
    }
    // 1000000 / 256 + 1 is 3907, the latest unit at which the cancel may be noticed.
    EXPECT_LE(stoppedAt, 1000000U / 256 + 1);
    EXPECT_THROW(progress.checkCancel(), OperationCancelled);

    progress.reset();
    EXPECT_FALSE(progress.cancelRequested());
    EXPECT_NO_THROW(progress.checkCancel());
    EXPECT_DOUBLE_EQ(progress.fraction(), 0.0);
}

TEST(Progress, AScopePlacesAStepsPhasesInItsShareOfTheWhole) {
    RecordedProgress progress;
    {
        const Progress::Scope outer(progress, 0.2, 0.6);
        progress.beginPhase(0.0, 0.5, 4);  // 0.2 .. 0.4 of the whole
        progress.endPhase();
        EXPECT_DOUBLE_EQ(progress.fraction(), 0.4);
        {
            const Progress::Scope inner(progress, 0.5, 1.0);  // 0.4 .. 0.6
            progress.beginPhase(0.0, 0.5, 2);
            progress.endPhase();
            // Scopes nest: the inner one spans 0.4 to 0.6 of the whole, so half of it ends at 0.4
            // + 0.5 * 0.2 = 0.5.
            EXPECT_DOUBLE_EQ(progress.fraction(), 0.5);
        }
        progress.beginPhase(0.5, 1.0, 2);  // the outer range again
        progress.endPhase();
        EXPECT_DOUBLE_EQ(progress.fraction(), 0.6);
    }
    progress.beginPhase(0.6, 1.0, 1);
    progress.endPhase();
    EXPECT_DOUBLE_EQ(progress.fraction(), 1.0);
    for (const double f : progress.reports) {
        EXPECT_GE(f, 0.2);
        EXPECT_LE(f, 1.0);
    }
}

TEST(Progress, TheSilentDefaultNeverStops) {
    Progress& silent = noProgress();
    silent.beginPhase(0.0, 1.0, 10);
    for (std::uint64_t i = 1; i <= 10; ++i) {
        EXPECT_NO_THROW(silent.advance(i));
    }
}

}  // namespace
}  // namespace tessary
