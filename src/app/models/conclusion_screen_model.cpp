/*
 * Feeds the conclusion screen from two sources: the BookEnd record, which the base class gets
 * through the loader function passed to its constructor, and texts and colours fixed in the code.
 * The closing cards are filtered from the base's section records at each call, while the verse,
 * blessing and map rows need no content service.
 */
#include "conclusion_screen_model.h"

#include "content/content_service.h"

#include <QColor>

namespace pw {

namespace {
// The optional holds a value even without a content service, since the inner task then yields an
// empty BookEnd rather than nothing.
QCoro::Task<std::optional<BookEnd>> loadConclusion(ContentService *content)
{
    co_return co_await ConclusionScreenModel::_loadConclusionData(content);
}
} // namespace

ConclusionScreenModel::ConclusionScreenModel(QObject *parent)
    : BookEndModel({QStringLiteral("全书结语"), &loadConclusion}, parent)
{
}

QCoro::Task<BookEnd> ConclusionScreenModel::_loadConclusionData(ContentService *content)
{
    if (!content)
        co_return BookEnd{};
    co_return co_await content->loadConclusion();
}

QStringList ConclusionScreenModel::closings() const
{
    QStringList out;
    for (const BookEndSection &section : sectionRecords()) {
        const QString content = section.content.text();
        // The id has to match exactly. Matching sections keep their order, and several of them
        // give several cards.
        if (!content.isEmpty() && section.id.text() == QStringLiteral("结语"))
            out.append(content);
    }
    return out;
}

QString ConclusionScreenModel::verse()
{
    return QStringLiteral("\"你们是世上的光……你们的光也当这样照在人前，叫他们看见你们的好行为，"
                          "便将荣耀归给你们在天上的父。\"");
}

QString ConclusionScreenModel::verseReference() { return QStringLiteral("（马太福音5:14-16）"); }

QString ConclusionScreenModel::blessing()
{
    // Joining with a newline turns the empty string into a blank line before the last sentence.
    return QStringList{
        QStringLiteral("步履不停，心中有光，"),
        QStringLiteral("在商业的战场上，"),
        QStringLiteral("留下的不只是利润，"),
        QStringLiteral("更是恩典的痕迹。"),
        QString(),
        QStringLiteral("Pathwend，我们慢慢建城，慢慢长成。"),
    }
        .join(u'\n');
}

QList<BookPartData> ConclusionScreenModel::mapRows()
{
    const auto row = [](const QString &label, const QString &name, const QString &stages, quint32 color) {
        return BookPartData{label, name, stages, QColor::fromRgba(color)};
    };
    return {
        row(QStringLiteral("第一部分"), QStringLiteral("从根源出发"), QStringLiteral("第一至五程"), 0xFFD4A574),
        row(QStringLiteral("第二部分"), QStringLiteral("次序与节奏"), QStringLiteral("第六至十程"), 0xFF8FBC8F),
        row(QStringLiteral("第三部分"), QStringLiteral("持家与守护"), QStringLiteral("第十一至十四程"), 0xFFC9B896),
        row(QStringLiteral("第四部分"), QStringLiteral("同行与盐光"), QStringLiteral("第十五至十九程"), 0xFF8FA8C8),
        row(QStringLiteral("第五部分"), QStringLiteral("足迹与传承"), QStringLiteral("第二十至二十四程"), 0xFFA898C8),
    };
}

} // namespace pw
