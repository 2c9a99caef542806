// A template checked against the layers of a map of the reference host: each
// kind of problem found with its reason, and nothing flagged where the map
// takes a class as it is. The table of findings filters, sorts and saves as
// CSV.
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTControlSymbolicMapping.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateCheck.h"
#include "VTTemplateCheckDialog.h"

#include "GXMap.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace VTObjects;

namespace {

// Builds an in-memory feature layer from (name, type, length) triples, passing each length to
// PutLength as given, so 0 is used where width does not matter. An empty system string passes a
// null coordinate system to CreateMemoryLayer.
GXRefPtr<GXFeatureLayer> layer(const QString& name, int type, QList<std::tuple<QString, int, int>> fields,
                               const QString& system = QString())
{
    GXRefPtr<GXFields> list(new GXFields);
    for (const auto& [fieldName, fieldType, length] : fields) {
        GXRefPtr<GXField> field(new GXField(GXString(fieldName), fieldType));
        field->PutLength(length);
        list->AddField(field.get());
    }
    GXRefPtr<GXCoordinateSystem> crs(system.isEmpty() ? nullptr : new GXCoordinateSystem(GXString(system)));
    return GXFeatureLayer::CreateMemoryLayer(GXString(name), type, list.get(), crs.get());
}

// Makes the model item of one template class, using the code as both code and name, so
// featureItemText gives texts such as "0102[0102]" that the expected findings repeat. The record
// goes onto the item through setFeatureOf; the group row, which gets none, is not among the 8
// classes counted.
QStandardItem* classItem(const QString& code, const QString& dataset, int type, const QString& renderField = QString(),
                         QList<VTSymbolicField> values = {})
{
    VTSymbolicFeature record;
    record.code = code;
    record.name = code;
    record.datasetName = dataset;
    record.type = type;
    record.renderField = renderField;
    record.fields = values;
    auto* item = new QStandardItem(featureItemText(record.code, record.name));
    setFeatureOf(item, record);
    return item;
}

VTSymbolicField value(const QString& name, const QString& text)
{
    VTSymbolicField field;
    field.fieldName = name;
    field.value = text;
    return field;
}

} // namespace

