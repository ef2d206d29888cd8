/*
 * Holds the help of the command-line tool as one constant table: usage lines, explanatory
 * paragraphs, the steps with their arguments, exit statuses and examples. Nothing here parses
 * arguments or runs a step, so an edit changes what the user is told and not what the tool does. A
 * changed limit, refusal or exit status therefore has to be carried into this text by hand. The
 * table is built on the first call of the one function and shared by every later caller.
 */
#include "help/program_help.h"

namespace tessary::help {

// Several entries restate rules that CTessaryDoc enforces, and must change with them. The range 3
// < N < faces under --decimate is decimateTargetInRange: a mesh of 100 faces takes targets from 4
// to 99. The note that decimation may stop above N matches the message decimate leaves in that
// case, and tessellateRefusal is why --tessellate is refused for a triangle mesh. The twelve
// numbers of --transform are the three matrix rows and then the translation, so "1 0 0 0 1 0 0 0 1
// 5 0 0" moves the mesh by 5 along x.
const ProgramHelp& cliHelp() {
    // The braces fill ProgramHelp by position, so the empty pair near the end must stay to keep
    // "tessary(1)" in its place. Neighbouring literals join with nothing between them: each piece
    // needs its own space at the break, and a stray comma would start a new item. --smooth is
    // listed twice on purpose of its argument: alone it selects shading, with a method and K it
    // moves vertices. The examples must obey the rules too: a Loop step makes four faces of each
    // triangle, so decimating to 5000 afterwards needs at least 1251 faces at the start (5004
    // after the step).
    static const ProgramHelp help{
        "tessary-cli",
        "run Tessary's mesh commands on mesh files, without a window",
        {"tessary-cli [--progress | --quiet] INPUT [STEP ...]", "tessary-cli --help | --version"},
        {
            "Opens INPUT, then runs the steps from left to right.",
            "INPUT is a mesh file: OFF (OFF, COFF, NOFF, CNOFF, STOFF, STCOFF, STNOFF, STCNOFF or nOFF, "
            "with comments, blank lines, colours after the positions, or no keyword at all), STL (binary "
            "or ASCII; corners at the same point become one vertex), PLY (ascii, binary_little_endian or "
            "binary_big_endian), OBJ (polygons kept as they are), 3MF (every mesh object of the build where its "
            "transforms place it, as one mesh), or a scene file of glTF/GLB, Collada, "
            "FBX or 3DS (every mesh of the scene as one mesh, where the build has the scene importer). The format is "
            "read from the file "
            "where it says so, otherwise from its extension. Each step is the command of the same name in the Tessary "
            "window, run on the "
            "same document, so a file written here holds the very bytes the window would write.",
            "Every argument is checked before INPUT is opened: a usage error never depends on the file. "
            "The first step that is refused, or whose file cannot be written, stops the run, and no later "
            "step runs. Messages go to standard error; only --info and --stats print to standard output.",
            "Numbers are read and written in the C locale (a point before the decimals), whatever the "
            "language settings say.",
            "While reading INPUT and while each long step runs, --progress shows on standard error one line "
            "per step that updates in place (\"loop subdivision  42%\"), ended when the step is over. It is "
            "on by default when standard error is a terminal; --quiet turns it off. Both may stand anywhere "
            "on the line.",
            "SIGINT (Ctrl+C) or SIGTERM stops the run at the next check point, within moments on any input: "
            "the step being run is abandoned and a file it was writing is removed, files written by earlier "
            "steps stay, and an existing file is never damaged. The run ends with exit status 130 (SIGINT) "
            "or 143 (SIGTERM) and a one-line message.",
        },
        "Steps",
        {
            {"--info", "",
             "print the counts, bounds, centre, centroid, kind, and whether the mesh is "
             "closed and regular"},
            {"--stats", "",
             "print the topology and measures, one per line: Components, Unreferenced "
             "vertices, Boundary edges, Boundary loops, Non-manifold edges, Misoriented "
             "edges, Non-manifold vertices, Genus (\"-\" where an edge or vertex is "
             "non-manifold or misoriented), Area, Volume (\"-\" unless the surface is "
             "closed and consistently oriented) and Colors (none, vertex, face, or vertex and face)"},
            {"--smooth", "", "smooth shading: --save then writes NOFF, with vertex normals"},
            {"--flat", "", "flat shading: --save then writes plain OFF (the default)"},
            {"--save", "PATH",
             "save as OFF or NOFF; PATH becomes the document's file, so the mesh name "
             "of a later ASCII STL follows it"},
            {"--export-stl", "PATH", "binary STL (triangle meshes only)"},
            {"--export-stl-ascii", "PATH", "ASCII STL (triangle meshes only)"},
            {"--export-ply", "PATH", "ASCII PLY"},
            {"--export-obj", "PATH", "OBJ, v and f lines, polygons as they are"},
            {"--export-points", "PATH", "binary point/normal cloud"},
            {"--export-3mf", "PATH",
             "3MF package of one object in millimetres, polygons split into fans "
             "of triangles"},
            {"--colors", "",
             "--export-ply, --export-obj and --export-3mf write the mesh's vertex "
             "or face colours, as the window's exports do (without it they write the "
             "shape alone); it may stand anywhere on the line"},
            {"--subdivide", "SCHEME",
             "one step of 4-split, 9-split, pn-split or loop (regular triangle "
             "meshes), butterfly (closed regular triangle meshes), catmull-clark or "
             "quad-split (regular meshes), doo-sabin (closed regular meshes)"},
            {"--decimate", "N",
             "reduce a regular triangle mesh to N faces by edge collapse (3 < N < "
             "faces); where no collapse is left allowed above N, it stops there and "
             "says so on standard error"},
            {"--perturb", "P", "move every coordinate by a random amount in [-P, +P]"},
            {"--seed", "S", "reseed the random numbers of --perturb (0 to 4294967295), where it stands"},
            {"--normalize", "", "project every vertex onto the unit sphere"},
            {"--transform", "\"M00 M01 M02 M10 M11 M12 M20 M21 M22 TX TY TZ\"",
             "replace every position p by M p + T (one argument of 12 numbers)"},
            {"--tessellate", "", "split polygons into triangles (refused for a triangle mesh)"},
            {"--weld", "TOL",
             "merge every vertex closer than TOL to an earlier one into it (0: at the same "
             "position); faces that become degenerate are dropped. The repair steps take "
             "irregular meshes too, and the mesh is then built again, so its kind and "
             "whether it is closed and regular are found afresh"},
            {"--remove-unreferenced", "", "drop the vertices no face uses, keeping the order of the rest"},
            {"--remove-degenerate", "", "drop faces with a repeated corner or no area"},
            {"--remove-small-components", "N",
             "drop every piece (faces joined through edges) of fewer "
             "than N faces"},
            {"--orient", "",
             "orient the faces of each piece alike, closed pieces facing outward; edges of "
             "three or more faces are not crossed"},
            {"--fill-holes", "N",
             "close every hole of at most N edges: with triangles (ear clipping) on a "
             "triangle mesh, so that it stays one, otherwise with one polygon per hole; "
             "refused for a closed mesh"},
            {"--smooth", "laplacian|taubin K",
             "K iterations of uniform smoothing, boundary vertices fixed: "
             "laplacian moves each vertex half way to the average of its "
             "neighbours (it shrinks), taubin follows each such step by one "
             "back (0.5, then -0.53), keeping the volume"},
            {"--make-regular", "",
             "weld at 0, remove degenerate faces and unreferenced vertices, cut "
             "non-manifold edges and vertices apart, orient: afterwards the mesh is "
             "regular and every command applies"},
            {"--undo", "",
             "take back the last mesh command (subdivision, decimation, perturb, normalize, "
             "transform, tessellation, a repair step or smoothing), exactly as it was before; refused when there is "
             "none"},
            {"--redo", "",
             "bring back the last command taken back by --undo, exactly as it was (a perturb "
             "is not drawn again); refused when there is none"},
            {"--history-mb", "N",
             "keep at most N megabytes of undo states (default: a quarter of the "
             "machine's memory), dropping the oldest first; a mesh too large for one "
             "state runs without undo"},
            {"--snapshot", "PATH [--size WxH]",
             "render the default view to a picture: PNG when PATH ends in "
             ".png, JPEG for .jpg or .jpeg, BMP otherwise; 640x480 unless "
             "--size gives each side from 1 to 16384"},
            {"--progress", "",
             "show each step's progress on standard error (the default when it is a "
             "terminal)"},
            {"--quiet", "", "show no progress"},
            {"--help, -h", "", "print this help and exit"},
            {"--version", "", "print the version and exit"},
        },
        {
            {0, "every step ran"},
            {1, "usage error (nothing was opened), or a step this build cannot run"},
            {2, "INPUT cannot be read as a mesh; the message says why, and on which line or at which byte"},
            {3,
             "a step was refused, as the window disables its menu item (no mesh, not regular, not "
             "closed, not a triangle mesh, an impossible decimation target, no hole to fill, nothing to undo or redo), "
             "or "
             "its result would not fit in memory"},
            {4, "a file could not be written; an existing file of that name is left as it was"},
            {130,
             "stopped by SIGINT (Ctrl+C): the step being run was abandoned and left no file; files "
             "written by earlier steps stay"},
            {143, "stopped by SIGTERM, as for SIGINT"},
        },
        {
            {"tessary-cli cow.off --info", "Print what the mesh holds"},
            {"tessary-cli cow.off --subdivide loop --decimate 5000 --save cow-5000.off",
             "One Loop step, then decimation to 5000 triangles, saved as OFF"},
            {"tessary-cli part.off --tessellate --smooth --save t.off --export-stl t.stl",
             "Triangles with vertex normals, saved as NOFF and exported as binary STL"},
            {"tessary-cli scan.stl --info --save scan.off", "Open a scanned STL and save it as OFF"},
            {"tessary-cli model.obj --subdivide catmull-clark --export-obj smooth.obj",
             "One Catmull-Clark step on an OBJ model, exported as OBJ"},
            {"tessary-cli a.off --subdivide loop --undo --subdivide butterfly --save c.off",
             "Try Loop, take it back, and keep one Butterfly step instead"},
            {"tessary-cli scan.stl --make-regular --fill-holes 30 --save clean.off",
             "Make a broken scan regular and close its holes of up to 30 edges"},
            {"tessary-cli ball.off --seed 7 --perturb 0.01 --snapshot b.png --size 800x600",
             "A repeatable random perturbation, pictured"},
        },
        {},
        {"tessary(1)"},
    };
    // The reference is to the function's static object, so it stays valid after the return and
    // callers need no copy. Initialisation of a local static happens once, even when threads make
    // the first call together. The object is destroyed during normal program exit, so code running
    // later than that must not use the reference.
    return help;
}

}  // namespace tessary::help
