/*
 * Gives BookEndModel the loader for the preface and turns the loaded section records into styled
 * cards. Loading goes through two coroutines: _loadPrefaceData keeps the reason of a failure in
 * its Result, and loadPreface reduces that to an empty optional for the base class. The cards are
 * not stored; sections builds them anew on each read.
 */
#include "preface_screen_model.h"

namespace pw {

namespace {
QCoro::Task<std::optional<BookEnd>> loadPreface(ContentService *content)
{
    auto load = co_await PrefaceScreenModel::_loadPrefaceData(content);
    // The error text ends here; the base model learns only that there is no preface.
    if (!load)
        co_return std::nullopt;
    co_return std::move(load).value();
}
} // namespace

PrefaceScreenModel::PrefaceScreenModel(QObject *parent) : BookEndModel({QStringLiteral("前言"), &loadPreface}, parent)
{
}

QCoro::Task<Result<BookEnd>> PrefaceScreenModel::_loadPrefaceData(ContentService *content)
{
    if (!content)
        co_return Result<BookEnd>::failure(QStringLiteral("no content loader"));
    co_return co_await content->loadPreface();
}

QList<PrefaceSectionData> PrefaceScreenModel::sections() const
{
    QList<PrefaceSectionData> out;
    for (const BookEndSection &section : sectionRecords()) {
        const QString content = section.content.text();
        if (content.isEmpty())
            continue;
        const QString id = section.id.text();
        const PrefaceSectionStyle style = sectionStyle(id);
        out.append({id, section.title.text(), content, style.icon, style.accent, style.background});
    }
    return out;
}

// The id has to match a row exactly; any other id gets the fallback at the end.
PrefaceSectionStyle PrefaceScreenModel::sectionStyle(const QString &id)
{
    struct Row
    {
        const char16_t *id;
        const char *icon;
        // Colours are 0xAARRGGBB: 0xFFE65100 is opaque with red E6, green 51 and blue 00. fromRgba
        // keeps the alpha byte.
        quint32 accent;
        quint32 background;
    };
    static constexpr Row rows[] = {
        {u"核心视角概览", "lightbulb", 0xFFD4A574, 0xFFFFF8E1},
        {u"手册结构", "format_list_numbered", 0xFF8B7355, 0xFFFFFFFF},
        {u"沙龙流程", "schedule", 0xFF6B8E6B, 0xFFFFFFFF},
        {u"特别安排", "star_outline", 0xFF8FA8C8, 0xFFFFFFFF},
        {u"资源支持", "folder", 0xFFA898C8, 0xFFFFFFFF},
        {u"注意事项", "warning_amber", 0xFFE65100, 0xFFFFF3E0},
        {u"每里路标", "bookmark", 0xFF6B8E6B, 0xFFFFFFFF},
    };
    for (const Row &r : rows) {
        if (id == QStringView(r.id))
            return {QString::fromLatin1(r.icon), QColor::fromRgba(r.accent), QColor::fromRgba(r.background)};
    }
    return {QStringLiteral("article"), QColor::fromRgba(0xFF8B7355), QColor::fromRgba(0xFFFFFFFF)};
}

} // namespace pw
