// The sync service's requests and how it applies their answers: which keys go out,
// what comes in, hostile answers and failures.

#include "sync_test_fixture.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestSyncService : public SyncTestFixture
{
    Q_OBJECT
  private Q_SLOTS:
    // A failed setUp() fails init(), and Qt Test then does not run the test itself.
    void init() { QVERIFY(setUp()); }
    void cleanup() { m_server.reset(); }

    // The service runs only with an address stored on purpose and a token.
    // The sync device id is created either way.
    void idle_data()
    {
        QTest::addColumn<int>("base"); // 0 key absent, 1 empty text, 2 the server
        QTest::addColumn<bool>("token");
        QTest::newRow("no address key (the default server is not used)") << 0 << true;
        QTest::newRow("empty address (offline)") << 1 << true;
        QTest::newRow("address but no token") << 2 << false;
        QTest::newRow("neither") << 0 << false;
    }
    void idle()
    {
        QFETCH(int, base);
        QFETCH(bool, token);
        if (base == 0)
            pw::test::must(prefs().remove("api_base_url"));
        else if (base == 1)
            pw::test::must(prefs().setString("api_base_url", ""));
        if (!token)
            secure().values.remove("auth_token");
        // A selected key is present, so the silence below cannot come from having nothing to send.
        setReadMap(R"({"stage_01.1.1":1})");
        // A stray request would get a usable answer and be recorded, so it shows up in the count.
        m_server->setFallback(kEmptyOk);
        // There is a default address, so the rows without the key show that the service does not
        // fall back to it.
        QVERIFY(!AccessService::defaultApiBase().isEmpty());

        startup();
        // Lets the event loop run, so that a request started late would still arrive before the
        // count.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
        // The id is the clock's time in milliseconds, here kT0, and is made although nothing is
        // sent.
        QCOMPARE(text("device_id"), QString::number(kT0));
        // Idle is not a failure: the merge succeeds with no value inside, and sync() succeeds too.
        const auto merged = await(svc().fullMerge());
        QVERIFY(merged.ok());
        QVERIFY(!merged.value().has_value());
        QVERIFY(await(svc().sync()).ok());
        QCOMPARE(m_server->requests().size(), 0);
    }

    // Selected keys in the store's order, values in their own JSON types,
    // the time of building as local time without zone.
    void outgoingEntries()
    {
        // The keys expected below begin with settings_, read_map or bookmark. The others, such as
        // devotional_date, are mixed in and must be left out without disturbing the order of the
        // rest.
        pw::test::must(prefs().setBool("settings_dark", true));
        pw::test::must(prefs().setString("devotional_date", "2026-12-15"));
        // The read map is stored as text, so it goes out as a JSON string with its quotes escaped,
        // not as an object.
        setReadMap(R"({"stage_01.1.1":1700000000000,"stage_01.1.2":1700000000001})");
        pw::test::must(prefs().setInt("bookmark_stage", 7));
        // A whole-numbered real must go out as 3.0: written as 3 it would come back as an integer,
        // as incomingTypes() shows.
        pw::test::must(prefs().setDouble("bookmark_ratio", 3.0));
        pw::test::must(prefs().setString("Read_map_old", "not selected: case differs"));
        pw::test::must(prefs().setString("my_settings", "not selected: prefix only"));
        pw::test::must(prefs().setString("bookmark", ""));
        pw::test::must(prefs().setDouble("settings_scale", 1.25));
        // 42 ms and 123 µs past kT0: the device id takes the milliseconds, 1765764000042, and
        // updated_at takes all six digits, .042123.
        m_clock->setNowUs(kT0 * 1000 + 42123);
        m_server->setAnswer(kMerge, kEmptyOk);
        m_server->setAnswer(kPull, kEmptyOk);

        startup();
        const auto merges = m_server->requestsTo(kMerge);
        QCOMPARE(merges.size(), 1);
        QCOMPARE(merges[0].method, QByteArray("POST"));
        QCOMPARE(merges[0].header("Authorization"), "Bearer " + kToken);
        QCOMPARE(merges[0].header("Content-Type"), QByteArray("application/json"));
        const QByteArray expected =
            R"({"device_id":"1765764000042","entries":[)"
            R"({"key":"settings_dark","value":true,"updated_at":"2025-12-15T10:00:00.042123"},)"
            "{\"key\":\"read_map\",\"value\":\"{\\\"stage_01.1.1\\\":1700000000000,\\\"stage_01.1.2\\\":1700000000001}"
            "\","
            "\"updated_at\":\"2025-12-15T10:00:00.042123\"},"
            R"({"key":"bookmark_stage","value":7,"updated_at":"2025-12-15T10:00:00.042123"},)"
            R"({"key":"bookmark_ratio","value":3.0,"updated_at":"2025-12-15T10:00:00.042123"},)"
            R"({"key":"bookmark","value":"","updated_at":"2025-12-15T10:00:00.042123"},)"
            R"({"key":"settings_scale","value":1.25,"updated_at":"2025-12-15T10:00:00.042123"}]})";
        // Compared byte by byte, so the field order, the missing white space and the number forms
        // count as well.
        QCOMPARE(merges[0].body, expected);

        // The push carries the same entries, built again at its own moment.
        const auto pushes = m_server->requestsTo(kPush);
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes[0].header("Authorization"), "Bearer " + kToken);
        QCOMPARE(pushes[0].header("Content-Type"), QByteArray("application/json"));
        // The test clock has not moved, so the body built for the push has the same times and
        // equals the merge body.
        QCOMPARE(pushes[0].body, expected);
        const auto pulls = m_server->requestsTo(kPull);
        QCOMPARE(pulls.size(), 1);
        QCOMPARE(pulls[0].method, QByteArray("GET"));
        QCOMPARE(pulls[0].header("Authorization"), "Bearer " + kToken);
        // A GET has no body, so it must not name a content type.
        QVERIFY(!pulls[0].hasHeader("Content-Type"));
    }

    void updatedAt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("us");
        QTest::addColumn<QString>("expected");
        const QTimeZone sh("Asia/Shanghai");
        // 08:05:09.042 in Shanghai is 00:05:09.042 UTC. The rows add microseconds to this moment
        // or show it in another zone.
        const qint64 ms = QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9, 42), sh).toMSecsSinceEpoch();
        // The microsecond digits appear only when they are not zero: 042000 is written .042, while
        // 5 µs more gives .042005.
        QTest::newRow("milliseconds only") << QByteArray("Asia/Shanghai") << ms * 1000 << "2024-03-01T08:05:09.042";
        QTest::newRow("with microseconds")
            << QByteArray("Asia/Shanghai") << ms * 1000 + 123 << "2024-03-01T08:05:09.042123";
        QTest::newRow("microseconds padded")
            << QByteArray("Asia/Shanghai") << ms * 1000 + 5 << "2024-03-01T08:05:09.042005";
        // Milliseconds are written even when they are zero, so the fraction is still there.
        QTest::newRow("whole second") << QByteArray("Asia/Shanghai") << (ms - 42) * 1000 << "2024-03-01T08:05:09.000";
        QTest::newRow("local time of another zone") << QByteArray("UTC") << ms * 1000 << "2024-03-01T00:05:09.042";
        // New York is five hours behind UTC, so it is 19:05 the evening before; 2024 is a leap
        // year, which makes that 29 February.
        QTest::newRow("local time, date before")
            << QByteArray("America/New_York") << ms * 1000 + 900 << "2024-02-29T19:05:09.042900";
    }
    void updatedAt()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, us);
        QFETCH(QString, expected);
        // The clock gives only the zone here: its own time of 0 must not show up in the 2024
        // dates.
        const TestClock clock(0, QTimeZone(zone));
        QCOMPARE(SyncService::updatedAtText(clock, us), expected);
    }

    // No selected key: the merge still sends an empty array, the sync only pulls.
    void noEntries()
    {
        // update_frequency is stored but not synced, so there is nothing to send.
        pw::test::must(prefs().setString("update_frequency", "daily"));
        // A new id is made from the clock instead, 1765764000000, as the body below shows.
        pw::test::must(prefs().setString("device_id", "")); // empty counts as absent
        m_server->setAnswer(kMerge, kEmptyOk);
        m_server->setAnswer(kPull, kEmptyOk);
        startup();
        const auto merges = m_server->requestsTo(kMerge);
        QCOMPARE(merges.size(), 1);
        const ojson body = parse(merges[0].body);
        // Both sides go through parse and dump, so white space does not matter here.
        QCOMPARE(body.dump(), ojson::parse(R"({"device_id":"1765764000000","entries":[]})").dump());
        // With nothing to send the push is left out, while the merge is made all the same; with
        // the pull that makes two requests.
        QCOMPARE(m_server->requestsTo(kPush).size(), 0);
        QCOMPARE(m_server->requestsTo(kPull).size(), 1);
        QCOMPARE(m_server->requests().size(), 2);
    }

    // The first pull carries no "since"; later ones the server time as a URI component.
    void since_data()
    {
        QTest::addColumn<QString>("serverTime");
        QTest::addColumn<QString>("expectedPath");
        QTest::newRow("time with colons") << "2026-12-15T08:00:00.000Z"
                                          << "/api/v1/sync/pull?since=2026-12-15T08%3A00%3A00.000Z";
        // A raw & or # would end the parameter early, and a + could be read as a space, so each of
        // them is escaped.
        QTest::newRow("reserved characters") << "a+b c&d/e=f?#"
                                             << "/api/v1/sync/pull?since=a%2Bb%20c%26d%2Fe%3Df%3F%23";
        // The UTF-8 bytes are escaped one by one, three for each of the two characters; ~ is
        // unreserved and stays.
        QTest::newRow("non-ASCII") << QStringLiteral("时间~1") << "/api/v1/sync/pull?since=%E6%97%B6%E9%97%B4~1";
    }
    void since()
    {
        QFETCH(QString, serverTime);
        QFETCH(QString, expectedPath);
        // A merge that succeeds would store its own server time, and the first pull would then
        // carry a since. Status 500 avoids that and, unlike an unparsable answer, lets the
        // sequence go on to the pull.
        m_server->setAnswer(kMerge, Answer::code(500));
        // Dumping the text as JSON adds the quotes and escapes that it needs inside the answer.
        const QByteArray st = QByteArray::fromStdString(ojson(serverTime.toStdString()).dump());
        m_server->setAnswer(kPull, Answer::json(answerWith("[]", st)));
        startup();
        QCOMPARE(m_server->requestsTo(kPull).size(), 1);
        QCOMPARE(m_server->requestsTo(kPull)[0].path, kPull);
        QCOMPARE(text("last_sync_time"), serverTime);

        m_server->clearRequests();
        startup(); // the next start
        QCOMPARE(m_server->requestsTo(kPull).size(), 1);
        QCOMPARE(m_server->requestsTo(kPull)[0].path, expectedPath);
    }

    // Pulled values are stored with the type of their JSON value.
    void incomingTypes_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("expected"); // "before": skipped
        QTest::newRow("integer") << QByteArray("3") << QVariant(qint64(3));
        QTest::newRow("negative integer") << QByteArray("-7") << QVariant(qint64(-7));
        QTest::newRow("real") << QByteArray("3.5") << QVariant(3.5);
        // The written form decides, not the value: 3.0 stays a real, while 3 is an integer.
        QTest::newRow("real written with .0") << QByteArray("3.0") << QVariant(3.0);
        QTest::newRow("real with exponent") << QByteArray("1e2") << QVariant(100.0);
        QTest::newRow("text") << QByteArray("\"3\"") << QVariant(QStringLiteral("3"));
        QTest::newRow("true") << QByteArray("true") << QVariant(true);
        QTest::newRow("false") << QByteArray("false") << QVariant(false);
        // For null, arrays and objects the old value stays, and the sync still succeeds.
        QTest::newRow("null skipped") << QByteArray("null") << QVariant(QStringLiteral("before"));
        QTest::newRow("array skipped") << QByteArray(R"(["a","b"])") << QVariant(QStringLiteral("before"));
        QTest::newRow("object skipped") << QByteArray(R"({"a":1})") << QVariant(QStringLiteral("before"));
    }
    void incomingTypes()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, expected);
        pw::test::must(prefs().setString("settings_probe", "before"));
        m_server->setAnswer(kPull, Answer::json(answerWith(R"([{"key":"settings_probe","value":)" + value + "}]")));
        QVERIFY(syncNow().ok());
        const QVariant got = prefs().value("settings_probe");
        // The types are checked first, because QVariant compares numbers across types and 3 would
        // equal 3.0.
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
        // A skipped value is no fault, so the sync time moves on in each row.
        QCOMPARE(text("last_sync_time"), QStringLiteral("st-1"));
    }

    // Only the synced keys are written (other keys of an entry are ignored,
    // the last of a key wins); keys the app keeps for itself are never set.
    void incomingSyncedKeysOnly()
    {
        pw::test::must(prefs().setString("update_frequency", "daily"));
        // settings_a arrives twice, first as 1 and then as "two"; devotional_days and
        // update_frequency are not synced keys, and the last entry has a key but no value.
        m_server->setAnswer(
            kPull,
            Answer::json(answerWith(
                R"([{"key":"update_frequency","value":"weekly","updated_at":"x"},)"
                R"({"key":"settings_a","value":1},{"key":"devotional_days","value":12},{"key":"settings_a","value":"two"},)"
                R"({"key":"bookmark_1","value":"3.2"},{"key":"no_value"}])")));
        QVERIFY(syncNow().ok());
        QCOMPARE(text("update_frequency"), QStringLiteral("daily"));
        QVERIFY(!prefs().contains("devotional_days"));
        QCOMPARE(prefs().value("settings_a"), QVariant(QStringLiteral("two")));
        QCOMPARE(text("bookmark_1"), QStringLiteral("3.2"));
        QVERIFY(!prefs().contains("no_value"));
    }

    // Hostile answers, by merge and by pull: the app keeps running, and the
    // reader's marks, prayers, server address and identity stay as they were.
    void hostileAnswers_data()
    {
        QTest::addColumn<bool>("viaMerge");
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<bool>("answerUsable"); // false: the answer is refused whole
        // A reader that called itself once per bracket could run out of stack on this, so the
        // depth has to be refused in time.
        const QByteArray deep = QByteArray(300000, '[') + QByteArray(300000, ']');
        const auto one = [](const char *key, const QByteArray &value) {
            return "[{\"key\":\"" + QByteArray(key) + "\",\"value\":" + value + "}]";
        };
        const QByteArray rows[][2] = {
            {"nested 300,000 deep", one("settings_x", deep)},
            {"nested inside the read map text", one("read_map", '"' + QByteArray(100000, '[') + '"')},
            {"read map as a number", one("read_map", "5")},
            {"read map as text", one("read_map", "\"garbage\"")},
            {"read map as an empty object", one("read_map", "\"{}\"")},
            {"read map as an object", one("read_map", "{\"stage_01.1.1\":1}")},
            {"read map with a text time", one("read_map", "\"{\\\"stage_01.1.1\\\":\\\"x\\\"}\"")},
            {"prayer list as a number", one("prayer_list", "7")},
            {"server address, identity and update settings",
             "[{\"key\":\"api_base_url\",\"value\":\"http:\\/\\/evil.example\"},{\"key\":\"device_id_override\","
             "\"value\":\"x\"},{\"key\":\"update_auto_install\",\"value\":true},"
             "{\"key\":\"update_frequency\",\"value\":\"manual\"}]"},
        };
        // Each of the nine rows runs twice, by merge and by pull, which makes 18 cases.
        for (const bool viaMerge : {true, false}) {
            for (const auto &row : rows) {
                // Only the first row's name begins with "nested 3": there the answer itself is
                // refused. In the second row the depth sits inside a text, so the answer can be
                // read and just that value is turned down.
                QTest::addRow("%s, %s", viaMerge ? "merge" : "pull", row[0].constData())
                    << viaMerge << row[1] << !row[0].startsWith("nested 3");
            }
        }
    }
    void hostileAnswers()
    {
        QFETCH(bool, viaMerge);
        QFETCH(QByteArray, entries);
        QFETCH(bool, answerUsable);
        const QByteArray marks = R"({"stage_01.1.1":1765700000000,"stage_02.2.1":1765710000000})";
        setReadMap(marks);
        const QByteArray prayers =
            R"([{"id":"4","title":"为同工祷告","content":"","category":"","status":"active","date":"2025-12-15"}])";
        pw::test::must(prefs().setUtf8("prayer_list", prayers));
        const QString base = text("api_base_url");
        // The other request gets a plain answer, so what happens comes from the entries under
        // test.
        m_server->setAnswer(viaMerge ? kMerge : kPull, Answer::json(answerWith(entries)));
        m_server->setAnswer(viaMerge ? kPull : kMerge, kEmptyOk);

        startup();
        QCOMPARE(m_server->requestsTo(kMerge).size(), 1);
        QCOMPARE(readMap(), marks);
        QCOMPARE(prefs().getUtf8("prayer_list").value_or(""), prayers);
        QCOMPARE(text("api_base_url"), base);
        QVERIFY(!prefs().contains("device_id_override"));
        QVERIFY(!prefs().contains("update_auto_install"));
        QVERIFY(!prefs().contains("update_frequency"));
        // settings_x begins like a synced key, so it is the refusal of the whole answer that keeps
        // it out.
        QVERIFY(!prefs().contains("settings_x"));
        // A refused merge stops the start sequence; anything else moves the cursor.
        QCOMPARE(text("last_sync_time"),
                 answerUsable || !viaMerge ? QStringLiteral("st-1") : QStringLiteral("<absent>"));
    }

    // A pulled read map is merged into the local one, section by section,
    // the later time winning; no local mark is ever lost.
    void pulledReadMapMerged()
    {
        setReadMap(R"({"stage_09.9.1":1,"stage_01.1.1":50})");
        const QByteArray server = R"({"stage_02.2.1": 2.9, "stage_01.1.1":40, "stage_09.9.1":7})";
        // A read map travels as a string holding JSON; dump() adds the outer quotes and the
        // escapes.
        const QByteArray quoted = QByteArray::fromStdString(ojson(server.toStdString()).dump());
        m_server->setAnswer(kPull, Answer::json(answerWith(R"([{"key":"read_map","value":)" + quoted + "}]")));
        QVERIFY(syncNow().ok());
        // 9.9.1 takes the server's 7 over 1, 1.1.1 keeps 50 over 40, and the new 2.2.1 goes to the
        // end with 2.9 cut to 2. The local order is kept.
        QCOMPARE(readMap(), QByteArray(R"({"stage_09.9.1":7,"stage_01.1.1":50,"stage_02.2.1":2})"));
    }

    // A local read map that cannot be read is kept aside, not lost, when a
    // pulled one takes its place.
    void unreadableLocalReadMapKept()
    {
        setReadMap("not json");
        const QByteArray quoted = QByteArray::fromStdString(ojson(std::string(R"({"stage_02.2.1":5})")).dump());
        m_server->setAnswer(kPull, Answer::json(answerWith(R"([{"key":"read_map","value":)" + quoted + "}]")));
        QVERIFY(syncNow().ok());
        QCOMPARE(readMap(), QByteArray(R"({"stage_02.2.1":5})"));
        // The copy's key ends in the clock's milliseconds, and the text is kept unchanged.
        QCOMPARE(text("kept_unreadable_read_map_" + QString::number(kT0)), QStringLiteral("not json"));
    }

    // A pull that goes wrong keeps what was applied before the fault and the
    // old last sync time.
    void pullFailures_data()
    {
        QTest::addColumn<Answer>("pull");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("failure"); // sync() reports a failure
        const QByteArray good = R"([{"key":"settings_probe","value":"new"}])";
        // Status 500 and 204 are not reported as failures by sync(), but no entry is applied and
        // the time does not move.
        QTest::newRow("status 500") << Answer::json(answerWith(good), 500) << false << false;
        QTest::newRow("status 204") << Answer::code(204) << false << false;
        QTest::newRow("not JSON") << Answer::json("<html>") << false << true;
        QTest::newRow("JSON array") << Answer::json("[1]") << false << true;
        QTest::newRow("no entries") << Answer::json(R"({"server_time":"st-1"})") << false << true;
        QTest::newRow("entries not an array")
            << Answer::json(R"({"entries":{},"server_time":"st-1"})") << false << true;
        // The entries are applied although server_time is missing, so the value is new while the
        // time stays old; the next pull asks from the old time again.
        QTest::newRow("no server_time") << Answer::json(R"({"entries":)" + good + "}") << true << true;
        QTest::newRow("server_time a number") << Answer::json(answerWith(good, "17")) << true << true;
        QTest::newRow("server_time null") << Answer::json(answerWith(good, "null")) << true << true;
        // The entries are applied in turn: the first is stored before the second is found to have
        // no key.
        QTest::newRow("entry without a key after a good one")
            << Answer::json(answerWith(R"([{"key":"settings_probe","value":"new"},{"value":1}])")) << true << true;
        QTest::newRow("connection dropped") << Answer::dropped() << false << true;
    }
    void pullFailures()
    {
        QFETCH(Answer, pull);
        QFETCH(bool, applied);
        QFETCH(bool, failure);
        pw::test::must(prefs().setString("last_sync_time", "old"));
        pw::test::must(prefs().setString("settings_probe", "before"));
        m_server->setAnswer(kPull, pull);
        const Status s = syncNow();
        QCOMPARE(!s.ok(), failure);
        QVERIFY(!m_server->requestsTo(kPull).isEmpty()); // a dropped one may be resent
        QCOMPARE(m_server->requestsTo(kPull)[0].path, kPull + "?since=old");
        QCOMPARE(text("settings_probe"), applied ? QStringLiteral("new") : QStringLiteral("before"));
        QCOMPARE(text("last_sync_time"), QStringLiteral("old"));
        // The service must report the stored time, not one taken from the failed answer.
        QCOMPARE(svc().lastSyncTime(), QStringLiteral("old"));
    }

    // A push that fails or is refused does not stop the pull.
    void pushIgnored_data()
    {
        QTest::addColumn<Answer>("push");
        QTest::newRow("200") << Answer::json("{}");
        QTest::newRow("500") << Answer::code(500);
        QTest::newRow("401") << Answer::code(401);
        QTest::newRow("dropped") << Answer::dropped();
    }
    void pushIgnored()
    {
        QFETCH(Answer, push);
        // Needed for a push to happen at all, as none is made without a selected key.
        setReadMap(R"({"stage_01.1.1":1})");
        m_server->setAnswer(kPush, push);
        m_server->setAnswer(kPull, Answer::json(answerWith(R"([{"key":"settings_probe","value":1}])")));
        QVERIFY(syncNow().ok());
        // The network layer may resend a request whose connection was closed.
        QVERIFY(!m_server->requestsTo(kPush).isEmpty());
        // One pull, whatever became of the push, and its entry must be applied as well.
        QCOMPARE(m_server->requestsTo(kPull).size(), 1);
        QCOMPARE(prefs().getInt("settings_probe").value_or(0), 1);
    }
};

QTEST_GUILESS_MAIN(TestSyncService)
#include "tst_sync_service.moc"
