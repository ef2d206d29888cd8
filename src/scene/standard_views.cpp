/*
 * Maps each standard view to a fixed pair of axes through a switch that keeps no state; a value
 * outside the enumerators gets the Front axes.
 */
#include "scene/standard_views.h"

namespace tessary {

StandardViewAxes standardViewAxes(StandardView view) {
    const Vector3 yUp(0.0, 1.0, 0.0);
    switch (view) {
        case StandardView::Front:
            return {Vector3(0.0, 0.0, 1.0), yUp};
        case StandardView::Back:
            return {Vector3(0.0, 0.0, -1.0), yUp};
        case StandardView::Left:
            return {Vector3(-1.0, 0.0, 0.0), yUp};
        case StandardView::Right:
            return {Vector3(1.0, 0.0, 0.0), yUp};
        case StandardView::Top:
            // Y up would be parallel to the view direction here, so z serves instead.
            return {Vector3(0.0, 1.0, 0.0), Vector3(0.0, 0.0, -1.0)};
        case StandardView::Bottom:
            return {Vector3(0.0, -1.0, 0.0), Vector3(0.0, 0.0, 1.0)};
        case StandardView::Isometric:
            return {Vector3(1.0, 1.0, 1.0), yUp};
    }
    return {Vector3(0.0, 0.0, 1.0), yUp};
}

}  // namespace tessary
