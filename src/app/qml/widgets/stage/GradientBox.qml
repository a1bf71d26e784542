pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A rounded box filled with a two-colour gradient from its top-left to its
// bottom-right corner, with an optional border drawn inside its edge.
GradientRect {
    diagonal: true
    radius: Theme.radiusL
}