class tst_TemplateCheck : public QObject
{
    Q_OBJECT

private slots:
    void eachProblemIsFoundWithItsReasonAndNothingElse()
    {
        GXMap map;
        // Only Rivers is in another system than the map, so only class 0400, which Rivers serves,
        // gets the coordinate-system finding.
        map.SetSpatialReference(new GXCoordinateSystem(GXString("EPSG:3857")));
        // Roads sets the limits the 0102 values break: LANES is a short, so 40000 is out of range;
        // NAME holds 5 characters where "Highway" has 7; OPENED is a date, which "May" is not.
        map.AddLayer(layer("Roads", GXLayer::LT_POLYLINE,
                           {{"CODE", GXField::FT_STRING, 10}, {"LANES", GXField::FT_SHORT, 0},
                            {"NAME", GXField::FT_STRING, 5}, {"OPENED", GXField::FT_DATE, 0}},
                           "EPSG:3857")
                         .get());
        map.AddLayer(layer("Rivers", GXLayer::LT_POLYLINE, {{"code", GXField::FT_STRING, 0}}, "EPSG:4326").get());
        // CODE is an integer column here, so the 0500 value "12a" is reported as no whole number.
        map.AddLayer(layer("Buildings", GXLayer::LT_POLYGON, {{"CODE", GXField::FT_INTEGER, 0}}, "EPSG:3857").get());

        QStandardItemModel model;
        auto* group = new QStandardItem("0100[Transport]");
        model.appendRow(group);
        // Found exactly, and the render field and values in another letter
        // case: nothing to say.
        group->appendRow(classItem("0101", "Roads", GXLayer::LT_POLYLINE, "code",
                                   {value("code", "0101"), value("lanes", "2"), value("OPENED", "2024-05-01")}));
        group->appendRow(classItem("0102", "Roads", GXLayer::LT_POLYLINE, "CODE",
                                   {value("LANES", "40000"), value("NAME", "Highway"), value("OPENED", "May")}));
        // 0103 names a render field and a value column that Roads lacks, which gives two separate
        // findings for one class.
        group->appendRow(classItem("0103", "Roads", GXLayer::LT_POLYLINE, "KIND", {value("WIDTH", "7")}));
        // Only a line layer reads Roads, so the point class 0200 finds no layer, and that line
        // layer is offered as a near miss.
        model.appendRow(classItem("0200", "Roads", GXLayer::LT_POINT));
        // "Rivres" matches no dataset; Rivers, a similar dataset name, is the near miss.
        model.appendRow(classItem("0300", "Rivres", GXLayer::LT_POLYLINE));
        model.appendRow(classItem("0400", "Rivers", GXLayer::LT_POLYLINE, "code"));
        model.appendRow(classItem("0500", "Buildings", GXLayer::LT_POLYGON, "CODE", {value("CODE", "12a")}));
        // Layer type 0 makes the class incomplete; only that finding is expected for it, and no
        // new table for Parks.
        model.appendRow(classItem("0600", "Parks", 0));

        const VTTemplateCheck::Result result = VTTemplateCheck::run(model, map);
        QCOMPARE(result.classes, 8);
        QCOMPARE(result.layers, 3);
        // Each finding is flattened to class|layer|problem|reason so that the whole list, order
        // included, is compared at once; findings without a layer leave the second part empty, as
        // in "0200[0200]||No layer".
        QStringList found;
        for (const VTCheckFinding& finding : result.findings)
            found << QStringLiteral("%1|%2|%3|%4")
                         .arg(finding.classText, finding.layer, VTCheckFinding::problemName(finding.problem),
                              finding.reason);
        const QStringList expected{
            "0102[0102]|Roads|Value does not fit|Column \"LANES\": \"40000\" is no whole number from -32768 to 32767.",
            "0102[0102]|Roads|Value does not fit|Column \"NAME\": \"Highway\" is 7 characters long, the column takes 5.",
            "0102[0102]|Roads|Value does not fit|Column \"OPENED\": \"May\" is no date (year-month-day).",
            "0103[0103]|Roads|Render field missing|The layer has no column \"KIND\" to draw the classes by: every "
            "feature would be drawn as another value.",
            "0103[0103]|Roads|Column missing|The layer has no column \"WIDTH\": the value \"7\" would not be kept.",
            "0200[0200]||No layer|No point layer of the map reads the dataset \"Roads\": a scratch layer would be "
            "made. Near misses: Roads (a line layer).",
            "0300[0300]||No layer|No line layer of the map reads the dataset \"Rivres\": a scratch layer would be "
            "made. Near misses: Rivers (dataset \"Rivers\").",
            "0400[0400]|Rivers|Other coordinate system|The layer's coordinate system is EPSG:4326, the map's "
            "EPSG:3857: what is captured is transformed.",
            "0500[0500]|Buildings|Value does not fit|Column \"CODE\": \"12a\" is no whole number.",
            "0600[0600]||Incomplete class|The class has no layer type: no layer can be made for it.",
        };
        QCOMPARE(found, expected);

        // Tables for the datasets no layer reads; the line table "Roads" is
        // not made again for the point class.
        QStringList tables;
        // Each new table as name|type|classes|conflict: the point class gives "Roads" with type 1
        // and a conflict text, since the line layer Roads already reads that dataset, and the line
        // class gives "Rivres" with type 3 and no conflict.
        for (const VTNewTable& table : result.newTables)
            tables << QStringLiteral("%1|%2|%3|%4").arg(table.name).arg(table.layerType).arg(table.classes.join(' '),
                                                                                           table.conflict);
        // The list sits in parentheses because QCOMPARE is a macro and would split its arguments
        // at the commas inside the braces.
        QCOMPARE(tables, (QStringList{"Roads|1|0200[0200]|The layer Roads reads the dataset \"Roads\" with other "
                                      "features: its table is there already and is not changed.",
                                      "Rivres|3|0300[0300]|"}));
    }

