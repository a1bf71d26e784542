pragma ComponentBehavior: Bound
import QtQuick

// The body of a stopover: its text and tables, 16 apart (`pieces` from
// SectionDetailModel.stopoverPieces).
CardPieces {
    objectName: "stopoverBody"
}
