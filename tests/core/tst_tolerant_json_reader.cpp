/*
 * Feeds whole texts to a JSON reader that hands over the members of one top-level object through a
 * callback, and checks how it separates a value it cannot hold from a text that breaks the
 * grammar. One helper runs the reader and gathers the result flag, the error and the members in
 * the order they came. Held values arrive decoded, while set-aside values and broken keys arrive
 * as their source bytes. A failed read can still leave members behind, so the flag and the members
 * are judged separately.
 */
#include "platform/tolerant_json_reader.h"

#include <QTest>
#include <vector>

using pw::TolerantJsonReader;
using json = nlohmann::json;

// Qt's meta-type system has to know json before it can be a column of a data table. The macro
// belongs at global scope, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(json)

namespace {

struct Read
{
    bool ok = false;
    QString error;
    std::vector<TolerantJsonReader::Member> members;
};

// Members are moved out of the callback as they come, so those read before a fault stay in the
// result. Callers pass temporary texts and look at the members later, which works only because a
// member owns its strings.
Read readAll(const QByteArray &text)
{
    Read out;
    TolerantJsonReader reader(text.constBegin(), text.constEnd());
    out.ok = reader.readObject([&](TolerantJsonReader::Member &&m) { out.members.push_back(std::move(m)); });
    out.error = reader.error();
    return out;
}

QByteArray bytes(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }

} // namespace

