/*
 * Tests the template manager dialog that the symbolic mapping panel opens: its designed properties
 * and layout, its toolbar, how it reads a template file into a tree of checkable nodes, and how
 * its OK, Cancel, close and section buttons behave. Each test writes XML into a temporary
 * directory through writeTemplate, builds a PanelManager owned by the panel that init creates, and
 * looks inside it through VTSymbolicManagerTestAccess. init gives every test a fresh
 * HostEnvironment, an emptied template folder and a new panel, and cleanup tears them down. Where
 * a test calls exec, a ModalHandler callback is set up beforehand to press a button, so that exec
 * can return.
 */
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTSymbolicFeature.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::HostEnvironment;
using testsupport::ModalHandler;

namespace {

// Two top-level features, the first with one child that carries two fields. Tests rely on these
// counts (two root rows, two fields on the child) and on the name "Roads" and the symbol library
// "RoadSymbols".
const QByteArray roadsTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="Roads" symbolDb="RoadSymbols">
 <feature code="0100" name="Transport">
  <feature code="0100_1" name="Highway" type="3" datasetName="roads" renderField="CODE">
   <fields>
    <field fieldName="code" value="0100_1" fieldType="4"/>
    <field fieldName="LANES" value="2" fieldType="2"/>
   </fields>
  </feature>
 </feature>
 <feature code="0200" name="Water" type="4"/>
</template>
)";

// QIcon has no equality, so the two icons are compared as rendered 16 x 16 images. A null icon
// never matches, even if the resource also fails to load.
bool showsIcon(const QIcon& icon, const QString& resource)
{
    // The null check comes first so that an empty icon cannot equal an empty image rendered from a
    // missing resource.
    return !icon.isNull() && icon.pixmap(16, 16).toImage() == QIcon(resource).pixmap(16, 16).toImage();
}

} // namespace

