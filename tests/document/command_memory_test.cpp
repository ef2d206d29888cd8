// The memory a command expects to need, set against what it was measured to take: the peak
// resident size of tessary-cli running that one command on closed meshes of one and four
// million faces, per face of the input. An estimate below the peak lets a command start that
// then fails half-way; one far above refuses work that fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/command_memory.h"
#include "document/tessary_doc.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

struct MeasuredPeak {
    const char* command;
    double bytesPerFaceAt1M;
    double bytesPerFaceAt4M;
};

// The estimate per face lies at or above the larger of the two peaks and at most a quarter
// above the smaller.
void expectWithinMeasured(const MeasuredPeak& row, const CommandMemory& need, int faces) {
    const double perFace = static_cast<double>(need.peakBytes) / faces;
    const double highest = std::max(row.bytesPerFaceAt1M, row.bytesPerFaceAt4M);
    const double lowest = std::min(row.bytesPerFaceAt1M, row.bytesPerFaceAt4M);
    EXPECT_GE(perFace, highest) << row.command;
    EXPECT_LE(perFace, 1.25 * lowest) << row.command;
    EXPECT_LT(need.extraBytes(), need.peakBytes) << row.command << ": the present mesh is held already";
}

// A closed triangle mesh of 40,576 faces, and the quads of one Catmull-Clark step of a
// quarter of it.
CTessaryDoc& closedMesh(CTessaryDoc& doc, int loopSteps, bool quads) {
    EXPECT_TRUE(doc.OnOpenDocument(sharedMeshPath("eight.off")));
    for (int i = 0; i < loopSteps; ++i) {
        EXPECT_TRUE(doc.subdivide(SubdivisionScheme::Loop));
    }
    if (quads) {
        EXPECT_TRUE(doc.subdivide(SubdivisionScheme::CatmullClark));
    }
    return doc;
}

TEST(CommandMemory, EstimatesLieWithinAQuarterAboveTheMeasuredPeaks) {
    const std::vector<std::pair<SubdivisionScheme, MeasuredPeak>> schemes = {
        {SubdivisionScheme::FourSplit, {"4-split", 639.5, 631.4}},
        {SubdivisionScheme::NineSplit, {"9-split", 1163.0, 1144.7}},
        {SubdivisionScheme::PnSplit, {"pn-split", 1163.6, 1140.0}},
        {SubdivisionScheme::Loop, {"loop", 685.4, 670.3}},
        {SubdivisionScheme::Butterfly, {"butterfly", 674.9, 654.9}},
        {SubdivisionScheme::CatmullClark, {"catmull-clark", 740.7, 719.1}},
        {SubdivisionScheme::DooSabin, {"doo-sabin", 731.0, 710.3}},
        {SubdivisionScheme::QuadSplit, {"quad-split", 718.5, 704.0}},
    };
    CTessaryDoc triangles;
    const Mesh& mesh = closedMesh(triangles, 3, false).mesh();
    for (const auto& [scheme, row] : schemes) {
        expectWithinMeasured(row, subdivisionMemory(mesh, scheme), mesh.faceCount());
    }
    expectWithinMeasured({"decimate to a tenth", 368.6, 368.5}, decimationMemory(mesh), mesh.faceCount());

    CTessaryDoc quads;
    const Mesh& quadMesh = closedMesh(quads, 2, true).mesh();
    expectWithinMeasured({"tessellate quads", 465.6, 462.1}, tessellationMemory(quadMesh), quadMesh.faceCount());
}

TEST(CommandMemory, ResultFacesFollowTheScheme) {
    CTessaryDoc doc;
    const Mesh& mesh = closedMesh(doc, 0, false).mesh();
    const auto faces = static_cast<std::uint64_t>(mesh.faceCount());
    const auto edges = static_cast<std::uint64_t>(mesh.halfEdgeCount()) / 2;
    const auto vertices = static_cast<std::uint64_t>(mesh.vertexCount());
    EXPECT_EQ(subdivisionMemory(mesh, SubdivisionScheme::Loop).resultFaces, 4 * faces);
    EXPECT_EQ(subdivisionMemory(mesh, SubdivisionScheme::NineSplit).resultFaces, 9 * faces);
    EXPECT_EQ(subdivisionMemory(mesh, SubdivisionScheme::CatmullClark).resultFaces, 3 * faces);
    EXPECT_EQ(subdivisionMemory(mesh, SubdivisionScheme::DooSabin).resultFaces, faces + edges + vertices);
    EXPECT_EQ(tessellationMemory(mesh).resultFaces, faces);
    EXPECT_EQ(notEnoughMemoryText("Loop subdivision", {66355200, 0, 9100000000}),
              "Not enough memory: Loop subdivision would make 66,355,200 faces, about 9.1 GB");
}

}  // namespace
}  // namespace tessary::test
