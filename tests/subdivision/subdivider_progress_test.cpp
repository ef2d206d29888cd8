// Progress and cancel of the steps: the bar runs up to the whole in order, and a
// cancel at any point of a step throws at the next check point and leaves nothing behind
// that a later step, the mesh's destructor or the sanitizers would trip over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mesh/progress.h"
#include "subdivision/subdivider.h"
#include "support/mesh_signature.h"
#include "support/recorded_progress.h"
#include "support/test_support.h"

namespace tessary {
namespace {

const SubdivisionScheme kSchemes[] = {SubdivisionScheme::FourSplit, SubdivisionScheme::NineSplit,
                                      SubdivisionScheme::PnSplit,   SubdivisionScheme::Loop,
                                      SubdivisionScheme::Butterfly, SubdivisionScheme::CatmullClark,
                                      SubdivisionScheme::DooSabin,  SubdivisionScheme::QuadSplit};

// A closed triangle mesh of 4,096 faces, so that every phase counts many records.
const Mesh& closedTriangles() {
    static const Mesh mesh = [] {
        Mesh m;
        test::buildTetrahedron(m);
        for (int i = 0; i < 5; ++i) {
            Subdivider().subdivide(m, SubdivisionScheme::FourSplit);
        }
        return m;
    }();
    return mesh;
}

std::string name(SubdivisionScheme scheme) {
    return std::string(schemeName(scheme));
}

TEST(SubdividerProgress, EveryStepRunsTheBarUpToTheWholeInOrder) {
    for (SubdivisionScheme scheme : kSchemes) {
        SCOPED_TRACE(name(scheme));
        Mesh mesh = closedTriangles();
        test::RecordedProgress progress;
        ASSERT_TRUE(Subdivider().subdivide(mesh, scheme, progress));
        ASSERT_GE(progress.reports.size(), 10U);
        EXPECT_LE(progress.reports.size(), 300U);
        for (std::size_t i = 1; i < progress.reports.size(); ++i) {
            EXPECT_LT(progress.reports[i - 1], progress.reports[i]);
        }
        EXPECT_DOUBLE_EQ(progress.reports.back(), 1.0);
    }
}

// Cancels in the rule passes, early and late in the rebuild, in Doo-Sabin's vertex faces and
// in the last phase; afterwards the same subdivider, given the caller's copy back, makes the
// same result as a step that was never interrupted.
TEST(SubdividerProgress, ACancelAnywhereThrowsAndTheNextStepIsWhole) {
    for (SubdivisionScheme scheme : kSchemes) {
        Mesh expected = closedTriangles();
        ASSERT_TRUE(Subdivider().subdivide(expected, scheme));
        for (double at : {0.0, 0.1, 0.35, 0.6, 0.8, 0.9}) {
            SCOPED_TRACE(name(scheme) + " cancelled at " + std::to_string(at));
            Subdivider subdivider;
            {
                Mesh mesh = closedTriangles();
                test::RecordedProgress progress(at);
                EXPECT_THROW(subdivider.subdivide(mesh, scheme, progress), OperationCancelled);
                EXPECT_LT(progress.fraction(), 1.0);
            }
            Mesh mesh = closedTriangles();
            ASSERT_TRUE(subdivider.subdivide(mesh, scheme));
            EXPECT_EQ(test::linkSignature(mesh), test::linkSignature(expected));
        }
    }
}

// With colours the step and its colour steps (red-green-blue, then alpha) share one bar,
// and a cancel during a colour step throws as well.
TEST(SubdividerProgress, ColourStepsShareTheBarAndCanBeCancelled) {
    Mesh coloured = closedTriangles();
    std::vector<Rgba> colors(static_cast<std::size_t>(coloured.vertexCount()));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        colors[i] = {static_cast<std::uint8_t>(i), 0, 0, static_cast<std::uint8_t>(i * 7)};
    }
    coloured.setVertexColors(colors);
    coloured.setFaceColors(std::vector<Rgba>(static_cast<std::size_t>(coloured.faceCount())));
    {
        Mesh mesh = coloured;
        test::RecordedProgress progress;
        ASSERT_TRUE(Subdivider().subdivide(mesh, SubdivisionScheme::Loop, progress));
        for (std::size_t i = 1; i < progress.reports.size(); ++i) {
            EXPECT_LT(progress.reports[i - 1], progress.reports[i]);
        }
        EXPECT_DOUBLE_EQ(progress.reports.back(), 1.0);
        // Each of the three steps ends its third of the bar.
        for (double end : {1.0 / 3.0, 2.0 / 3.0}) {
            EXPECT_TRUE(std::any_of(progress.reports.begin(), progress.reports.end(), [end](double r) {
                return std::abs(r - end) < 1e-9;
            })) << end;
        }
        EXPECT_EQ(mesh.vertexColors().size(), static_cast<std::size_t>(mesh.vertexCount()));
    }
    for (double at : {0.2, 0.5, 0.9}) {
        SCOPED_TRACE(at);
        Mesh mesh = coloured;
        test::RecordedProgress progress(at);
        EXPECT_THROW(Subdivider().subdivide(mesh, SubdivisionScheme::Loop, progress), OperationCancelled);
    }
}

TEST(SubdividerProgress, ACancelAskedBeforeTheStepStopsItBeforeAnyChange) {
    Mesh mesh = closedTriangles();
    const std::vector<long> before = test::linkSignature(mesh);
    test::RecordedProgress progress;
    progress.requestCancel();
    EXPECT_THROW(Subdivider().subdivide(mesh, SubdivisionScheme::Loop, progress), OperationCancelled);
    EXPECT_EQ(test::linkSignature(mesh), before);
}

}  // namespace
}  // namespace tessary
