/*
 * Derives file paths and numbers from stage ids and recognises section ids, working on the text
 * alone.
 */
#include "stage_ids.h"

#include "asset_paths.h"

namespace pw {

namespace {
// QChar::isDigit would also accept the digits of other scripts.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

QString stageFilePath(const QString &stageId)
{
    QString s = stageId;
    s.remove(QStringLiteral("stage_"));
    return AssetPaths::stageFile(s.rightJustified(2, u'0'));
}

qint64 stageNumberFromDigits(const QString &stageId)
{
    QString digits;
    // Digits are joined across whatever separates them: "stage_1_2" reads as 12.
    for (QChar c : stageId) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok, 10);
    return ok ? n : 1;
}

QString positionalStageId(int position) { return QString::number(position).rightJustified(2, u'0'); }

bool isNumberedSectionId(const QString &sectionId)
{
    // Only the first full stop is exempt from the digit test below, so "1.2.3" is refused.
    const qsizetype dot = sectionId.indexOf(u'.');
    if (dot <= 0 || dot == sectionId.size() - 1)
        return false;
    for (qsizetype i = 0; i < sectionId.size(); ++i) {
        if (i != dot && !isAsciiDigit(sectionId.at(i)))
            return false;
    }
    return true;
}

} // namespace pw
