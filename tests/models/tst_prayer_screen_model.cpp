/*
 * Drives the prayer screen's model over a real data folder, checking what it lists, what it saves
 * and what it reports when saving fails. init() makes an empty temporary folder and startApp()
 * builds a context and services on it; open() then makes a model and waits until it is ready.
 * Calling startApp() again without a new folder plays a restart, so whatever shows up afterwards
 * must have come from disk.
 */
#include "models/prayer_screen_model.h"
#include "platform/app_context.h"
#include "shell/services.h"
#include "prayer/prayer_service.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

class TestPrayerScreenModel : public QObject
{
    Q_OBJECT
  private:
    // Replaced only in init(), so within one test the folder and its files outlast every
    // startApp().
    std::unique_ptr<QTemporaryDir> m_dir;

    void startApp() // a new process on the same data folder
    {
        auto ctx = AppContext::makeLocal(m_dir->path());
        // The fixed date is what a newly added prayer shows, 2026-12-15.
        std::static_pointer_cast<TestClock>(ctx->clock)->setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        AppContext::install(ctx);
        m_services = std::make_unique<pw::Services>(ctx);
    }
    // Declared after m_dir and so destroyed before it: the folder outlives the services that use
    // it.
    std::unique_ptr<pw::Services> m_services;
    // One string per row, title and date joined by a blank, so a single comparison covers count,
    // order and content.
    static QStringList cards(PrayerScreenModel &m)
    {
        QStringList out;
        auto *list = m.prayers();
        for (int i = 0; i < list->rowCount(); ++i)
            out.append(list->index(i).data(PrayerListModel::TitleRole).toString() + " " +
                       list->index(i).data(PrayerListModel::DateRole).toString());
        return out;
    }
    std::unique_ptr<PrayerScreenModel> open()
    {
        auto m = std::make_unique<PrayerScreenModel>();
        m->setServices(m_services.get());
        m->start();
        // QTRY_COMPARE contains a plain return, which does not compile in a function that returns
        // a value. The lambda gives it a void function to return from; after a timeout the model
        // is still handed back.
        [&] { QTRY_COMPARE(m->state(), PrayerScreenModel::State::Ready); }();
        return m;
    }

  private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        startApp();
    }

    // The folder is new, so the two cards are what the app shows before anything has been saved.
    void twoInitialCardsAndFixedPills()
    {
        auto m = open();
        QCOMPARE(cards(*m), QStringList({"公司融资顺利 2026-03-15", "家庭平安 2026-03-20"}));
        QCOMPARE(m->pills()->rowCount(), 2);
        QCOMPARE(m->pills()->index(0).data(PrayerPillModel::LabelRole).toString(), QStringLiteral("进行中"));
        QVERIFY(m->pills()->index(0).data(PrayerPillModel::SelectedRole).toBool());
        QCOMPARE(m->pills()->index(1).data(PrayerPillModel::LabelRole).toString(), QStringLiteral("已应允"));
        QVERIFY(!m->pills()->index(1).data(PrayerPillModel::SelectedRole).toBool());
        QVERIFY(m->prayers()->index(0).data(PrayerListModel::HasCategoryRole).toBool());
    }

    void addedPrayerSurvivesReopenAndRestart()
    {
        {
            // The model lives only in this block, so it is destroyed before startApp() replaces
            // the services it points to.
            auto m = open();
            QSignalSpy closed(m.get(), &PrayerScreenModel::closeSheet);
            m->submit(QStringLiteral(" 新项目 "), QStringLiteral("求神带领"));
            QTRY_COMPARE(closed.size(), 1);
            QCOMPARE(cards(*m).last(), QStringLiteral("新项目 2026-12-15"));
            const QModelIndex last = m->prayers()->index(2);
            // The third card has id 4, so an id must not be derived from the row.
            QCOMPARE(last.data(PrayerListModel::PrayerIdRole).toString(), QStringLiteral("4"));
            QCOMPARE(last.data(PrayerListModel::ContentRole).toString(), QStringLiteral("求神带领"));
            QVERIFY(!last.data(PrayerListModel::HasCategoryRole).toBool());
        }
        QCOMPARE(cards(*open()).size(), 3); // reopened
        startApp();                         // restarted
        QCOMPARE(cards(*open()), QStringList({"公司融资顺利 2026-03-15", "家庭平安 2026-03-20", "新项目 2026-12-15"}));
    }

    void emptyTitleAddsNothing()
    {
        auto m = open();
        QSignalSpy closed(m.get(), &PrayerScreenModel::closeSheet);
        m->submit(QStringLiteral("   "), QStringLiteral("只有说明"));
        // The sheet closes although nothing was added. The store key must stay absent too: showing
        // the initial cards does not write them.
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(cards(*m).size(), 2);
        QVERIFY(!AppContext::current().prefs->contains(PrayerService::storeKey()));
    }

    // A prayer that cannot be kept is not reported as kept: the sheet stays.
    void failedSaveKeepsTheSheet()
    {
        auto m = open();
        // A directory now occupies the path of the preferences file, so the file cannot be
        // written. This happens after open(), which leaves loading unaffected.
        QVERIFY(QDir().mkpath(m_dir->filePath("preferences.json"))); // every save now fails
        QSignalSpy closed(m.get(), &PrayerScreenModel::closeSheet);
        m->submit(QStringLiteral("平安"), {});
        // Waiting for the error first means the save has ended, so the checks that the sheet
        // stayed open and the list still has two cards are not made too early.
        QTRY_COMPARE(m->errorText(), PrayerScreenModel::saveFailedText());
        QCOMPARE(closed.size(), 0);
        QCOMPARE(cards(*m).size(), 2);
        m->clearError();
        QCOMPARE(m->errorText(), QString());
    }
};

QTEST_GUILESS_MAIN(TestPrayerScreenModel)
#include "tst_prayer_screen_model.moc"
