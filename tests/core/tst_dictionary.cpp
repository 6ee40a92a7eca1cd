/*
 * Tests MyDictionary, which keeps keys and values in two lists that must stay in step. Adding a
 * key that differs only in case from an existing key throws, but lookups and removal match case
 * exactly. Errors are MorvaskError objects whose number, source and description are all checked.
 * Thrown catches them so each can be compared. Key positions start at one, and removing an entry
 * moves every later key down one place.
 */
#include "core/MorvaskError.h"
#include "core/MyDictionary.h"

#include <QTest>

#include <functional>
#include <optional>

namespace {
// Runs f and returns the MorvaskError it throws; fails the test when it throws none.
std::optional<MorvaskError> Thrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (const MorvaskError& e) {
        // The error is returned by value, so it can still be inspected after the catch block ends.
        return e;
    }
    // Thrown does not fail the test itself; an empty result makes the caller's QVERIFY(e) fail.
    return std::nullopt;
}
} // namespace

class TestDictionary : public QObject
{
    Q_OBJECT
private slots:
    void addIgnoresCaseLookupsDoNot();
    void missingKey();
    void removeKeepsListsAligned();
    void keyPositionOutOfRange_data();
    void keyPositionOutOfRange();
    void removeAll();
};

void TestDictionary::addIgnoresCaseLookupsDoNot()
{
    MyDictionary d;
    d.Add(QStringLiteral("eBay Home"), QStringLiteral("http://www.ebay.com/"));

    const auto e = Thrown([&] { d.Add(QStringLiteral("EBAY HOME"), QStringLiteral("other")); });
    QVERIFY(e);
    // Number, source and text are compared exactly, so callers that test any of them still work.
    QCOMPARE(e->Number(), 457L);
    QCOMPARE(e->Source(), QStringLiteral("MyDictionary"));
    QCOMPARE(e->Description(),
             QStringLiteral("This key is already associated with an element of this collection"));

    // The failed add left the first entry and its value unchanged.
    QCOMPARE(d.Count(), 1);
    QVERIFY(d.Exists(QStringLiteral("eBay Home")));
    QVERIFY(!d.Exists(QStringLiteral("ebay home")));
    QCOMPARE(d.Item(QStringLiteral("eBay Home")), QStringLiteral("http://www.ebay.com/"));
    // A missing key gives an empty value rather than throwing, unlike Remove.
    QCOMPARE(d.Item(QStringLiteral("ebay home")), QString());
    // A key differing only in case is not found for removal either, and the entry stays.
    QVERIFY(Thrown([&] { d.Remove(QStringLiteral("EBAY HOME")); }));
    QCOMPARE(d.Count(), 1);
}

void TestDictionary::missingKey()
{
    MyDictionary d;
    QCOMPARE(d.Item(QStringLiteral("nothing")), QString());
    // An empty key is never found in an empty dictionary.
    QVERIFY(!d.Exists(QString()));

    d.Add(QStringLiteral("a"), QStringLiteral("1"));
    const auto e = Thrown([&] { d.Remove(QStringLiteral("b")); });
    QVERIFY(e);
    QCOMPARE(e->Number(), -2147221404L);
    QCOMPARE(e->Source(), QStringLiteral("MyDictionary"));
    QCOMPARE(e->Description(), QStringLiteral("Key not found in MyDictionary object."));
    // A failed removal leaves the keys as they were.
    QCOMPARE(d.Keys(), QStringList{QStringLiteral("a")});
}

void TestDictionary::removeKeepsListsAligned()
{
    MyDictionary d;
    d.Add(QStringLiteral("Item1"), QStringLiteral("v1"));
    d.Add(QStringLiteral("Item2"), QStringLiteral("v2"));
    d.Add(QStringLiteral("Item3"), QStringLiteral("v3"));

    d.Remove(QStringLiteral("Item2"));

    QCOMPARE(d.Count(), 2);
    // After Item2 is removed, Item3 moves from position 3 to position 2 and still pairs with v3.
    QCOMPARE(d.Key(2), QStringLiteral("Item3"));
    QCOMPARE(d.Keys(), (QStringList{QStringLiteral("Item1"), QStringLiteral("Item3")}));
    QCOMPARE(d.Items(), (QStringList{QStringLiteral("v1"), QStringLiteral("v3")}));
    QCOMPARE(d.Item(QStringLiteral("Item3")), QStringLiteral("v3"));
    QVERIFY(!d.Exists(QStringLiteral("Item2")));

    // The removed key may come back, in another case, and goes to the end.
    d.Add(QStringLiteral("ITEM2"), QStringLiteral("again"));
    QCOMPARE(d.Keys(),
             (QStringList{QStringLiteral("Item1"), QStringLiteral("Item3"), QStringLiteral("ITEM2")}));
    QCOMPARE(d.Items(), (QStringList{QStringLiteral("v1"), QStringLiteral("v3"), QStringLiteral("again")}));
    // A new key goes to the end: position 3 of three.
    QCOMPARE(d.Key(3), QStringLiteral("ITEM2"));
}

void TestDictionary::keyPositionOutOfRange_data()
{
    QTest::addColumn<int>("position");
    // With two keys, only positions 1 and 2 are valid; 0, -1 and 3 each throw error 9.
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("one past the end") << 3;
}

void TestDictionary::keyPositionOutOfRange()
{
    QFETCH(int, position);
    MyDictionary d;
    d.Add(QStringLiteral("a"), QString());
    d.Add(QStringLiteral("b"), QString());
    // Position 1 is the first key added, which confirms that counting starts at one.
    QCOMPARE(d.Key(1), QStringLiteral("a"));

    const auto e = Thrown([&] { d.Key(position); });
    QVERIFY(e);
    QCOMPARE(e->Number(), 9L);
    QCOMPARE(e->Source(), QStringLiteral("MyDictionary"));
    QCOMPARE(e->Description(), QStringLiteral("Subscript out of range"));
}

void TestDictionary::removeAll()
{
    MyDictionary d;
    d.Add(QStringLiteral("a"), QStringLiteral("1"));
    d.Add(QStringLiteral("b"), QStringLiteral("2"));
    // RemoveAll empties both lists together.
    d.RemoveAll();
    QCOMPARE(d.Count(), 0);
    QVERIFY(d.Keys().isEmpty());
    QVERIFY(d.Items().isEmpty());
    QVERIFY(!d.Exists(QStringLiteral("a")));
    // Nothing of the old keys is remembered.
    d.Add(QStringLiteral("A"), QStringLiteral("3"));
    QCOMPARE(d.Item(QStringLiteral("A")), QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
