#pragma once
// The bytes each kernel saves for the same mesh, compared as OFF and as NOFF. Header-only:
// the tests that use it link the writers themselves, so the support library stays on the mesh.

#include <gtest/gtest.h>

#include <string>

#include "io/compact_off_writer.h"
#include "io/mesh_writers.h"
#include "mesh/compact_mesh.h"
#include "mesh/mesh.h"
#include "support/test_support.h"

namespace tessary::test {

// What `write(path, &error)` leaves in a fresh file.
inline std::string savedBytes(auto write) {
    ScratchDir dir;
    const std::string path = dir.file("saved.off");
    std::string error;
    EXPECT_TRUE(write(path, &error)) << error;
    return readFile(path);
}

inline void expectSameSavedOff(Mesh& reference, const CompactMesh& mesh) {
    for (bool normals : {false, true}) {
        const std::string expected = savedBytes([&](const std::string& path, std::string* error) {
            return writeOffMesh(path, reference, normals, error);
        });
        const std::string actual = savedBytes([&](const std::string& path, std::string* error) {
            return writeCompactOff(path, mesh, normals, error);
        });
        EXPECT_TRUE(actual == expected) << (normals ? "NOFF" : "OFF") << " bytes differ";
    }
}

}  // namespace tessary::test
