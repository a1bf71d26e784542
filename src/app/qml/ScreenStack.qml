pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pathwend

// The stack of screens pushed over the tabs. It carries out Navigation's
// requests for the pushed screens ("preface", "conclusion", "stage",
// "section", "devotional", "prayer", "settings", "account-delete", "privacy",
// "contact"), "back" and "back to the first screen"; the tab names are the
// main screen's.
StackView {
    id: stack
    objectName: "navigator"

    // Pushes the screen `name` for `id` and returns it (null for a name that
    // is not a pushed screen).
    function openScreen(name: string, id: string): Item {
        switch (name) {
        case "preface":
            return stack.push(prefaceComponent)
        case "conclusion":
            return stack.push(conclusionComponent)
        case "stage":
            return stack.push(stageComponent, { stageId: id })
        case "section": {
            // "stage_03/3.2": the stage id, then the section id.
            const slash = id.indexOf("/")
            if (slash < 0)
                return null
            return stack.push(sectionComponent, { stageId: id.slice(0, slash), sectionId: id.slice(slash + 1) })
        }
        case "devotional":
            return stack.push(devotionalComponent, { entryId: id })
        case "prayer":
            return stack.push(prayerComponent)
        case "settings":
            return stack.push(settingsComponent)
        case "account-delete":
            return stack.push(accountDeleteComponent)
        case "privacy":
            return stack.push(privacyComponent)
        case "contact":
            return stack.push(contactComponent)
        }
        return null
    }

    Connections {
        target: Navigation
        function onOpenRequested(name: string, id: string) {
            stack.openScreen(name, id)
        }
        function onBackRequested() {
            stack.pop()
        }
        function onBackToFirstRequested() {
            stack.pop(null)
        }
    }

    Component { id: prefaceComponent; PrefaceScreen { } }
    Component { id: conclusionComponent; ConclusionScreen { } }
    Component { id: stageComponent; StageDetailScreenNew { } }
    Component { id: sectionComponent; SectionDetailScreen { } }
    Component { id: devotionalComponent; DevotionalDetailScreen { } }
    Component { id: prayerComponent; PrayerScreen { } }
    Component { id: settingsComponent; SettingsScreen { } }
    Component { id: accountDeleteComponent; AccountDeleteScreen { } }
    Component { id: privacyComponent; PrivacyPolicyScreen { } }
    Component { id: contactComponent; ContactScreen { } }
}
