// The mesh tools under the fuzzer: a few steps steered by the input's last bytes (the
// first bytes are the OFF header, which the fuzzer varies least), each one run only when
// the document's preconditions allow it, with the invariants checked after every step.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "choice_bytes.h"
#include "fuzz_steps.h"

namespace tessary::fuzz {

namespace {

// Moving vertices of a mesh whose coordinates are near the float range could write a file
// that no longer reads back (its numbers would round to infinity), which is not what this
// target looks for.
bool safeToMove(const CTessaryDoc& doc) {
    const Mesh& m = doc.mesh();
    for (double c : {m.boundsMin.x, m.boundsMin.y, m.boundsMin.z, m.boundsMax.x, m.boundsMax.y, m.boundsMax.z}) {
        if (!(std::fabs(c) < 1e30)) {
            return false;
        }
    }
    return true;
}

void decimateStep(CTessaryDoc& doc, ChoiceBytes& choice) {
    if (doc.decimateRefusal() != Refusal::None) {
        return;
    }
    const int faces = doc.mesh().faceCount();
    const unsigned pick = choice.next16();
    // Mostly targets in range, spread from one collapse to the deepest; sometimes the
    // edges of the range and beyond, which the command must refuse without a change.
    int target = 0;
    switch (pick % 8) {
        case 0:
            target = static_cast<int>((pick >> 3) % 5) - 1;  // 3 and below
            break;
        case 1:
            target = faces + static_cast<int>((pick >> 3) % 3) - 1;  // around the face count
            break;
        default:
            target = faces > 4 ? 4 + static_cast<int>((pick >> 3) % static_cast<unsigned>(faces - 4)) : 4;
            break;
    }
    const bool inRange = doc.decimateTargetInRange(target);
    const bool ran = doc.decimate(target);
    if (ran != inRange) {
        std::fprintf(stderr, "decimate(%d) on %d faces: ran %d, in range %d\n", target, faces, ran, inRange);
        std::abort();
    }
    if (ran && doc.mesh().faceCount() < target - 1) {
        std::fprintf(stderr, "decimate(%d) went down to %d faces\n", target, doc.mesh().faceCount());
        std::abort();
    }
    requireInvariants(doc, "decimate");
}

void tessellateStep(CTessaryDoc& doc) {
    if (doc.tessellateRefusal() != Refusal::None) {
        return;
    }
    doc.tessellate();
    requireInvariants(doc, "tessellate");
}

void moveStep(CTessaryDoc& doc, ChoiceBytes& choice, unsigned kind) {
    if (doc.vertexToolRefusal() != Refusal::None || !safeToMove(doc)) {
        return;
    }
    if (kind == 0) {
        doc.seedRandom(choice.next());
        doc.perturb((static_cast<double>(choice.next()) - 128.0) / 128.0 * 0.05 * doc.largestExtent());
        requireInvariants(doc, "perturb");
    } else if (kind == 1) {
        doc.normalize();
        requireInvariants(doc, "normalize");
    } else {
        // Entries from -1 to 1 in quarters, translations from -2 to 2: bounded growth.
        double m[12];
        for (double& e : m) {
            e = (static_cast<double>(choice.next() % 9) - 4.0) / 4.0;
        }
        for (int i = 9; i < 12; ++i) {
            m[i] *= 2.0;
        }
        doc.transform({m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]}, {m[9], m[10], m[11]});
        requireInvariants(doc, "transform");
    }
}

}  // namespace

void runToolSteps(CTessaryDoc& doc, const std::uint8_t* data, std::size_t size) {
    ChoiceBytes choice(data, size);
    const unsigned steps = 1 + choice.next() % 4;
    for (unsigned i = 0; i < steps; ++i) {
        const unsigned op = choice.next() % 8;
        if (op < 3) {
            decimateStep(doc, choice);
        } else if (op < 5) {
            tessellateStep(doc);
        } else {
            moveStep(doc, choice, op - 5);
        }
    }
}

}  // namespace tessary::fuzz
