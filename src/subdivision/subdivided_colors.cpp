/*
 * Carries vertex and face colours across a subdivision step that changes the mesh in place. The
 * constructor has to run before the step, because it reads the old connectivity; apply runs on the
 * step's result and relies on its record order. Vertex colours come from repeating the step on
 * copies whose positions hold colour channels, face colours from replaying the order in which the
 * old faces were rebuilt.
 */
#include "subdivision/subdivided_colors.h"

#include <algorithm>
#include <cmath>

#include "subdivision/subdivider.h"

namespace tessary {

namespace {

std::uint8_t channelFromMix(double v) {
    // Halves go up: 127.5 gives 128. The clamp comes before the cast because a mix can leave the
    // byte range, and converting an out-of-range double is undefined.
    const double rounded = std::floor(v + 0.5);
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

// The faces one old face's rebuild makes, in the order the step creates them.
std::uint32_t facesMadeBy(const Mesh& m, FaceId f, SubdivisionScheme scheme) {
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::Loop:
        case SubdivisionScheme::Butterfly:
            return 4;
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
            return 9;
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::QuadSplit:
            // These make one quad per corner, counted below: a pentagon makes 5.
            break;
        case SubdivisionScheme::DooSabin: {
            // The shrunk face, then a quad on each edge whose other face was rebuilt before.
            std::uint32_t made = 1;
            for (HalfEdgeId q : m.faceLoop(f)) {
                const FaceId beside = m.face(m.twin(q));
                // Newest first means the higher index was rebuilt earlier, so an edge between
                // faces 3 and 7 counts for face 3 only.
                made += !Mesh::isOutside(beside) && beside.index() > f.index() ? 1 : 0;
            }
            return made;
        }
    }
    std::uint32_t corners = 0;
    for ([[maybe_unused]] HalfEdgeId q : m.faceLoop(f)) {
        ++corners;
    }
    return corners;
}

}  // namespace

SubdividedColors::SubdividedColors(Mesh& mesh, SubdivisionScheme scheme) : scheme_(scheme) {
    // Compacting comes first so that the colours, the copy and the counts share the indices the
    // step starts from.
    mesh.compact();
    vertexColors_ = mesh.vertexColors();
    faceColors_ = mesh.faceColors();
    // The colours must be off before the copy below: subdivide starts a SubdividedColors for any
    // coloured mesh, so coloured copies would recurse.
    mesh.setVertexColors({});
    mesh.setFaceColors({});
    if (!vertexColors_.empty()) {
        before_ = mesh;
    }
    if (!faceColors_.empty()) {
        // Counted now, since the step overwrites the face loops and twins that facesMadeBy walks.
        facesMade_.resize(static_cast<std::size_t>(mesh.faceCount()));
        for (std::size_t i = 0; i < facesMade_.size(); ++i) {
            facesMade_[i] = facesMadeBy(mesh, FaceId(static_cast<std::uint32_t>(i)), scheme);
        }
    }
}

bool SubdividedColors::oneAlpha() const {
    return std::all_of(vertexColors_.begin(), vertexColors_.end(),
                       [&](const Rgba& c) { return c.a == vertexColors_.front().a; });
}

int SubdividedColors::colorSteps() const {
    if (vertexColors_.empty()) {
        return 0;
    }
    return oneAlpha() ? 1 : 2;
}

void SubdividedColors::apply(Mesh& result, Progress& progress) const {
    if (!vertexColors_.empty()) {
        result.setVertexColors(mixedVertexColors(progress));
    }
    if (!faceColors_.empty()) {
        result.setFaceColors(parentFaceColors(result));
    }
}

// Red, green and blue in one step; alpha in another unless every vertex has the same alpha,
// which any mix of weights summing to one rounds back to.
std::vector<Rgba> SubdividedColors::mixedVertexColors(Progress& progress) const {
    const SubdivisionScheme scheme = scheme_ == SubdivisionScheme::PnSplit ? SubdivisionScheme::NineSplit : scheme_;
    const int steps = 1 + colorSteps();
    // Starts at 1 for the mesh's own step: with two colour steps, RGB fills the bar from 1/3 to
    // 2/3 and alpha the rest.
    int stepsDone = 1;
    const auto stepOfChannels = [&](auto channels) {
        const Progress::Scope share(progress, static_cast<double>(stepsDone) / steps,
                                    static_cast<double>(stepsDone + 1) / steps);
        ++stepsDone;
        // A fresh copy per call, as subdivide works in place; equal connectivity makes vertex i
        // here vertex i of the result.
        Mesh channelMesh = before_;
        for (std::size_t i = 0; i < vertexColors_.size(); ++i) {
            channelMesh.position(VertexId(static_cast<std::uint32_t>(i))) = channels(vertexColors_[i]);
        }
        Subdivider().subdivide(channelMesh, scheme, progress);
        std::vector<Vector3> mixed(static_cast<std::size_t>(channelMesh.vertexCount()));
        for (std::size_t i = 0; i < mixed.size(); ++i) {
            mixed[i] = channelMesh.position(VertexId(static_cast<std::uint32_t>(i)));
        }
        return mixed;
    };
    const std::vector<Vector3> rgb = stepOfChannels([](const Rgba& c) { return Vector3(c.r, c.g, c.b); });
    std::vector<Rgba> colors(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        colors[i] = {channelFromMix(rgb[i].x), channelFromMix(rgb[i].y), channelFromMix(rgb[i].z),
                     vertexColors_.front().a};
    }
    if (!oneAlpha()) {
        const std::vector<Vector3> alpha = stepOfChannels([](const Rgba& c) { return Vector3(c.a, 0.0, 0.0); });
        for (std::size_t i = 0; i < alpha.size(); ++i) {
            colors[i].a = channelFromMix(alpha[i].x);
        }
    }
    return colors;
}

// The old faces are rebuilt newest first, each appending the faces it makes; Doo-Sabin's
// vertex faces come after all of them.
std::vector<Rgba> SubdividedColors::parentFaceColors(const Mesh& result) const {
    std::vector<Rgba> colors(static_cast<std::size_t>(result.faceCount()));
    std::size_t next = 0;
    // With counts {3, 4}, result faces 0 to 3 take old face 1's colour and 4 to 6 old face 0's.
    // Indices start at 0 because the step has dropped the old faces.
    for (std::size_t i = facesMade_.size(); i-- > 0;) {
        for (std::uint32_t k = 0; k < facesMade_[i] && next < colors.size(); ++k) {
            colors[next++] = faceColors_[i];
        }
    }
    for (; next < colors.size(); ++next) {
        const FaceId across = result.face(result.twin(result.halfEdge(FaceId(static_cast<std::uint32_t>(next)))));
        // The lower index ensures that the colour read has already had its turn; otherwise the
        // face keeps the default Rgba.
        if (!Mesh::isOutside(across) && across.index() < next) {
            colors[next] = colors[across.index()];
        }
    }
    return colors;
}

}  // namespace tessary
