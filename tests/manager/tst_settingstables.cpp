/*
 * Checks the tables that show the current node of a template: the feature table with name and
 * code, the stored table with the dataset, and the attribute table with one row per field. init
 * writes a small roads template to a temporary directory, then opens and shows a manager on it.
 * Tests select nodes through the test-access wrapper and read back cells, item flags, section
 * buttons and the modified flag. Edits are made either by typing into cells or by emitting
 * cellChanged directly. The direct signal reaches the handlers with unchanged texts, label columns
 * and rows the view would never report.
 */
#include "ManagerAccess.h"
#include "TestSupport.h"
#include "VTSymbolicFeature.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using testsupport::HostEnvironment;
using testsupport::typeIntoCell;

namespace {

// The template has two roots. Transport holds Highway, which has three fields and render field
// CODE, and Track, which has no fields block. Water has one field and no render field. Tests reach
// them by row path, so Highway is {0, 0} and Water is {1}.
const QByteArray roadsTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="Roads" symbolDb="RoadSymbols">
 <feature code="0100" name="Transport">
  <feature code="0100_1" name="Highway" type="3" datasetName="roads" renderField="CODE">
   <fields>
    <field fieldName="code" fieldAliasName="Code" value="0100_1" fieldType="4"/>
    <field fieldName="LANES" value="2" fieldType="2"/>
    <field fieldName="SURFACE" value="asphalt" fieldType="4"/>
   </fields>
  </feature>
  <feature code="0100_2" name="Track" type="3" datasetName="tracks"/>
 </feature>
 <feature code="0200" name="Water" type="4">
  <fields>
   <field fieldName="code" value="w" fieldType="4"/>
  </fields>
 </feature>
</template>
)";

// Label cells are selectable and enabled only, and value cells add ItemIsEditable. A read-only
// value cell is therefore expected to carry labelFlags.
constexpr Qt::ItemFlags labelFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
constexpr Qt::ItemFlags valueFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;

// QIcon has no equality operator, so the rendered 16 by 16 images are compared. A null icon never
// matches.
bool showsIcon(const QIcon& icon, const QString& resource)
{
    return !icon.isNull() && icon.pixmap(16, 16).toImage() == QIcon(resource).pixmap(16, 16).toImage();
}

// A missing cell returns a marker text rather than an empty string. A failed comparison then shows
// that the cell did not exist, and an isEmpty check on it fails.
QString cell(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<no cell>");
}

// Puts its own texts in place of the manager's, as a translation would.
class LabelTranslator : public QTranslator
{
public:
    explicit LabelTranslator(QHash<QString, QString> texts) : m_texts(std::move(texts)) {}
    // The QTranslator base reports itself empty when no file was loaded. This one holds its texts
    // in a hash instead, so it always reports non-empty.
    bool isEmpty() const override { return false; }
    // Source texts that are not in the hash give a null string, so the lookup falls back to the
    // source text.
    QString translate(const char* /*context*/, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        return m_texts.value(QString::fromUtf8(sourceText));
    }

private:
    QHash<QString, QString> m_texts;
};

} // namespace

