# Qt dialogs of the mesh, colour, light and view commands (target tessary_dialogs).
