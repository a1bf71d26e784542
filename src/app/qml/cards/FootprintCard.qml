import QtQuick

// The card of the footprints of those who went before.
SectionCard {
    objectName: "footprintCard"
    icon: "👣"
    title: "过来人的脚印"
}
