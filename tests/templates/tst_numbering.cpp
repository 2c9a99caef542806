/*
 * Checks how nextNumberedName picks the next free name in a group: every occurrence of the prefix
 * is removed from each existing name, what remains is read as a number, and the result is the
 * prefix followed by one more than the largest such number.
 */
#include "VTNumbering.h"

#include <QTest>

class tst_Numbering : public QObject
{
    Q_OBJECT

private slots:
    void nextNameIsOneAboveTheHighestNumberUsed_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty group") << "0100_" << QStringList() << "0100_1";
        QTest::newRow("gaps are not filled") << "0100_" << QStringList{"0100_1", "0100_3"} << "0100_4";
        QTest::newRow("zero does not reach one") << "0100_" << QStringList{"0100_0"} << "0100_1";
        QTest::newRow("one") << "0100_" << QStringList{"0100_1"} << "0100_2";
        // Removing the prefix leaves "A7", which is no number, so the group counts as empty.
        QTest::newRow("rest that is no number") << "0100_" << QStringList{"A0100_7"} << "0100_1";
        QTest::newRow("prefix removed everywhere") << "0100_" << QStringList{"0100_0100_5"} << "0100_6";
        QTest::newRow("case-sensitive prefix") << "new_template" << QStringList{"New_Template9"} << "new_template1";
        QTest::newRow("files") << "new_template" << QStringList{"new_template1", "new_template3"} << "new_template4";
        // The answer 2147483648 shows the number is not held in a 32-bit int.
        QTest::newRow("top of int") << "c" << QStringList{"c2147483647"} << "c2147483648";
    }
    void nextNameIsOneAboveTheHighestNumberUsed()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(nextNumberedName(prefix, names), expected);
    }
};

QTEST_MAIN(tst_Numbering)
#include "tst_numbering.moc"
