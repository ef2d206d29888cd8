// CGAL's own calls for the peer benchmark: Surface_mesh read from OFF, the three
// subdivision methods, and edge collapse with its default (Lindstrom-Turk) cost and
// placement; its Garland-Heckbert quadrics would need Eigen besides.
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_ratio_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#include <CGAL/subdivision_method_3.h>

#include "bench_support.h"
#include "peer_operations.h"

namespace tessary::bench {

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

}  // namespace

bool runCgal(PeerOperation op, const std::string& path, PeerResult& result) {
    Stopwatch clock;
    SurfaceMesh mesh;
    if (!CGAL::IO::read_OFF(path, mesh)) {
        return false;
    }
    result.openMiB = currentMemoryMiB();
    namespace params = CGAL::parameters;
    switch (op) {
        case PeerOperation::Open:
            break;
        case PeerOperation::Loop:
            CGAL::Subdivision_method_3::Loop_subdivision(mesh, params::number_of_iterations(1));
            break;
        case PeerOperation::CatmullClark:
            CGAL::Subdivision_method_3::CatmullClark_subdivision(mesh, params::number_of_iterations(1));
            break;
        case PeerOperation::DooSabin:
            CGAL::Subdivision_method_3::DooSabin_subdivision(mesh, params::number_of_iterations(1));
            break;
        case PeerOperation::DecimateTenth: {
            namespace SMS = CGAL::Surface_mesh_simplification;
            // Stops on the edge count; on a closed triangle mesh a tenth of the edges is a tenth
            // of the faces.
            SMS::Count_ratio_stop_predicate<SurfaceMesh> stop(0.1);
            SMS::edge_collapse(mesh, stop);
            mesh.collect_garbage();
            break;
        }
    }
    result.seconds = clock.seconds();
    result.faces = static_cast<long long>(mesh.number_of_faces());
    return true;
}

}  // namespace tessary::bench