class TestTolerantJsonReader : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Values the store holds come out decoded, with JSON's distinction between
    // integers and reals kept (3.0 stays a real).
    void heldValues_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<json>("expected");
        QTest::newRow("text") << QByteArray("\"plain\"") << json("plain");
        QTest::newRow("escapes") << QByteArray("\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"") << json("a\"b\\c/d\b\f\n\r\t");
        QTest::newRow("BMP escape") << QByteArray("\"\\u00e9\\u4E2D\"") << json("\u00e9\u4e2d");
        // The pair joins as 0x10000 + (0xd83d - 0xd800) * 0x400 + (0xde00 - 0xdc00) = 0x1f600.
        QTest::newRow("surrogate pair") << QByteArray("\"\\ud83d\\ude00\"") << json("\U0001F600");
        QTest::newRow("raw UTF-8") << QByteArray("\"\xe4\xb8\xad\xf0\x9f\x98\x80\"") << json("\u4e2d\U0001F600");
        QTest::newRow("empty text") << QByteArray("\"\"") << json("");
        QTest::newRow("zero") << QByteArray("0") << json(std::int64_t(0));
        QTest::newRow("negative") << QByteArray("-42") << json(std::int64_t(-42));
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << json(std::int64_t(INT64_MAX));
        // 2^64 - 1 no longer fits int64 and comes out unsigned. One more, in the next row, fits
        // neither integer type and becomes a real, which is exact here because 2^64 is a power of
        // two.
        QTest::newRow("uint64 max") << QByteArray("18446744073709551615") << json(std::uint64_t(UINT64_MAX));
        QTest::newRow("beyond uint64 is a real") << QByteArray("18446744073709551616") << json(18446744073709551616.0);
        QTest::newRow("3.0 is a real") << QByteArray("3.0") << json(3.0);
        QTest::newRow("exponent") << QByteArray("-1.5E+2") << json(-150.0);
        QTest::newRow("true") << QByteArray("true") << json(true);
        QTest::newRow("false") << QByteArray("false") << json(false);
    }
    void heldValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(json, expected);
        const Read r = readAll("{ \"k\" :\t" + text + "\r\n}");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.members.size(), size_t(1));
        const auto &m = r.members.front();
        QCOMPARE(m.key, std::string("k"));
        QVERIFY(m.aside.empty());
        QVERIFY(m.rawKey.empty());
        // json compares numbers across types, so 3 == 3.0 holds; the type has to be checked as
        // well.
        QVERIFY2(m.value.type() == expected.type() && m.value == expected, m.value.dump().c_str());
    }

    // A value the store does not hold costs nothing else: it comes out as the
    // exact text the file had, and the members around it read normally.
    void valuesSetAside_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("list") << QByteArray("[1, \"x\", {\"y\": null}, [], {}]");
        QTest::newRow("object") << QByteArray("{\"b\": [true, false]}");
        // A double ends near 1.8e308, so this number is well formed but has no finite value to
        // hold.
        QTest::newRow("1e400") << QByteArray("1e400");
        QTest::newRow("-1e400") << QByteArray("-1e400");
        QTest::newRow("invalid UTF-8") << QByteArray("\"ab\xff\xfe\"");
        // 0xc0 0xaf would decode to 0x2f, a slash that a single byte can write; UTF-8 forbids the
        // longer form.
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xc0\xaf\"");
        QTest::newRow("encoded surrogate") << QByteArray("\"\xed\xa0\x80\"");
        // 0xe4 announces three bytes but the quote comes after two. The quote must still end the
        // text, or the member after it would be lost.
        QTest::newRow("truncated UTF-8") << QByteArray("\"\xe4\xb8\"");
        QTest::newRow("lone high surrogate") << QByteArray("\"x\\ud800y\"");
        QTest::newRow("high surrogate then not low") << QByteArray("\"\\ud800\\u0041\"");
        QTest::newRow("lone low surrogate") << QByteArray("\"\\udc00\"");
        QTest::newRow("short \\u") << QByteArray("\"\\u12\"");
        QTest::newRow("unknown escape") << QByteArray("\"\\x\"");
        QTest::newRow("raw control character") << QByteArray("\"a\x01b\"");
        // The enclosing object is the first level, so 63 lists make 64, the deepest nesting
        // accepted.
        QTest::newRow("nested 64 levels") << QByteArray(63, '[') + QByteArray(63, ']');
    }
    void valuesSetAside()
    {
        QFETCH(QByteArray, text);
        const Read r = readAll("{\"a\": 1, \"bad\": " + text + ", \"z\": \"end\"}");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.members.size(), size_t(3));
        QVERIFY(r.members[0].value == json(std::int64_t(1)));
        QCOMPARE(r.members[1].key, std::string("bad"));
        QCOMPARE(bytes(r.members[1].aside), text);
        QVERIFY(r.members[2].value == json("end"));
        QVERIFY(r.members[2].aside.empty());
    }

    // A key that is not valid Unicode is shown as far as it can be and kept as
    // the file wrote it, quotes included, to be written back unchanged.
    void brokenKeyKeepsItsText()
    {
        const QByteArray raw = "\"k\xff\\ud800\"";
        const Read r = readAll("{" + raw + ": 5, \"k\": 6}");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.members.size(), size_t(2));
        QCOMPARE(bytes(r.members[0].rawKey), raw);
        QCOMPARE(QString::fromStdString(r.members[0].key), QStringLiteral("k\uFFFD"));
        QVERIFY(r.members[0].value == json(std::int64_t(5)));
        // Every member is handed over, a repeated key too: the store decides.
        QCOMPARE(r.members[1].key, std::string("k"));
        QVERIFY(r.members[1].rawKey.empty());
    }

    void emptyObject()
    {
        const Read r = readAll(" {\n} \n");
        QVERIFY(r.ok);
        QVERIFY(r.members.empty());
        QVERIFY(r.error.isEmpty());
    }

    // Only a text that breaks the grammar fails as a whole, with the first
    // fault named; the members read before it were handed over.
    void grammarFaults_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("before");
        QTest::newRow("empty") << QByteArray("") << "top level is not an object" << 0;
        QTest::newRow("list") << QByteArray("[1, 2]") << "top level is not an object" << 0;
        QTest::newRow("unterminated object") << QByteArray("{\"a\": ") << "expected a value" << 0;
        QTest::newRow("text after") << QByteArray("{\"a\": 1} x") << "text after the object" << 1;
        QTest::newRow("unquoted key") << QByteArray("{a: 1}") << "expected a key" << 0;
        QTest::newRow("trailing comma") << QByteArray("{\"a\": 1,}") << "expected a key" << 1;
        QTest::newRow("no colon") << QByteArray("{\"a\" 1}") << "expected ':'" << 0;
        // A member is handed over once its value ends, before the separator is checked, so the
        // first one counts although the comma is missing.
        QTest::newRow("no comma") << QByteArray("{\"a\": 1 \"b\": 2}") << "expected ',' or '}'" << 1;
        QTest::newRow("bad literal") << QByteArray("{\"a\": tru}") << "invalid literal" << 0;
        QTest::newRow("leading plus") << QByteArray("{\"a\": +1}") << "invalid number" << 0;
        QTest::newRow("bare point") << QByteArray("{\"a\": 1.}") << "invalid number" << 0;
        QTest::newRow("bare exponent") << QByteArray("{\"a\": 1e}") << "invalid number" << 0;
        QTest::newRow("lone minus") << QByteArray("{\"a\": -}") << "invalid number" << 0;
        QTest::newRow("unterminated text") << QByteArray("{\"a\": \"abc") << "unterminated text" << 0;
        QTest::newRow("unterminated escape") << QByteArray("{\"a\": \"abc\\") << "unterminated text" << 0;
        QTest::newRow("unclosed list") << QByteArray("{\"a\": 1, \"b\": [1, 2}") << "expected ',' or a closing bracket"
                                       << 1;
        // A list is set aside as text but its content is still checked, so a bad literal inside it
        // fails the whole read.
        QTest::newRow("bad value in a list") << QByteArray("{\"a\": [nul]}") << "invalid literal" << 0;
        // 64 lists inside the object make 65 levels, one past the limit, and this ends the read
        // instead of setting the value aside.
        QTest::newRow("nested 65 levels") << QByteArray("{\"a\": ") + QByteArray(64, '[') + QByteArray(64, ']') + "}"
                                          << "nesting deeper than 64 levels" << 0;
    }
    void grammarFaults()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QFETCH(int, before);
        const Read r = readAll(text);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        QCOMPARE(int(r.members.size()), before);
    }
};

QTEST_GUILESS_MAIN(TestTolerantJsonReader)
#include "tst_tolerant_json_reader.moc"
