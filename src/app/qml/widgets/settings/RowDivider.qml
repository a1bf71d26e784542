pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The thin line between two rows of a settings card.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: Theme.divider
}
