/*
 * Holds one process-wide factor for the reading text and keeps it in step with the stored
 * preference. A change in the store arrives through follow() and reload(); the reader's choice
 * goes through setScale(), which clamps, applies and saves it. Both paths emit scaleChanged only
 * when the factor differs.
 */
#include "text_scale.h"

#include "platform/app_context.h"
#include "reading/reader_prefs.h"

#include <QJSEngine>

namespace pw {

TextScale *TextScale::instance()
{
    static TextScale *scale = new TextScale;
    return scale;
}

TextScale *TextScale::create(QQmlEngine *, QJSEngine *)
{
    TextScale *scale = instance();
    // The engine would otherwise take ownership and could delete the object that instance() keeps
    // handing out.
    QJSEngine::setObjectOwnership(scale, QJSEngine::CppOwnership);
    scale->reload();
    return scale;
}

TextScale::TextScale() = default;

void TextScale::follow()
{
    if (!AppContext::hasCurrent())
        return;
    PreferencesStore *prefs = AppContext::current().prefs.get();
    if (prefs == m_followed)
        return;
    // A new context brings another store; the old one must no longer trigger reloads.
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = prefs;
    connect(prefs, &PreferencesStore::changed, this, [this](const QString &key) {
        if (key == ReaderPrefs::textScaleKey() || key.isEmpty())
            reload();
    });
    connect(prefs, &QObject::destroyed, this, [this] { m_followed = nullptr; });
}

void TextScale::reload()
{
    follow();
    const double stored = AppContext::hasCurrent() ? ReaderPrefs::textScale(*AppContext::current().prefs) : 1.0;
    if (qFuzzyCompare(stored, m_scale))
        return;
    m_scale = stored;
    Q_EMIT scaleChanged();
}

void TextScale::setScale(double scale)
{
    scale = ReaderPrefs::clampScale(scale);
    if (qFuzzyCompare(scale, m_scale))
        return;
    // Set before saving, so a reload set off by that write finds an equal value and emits nothing.
    m_scale = scale;
    m_problem.clear();
    if (AppContext::hasCurrent()) {
        follow();
        const Status saved = ReaderPrefs::setTextScale(*AppContext::current().prefs, scale);
        if (!saved)
            m_problem = QStringLiteral("文字大小未能保存，本次运行有效");
    }
    Q_EMIT scaleChanged();
}

// The margin absorbs rounding: with a limit of 1.6, a factor of 1.5999999999 already counts as the
// top.
bool TextScale::canGrow() const { return m_scale < ReaderPrefs::kMaxScale - 1e-9; }
bool TextScale::canShrink() const { return m_scale > ReaderPrefs::kMinScale + 1e-9; }
void TextScale::grow() { setScale(ReaderPrefs::stepped(m_scale, 1)); }
void TextScale::shrink() { setScale(ReaderPrefs::stepped(m_scale, -1)); }
void TextScale::reset() { setScale(1.0); }

} // namespace pw
