/*
 * Holds the manual of the windowed program as one constant record, which helpText can turn into
 * plain text and manPage into a man page. The texts carry no layout of their own: line breaks,
 * indents and roff escapes are added by those two functions, so a text is written here as plain
 * words separated by single spaces. Whatever is changed here must read well in both forms.
 */
#include "help/program_help.h"

namespace tessary::help {

// The record is built on the first call and shared by later ones; the language makes that first
// construction happen once even when threads race for it. Its string views point into string
// literals, which live as long as the program, so nothing has to own the characters.
const ProgramHelp& windowHelp() {
    // The values are matched to the fields of ProgramHelp by position, so swapping two
    // neighbouring strings still compiles but prints them in the wrong places. Adjacent literals
    // join into one string: a comma ends a paragraph, and a piece that continues on the next line
    // needs its trailing space or two words run together. An empty argument means the option takes
    // none, and both renderers then leave it out.
    static const ProgramHelp help{
        "tessary",
        "view and edit polygon meshes",
        {"tessary [FILE]", "tessary --help | --version"},
        {
            "Opens FILE, a mesh (OFF, STL, PLY, OBJ or 3MF, or a glTF, Collada, FBX or 3DS scene), in a window, or "
            "starts with an empty document when no FILE is "
            "given. The mesh is drawn with OpenGL, flat or smooth shaded, with a wireframe over it if "
            "wished, one material outside and another inside, one light, and a camera that orbits the "
            "model or moves freely, with three saved views besides the default one.",
            "The menus refine the mesh by one step of eight subdivision schemes, decimate it, perturb, "
            "normalize, transform or tessellate it, save it as OFF or NOFF, export it as STL, PLY, OBJ, 3MF or "
            "a point cloud, and save the picture as a BMP file, or as PNG or JPEG at any size up to 8192 pixels a "
            "side (Export > Image..., a transparent background for PNG); Edit > Copy Image puts it on the "
            "clipboard. A mesh file dropped on the window opens as "
            "File > Open opens it; of several files dropped, the first.",
            "Edit > Undo (Ctrl+Z) takes back each mesh command exactly, and Edit > Redo (Ctrl+Y or "
            "Ctrl+Shift+Z) brings it again; the history keeps whole states within the memory that Edit > "
            "History Memory sets (a quarter of the computer's memory unless set), and Open, New and Revert "
            "clear it.",
            "A command that takes longer than about half a second shows its progress in a window of "
            "its own; Cancel (or Escape) stops it and leaves the mesh, and any file it was writing, "
            "exactly as they were. Menus wait until the command has ended.",
            "Mouse: the left button turns the camera around the model (or turns the view of the free "
            "camera), the right button moves it nearer or farther, the middle button (or Shift and the "
            "left) pans, and the wheel zooms toward the point under the pointer. Keys: 1, 2 and 3 load the "
            "saved views, Ctrl+1 to Ctrl+3 save them, Home loads the default view, C toggles the free "
            "camera, F fits the mesh in the view, keypad 1, 3 and 7 show it from the front, right and top "
            "(with Ctrl from the back, left and bottom), keypad 5 switches orthographic projection.",
            "A left click that does not drag picks the surface point under the pointer: the status bar "
            "names its face, the face's nearest vertex with its index and position, and the point, and a "
            "marker shows it until the next pick or Escape. Tools > Measure Distance (M) takes two picks "
            "and shows the distance between them, with dx, dy and dz, and a line over the mesh; Escape "
            "ends it. View > Display > Boundaries draws the boundary edges in a colour of their own, and "
            "Problems marks the non-manifold and misoriented edges and the non-manifold vertices. View > "
            "Mesh Info shows the mesh's topology and measures too. None of these changes the mesh.",
            "tessary-cli(1) runs the same commands on files without a window.",
        },
        "Options",
        {
            {"--help, -h", "", "print this help and exit"},
            {"--version", "", "print the version and exit"},
        },
        {
            {0,
             "the window was closed; a FILE that does not open leaves the window open with the "
             "message that says why"},
        },
        {
            {"tessary mesh.off", "Open mesh.off"},
        },
        {
            "~/.config/Quillworks/Tessary.conf keeps the colours, the history memory, the recent files and the "
            "window's size, "
            "position and maximised state between runs (the folder follows XDG_CONFIG_HOME when it is "
            "set).",
        },
        {"tessary-cli(1)"},
    };
    // Callers get a reference to the shared record, so its vectors are not copied.
    return help;
}

}  // namespace tessary::help