    // The panel's own check marks the classes with problems until another
    // template opens.
    void thePanelsCheckMarksTheClassesWithProblems()
    {
        testsupport::HostEnvironment environment;
        testsupport::TemplateFolder folder;
        // Template A has a class for Roads, which the host map gets below, and one for Rails,
        // which no layer reads; template B holds only the Rails class.
        folder.write("a.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="A" symbolDb="">
 <feature code="0100" name="Road" type="3" datasetName="Roads" renderField="CODE"/>
 <feature code="0200" name="Rail" type="3" datasetName="Rails"/>
</template>
)");
        folder.write("b.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="B" symbolDb=""><feature code="0200" name="Rail" type="3" datasetName="Rails"/></template>
)");
        testsupport::TestHost host;
        host.m_map->AddLayer(layer("Roads", GXLayer::LT_POLYLINE, {{"CODE", GXField::FT_STRING, 0}}).get());
        VTControlSymbolicMapping panel(&host, nullptr);
        panel.show();
        const PanelAccess access(&panel);
        testsupport::testModel(access.model());
        QStandardItem* road = access.model()->item(0);
        QStandardItem* rail = access.model()->item(1);
        QVERIFY(road && rail);
        // The Rail icon before any check, kept to see the check change it and a later template
        // opening bring it back.
        const QImage plain = rail->icon().pixmap(16, 16).toImage();

        // Set up before checkTemplate so that the dialog the check opens is accepted instead of
        // waiting; handled() then tells that a dialog did appear.
        testsupport::ModalHandler close([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        panel.checkTemplate();
        QVERIFY(close.handled());
        // Road finds its layer and gets no tool tip; Rail's tool tip names its dataset and its
        // icon differs from the plain one.
        QVERIFY(road->toolTip().isEmpty());
        QVERIFY2(rail->toolTip().contains("\"Rails\""), qPrintable(rail->toolTip()));
        QVERIFY(rail->icon().pixmap(16, 16).toImage() != plain);

        // Read anew, the same template keeps its marks; another drops them.
        QAction* b = access.templateMenu()->findChild<QAction*>("B");
        QVERIFY(b);
        b->trigger();
        // After B, row 0 is B's Rail class, and it shows no mark, although the same class was
        // marked under A.
        QVERIFY(access.model()->item(0)->toolTip().isEmpty());
        access.templateMenu()->findChild<QAction*>("A")->trigger();
        // Opening A again shows Rail, now row 1, with neither the tool tip nor the changed icon:
        // the earlier check's marks are not restored.
        QVERIFY(access.model()->item(1)->toolTip().isEmpty());
        QCOMPARE(access.model()->item(1)->icon().pixmap(16, 16).toImage(), plain);
    }

    void theTableFiltersSortsAndSavesWhatItShows()
    {
        // Two findings out of class order; one reason holds a comma and quotes, the other only
        // quotes, to see how the CSV quotes each.
        const QList<VTCheckFinding> findings{
            {"0200[Rail]", "", VTCheckFinding::NoLayer, "No line layer, \"quoted\""},
            {"0100[Road]", "Roads", VTCheckFinding::MissingField, "The layer has no column \"WIDTH\""},
        };
        VTTemplateCheckDialog dialog(VTTemplateCheck::Result{findings, 2, 1, {VTNewTable{"Rail", 3, {}, {}, {}}}},
                                     nullptr);
        // The reference host keeps its layers in memory: it makes no tables.
        QVERIFY(!dialog.findChild<QPushButton*>("pushButton_makeTables")->isVisibleTo(&dialog));
        auto* table = dialog.findChild<QTableView*>("tableView_findings");
        auto* shown = qobject_cast<QSortFilterProxyModel*>(table->model());
        QVERIFY(shown);
        testsupport::testModel(shown->sourceModel());
        testsupport::testModel(shown);
        QCOMPARE(table->model()->rowCount(), 2);
        table->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QString("0100[Road]"));
        // The CSV follows the sorted view: a header row, then fields that hold a quote or a comma
        // wrapped in double quotes with each inner quote doubled, so No line layer, "quoted"
        // becomes "No line layer, ""quoted"""; the empty layer shows as two commas in a row.
        QCOMPARE(dialog.shownAsCsv(), QString("Class,Layer,Problem,Why\n"
                                              "0100[Road],Roads,Column missing,\"The layer has no column \"\"WIDTH\"\"\"\n"
                                              "0200[Rail],,No layer,\"No line layer, \"\"quoted\"\"\"\n"));
        // Typing "rail" leaves only the 0200[Rail] row: the filter matches "Rail" regardless of
        // letter case, and no cell of the Road row holds "rail".
        QTest::keyClicks(dialog.findChild<QLineEdit*>("lineEdit_filter"), "rail");
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QString("0200[Rail]"));
    }
};

QTEST_MAIN(tst_TemplateCheck)
#include "tst_templatecheck.moc"
