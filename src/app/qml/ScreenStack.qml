pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pathwend

// The stack of screens pushed over the tabs. It carries out Navigation's
// requests for the pushed screens ("preface", "conclusion", "stage",
// "section", "devotional", "prayer", "settings", "account-delete", "privacy",
// "contact", "search", "pair-device"), "back" and "back to the first screen"; the tab names are the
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
            // "stage_03/3.2": the stage id, then the section id; after "?"
            // where a search hit stands ("card=1&piece=0&at=12&len=4").
            const question = id.indexOf("?")
            const place = question < 0 ? id : id.slice(0, question)
            const slash = place.indexOf("/")
            if (slash < 0)
                return null
            const props = { stageId: place.slice(0, slash), sectionId: place.slice(slash + 1) }
            if (question >= 0) {
                for (const pair of id.slice(question + 1).split("&")) {
                    const eq = pair.indexOf("=")
                    const value = parseInt(pair.slice(eq + 1))
                    if (eq < 0 || isNaN(value))
                        continue
                    switch (pair.slice(0, eq)) {
                    case "card": props.hitCard = value; break
                    case "piece": props.hitPiece = value; break
                    case "at": props.hitAt = value; break
                    case "len": props.hitLength = value; break
                    }
                }
            }
            return stack.push(sectionComponent, props)
        }
        case "search": {
            // On top of the search screen already there, only the query changes.
            const top = stack.currentItem as SearchScreen
            if (top) {
                if (id.length > 0)
                    top.field.text = id
                top.field.forceActiveFocus()
                return top
            }
            return stack.push(searchComponent, { initialQuery: id })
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
        case "pair-device":
            return stack.push(pairingComponent)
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
    Component { id: searchComponent; SearchScreen { } }
    Component { id: pairingComponent; PairingScreen { } }
}