class tst_SettingsTables : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<HostEnvironment>();
        // Removes whatever the template folder path holds from earlier runs before the manager is
        // built.
        QDir(testsupport::TemplateFolder::path()).removeRecursively();
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        QVERIFY(m_files.isValid());
        const QString path = m_files.filePath("roads.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(roadsTemplate);
        file.close();
        m_manager = std::make_unique<PanelManager>(path, m_panel.get());
        m_access = std::make_unique<VTSymbolicManagerTestAccess>(m_manager.get());
        testsupport::testModel(m_access->model());
        // The two roots of the roads template are Transport and Water.
        QCOMPARE(m_access->model()->rowCount(), 2);
        // The manager is shown and exposed so that the isVisible checks on tables and sections are
        // meaningful.
        m_manager->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_manager.get()));
    }
    // Teardown runs in reverse order of creation, with the access wrapper released before the
    // manager it wraps. A modal dialog still open afterwards fails the test.
    void cleanup()
    {
        m_access.reset();
        m_manager.reset();
        m_panel.reset();
        m_env.reset();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Column 0 labels are selectable and enabled but not editable. Both feature value cells are
    // editable, while the stored table's dataset value is read-only.
    void fixedCellsCarryLabelsAndFlags()
    {
        QTableWidget* feature = m_access->featureTable();
        QTableWidget* stored = m_access->storedTable();
        QCOMPARE(cell(feature, 0, 0), QString("Feature name"));
        QCOMPARE(cell(feature, 1, 0), QString("Feature code"));
        QCOMPARE(cell(stored, 0, 0), QString("Dataset"));
        QCOMPARE(feature->item(0, 0)->flags(), labelFlags);
        QCOMPARE(feature->item(1, 0)->flags(), labelFlags);
        QCOMPARE(feature->item(0, 1)->flags(), valueFlags);
        QCOMPARE(feature->item(1, 1)->flags(), valueFlags);
        QCOMPARE(stored->item(0, 0)->flags(), labelFlags);
        QCOMPARE(stored->item(0, 1)->flags(), labelFlags);
    }

    void featureLabelsAreShownWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // Each row gives the two label texts that the translator returns in place of the shipped
        // ones.
        QTest::newRow("shipped texts") << "Feature name" << "Feature code";
        // No other language ships yet; a longer one must widen the column too.
        QTest::newRow("longer translation") << "Nom de la classe d'entités" << "Code de la classe d'entités";
    }
    void featureLabelsAreShownWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        LabelTranslator translator({{"Feature name", name}, {"Feature code", code}});
        // The translator is installed only while the manager is constructed, so the labels are
        // expected to be translated at construction.
        QCoreApplication::installTranslator(&translator);
        PanelManager manager(m_files.filePath("roads.xml"), m_panel.get());
        QCoreApplication::removeTranslator(&translator);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));

        QTableWidget* feature = VTSymbolicManagerTestAccess(&manager).featureTable();
        QCOMPARE(cell(feature, 0, 0), name);
        QCOMPARE(cell(feature, 1, 0), code);
        // The view's own measure of the width that shows every label of the
        // column without eliding (public on the base class only).
        const int needed = static_cast<const QAbstractItemView*>(feature)->sizeHintForColumn(0);
        QVERIFY2(feature->columnWidth(0) >= needed,
                 qPrintable(QString("%1 < %2").arg(feature->columnWidth(0)).arg(needed)));
        // The value column still takes the rest of the row.
        QVERIFY(feature->horizontalHeader()->stretchLastSection());
        // The two columns together fill the viewport exactly, so any widening of column 0 comes
        // out of the value column.
        QCOMPARE(feature->columnWidth(0) + feature->columnWidth(1), feature->viewport()->width());
    }

    // Selecting Highway fills the value cells and one attribute row per field. It must fire no
    // cellChanged on either table and must leave modified clear, so filling the tables does not
    // count as an edit.
    void selectingANodeFillsTheTablesWithoutMarkingModified()
    {
        QSignalSpy featureChanges(m_access->featureTable(), SIGNAL(cellChanged(int, int)));
        QSignalSpy attributeChanges(m_access->attributeTable(), SIGNAL(cellChanged(int, int)));
        m_access->select(highway());

        QCOMPARE(cell(m_access->featureTable(), 0, 1), QString("Highway"));
        QCOMPARE(cell(m_access->featureTable(), 1, 1), QString("0100_1"));
        QCOMPARE(cell(m_access->storedTable(), 0, 1), QString("roads"));
        QTableWidget* attributes = m_access->attributeTable();
        QCOMPARE(attributes->rowCount(), 3);
        const QStringList names{"code", "LANES", "SURFACE"};
        const QStringList values{"0100_1", "2", "asphalt"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(attributes, row, 0), names.at(row));
            QCOMPARE(cell(attributes, row, 1), values.at(row));
            QCOMPARE(attributes->item(row, 0)->flags(), labelFlags);
        }
        QVERIFY(attributes->isVisible());
        QVERIFY(showsIcon(m_access->sectionButton("attribute")->icon(), ":/icon/open.png"));
        QCOMPARE(featureChanges.count(), 0);
        QCOMPARE(attributeChanges.count(), 0);
        QVERIFY(!m_access->modified());
    }

    // The field whose name matches the render field, ignoring case, gets label flags on its value
    // cell. Typing into it fails and the value stays.
    void renderFieldRowCannotBeEdited()
    {
        m_access->select(highway());
        QTableWidget* attributes = m_access->attributeTable();
        // "code" is the render field "CODE" in other letter case.
        QCOMPARE(attributes->item(0, 1)->flags(), labelFlags);
        QCOMPARE(attributes->item(1, 1)->flags(), valueFlags);
        QCOMPARE(attributes->item(2, 1)->flags(), valueFlags);
        QVERIFY(!typeIntoCell(attributes, 0, 1, "typed"));
        QCOMPARE(cell(attributes, 0, 1), QString("0100_1"));
        QVERIFY(!m_access->modified());
    }

    // Typing a new code updates the node text, the stored code, and the render field's value both
    // in the record and in the attribute table. The spies show that this happens without
    // itemChanged on the model or cellChanged on the attribute table.
    void editingTheCodeRipplesIntoTextRenderValueAndRow()
    {
        m_access->select(highway());
        QSignalSpy itemChanges(m_access->model(), SIGNAL(itemChanged(QStandardItem*)));
        QSignalSpy attributeChanges(m_access->attributeTable(), SIGNAL(cellChanged(int, int)));

        QVERIFY(typeIntoCell(m_access->featureTable(), 1, 1, "0100_9"));

        QCOMPARE(highway()->text(), QString("0100_9[Highway]"));
        const VTSymbolicFeature feature = featureOf(highway());
        QCOMPARE(feature.code, QString("0100_9"));
        QCOMPARE(feature.name, QString("Highway"));
        QCOMPARE(feature.fields.at(0).value, QString("0100_9"));
        QCOMPARE(feature.fields.at(1).value, QString("2"));
        QCOMPARE(cell(m_access->attributeTable(), 0, 1), QString("0100_9"));
        QVERIFY(m_access->modified());
        // Neither the check-state handler nor the attribute slot heard of it.
        QCOMPARE(itemChanges.count(), 0);
        QCOMPARE(attributeChanges.count(), 0);
    }

    // Water has no render field, so a new code changes only the node text. Its field value w stays
    // the same in both the record and the table.
    void codeEditWithoutRenderFieldLeavesTheFieldsAlone()
    {
        QStandardItem* water = m_access->node({1});
        m_access->select(water);
        QVERIFY(typeIntoCell(m_access->featureTable(), 1, 1, "0300"));
        QCOMPARE(water->text(), QString("0300[Water]"));
        QCOMPARE(featureOf(water).fields.at(0).value, QString("w"));
        QCOMPARE(cell(m_access->attributeTable(), 0, 1), QString("w"));
    }

    void editingTheNameKeepsCodeAndFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("renamed") << "Motorway" << "0100_1[Motorway]";
        // An empty name is accepted and shows as empty brackets after the code.
        QTest::newRow("emptied") << "" << "0100_1[]";
    }
    void editingTheNameKeepsCodeAndFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        m_access->select(highway());
        QVERIFY(typeIntoCell(m_access->featureTable(), 0, 1, name));
        QCOMPARE(highway()->text(), text);
        const VTSymbolicFeature feature = featureOf(highway());
        QCOMPARE(feature.name, name);
        QCOMPARE(feature.code, QString("0100_1"));
        QCOMPARE(feature.fields.at(0).value, QString("0100_1"));
        QCOMPARE(feature.datasetName, QString("roads"));
        QVERIFY(m_access->modified());
    }

    // An attribute edit is written into the node's stored fields at once. Selecting another node
    // and coming back shows the edit, with the other fields and the node text unchanged.
    void attributeEditIsKeptWhenComingBack()
    {
        m_access->select(highway());
        QVERIFY(typeIntoCell(m_access->attributeTable(), 1, 1, "4"));
        QVERIFY(m_access->modified());
        QCOMPARE(featureOf(highway()).fields.at(1).value, QString("4"));

        m_access->select(m_access->node({1}));
        QCOMPARE(cell(m_access->attributeTable(), 0, 1), QString("w"));
        m_access->select(highway());
        QCOMPARE(cell(m_access->attributeTable(), 1, 1), QString("4"));
        QCOMPARE(cell(m_access->attributeTable(), 2, 1), QString("asphalt"));
        QCOMPARE(highway()->text(), QString("0100_1[Highway]"));
    }

    // Track has no fields, so selecting it hides the attribute table and shows the closed icon.
    // Clicking the section button then shows the empty table with the open icon.
    void nodeWithoutFieldsHidesTheAttributeTable()
    {
        m_access->select(highway());
        QToolButton* button = m_access->sectionButton("attribute");
        QTableWidget* attributes = m_access->attributeTable();
        QVERIFY(attributes->isVisible());

        m_access->select(m_access->node({0, 1}));
        QCOMPARE(cell(m_access->storedTable(), 0, 1), QString("tracks"));
        QVERIFY(!attributes->isVisible());
        QVERIFY(showsIcon(button->icon(), ":/icon/close.png"));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(attributes->isVisible());
        QCOMPARE(attributes->rowCount(), 0);
        QVERIFY(showsIcon(button->icon(), ":/icon/open.png"));
    }

    // Selecting a node with fields reopens the attribute section even after the user collapsed it.
    // The feature section, collapsed by hand, stays collapsed across the selection but still has
    // its cells filled.
    void attributeSectionFollowsTheNodeEvenWhenCollapsedByHand()
    {
        m_access->select(highway());
        QToolButton* button = m_access->sectionButton("attribute");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!m_access->attributeTable()->isVisible());
        m_access->select(m_access->node({1}));
        QVERIFY(m_access->attributeTable()->isVisible());
        QVERIFY(showsIcon(button->icon(), ":/icon/open.png"));
        // The other sections keep what the user chose.
        QTest::mouseClick(m_access->sectionButton("feature"), Qt::LeftButton);
        m_access->select(highway());
        QVERIFY(!m_access->featureTable()->isVisible());
        QCOMPARE(cell(m_access->featureTable(), 0, 1), QString("Highway"));
    }

    void reportedChangeWithTheSameTextMarksModifiedOnly_data()
    {
        // Table names are the keys accepted by the access wrapper's table lookup.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::newRow("attribute value") << "attribute" << 1;
        QTest::newRow("feature code") << "feature" << 1;
        QTest::newRow("feature name") << "feature" << 0;
    }
    // A cellChanged for a value cell whose text did not change must set modified. It must leave
    // the code, the name, the second field and the node text as they were.
    void reportedChangeWithTheSameTextMarksModifiedOnly()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        m_access->select(highway());
        const VTSymbolicFeature before = featureOf(highway());
        emit m_access->table(table)->cellChanged(row, 1);
        QVERIFY(m_access->modified());
        const VTSymbolicFeature after = featureOf(highway());
        QCOMPARE(after.code, before.code);
        QCOMPARE(after.name, before.name);
        QCOMPARE(after.fields.at(1).value, before.fields.at(1).value);
        QCOMPARE(highway()->text(), QString("0100_1[Highway]"));
    }

    // Changes in column 0, or at attribute rows outside 0 to 2 for Highway's three fields (such as
    // 3 or -1), must neither mark modified nor change the field count.
    void changesOutsideTheValueColumnOrFieldListAreIgnored_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("attribute label") << "attribute" << 1 << 0;
        QTest::newRow("attribute row past the fields") << "attribute" << 3 << 1;
        QTest::newRow("attribute negative row") << "attribute" << -1 << 1;
        QTest::newRow("feature label") << "feature" << 1 << 0;
    }
    void changesOutsideTheValueColumnOrFieldListAreIgnored()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(int, column);
        m_access->select(highway());
        emit m_access->table(table)->cellChanged(row, column);
        QVERIFY(!m_access->modified());
        QCOMPARE(featureOf(highway()).fields.size(), 3);
    }

    // With no current node, an attribute change has no record to write to and must leave modified
    // clear. The flag is cleared after the current index is removed, so only the emitted change is
    // judged.
    void attributeChangeWithoutCurrentNodeIsIgnored()
    {
        m_access->select(highway());
        m_access->treeView()->setCurrentIndex(QModelIndex());
        m_access->modified() = false;
        emit m_access->attributeTable()->cellChanged(1, 1);
        QVERIFY(!m_access->modified());
    }

    // Clearing with no current node empties every value cell and the attribute rows, and collapses
    // that section. The Highway record and its text stay unchanged.
    void clearingWithoutCurrentNodeEmptiesTheTablesAndKeepsRecords()
    {
        m_access->select(highway());
        m_access->treeView()->setCurrentIndex(QModelIndex());
        m_access->clearFeatureSettings();

        QVERIFY(cell(m_access->featureTable(), 0, 1).isEmpty());
        QVERIFY(cell(m_access->featureTable(), 1, 1).isEmpty());
        QVERIFY(cell(m_access->storedTable(), 0, 1).isEmpty());
        QCOMPARE(m_access->attributeTable()->rowCount(), 0);
        QVERIFY(!m_access->attributeTable()->isVisible());
        QVERIFY(showsIcon(m_access->sectionButton("attribute")->icon(), ":/icon/close.png"));
        // Emptying the value cells is reported as an edit, though no record changes.
        QVERIFY(m_access->modified());
        QCOMPARE(highway()->text(), QString("0100_1[Highway]"));
        QCOMPARE(featureOf(highway()).name, QString("Highway"));
    }

private:
    // Highway is the first child of the first root in the roads template.
    QStandardItem* highway() const { return m_access->node({0, 0}); }

    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    std::unique_ptr<VTSymbolicManager> m_manager;
    std::unique_ptr<VTSymbolicManagerTestAccess> m_access;
    // Created once for the whole test object, so roads.xml is rewritten in the same directory
    // before each test and removed when the object is destroyed.
    QTemporaryDir m_files;
};

QTEST_MAIN(tst_SettingsTables)
#include "tst_settingstables.moc"
