#pragma once

#include "platform/result.h"
#include "reading/reader_prefs.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

namespace pw {

struct AppContext;

// The reader's settings, one typed property each, over the preferences store
// (and the secure store for the theme). The one place that names their keys
// in the app (the names themselves are written once, in protocol/pref_keys.h).
// Every property follows its key: a change made here, by a sync, an import
// or a log-out is announced by the property's own signal.
class Settings : public QObject
{
    Q_OBJECT
    // The server's base URL as stored (the empty text: offline), or the
    // build's default when none is stored.
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl NOTIFY apiBaseUrlChanged)
    Q_PROPERTY(QString updateFrequency READ updateFrequency NOTIFY updateFrequencyChanged)
    Q_PROPERTY(bool updateOnlyWifi READ updateOnlyWifi NOTIFY updateOnlyWifiChanged)
    Q_PROPERTY(bool updateAutoInstall READ updateAutoInstall NOTIFY updateAutoInstallChanged)
    // The factor on the reading text (0.85-1.6 in steps of 0.1).
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool canGrowText READ canGrowText NOTIFY textScaleChanged)
    Q_PROPERTY(bool canShrinkText READ canShrinkText NOTIFY textScaleChanged)
    // A message when the text size could not be saved (it still holds this run).
    Q_PROPERTY(QString textScaleProblem READ textScaleProblem NOTIFY textScaleChanged)
    // Where the window stood when not maximised (empty: nothing stored), and
    // whether it was maximised.
    Q_PROPERTY(QRect windowRect READ windowRect NOTIFY windowChanged)
    Q_PROPERTY(bool windowMaximised READ windowMaximised NOTIFY windowChanged)
    // The reader's light/dark choice ("dark_mode" in the secure store).
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)
  public:
    explicit Settings(std::shared_ptr<AppContext> context, QObject *parent = nullptr);
    ~Settings() override;

    QString apiBaseUrl() const;
    // The address as stored, nullopt when none (or a value of another type) is.
    std::optional<QString> storedApiBaseUrl() const;
    [[nodiscard]] Status setApiBaseUrl(const QString &url);

    // "daily" when none is stored.
    QString updateFrequency() const;
    [[nodiscard]] Status setUpdateFrequency(const QString &frequency);
    // true when none is stored.
    bool updateOnlyWifi() const;
    [[nodiscard]] Status setUpdateOnlyWifi(bool on);
    // false when none is stored.
    bool updateAutoInstall() const;
    [[nodiscard]] Status setUpdateAutoInstall(bool on);
    // Whether an update check is due: forced, "immediate", or more than a
    // week ("weekly") or a day (anything else but "manual") since the last one.
    [[nodiscard]] bool updateCheckDue(bool force) const;
    // Notes the time of an update check (before it asks, so a failed one counts too).
    [[nodiscard]] Status noteUpdateCheck();
    static constexpr qint64 kDayMs = 86400000;
    static constexpr qint64 kWeekMs = 604800000;

    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    bool canGrowText() const;
    bool canShrinkText() const;
    QString textScaleProblem() const { return m_textScaleProblem; }
    Q_INVOKABLE void growText();
    Q_INVOKABLE void shrinkText();
    Q_INVOKABLE void resetText();

    std::optional<ReaderPrefs::Window> window() const;
    QRect windowRect() const;
    bool windowMaximised() const;
    [[nodiscard]] Status setWindow(const ReaderPrefs::Window &w);

    // "true" in the store means dark; any other value, and no value, means light.
    static bool darkFlagFromStored(const std::optional<QString> &stored);

    bool darkMode() const { return m_dark; }
    // Reads the stored choice (a store that cannot be read gives light) and
    // takes it; `main` waits for it before the first frame.
    QCoro::Task<bool> loadDarkMode();
    // Takes the choice at once (the app re-themes) and then stores it as
    // "true" or "false". A refused write is logged and returned; the choice
    // then lasts for this run.
    [[nodiscard]] QCoro::Task<Status> setDarkMode(bool dark);
    // Takes the choice a window starts with, without storing it.
    void takeStartDarkMode(bool dark);
    // Whether the last change of darkMode was the reader's switch (animated)
    // rather than a start.
    bool darkModeSwitched() const { return m_darkSwitched; }

  Q_SIGNALS:
    void apiBaseUrlChanged();
    void updateFrequencyChanged();
    void updateOnlyWifiChanged();
    void updateAutoInstallChanged();
    void textScaleChanged();
    void windowChanged();
    void darkModeChanged();

  private:
    void onStoreChanged(const QString &key);
    void takeDark(bool dark, bool switched);
    std::shared_ptr<AppContext> m_ctx;
    double m_textScale = 1.0;
    QString m_textScaleProblem;
    bool m_dark = false;
    bool m_darkSwitched = false;
};

} // namespace pw