class tst_ManagerDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The environment is created before the panel because the panel is built inside it.
        m_env = std::make_unique<HostEnvironment>();
        // Emptying the shared template folder keeps each test from seeing files that an earlier
        // test left there.
        QDir(testsupport::TemplateFolder::path()).removeRecursively();
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        // m_files is one directory for the whole test object; the numbered names from
        // writeTemplate keep each test's files apart.
        QVERIFY(m_files.isValid());
    }
    void cleanup()
    {
        // The order is the reverse of construction: the panel goes before the environment it was
        // built in.
        m_panel.reset();
        m_env.reset();
        // Fails if a test left a modal dialog running.
        QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
    }

    // Each row gives a child's objectName (empty means the dialog itself), a property name and the
    // value it must have.
    void formIsLaidOut_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("dialog name") << "" << "objectName" << QVariant("VTSymbolicManagerBase");
        QTest::newRow("title") << "" << "windowTitle" << QVariant("Template manager");
        QTest::newRow("toolbar title") << "toolbar" << "windowTitle" << QVariant("result toolbar");
        QTest::newRow("toolbar icons") << "toolbar" << "iconSize" << QVariant(QSize(24, 24));
        QTest::newRow("toolbar floatable") << "toolbar" << "floatable" << QVariant(false);
        // Minimum widths follow the texts (tst_managerfit); the heights are fixed.
        QTest::newRow("toolbar min") << "toolbar" << "minimumHeight" << QVariant(30);
        // 16777215 is Qt's maximum widget size, so only the height is capped. Together with the
        // minimum of 30, this fixes the toolbar at 30 px high.
        QTest::newRow("toolbar max") << "toolbar" << "maximumSize" << QVariant(QSize(16777215, 30));
        // Enum and flag values are given as int because formIsLaidOut compares them as int.
        QTest::newRow("tree edit") << "treeView" << "editTriggers" << QVariant(int(QAbstractItemView::NoEditTriggers));
        QTest::newRow("tree header") << "treeView" << "headerHidden" << QVariant(true);
        QTest::newRow("label") << "label" << "text" << QVariant("Template name:");
        QTest::newRow("label height") << "label" << "minimumSize" << QVariant(QSize(0, 23));
        QTest::newRow("name placeholder") << "lineEdit" << "placeholderText" << QVariant("Cannot be empty");
        QTest::newRow("name height") << "lineEdit" << "minimumHeight" << QVariant(23);
        QTest::newRow("dataset") << "pushButton_dataset" << "text" << QVariant("Associate dataset");
        QTest::newRow("dataset height") << "pushButton_dataset" << "minimumSize" << QVariant(QSize(0, 23));
        QTest::newRow("symbol library") << "pushButton_symbolDb" << "text" << QVariant("Specified symbol library");
        QTest::newRow("symbol library height") << "pushButton_symbolDb" << "minimumSize" << QVariant(QSize(0, 23));
        QTest::newRow("scroll resizable") << "scrollArea" << "widgetResizable" << QVariant(true);
        QTest::newRow("feature section") << "toolButton_feature" << "text" << QVariant("1.Feature setting");
        QTest::newRow("stored section") << "toolButton_stored" << "text" << QVariant("2.Feature stored");
        QTest::newRow("attribute section") << "toolButton_attribute" << "text" << QVariant("3.Attribute setting");
        QTest::newRow("section style") << "toolButton_stored" << "toolButtonStyle"
                                       << QVariant(int(Qt::ToolButtonTextBesideIcon));
        QTest::newRow("section height") << "toolButton_attribute" << "minimumSize" << QVariant(QSize(0, 23));
        QTest::newRow("feature rows") << "tableWidget_feature" << "rowCount" << QVariant(2);
        QTest::newRow("feature columns") << "tableWidget_feature" << "columnCount" << QVariant(2);
        QTest::newRow("feature min") << "tableWidget_feature" << "minimumSize" << QVariant(QSize(0, 52));
        QTest::newRow("feature max") << "tableWidget_feature" << "maximumSize" << QVariant(QSize(16777215, 52));
        QTest::newRow("feature grid") << "tableWidget_feature" << "showGrid" << QVariant(true);
        QTest::newRow("stored rows") << "tableWidget_stored" << "rowCount" << QVariant(1);
        QTest::newRow("stored max") << "tableWidget_stored" << "maximumSize" << QVariant(QSize(16777215, 27));
        QTest::newRow("stored edit")
            << "tableWidget_stored" << "editTriggers"
            << QVariant(int(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed));
        QTest::newRow("attribute columns") << "tableWidget_attribute" << "columnCount" << QVariant(2);
        QTest::newRow("attribute rows") << "tableWidget_attribute" << "rowCount" << QVariant(0);
        QTest::newRow("ok") << "pushButton_ok" << "text" << QVariant("Ok");
        QTest::newRow("cancel") << "pushButton_cancel" << "text" << QVariant("Cancel");
    }
    // The same template is loaded for every row, so the row and column counts here are those of
    // the dialog's fixed cells and of a dialog with no node shown.
    void formIsLaidOut()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        // A misspelled name makes findChild return null, and the check below then reports which
        // name it was.
        QObject* object = objectName.isEmpty() ? &manager : manager.findChild<QObject*>(objectName);
        QVERIFY2(object, qPrintable(objectName));
        QVariant actual = object->property(qPrintable(property));
        // property() returns enums and flags as their own variant types, for example editTriggers
        // as QAbstractItemView::EditTriggers. Such a value is converted to int to match the row.
        // Values of the same type, such as QSize, are compared unchanged.
        if (actual.userType() != expected.userType() && actual.canConvert<int>())
            actual = actual.toInt();
        QCOMPARE(actual, expected);
    }

    // These are checked in code rather than as rows because size policies, fonts and headers are
    // not plain comparable properties.
    void sizePoliciesAndFontsAreFixed()
    {
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        auto policy = [&](const QString& name) { return access.widget<QWidget>(name)->sizePolicy(); };
        QCOMPARE(policy("toolbar").horizontalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(policy("toolbar").verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(policy("treeView").verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(policy("scrollArea").verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(policy("toolButton_feature").horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(policy("tableWidget_feature").horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(policy("tableWidget_stored").verticalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(policy("tableWidget_attribute").verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(policy("tableWidget_attribute").verticalStretch(), 30);
        // All three section buttons must share the bold 10 pt font and start with the open icon,
        // that is, with their tables shown.
        for (const QString& section : QStringList{"feature", "stored", "attribute"}) {
            QToolButton* button = access.sectionButton(section);
            QCOMPARE(button->font().pointSize(), 10);
            QVERIFY(button->font().bold());
            QCOMPARE(button->font().weight(), 75);
            QVERIFY(showsIcon(button->icon(), ":/icon/open.png"));
        }
        // For each table, both headers are hidden, the last column stretches to fill the width,
        // and rows are 25 px high.
        for (const QString& table : QStringList{"feature", "stored", "attribute"}) {
            QVERIFY(access.table(table)->horizontalHeader()->isHidden());
            QVERIFY(access.table(table)->verticalHeader()->isHidden());
            QVERIFY(access.table(table)->horizontalHeader()->stretchLastSection());
            QCOMPARE(access.table(table)->verticalHeader()->defaultSectionSize(), 25);
        }
        QCOMPARE(access.featureTable()->horizontalHeader()->minimumSectionSize(), 25);
    }

    // names, texts and icons are parallel lists of 13 entries: ten actions and three separators.
    // An empty name marks a separator at that place.
    void toolbarHoldsTheTenActionsWithSeparators()
    {
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        const QStringList names{"actionNew_root_node", "actionNew_child_node", "actionInsert_node",
                                "actionDelete_node",   "",                     "actionUp",
                                "actionDown",          "",                     "actionNew_template",
                                "actionImport_template", "actionExport_template", "", "actionCheck_template"};
        const QStringList texts{"New root node",   "New child node",  "Insert node",
                                "Delete node",     "",                "Up",
                                "Down",            "",                "New template",
                                "Import template", "Export template", "",
                                "Check against the map"};
        // The check has no icon of the library's own: the toolbar shows its text.
        const QStringList icons{"node", "childnode", "insertnode", "delete", "", "up", "down", "",
                                "addtemplate", "import", "export", "", ""};
        const QList<QAction*> actions = access.toolbar()->actions();
        // The count is checked first, so that the at(i) calls below stay in range.
        QCOMPARE(actions.size(), names.size());
        for (int i = 0; i < actions.size(); ++i) {
            QAction* action = actions.at(i);
            QCOMPARE(action->isSeparator(), names.at(i).isEmpty());
            if (action->isSeparator())
                continue;
            QCOMPARE(action->objectName(), names.at(i));
            QCOMPARE(action->text(), texts.at(i));
            // The actions must belong to the dialog, so they are destroyed with it.
            QCOMPARE(action->parent(), &manager);
            // An empty icon entry means no icon is checked, as for the last action.
            if (!icons.at(i).isEmpty())
                QVERIFY2(showsIcon(action->icon(), ":/icon/" + icons.at(i) + ".png"), qPrintable(names.at(i)));
        }
    }

    // Translated texts and larger fonts need more room than the designed
    // 822 x 527, so the user can give the dialog more.
    void dialogCanBeResizedAndHasNoHelpButton()
    {
        // The size is read before show, so it is the size the dialog is built with.
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        QCOMPARE(manager.size(), QSize(822, 527));
        // A minimum that is smaller than the maximum in each direction is what lets the user
        // resize the dialog.
        QVERIFY(manager.minimumSize().width() < manager.maximumSize().width());
        QVERIFY(manager.minimumSize().height() < manager.maximumSize().height());
        QVERIFY(manager.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!manager.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(manager.windowType(), Qt::Dialog);
        QCOMPARE(manager.parentWidget(), m_panel.get());
    }

    // node({...}) takes a path of row numbers from the root: {0} is Transport and {0, 0} is
    // Highway under it.
    void openingReadsTheTemplateIntoCheckableNodes()
    {
        const QString path = writeTemplate(roadsTemplate);
        PanelManager manager(path, m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        // The manager must share the panel's store, not hold a copy of its own.
        QCOMPARE(access.store(), PanelAccess(m_panel.get()).store());
        QCOMPARE(access.templatePath(), path);
        QCOMPARE(access.lineEdit()->text(), QString("Roads"));
        QCOMPARE(access.symbolDb(), QString("RoadSymbols"));
        QCOMPARE(access.model()->parent(), &manager);
        QCOMPARE(manager.getTreeView(), access.treeView());
        QCOMPARE(access.treeView()->model(), access.model());
        QVERIFY(access.treeView()->uniformRowHeights());
        QCOMPARE(access.model()->rowCount(), 2);
        QStandardItem* group = access.node({0});
        // A node's text is its code followed by its name in brackets.
        QCOMPARE(group->text(), QString("0100[Transport]"));
        QVERIFY(group->isCheckable());
        // Either tristate mode is accepted, since a group's check state can then reflect its
        // children.
        QVERIFY(group->isAutoTristate() || group->isUserTristate());
        QCOMPARE(group->checkState(), Qt::Unchecked);
        QStandardItem* highway = access.node({0, 0});
        QCOMPARE(highway->text(), QString("0100_1[Highway]"));
        QVERIFY(highway->isCheckable());
        // featureOf reads the feature stored on the item. Highway's two field elements both
        // arrive.
        QCOMPARE(featureOf(highway).fields.size(), 2);
        QCOMPARE(manager.focusWidget(), access.treeView());
        // Until a node is shown the value cells are empty and there are no attribute rows.
        QVERIFY(access.featureTable()->item(0, 1)->text().isEmpty());
        QVERIFY(access.featureTable()->item(1, 1)->text().isEmpty());
        QVERIFY(access.storedTable()->item(0, 1)->text().isEmpty());
        QCOMPARE(access.attributeTable()->rowCount(), 0);
    }

    void openingDoesNotMarkModifiedAndOkClosesWithoutPrompt()
    {
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        QVERIFY(!access.modified());
        // The panel preselects a node before running the dialog; that is not an edit either.
        access.select(access.node({0, 0}));
        QVERIFY(!access.modified());

        bool sawOtherModal = false;
        // The callback runs when the dialog becomes modal. Inside it, a nested handler watches for
        // any other modal window, such as a prompt that OK might raise. It closes that window with
        // Escape so that exec cannot hang, and records in sawOtherModal that it appeared.
        ModalHandler pressOk([&](QWidget* modal) {
            QCOMPARE(modal, &manager);
            ModalHandler watch([&](QWidget* box) {
                if (box != &manager) {
                    sawOtherModal = true;
                    QTest::keyClick(box, Qt::Key_Escape);
                }
            }, 300);
            QTest::mouseClick(access.okButton(), Qt::LeftButton);
        });
        QCOMPARE(manager.exec(), int(QDialog::Accepted));
        QVERIFY(pressOk.handled());
        QVERIFY(!sawOtherModal);
    }

    void cancelAndCloseButtonReject_data()
    {
        QTest::addColumn<bool>("useCloseButton");
        QTest::newRow("cancel") << false;
        QTest::newRow("window close") << true;
    }
    void cancelAndCloseButtonReject()
    {
        QFETCH(bool, useCloseButton);
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        // Both paths reject: Cancel does so directly, and close() on a QDialog reports Rejected
        // from exec.
        ModalHandler answer([&](QWidget*) {
            if (useCloseButton)
                manager.close();
            else
                QTest::mouseClick(access.cancelButton(), Qt::LeftButton);
        });
        QCOMPARE(manager.exec(), int(QDialog::Rejected));
        QVERIFY(answer.handled());
    }

    void sectionButtonCollapsesAndExpandsItsTable_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("feature") << "feature";
        QTest::newRow("stored") << "stored";
        QTest::newRow("attribute") << "attribute";
    }
    void sectionButtonCollapsesAndExpandsItsTable()
    {
        QFETCH(QString, section);
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        access.select(access.node({0, 0}));
        // The dialog is shown and exposed because isVisible is only true for widgets in a shown
        // window. Before that, the table checks below would fail whatever the button did.
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        QToolButton* button = access.sectionButton(section);
        QTableWidget* table = access.table(section);
        QVERIFY(table->isVisible());

        // The first click hides the table and switches the icon to close.png. The second click
        // restores both.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!table->isVisible());
        QVERIFY(showsIcon(button->icon(), ":/icon/close.png"));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(table->isVisible());
        QVERIFY(showsIcon(button->icon(), ":/icon/open.png"));
        // Folding a section changes only the view, so the template is not marked modified.
        QVERIFY(!access.modified());
        manager.hide();
    }

    void sectionButtonsAreIndependent()
    {
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        // Only the stored section folds. The feature section keeps its table and its open icon.
        QTest::mouseClick(access.sectionButton("stored"), Qt::LeftButton);
        QVERIFY(access.featureTable()->isVisible());
        QVERIFY(!access.storedTable()->isVisible());
        QVERIFY(showsIcon(access.sectionButton("feature")->icon(), ":/icon/open.png"));
        manager.hide();
    }

    void templateWithoutNameShowsThePlaceholder()
    {
        // The template has no XML declaration and no name attribute, yet its symbol library and
        // its one feature still load.
        PanelManager manager(writeTemplate(R"(<template symbolDb="Lib"><feature code="1" name="a"/></template>)"),
                                  m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        QVERIFY(access.lineEdit()->text().isEmpty());
        QCOMPARE(access.lineEdit()->placeholderText(), QString("Cannot be empty"));
        QCOMPARE(access.symbolDb(), QString("Lib"));
        QCOMPARE(access.model()->rowCount(), 1);
        QVERIFY(!access.modified());
    }

    void unreadableTemplateOpensEmptyWithoutMessage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        // The three cases are a file that does not exist, a file that is not XML, and XML whose
        // root is not a template.
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not xml") << QByteArray("not a template") << true;
        QTest::newRow("other root") << QByteArray("<catalogue name=\"x\"><feature code=\"1\"/></catalogue>") << true;
    }
    void unreadableTemplateOpensEmptyWithoutMessage()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString path = exists ? writeTemplate(content) : m_files.filePath("missing.xml");
        // The watcher closes any message box with Escape so that nothing blocks. Waiting 250 ms,
        // past its 200, gives a message time to appear before the check that none did.
        ModalHandler watch([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, 200);
        PanelManager manager(path, m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        QTest::qWait(250);
        QVERIFY(!watch.handled());
        QCOMPARE(access.model()->rowCount(), 0);
        QVERIFY(access.lineEdit()->text().isEmpty());
        QVERIFY(access.symbolDb().isEmpty());
        // The path is kept even when nothing could be read from it.
        QCOMPARE(access.templatePath(), path);
        QVERIFY(!access.modified());
        // The fixed cells exist even so: they belong to the dialog, not to the file.
        QCOMPARE(access.featureTable()->item(0, 0)->text(), QString("Feature name"));
    }

    void managerWithoutCatalogueOpensEmpty()
    {
        QWidget host;
        // The manager is built directly, with two null pointers, instead of through PanelManager.
        // It then has no store and reads nothing, even though the file it is given is valid.
        VTSymbolicManager manager(nullptr, nullptr, writeTemplate(roadsTemplate), &host);
        VTSymbolicManagerTestAccess access(&manager);
        QCOMPARE(access.store(), nullptr);
        QCOMPARE(access.model()->rowCount(), 0);
        QVERIFY(access.lineEdit()->text().isEmpty());
        QVERIFY(access.symbolDb().isEmpty());
        QVERIFY(!access.treeView()->uniformRowHeights());
        // In this state not even the fixed label cells are created, so item() returns null.
        QCOMPARE(access.featureTable()->item(0, 0), nullptr);
        QCOMPARE(access.storedTable()->item(0, 0), nullptr);
        QCOMPARE(manager.size(), QSize(822, 527));

        // Without cells or nodes the table operations have nothing to work on.
        manager.showFeature(QModelIndex());
        // Each of these calls must return without touching cells that do not exist, and without
        // marking the template modified.
        access.clearFeatureSettings();
        access.applyFeatureCells();
        access.onAttributeCellChanged(0, 1);
        QVERIFY(!access.modified());
        QVERIFY(access.attributeTable()->isHidden());

        // Even without a store, the dialog still runs and Cancel still rejects.
        ModalHandler cancel([&](QWidget*) { QTest::mouseClick(access.cancelButton(), Qt::LeftButton); });
        QCOMPARE(manager.exec(), int(QDialog::Rejected));
    }

    void showFeatureIgnoresIndexesOfOtherModels()
    {
        PanelManager manager(writeTemplate(roadsTemplate), m_panel.get());
        VTSymbolicManagerTestAccess access(&manager);
        // The item is given a feature of its own, so that only the index's model tells it apart
        // from the manager's nodes.
        QStandardItemModel other;
        auto* stranger = new QStandardItem("9[stranger]");
        VTSymbolicFeature feature;
        feature.code = "9";
        setFeatureOf(stranger, feature);
        other.appendRow(stranger);
        manager.showFeature(stranger->index());
        // An index from another model is ignored, so the feature's value cells stay empty.
        QVERIFY(access.featureTable()->item(1, 1)->text().isEmpty());
    }

private:
    // Files are numbered from 1 within this object's directory, so each call gets a new path. If
    // the file cannot be opened nothing is written, and the path is still returned.
    QString writeTemplate(const QByteArray& content)
    {
        const QString path = m_files.filePath(QString("template%1.xml").arg(++m_fileCount));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    // The environment the panel is built in; it is replaced in init and reset in cleanup.
    std::unique_ptr<HostEnvironment> m_env;
    // The panel is created fresh in init and is the parent of each manager that a test builds.
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    // The directory lives as long as the test object, so files from all tests stay until it is
    // destroyed.
    QTemporaryDir m_files;
    // Counts the files written so far; it is never reset, so names stay unique across tests.
    int m_fileCount = 0;
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc include is required because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_ManagerDialog)
#include "tst_managerdialog.moc"
