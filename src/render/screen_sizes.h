#pragma once
// The sizes the model is drawn with on the screen, in device pixels at a device-pixel ratio
// of 1. A view on a HiDPI screen draws at its device resolution and scales each of them by its
// ratio, so that points and lines look as they do at 1; a picture drawn for no view has ratio 1.

#include <GL/gl.h>

namespace tessary {

inline constexpr float kWireLineWidth = 1.0f;
inline constexpr float kVertexPointSize = 2.0f;

// The line width and point size the model's passes draw with: the list and the arrays take
// them from the state, so one compiled list serves every ratio. Inside a pushed GL_LINE_BIT
// and GL_POINT_BIT.
inline void applyModelSizes(float ratio) {
    glLineWidth(kWireLineWidth * ratio);
    glPointSize(kVertexPointSize * ratio);
}

}  // namespace tessary
