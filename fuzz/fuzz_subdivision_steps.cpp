// Subdivision under the fuzzer: every scheme that the enable rule allows on the opened mesh,
// each on a fresh copy of the file (so that one scheme's result does not hide another's
// fault), then a short chain on the document itself, which the caller saves and re-opens.
// The invariants are checked after every step. Work stays bounded: no step starts on a mesh
// whose result could exceed about 20000 half-edges, so every input runs fast.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_steps.h"
#include "subdivision/subdivision_scheme.h"

namespace tessary::fuzz {

namespace {

constexpr int kMaxHalfEdges = 20000;
constexpr std::size_t kChainSteps = 3;

// The most a step can multiply the half-edges by: nine for the 1-to-9 schemes, four for
// the others (a polygon of n corners gives n quads, 2E + corners <= 4E edges).
int growth(SubdivisionScheme scheme) {
    return scheme == SubdivisionScheme::NineSplit || scheme == SubdivisionScheme::PnSplit ? 9 : 4;
}

bool smallEnough(const CTessaryDoc& doc, SubdivisionScheme scheme) {
    return static_cast<long long>(doc.mesh().halfEdgeCount()) * growth(scheme) <= kMaxHalfEdges;
}

// Bytes from the end of the input, where the OFF text is least predictable.
std::uint8_t choiceByte(const std::uint8_t* choice, std::size_t size, std::size_t i) {
    return size == 0 ? 0 : choice[size - 1 - (i % size)];
}

void stepChecked(CTessaryDoc& doc, SubdivisionScheme scheme) {
    const std::string after = "subdivide " + std::string(schemeName(scheme));
    if (!doc.subdivide(scheme)) {
        std::fprintf(stderr, "an allowed subdivision failed: %s\n", after.c_str());
        std::abort();
    }
    requireInvariants(doc, after.c_str());
}

}  // namespace

void runSubdivisionSteps(CTessaryDoc& doc, const std::uint8_t* choice, std::size_t size) {
    for (int s = 0; s < kSubdivisionSchemeCount; ++s) {
        const auto scheme = static_cast<SubdivisionScheme>(s);
        if (doc.subdivideRefusal(scheme) != Refusal::None || !smallEnough(doc, scheme)) {
            continue;
        }
        CTessaryDoc fresh;
        if (!fresh.OnOpenDocument(doc.m_strFilePath)) {
            std::fprintf(stderr, "the input does not open a second time: %s\n", fresh.lastError().c_str());
            std::abort();
        }
        stepChecked(fresh, scheme);
    }

    // A mesh without faces has nothing to refine, and Doo-Sabin would delete every vertex:
    // the document then saves an OFF file with no vertices, which the reader refuses by
    // design, so the caller's save and re-open would fail for a reason that is not a fault.
    if (doc.mesh().faceCount() == 0) {
        return;
    }
    for (std::size_t i = 0; i < kChainSteps; ++i) {
        const auto scheme = static_cast<SubdivisionScheme>(choiceByte(choice, size, i) % kSubdivisionSchemeCount);
        if (doc.subdivideRefusal(scheme) != Refusal::None || !smallEnough(doc, scheme)) {
            break;
        }
        stepChecked(doc, scheme);
    }
}

}  // namespace tessary::fuzz
