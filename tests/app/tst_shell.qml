import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

Item {
    id: top
    width: 1000
    height: 800

    Component {
        id: appComponent
        Main { initialDarkMode: false }
    }

    TestCase {
        name: "Shell"
        when: windowShown

        function init() { testSupport.resetContext() }

        function test_placeholder() {
            verify(true)
        }
    }
}
