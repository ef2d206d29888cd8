// The window positions of the vertices first, each once, then the triangles: a triangle whose
// grown box holds no pixel centre goes, and so does one whose box holds a few centres that
// all lie outside the triangle grown by the margin.
#include "render/pixel_centre_cull.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/parallel_for.h"
#include "render/gl_context_features.h"

namespace tessary {

namespace {

// Where the rasterizer's float arithmetic may put a vertex, bounded from the sizes of the
// terms it sums: the matrices' product and the transform each round a few times.
constexpr double kFloatRounding = 16.0 / 16777216.0;
// The part of the margin left to that bound; the rest covers the snapping to 1/256 of a pixel
// and the float a window position is kept in here.
constexpr double kLargestPositionError = kPixelCentreMargin / 4.0;
// Window positions kept in a float stay within a thousandth of a pixel up to here.
constexpr double kLargestWindowCoordinate = 16384.0;
// Boxes with more candidate centres than this are kept without looking at the centres: a
// triangle that large almost always covers one.
constexpr int kMostCentresTried = 4;
// Products of window coordinates below kLargestWindowCoordinate are exact in a double; their
// difference rounds by less than 2^-53 of (2 x 16384)^2, about 1e-7.
constexpr double kSmallestTrustedArea = 1e-6;

constexpr float kDoubtful = std::numeric_limits<float>::quiet_NaN();

struct WindowPoint {
    float x;
    float y;
};

// a * b for GL's column-by-column 4 x 4 matrices, of the values or of their sizes.
std::array<double, 16> product(const std::array<double, 16>& a, const std::array<double, 16>& b, bool sizes) {
    std::array<double, 16> out{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += sizes ? std::abs(a[k * 4 + r]) * std::abs(b[c * 4 + k]) : a[k * 4 + r] * b[c * 4 + k];
            }
            out[c * 4 + r] = sum;
        }
    }
    return out;
}

class WindowTransform {
public:
    explicit WindowTransform(const WindowMapping& mapping)
        : m_(product(mapping.projection, mapping.modelView, false)),
          halfWidth_(mapping.viewport[2] * 0.5),
          halfHeight_(mapping.viewport[3] * 0.5),
          centreX_(mapping.viewport[0] + halfWidth_),
          centreY_(mapping.viewport[1] + halfHeight_) {
        // The size of a clip coordinate's terms is at most its row of sizes applied to the
        // largest of the vertex's three coordinates: one product a row, not three.
        const std::array<double, 16> sizes = product(mapping.projection, mapping.modelView, true);
        for (int r = 0; r < 4; ++r) {
            rowSize_[r] = sizes[r] + sizes[4 + r] + sizes[8 + r];
            rowOffset_[r] = sizes[12 + r];
        }
    }

    // The vertex in window coordinates, or NaN where the rasterizer's may differ by more than
    // the margin allows or where clipping changes the triangle.
    WindowPoint operator()(const float* p) const {
        const double x = p[0];
        const double y = p[1];
        const double z = p[2];
        const double cz = m_[2] * x + m_[6] * y + m_[10] * z + m_[14];
        const double cw = m_[3] * x + m_[7] * y + m_[11] * z + m_[15];
        // Written so that NaN fails too.
        if (!(cw > 0.0) || !(cz >= -cw) || !(cz <= cw)) {
            return {kDoubtful, kDoubtful};
        }
        const double cx = m_[0] * x + m_[4] * y + m_[8] * z + m_[12];
        const double cy = m_[1] * x + m_[5] * y + m_[9] * z + m_[13];
        const double inverse = 1.0 / cw;
        const double nx = cx * inverse;
        const double ny = cy * inverse;
        const double wx = centreX_ + nx * halfWidth_;
        const double wy = centreY_ + ny * halfHeight_;
        const double largest = std::max(std::max(std::abs(x), std::abs(y)), std::abs(z));
        const double sw = rowSize_[3] * largest + rowOffset_[3];
        const double sx = rowSize_[0] * largest + rowOffset_[0];
        const double sy = rowSize_[1] * largest + rowOffset_[1];
        const double errorX = kFloatRounding * ((sx + std::abs(nx) * sw) * inverse * halfWidth_ + std::abs(wx));
        const double errorY = kFloatRounding * ((sy + std::abs(ny) * sw) * inverse * halfHeight_ + std::abs(wy));
        if (!(errorX <= kLargestPositionError) || !(errorY <= kLargestPositionError) ||
            !(std::abs(wx) <= kLargestWindowCoordinate) || !(std::abs(wy) <= kLargestWindowCoordinate)) {
            return {kDoubtful, kDoubtful};
        }
        return {static_cast<float>(wx), static_cast<float>(wy)};
    }

private:
    std::array<double, 16> m_;
    std::array<double, 4> rowSize_{};
    std::array<double, 4> rowOffset_{};
    double halfWidth_;
    double halfHeight_;
    double centreX_;
    double centreY_;
};

// The largest whole number not above x, for |x| well inside the range of int: without the
// rounding instructions of newer processors, std::floor is a call to the library.
int floorOf(double x) {
    const int truncated = static_cast<int>(x);
    return x < truncated ? truncated - 1 : truncated;
}

// The first and last k of the centres k + 0.5 in [lo, hi].
struct CentreRange {
    int first;
    int last;
    int count() const { return last >= first ? last - first + 1 : 0; }
};

CentreRange centresBetween(double lo, double hi) {
    return {-floorOf(0.5 - lo), floorOf(hi - 0.5)};
}

