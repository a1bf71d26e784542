// The read-map merge both ends of the sync rely on: the later time per
// section, every section of both, the cap, and the sync value's form.

#include "protocol/read_map.h"

#include <QTest>

using namespace pw;

namespace {
ReadMap map(std::initializer_list<std::pair<const char *, qint64>> entries)
{
    ReadMap m;
    for (const auto &[k, v] : entries)
        m.mark(QString::fromUtf8(k), v);
    return m;
}

// `text`, written with ' for ", as a JSON string literal: how the sync
// carries the map's text.
QByteArray quoted(QByteArray text)
{
    text.replace('\'', '"');
    return '"' + text.replace('\\', "\\\\").replace('"', "\\\"") + '"';
}
} // namespace

class TestReadMapMerge : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<ReadMap>("mine");
        QTest::addColumn<ReadMap>("theirs");
        QTest::addColumn<ReadMap>("expected");
        QTest::newRow("disjoint: all of both, mine first") << map({{"stage_01.1.1", 10}}) << map({{"stage_02.2.1", 20}})
                                                           << map({{"stage_01.1.1", 10}, {"stage_02.2.1", 20}});
        QTest::newRow("theirs later") << map({{"stage_01.1.1", 10}}) << map({{"stage_01.1.1", 30}})
                                      << map({{"stage_01.1.1", 30}});
        QTest::newRow("mine later") << map({{"stage_01.1.1", 30}}) << map({{"stage_01.1.1", 10}})
                                    << map({{"stage_01.1.1", 30}});
        QTest::newRow("same time") << map({{"a", 5}}) << map({{"a", 5}}) << map({{"a", 5}});
        QTest::newRow("empty mine") << ReadMap() << map({{"b", 1}, {"a", 2}}) << map({{"b", 1}, {"a", 2}});
        QTest::newRow("empty theirs") << map({{"a", 2}}) << ReadMap() << map({{"a", 2}});
        QTest::newRow("mixed, order kept")
            << map({{"a", 1}, {"b", 50}, {"c", 3}}) << map({{"c", 40}, {"d", 4}, {"b", 2}})
            << map({{"a", 1}, {"b", 50}, {"c", 40}, {"d", 4}});
    }

    void merge()
    {
        QFETCH(ReadMap, mine);
        QFETCH(ReadMap, theirs);
        QFETCH(ReadMap, expected);
        mine.mergeLater(theirs);
        QCOMPARE(mine.entries(), expected.entries());
        // The sync values merge the same way.
        const auto viaValues = mergeReadMapSyncValues(mine.toSyncValue(), theirs.toSyncValue());
        QVERIFY(viaValues);
        QCOMPARE(ReadMap::fromSyncValue(*viaValues)->entries(), expected.entries());
    }

    // A map at the cap still takes later times for its sections; new sections
    // beyond the cap are dropped and counted.
    void cap()
    {
        ReadMap full;
        for (qsizetype i = 0; i < ReadMap::kMaxSections; ++i)
            full.mark(QStringLiteral("k%1").arg(i), 1);
        qsizetype dropped = 0;
        QCOMPARE(full.mergeLater(map({{"k7", 9}, {"new1", 2}, {"new2", 3}}), &dropped), 1);
        QCOMPARE(dropped, 2);
        QCOMPARE(full.size(), ReadMap::kMaxSections);
        QCOMPARE(full.value(QStringLiteral("k7")), 9);
        QVERIFY(!full.contains(QStringLiteral("new1")));

        // A value over the cap is refused whole; a stored one from before the
        // cap keeps its first sections and still takes new times.
        ReadMap big;
        for (qsizetype i = 0; i < ReadMap::kMaxSections + 10; ++i)
            big.mark(QStringLiteral("s%1").arg(i), i);
        QVERIFY(!mergeReadMapSyncValues({}, big.toSyncValue()));
        const auto merged = mergeReadMapSyncValues(big.toSyncValue(), map({{"s0", 99}, {"late", 1}}).toSyncValue());
        QVERIFY(merged);
        const ReadMap kept = *ReadMap::fromSyncValue(*merged);
        QCOMPARE(kept.size(), ReadMap::kMaxSections);
        QCOMPARE(kept.value(QStringLiteral("s0")), 99);
        QVERIFY(!kept.contains(QStringLiteral("late")));
    }

    void syncValues_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<QByteArray>("merged"); // empty: refused
        QTest::newRow("both readable") << quoted("{'a':1}") << quoted("{'a':2,'b':1}") << quoted("{'a':2,'b':1}");
        QTest::newRow("unreadable existing counts as empty")
            << QByteArray("42") << quoted("{'a':1}") << quoted("{'a':1}");
        QTest::newRow("fraction cut") << QByteArray() << quoted("{'a':1.9}") << quoted("{'a':1}");
        QTest::newRow("escaped key kept") << QByteArray() << quoted("{'q\\\\':1}") << quoted("{'q\\\\':1}");
        QTest::newRow("incoming not a string") << QByteArray() << QByteArray("{}") << QByteArray();
        QTest::newRow("incoming text not a map") << QByteArray() << quoted("[1]") << QByteArray();
        QTest::newRow("incoming value not a number") << QByteArray() << quoted("{'a':'1'}") << QByteArray();
        QTest::newRow("key too long") << QByteArray() << quoted("{'" + QByteArray(129, 'k') + "':1}") << QByteArray();
        QTest::newRow("empty key") << QByteArray() << quoted("{'':1}") << QByteArray();
        QTest::newRow("incoming not JSON") << QByteArray() << QByteArray("\"{") << QByteArray();
    }

    void syncValues()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, incoming);
        QFETCH(QByteArray, merged);
        const std::optional<QByteArray> got = mergeReadMapSyncValues(existing, incoming);
        QCOMPARE(got.value_or(QByteArray()), merged);
    }
};

QTEST_GUILESS_MAIN(TestReadMapMerge)
#include "tst_read_map_merge.moc"
