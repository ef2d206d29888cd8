#pragma once
// What the builder reports about a mesh.

#include <cstdint>

namespace tessary {

enum class MeshFlags : std::uint32_t {
    None = 0,
    // Some boundary could not be linked, or the input was not a consistently oriented
    // manifold: the subdivision schemes and decimation must not run on it.
    BadBoundary = 1,
    Closed = 2,       // no boundary half-edge was needed, or there are no faces
    HasPolygons = 4,  // some face has five or more corners
    HasQuads = 8,     // some face has four corners and none has five or more
};

constexpr MeshFlags operator|(MeshFlags a, MeshFlags b) {
    return static_cast<MeshFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr MeshFlags operator&(MeshFlags a, MeshFlags b) {
    return static_cast<MeshFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr MeshFlags operator~(MeshFlags a) {
    return static_cast<MeshFlags>(~static_cast<std::uint32_t>(a));
}
inline MeshFlags& operator|=(MeshFlags& a, MeshFlags b) {
    return a = a | b;
}
inline MeshFlags& operator&=(MeshFlags& a, MeshFlags b) {
    return a = a & b;
}
constexpr bool hasFlag(MeshFlags flags, MeshFlags bit) {
    return (flags & bit) != MeshFlags::None;
}
constexpr std::uint32_t toBits(MeshFlags f) {
    return static_cast<std::uint32_t>(f);
}

}  // namespace tessary
