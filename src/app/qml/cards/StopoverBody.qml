pragma ComponentBehavior: Bound
import QtQuick

// The body of a stopover: its text and tables, 16 apart (`pieces` from
// SectionCardsModel.stopoverPieces).
CardPieces {
    objectName: "stopoverBody"
}
