pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A page of one of the main screen's tabs.
Page {
    // Still loading what it shows (the main screen's first frame waits for it).
    property bool busy: false
    // A screen pushed over the tabs has closed: the page takes the keys back.
    // (What it shows follows the state owners' signals; nothing is reloaded.)
    signal shownAgain()
}
