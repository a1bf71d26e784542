pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A page of one of the main screen's tabs.
Page {
    // A screen pushed over the tabs has closed: the page may refresh what it
    // shows (the home page recounts the reader's marks).
    signal shownAgain()
}
