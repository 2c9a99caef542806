/*
 * Tests the plain records behind the template tree and their helpers. VTSymbolicField,
 * VTSymbolicFeature and TemplateInfo start empty with fixed default types and copy without
 * sharing. A feature travels through QVariant under its registered type name and rides on a
 * QStandardItem under Qt::UserRole + 1. featureFromVariant and featureOf read anything else, a
 * null item included, as a default record. featureItemText builds an item's text from code and
 * name.
 */
#include "TemplateInfo.h"
#include "VTSymbolicFeature.h"

#include <QStandardItem>
#include <QTest>

class tst_SymbolicFeature : public QObject
{
    Q_OBJECT

private slots:
    void recordsStartWithTheirDefaults()
    {
        const VTSymbolicField field;
        // A field's type defaults to 4 and a feature's type to 0.
        QCOMPARE(field.fieldType, 4);
        QVERIFY(field.fieldName.isEmpty() && field.fieldAliasName.isEmpty() && field.value.isEmpty());
        const VTSymbolicFeature feature;
        QCOMPARE(feature.type, 0);
        QVERIFY(feature.code.isEmpty() && feature.name.isEmpty() && feature.datasetName.isEmpty());
        QVERIFY(feature.renderField.isEmpty() && feature.fields.isEmpty());
        const TemplateInfo info;
        QVERIFY(info.name.isEmpty() && info.symbolDb.isEmpty());
    }

    void copiesShareNothing()
    {
        VTSymbolicFeature original;
        original.code = "0100_1";
        original.fields.append(VTSymbolicField{"CODE", "Code", "0100_1", 4});
        // Changing the copy's field value and code must leave the original as it was. Clearing the
        // original after assignment must still leave the assigned record its one field.
        VTSymbolicFeature copy = original;
        copy.fields[0].value = "changed";
        copy.code = "other";
        QCOMPARE(original.fields[0].value, QString("0100_1"));
        QCOMPARE(original.code, QString("0100_1"));

        VTSymbolicFeature assigned;
        assigned = original;
        original.fields.clear();
        QCOMPARE(assigned.fields.size(), 1);
    }

    void recordTravelsInAVariantUnderItsTypeName()
    {
        VTSymbolicFeature feature;
        feature.code = "A";
        feature.fields.append(VTSymbolicField{"F", "", "v", 2});
        const QVariant variant = QVariant::fromValue(feature);
        QCOMPARE(QByteArray(variant.typeName()), QByteArray("VTSymbolicFeature"));
        // Looking the type up by name and by its compile-time id must give the same registration,
        // so code that finds the type by name reads the same values.
        QCOMPARE(QMetaType::type("VTSymbolicFeature"), qMetaTypeId<VTSymbolicFeature>());
        const VTSymbolicFeature back = featureFromVariant(variant);
        QCOMPARE(back.code, QString("A"));
        QCOMPARE(back.fields.value(0).fieldType, 2);
    }

    void anythingElseReadsAsADefaultRecord_data()
    {
        QTest::addColumn<QVariant>("variant");
        // Neither an invalid variant nor values of other types are read as a record, not even a
        // string that looks like a code.
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("int") << QVariant(5);
        QTest::newRow("text") << QVariant(QString("0100_1"));
    }
    void anythingElseReadsAsADefaultRecord()
    {
        QFETCH(QVariant, variant);
        const VTSymbolicFeature feature = featureFromVariant(variant);
        QVERIFY(feature.code.isEmpty());
        QCOMPARE(feature.type, 0);
        QVERIFY(feature.fields.isEmpty());
    }

    // Qt::UserRole is 256, so role 257 is UserRole + 1. featureOf copes with an item that holds
    // nothing and with a null pointer.
    void itemsCarryTheirRecordUnderRole257()
    {
        QStandardItem empty;
        QVERIFY(featureOf(&empty).code.isEmpty());
        QVERIFY(featureOf(nullptr).code.isEmpty());

        QStandardItem item;
        VTSymbolicFeature feature;
        feature.code = "0100_1";
        setFeatureOf(&item, feature);
        QCOMPARE(item.data(Qt::UserRole + 1).value<VTSymbolicFeature>().code, QString("0100_1"));
        QCOMPARE(featureOf(&item).code, QString("0100_1"));
    }

    void itemTextIsCodeThenNameInBrackets_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "0100_1" << "new_feature" << "0100_1[new_feature]";
        QTest::newRow("empty name") << "0100_1" << "" << "0100_1[]";
        // Placeholders must come out literally. Chained QString::arg would rewrite them:
        // "%1[%2]".arg("%2").arg("x") gives "x[x]", not "%2[x]".
        QTest::newRow("place holder in code") << "%2" << "x" << "%2[x]";
        QTest::newRow("place holder in name") << "a" << "%1" << "a[%1]";
    }
    void itemTextIsCodeThenNameInBrackets()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(featureItemText(code, name), text);
    }
};

QTEST_MAIN(tst_SymbolicFeature)
#include "tst_symbolicfeature.moc"