// Whether the triangle may make a fragment: it has a pixel centre within the margin of it.
bool mayCoverACentre(WindowPoint a, WindowPoint b, WindowPoint c) {
    if (std::isnan(a.x) || std::isnan(b.x) || std::isnan(c.x)) {
        return true;
    }
    const double m = kPixelCentreMargin;
    const CentreRange columns =
        centresBetween(std::min({a.x, b.x, c.x}) - m, static_cast<double>(std::max({a.x, b.x, c.x})) + m);
    const int across = columns.count();
    if (across == 0) {
        return false;
    }
    const CentreRange rows =
        centresBetween(std::min({a.y, b.y, c.y}) - m, static_cast<double>(std::max({a.y, b.y, c.y})) + m);
    const int down = rows.count();
    if (down == 0) {
        return false;
    }
    if (across * down > kMostCentresTried) {
        return true;
    }
    // Each edge pushed out by the margin: the triangle grown so contains every point within
    // the margin of it, whichever way the rasterizer's rounding turns it.
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    // Twice the area, exact but for the last subtraction's rounding, which stays far below
    // this bound: beneath it the triangle is a line or a point, of no side that can be told.
    const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (!(std::abs(area) > kSmallestTrustedArea)) {
        return true;
    }
    const double side = area > 0.0 ? 1.0 : -1.0;
    struct Edge {
        double px, py, dx, dy, slack;
    };
    auto edge = [&](double px, double py, double qx, double qy) {
        const double dx = qx - px;
        const double dy = qy - py;
        return Edge{px, py, dx, dy, -m * std::sqrt(dx * dx + dy * dy)};
    };
    const Edge edges[3] = {edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)};
    for (int row = rows.first; row <= rows.last; ++row) {
        for (int column = columns.first; column <= columns.last; ++column) {
            const double x = column + 0.5;
            const double y = row + 0.5;
            bool inside = true;
            for (const Edge& e : edges) {
                inside = inside && side * (e.dx * (y - e.py) - e.dy * (x - e.px)) >= e.slack;
            }
            if (inside) {
                return true;
            }
        }
    }
    return false;
}

// Scratch kept from frame to frame, so a frame does not allocate and touch fresh pages.
struct Scratch {
    std::vector<WindowPoint> window;
    std::vector<std::vector<std::uint32_t>> chunks;
};

Scratch& scratch() {
    thread_local Scratch kept;
    return kept;
}

constexpr std::size_t kTrianglesPerChunk = 32768;

}  // namespace

void keepTrianglesCoveringPixelCentres(const float* positions, std::size_t vertexCount, const std::uint32_t* triangles,
                                       std::size_t triangleCount, const WindowMapping& mapping,
                                       std::vector<std::uint32_t>& kept) {
    kept.clear();
    Scratch& s = scratch();
    const WindowTransform transform(mapping);
    s.window.resize(vertexCount);
    WindowPoint* window = s.window.data();
    parallelFor(vertexCount, [&](std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; ++v) {
            window[v] = transform(positions + 3 * v);
        }
    });
    // Each chunk of triangles keeps its own list, so the order of the draw stays as it was.
    const std::size_t chunkCount = (triangleCount + kTrianglesPerChunk - 1) / kTrianglesPerChunk;
    if (s.chunks.size() < chunkCount) {
        s.chunks.resize(chunkCount);
    }
    parallelFor(
        chunkCount,
        [&](std::size_t first, std::size_t last) {
            for (std::size_t chunk = first; chunk < last; ++chunk) {
                std::vector<std::uint32_t>& out = s.chunks[chunk];
                out.clear();
                const std::size_t begin = chunk * kTrianglesPerChunk;
                const std::size_t end = std::min(triangleCount, begin + kTrianglesPerChunk);
                for (std::size_t t = begin; t < end; ++t) {
                    const std::uint32_t i = triangles != nullptr ? triangles[3 * t] : static_cast<std::uint32_t>(3 * t);
                    const std::uint32_t j = triangles != nullptr ? triangles[3 * t + 1] : i + 1;
                    const std::uint32_t k = triangles != nullptr ? triangles[3 * t + 2] : i + 2;
                    if (mayCoverACentre(window[i], window[j], window[k])) {
                        out.push_back(i);
                        out.push_back(j);
                        out.push_back(k);
                    }
                }
            }
        },
        1);
    std::size_t total = 0;
    for (std::size_t chunk = 0; chunk < chunkCount; ++chunk) {
        total += s.chunks[chunk].size();
    }
    kept.reserve(total);
    for (std::size_t chunk = 0; chunk < chunkCount; ++chunk) {
        kept.insert(kept.end(), s.chunks[chunk].begin(), s.chunks[chunk].end());
    }
}

bool pixelCentreRuleHolds(WindowMapping& mapping) {
    // A context without multisampling cannot be asked about it.
    GLint sampleBuffers = 0;
    if (glVersionAtLeast(1, 3) || glHasExtension("GL_ARB_multisample")) {
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    }
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    if (sampleBuffers != 0 || glIsEnabled(GL_POLYGON_SMOOTH) || polygonMode[0] != GL_FILL ||
        polygonMode[1] != GL_FILL) {
        return false;
    }
    glGetDoublev(GL_MODELVIEW_MATRIX, mapping.modelView.data());
    glGetDoublev(GL_PROJECTION_MATRIX, mapping.projection.data());
    glGetIntegerv(GL_VIEWPORT, mapping.viewport.data());
    return mapping.viewport[2] > 0 && mapping.viewport[3] > 0;
}

}  // namespace tessary
