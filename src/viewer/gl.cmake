# The GL layer targets (OpenGL 1.1 and GLU).
