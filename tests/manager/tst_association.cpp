/*
 * Tests the symbolic manager's two association actions: tying checked template nodes to a dataset,
 * taken from the map or from a shape file, and choosing the template's symbol library. Each test
 * gets a fresh host environment and a TestHost holding a memory layer "roads" and a table-backed
 * "Rivers layer". It also gets a panel and a PanelManager, reached through
 * VTSymbolicManagerTestAccess. Dialogs are answered by ModalHandler callbacks that DatasetAnswer
 * and LibraryAnswer configure and record into. Each handler is created before the action that
 * opens its dialog. The last test goes through the whole path: association, save, reopen,
 * activation and drawing on the canvas.
 */
#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "ShapeWriter.h"
#include "TestSupport.h"
#include "VTSymbolicFeature.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

#include <QTemporaryDir>

#include <shapefil.h>

#include <memory>

using namespace VTObjects;
using testsupport::HostEnvironment;
using testsupport::ModalHandler;
using testsupport::FieldDef;
using testsupport::SeenBox;
using testsupport::TestHost;

namespace {

// The fields every layer of these tests has: one of each kind a template
// must never fill, and three it may.
QList<FieldDef> roadFields()
{
    // After association the tests expect exactly NAME, CODE and LANES to remain, in this order, so
    // changing this list changes those expectations. The fifth member false on LOCKED marks it as
    // a field that is left out.
    return {{"SHAPE", "Shape", GXField::FT_GEOMETRY},
            {"NAME", "Name"},
            {"OBJECTID", "Id", GXField::FT_OID},
            {"CODE", "Code", GXField::FT_STRING},
            {"LOCKED", "Locked", GXField::FT_STRING, false},
            {"VIRAZE_STATE", "State"},
            {"LANES", "Lanes", GXField::FT_SHORT}};
}

QStandardItem* node(const QString& code, const QString& name, int type, Qt::CheckState state)
{
    // Dataset "old", render field "OLD" and the single field OLD=stale are markers. A node the
    // association must leave alone still shows them afterwards.
    VTSymbolicFeature feature;
    feature.code = code;
    feature.name = name;
    feature.type = type;
    feature.datasetName = "old";
    feature.renderField = "OLD";
    VTSymbolicField old;
    old.fieldName = "OLD";
    old.value = "stale";
    feature.fields << old;
    auto* item = new QStandardItem(featureItemText(code, name));
    setFeatureOf(item, feature);
    item->setCheckable(true);
    item->setCheckState(state);
    // Type 4 gets the polygon icon and every other type the point icon, so tests can tell whether
    // association replaced the icon.
    item->setIcon(QIcon(type == 4 ? ":/icon/polygon.png" : ":/icon/point.png"));
    return item;
}

bool showsIcon(const QIcon& icon, const QString& resource)
{
    // QIcon has no equality, so two 16x16 renderings are compared. A null icon never matches.
    return !icon.isNull() && icon.pixmap(16, 16).toImage() == QIcon(resource).pixmap(16, 16).toImage();
}

QStringList fieldNames(const VTSymbolicFeature& feature)
{
    QStringList names;
    for (const VTSymbolicField& field : feature.fields)
        names << field.fieldName;
    return names;
}

QStringList fieldValues(const VTSymbolicFeature& feature)
{
    QStringList values;
    for (const VTSymbolicField& field : feature.fields)
        values << field.value;
    return values;
}

// Answers the associate-dataset dialog by choosing the dataset and field rows
// whose texts are given (an empty field text chooses none) and pressing the
// button named, then answers the message box that may follow with Close.
struct DatasetAnswer
{
    // The button defaults to pushButton_ok. Tests pass pushButton_cancel to cancel.
    DatasetAnswer(const QString& datasetText, const QString& fieldText,
                  const QString& buttonName = QStringLiteral("pushButton_ok"))
        : dataset(datasetText), field(fieldText), button(buttonName)
    {
    }
    QString dataset;
    QString field;
    QString button;
    // A shape file to open in the dialog first.
    QString shapeFile;
    // Presses OK even without a current field, as a dialog that offers no
    // render field would let the user do.
    bool forceOk = false;
    // Set only when the dialog offered both the dataset list and the field list.
    bool seen = false;
    // Every dataset row text in list order. It is taken after any shape file has been opened, so
    // the opened dataset is included.
    QStringList datasets;
    // What the message box after the button press showed. It stays empty when no box appears.
    SeenBox box;
    // The handlers are kept in the answer so they outlive the callback and can catch dialogs that
    // open after it returns.
    std::unique_ptr<ModalHandler> boxHandler;
    std::unique_ptr<ModalHandler> fileHandler;
};

std::unique_ptr<ModalHandler> answerDatasetDialog(DatasetAnswer* answer)
{
    return std::make_unique<ModalHandler>([answer](QWidget* modal) {
        auto* datasets = modal->findChild<QListWidget*>("listWidget_dataset");
        auto* fields = modal->findChild<QListWidget*>("listWidget_field");
        // Any other modal is escaped, so an unexpected dialog cannot block the test.
        if (!datasets || !fields) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        answer->seen = true;
        if (!answer->shapeFile.isEmpty()) {
            const QString path = answer->shapeFile;
            // The file-dialog handler is armed before pushButton_open is clicked, because that
            // click opens the file dialog. The path is typed into fileNameEdit and confirmed with
            // Return.
            answer->fileHandler = std::make_unique<ModalHandler>([path](QWidget* fileDialog) {
                auto* edit = fileDialog->findChild<QLineEdit*>("fileNameEdit");
                if (edit) {
                    edit->setText(path);
                    QTest::keyClick(edit, Qt::Key_Return);
                } else {
                    QTest::keyClick(fileDialog, Qt::Key_Escape);
                }
            });
            QTest::mouseClick(modal->findChild<QPushButton*>("pushButton_open"), Qt::LeftButton);
        }
        for (int row = 0; row < datasets->count(); ++row)
            answer->datasets << datasets->item(row)->text();
        // Rows are matched by exact text. A dataset text that is not listed leaves the current row
        // as it was.
        const QList<QListWidgetItem*> dataset = datasets->findItems(answer->dataset, Qt::MatchExactly);
        if (!dataset.isEmpty())
            datasets->setCurrentItem(dataset.first());
        const QList<QListWidgetItem*> field = fields->findItems(answer->field, Qt::MatchExactly);
        // An empty field text chooses no field, even if some row has empty text.
        if (!answer->field.isEmpty() && !field.isEmpty())
            fields->setCurrentItem(field.first());
        auto* button = modal->findChild<QPushButton*>(answer->button);
        // Enables the button, which the dialog may hold disabled while no field is current.
        if (answer->forceOk)
            button->setEnabled(true);
        // Armed before the click, because the click may open the result box straight away.
        answer->boxHandler = testsupport::answerMessageBox(QStringLiteral("Close"), &answer->box);
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

// Answers the symbol library dialog: records what it offers, then clicks the
// library named (none when empty) and presses OK, or Cancel when cancel is set.
struct LibraryAnswer
{
    // Row text to click in the library list. When empty, OK accepts whatever the dialog
    // preselected.
    QString choice;
    bool cancel = false;
    bool seen = false;
    QStringList items;
    // The dialog's text value when it opened, i.e. the library it preselected.
    QString preselected;
    QString title;
    QString label;
    // True when the QInputDialog shows its choices as a visible list view rather than a combo box.
    bool listView = false;
    bool editable = true;
    Qt::WindowFlags flags;
    SeenBox box;
    std::unique_ptr<ModalHandler> boxHandler;
};

std::unique_ptr<ModalHandler> answerLibraryDialog(LibraryAnswer* answer)
{
    return std::make_unique<ModalHandler>([answer](QWidget* modal) {
        // Any modal that is not a QInputDialog is escaped, so the answer records nothing.
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        answer->seen = true;
        answer->items = dialog->comboBoxItems();
        answer->preselected = dialog->textValue();
        answer->title = dialog->windowTitle();
        answer->label = dialog->labelText();
        answer->editable = dialog->isComboBoxEditable();
        answer->flags = dialog->windowFlags();
        auto* list = dialog->findChild<QListView*>();
        answer->listView = list && list->isVisible();
        if (list && !answer->choice.isEmpty()) {
            // The row is found by the choice's position in the offered items, and a mouse click on
            // its visual rect selects it as a user would.
            const int row = answer->items.indexOf(answer->choice);
            const QModelIndex index = list->model()->index(row, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        }
        answer->boxHandler = testsupport::answerMessageBox(QStringLiteral("Close"), &answer->box);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Cancel when cancel is set, OK otherwise.
        QTest::mouseClick(buttons->button(answer->cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
}

} // namespace

class tst_Association : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkedNodesAreCollectedDepthFirst();
    void withoutMapNothingHappens();
    void withoutCheckedNodeTheUserIsWarned();
    void checkedLeavesGetTheDatasetFieldsAndTheirOwnCode();
    void checkedTopLevelLeafKeepsItsIcon();
    void tablesShowTheCurrentNodesNewSettingsAtOnce_data();
    void tablesShowTheCurrentNodesNewSettingsAtOnce();
    void checkedParentIsAssociatedWithEachChild();
    void storedDatasetNameDependsOnTheLayerClass_data();
    void storedDatasetNameDependsOnTheLayerClass();
    void withoutRenderFieldTheFieldsAreReplacedWithoutValues();
    void withoutRenderFieldAFieldWithoutNameGetsNoValue();
    void renderFieldValueGoesToTheLastFieldOfThatName();
    void nestedLeafOfATypeWithoutIconShowsAnEmptyIcon();
    void cancellingTheDialogChangesNothing();
    void aShapeFileOpenedInTheDialogCanBeAssociated();
    void symbolLibraryDialogPreselectsTheCurrentLibrary();
    void choosingAnotherSymbolLibraryMarksTheTemplate();
    void keepingTheSymbolLibraryShowsNothing();
    void withoutLoadedLibrariesNothingHappens();
    void associatedClassIsCapturedIntoAfterSaveAndReopen_data();
    void associatedClassIsCapturedIntoAfterSaveAndReopen();

private:
    void buildTree();
    // Reads the feature record of the node reached by row numbers from the top level down; {0, 2}
    // is Transport's third child.
    VTSymbolicFeature recordOf(std::initializer_list<int> rows) const { return featureOf(m_access->node(rows)); }

    // cleanup resets these in reverse order, so the access object goes before its manager, and
    // everything goes before the host environment.
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    std::unique_ptr<VTSymbolicManager> m_manager;
    std::unique_ptr<VTSymbolicManagerTestAccess> m_access;
};

void tst_Association::init()
{
    m_env = std::make_unique<HostEnvironment>();
    // Removes templates left by earlier tests, so the panel and manager start without them.
    QDir(testsupport::TemplateFolder::path()).removeRecursively();
    m_host = std::make_unique<TestHost>();
    m_panel = std::make_unique<VTControlSymbolicMapping>(m_host.get(), nullptr);
    m_manager = std::make_unique<PanelManager>(QString(), m_panel.get(), m_host.get());
    m_access = std::make_unique<VTSymbolicManagerTestAccess>(m_manager.get());
    testsupport::testModel(m_access->model());

    // The memory layer's stored dataset name is its layer name, "roads". The other layer is named
    // "Rivers layer" over a table named "rivers_table", and
    // storedDatasetNameDependsOnTheLayerClass tells the two apart.
    GXRefPtr<GXFeatureLayer> memory =
        GXFeatureLayer::CreateMemoryLayer(L"roads", GXLayer::LT_POLYLINE, testsupport::fieldList(roadFields()).get(), nullptr);
    GXRefPtr<GXFeatureLayer> stored(new GXFeatureLayer);
    stored->SetLayerName(L"Rivers layer");
    stored->SetDatasource(new GXFeatureTable(L"rivers_table", GXFeatureTable::TT_SHAPE, GXLayer::LT_POLYGON,
                                             testsupport::fieldList(roadFields()).get()));
    m_host->m_map->AddLayer(memory.get());
    m_host->m_map->AddLayer(stored.get());
    // buildTree replaces the model's contents. Clearing the modified flag afterwards means any
    // later true comes from the action under test.
    buildTree();
    m_access->modified() = false;
}

void tst_Association::cleanup()
{
    m_access.reset();
    m_manager.reset();
    m_panel.reset();
    m_host.reset();
    m_env.reset();
    // A modal still open here means some handler missed its dialog.
    QVERIFY(!QApplication::activeModalWidget());
}

// 0100 Transport (partially checked)
//   0100_1 Highway (checked), 0100_2 Street (unchecked), 0100_3 Path (checked)
// 0200 Water (checked, top-level leaf)
// 0300 Land (unchecked)
//   0300_1 Field (checked: hidden by its unchecked parent)
void tst_Association::buildTree()
{
    QStandardItemModel* model = m_access->model();
    // Clears the model first, so the tree below replaces whatever the manager loaded.
    model->clear();
    QStandardItem* transport = node("0100", "Transport", 0, Qt::PartiallyChecked);
    transport->appendRow(node("0100_1", "Highway", 1, Qt::Checked));
    transport->appendRow(node("0100_2", "Street", 1, Qt::Unchecked));
    transport->appendRow(node("0100_3", "Path", 1, Qt::Checked));
    QStandardItem* land = node("0300", "Land", 0, Qt::Unchecked);
    land->appendRow(node("0300_1", "Field", 4, Qt::Checked));
    model->appendRow(transport);
    model->appendRow(node("0200", "Water", 4, Qt::Checked));
    model->appendRow(land);
}

void tst_Association::checkedNodesAreCollectedDepthFirst()
{
    QStandardItemModel model;
    QStandardItem* a = node("a", "", 0, Qt::Checked);
    QStandardItem* a1 = node("a1", "", 0, Qt::Checked);
    a1->appendRow(node("a1x", "", 1, Qt::Checked));
    a->appendRow(a1);
    a->appendRow(node("a2", "", 1, Qt::Checked));
    QStandardItem* b = node("b", "", 0, Qt::PartiallyChecked);
    b->appendRow(node("b1", "", 1, Qt::Unchecked));
    b->appendRow(node("b2", "", 1, Qt::Checked));
    QStandardItem* c = node("c", "", 0, Qt::Unchecked);
    c->appendRow(node("c1", "", 1, Qt::Checked));
    model.appendRow(a);
    model.appendRow(b);
    model.appendRow(c);
    model.appendRow(node("d", "", 1, Qt::Checked));

    QStringList codes;
    for (QStandardItem* item : collectCheckedItems(&model))
        codes << featureOf(item).code;
    // Depth-first pre-order. A Checked group is returned along with its children. A
    // PartiallyChecked group (b) is walked but not returned. An Unchecked group (c) hides even its
    // checked child. A null model gives an empty list.
    QCOMPARE(codes, QStringList({"a", "a1", "a1x", "a2", "b2", "d"}));
    QVERIFY(collectCheckedItems(nullptr).isEmpty());
}

void tst_Association::withoutMapNothingHappens()
{
    // Without a map, onDataset returns before any dialog: nothing is seen, nothing changes and
    // modified stays false.
    m_host->m_map.reset();
    DatasetAnswer answer("roads", "CODE(Code)");
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();
    QVERIFY(!answer.seen);
    QCOMPARE(recordOf({0, 0}).datasetName, QStringLiteral("old"));
    QVERIFY(!m_access->modified());
}

void tst_Association::withoutCheckedNodeTheUserIsWarned()
{
    QStandardItemModel* model = m_access->model();
    model->clear();
    // The only node is unchecked, so pressing the dataset button must warn instead of opening the
    // dialog.
    model->appendRow(node("0100", "Transport", 1, Qt::Unchecked));
    SeenBox seen;
    const auto handler = testsupport::answerMessageBox("Close", &seen);
    m_manager->show();
    QTest::mouseClick(m_access->datasetButton(), Qt::LeftButton);
    QCOMPARE(seen.title, QStringLiteral("Associate dataset"));
    QCOMPARE(seen.text, QStringLiteral("No selected node."));
    QCOMPARE(seen.buttons, QStringList({"Close"}));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY(!m_access->modified());
    m_manager->hide();
}

void tst_Association::checkedLeavesGetTheDatasetFieldsAndTheirOwnCode()
{
    DatasetAnswer answer("roads", "CODE(Code)");
    const auto handler = answerDatasetDialog(&answer);
    m_manager->show();
    QTest::mouseClick(m_access->datasetButton(), Qt::LeftButton);

    QVERIFY(answer.seen);
    QCOMPARE(answer.box.title, QStringLiteral("Associate dataset"));
    QCOMPARE(answer.box.text, QStringLiteral("Associated dataset successful."));
    QCOMPARE(answer.box.buttons, QStringList({"Close"}));
    QCOMPARE(answer.box.icon, QMessageBox::Information);
    QVERIFY(m_access->modified());

    // Highway (row 0) and Path (row 2) are the only checked leaves. Each gets dataset "roads",
    // render field CODE, the polyline type, the fillable fields with aliases and types copied from
    // the layer, its own code in CODE, and the line icon. Street, the partially checked Transport
    // and Field under unchecked Land keep "old".
    for (int row : {0, 2}) {
        const VTSymbolicFeature feature = recordOf({0, row});
        QCOMPARE(feature.datasetName, QStringLiteral("roads"));
        QCOMPARE(feature.renderField, QStringLiteral("CODE"));
        QCOMPARE(feature.type, int(GXLayer::LT_POLYLINE));
        QCOMPARE(fieldNames(feature), QStringList({"NAME", "CODE", "LANES"}));
        QCOMPARE(fieldValues(feature), QStringList({"", feature.code, ""}));
        QCOMPARE(feature.fields[0].fieldAliasName, QStringLiteral("Name"));
        QCOMPARE(feature.fields[2].fieldType, int(GXField::FT_SHORT));
        QVERIFY(showsIcon(m_access->node({0, row})->icon(), ":/icon/line.png"));
    }
    QCOMPARE(recordOf({0, 0}).fields[1].value, QStringLiteral("0100_1"));
    QCOMPARE(recordOf({0, 2}).fields[1].value, QStringLiteral("0100_3"));
    QCOMPARE(recordOf({0, 1}).datasetName, QStringLiteral("old"));
    QCOMPARE(recordOf({0}).datasetName, QStringLiteral("old"));
    QCOMPARE(recordOf({2, 0}).datasetName, QStringLiteral("old"));
    QCOMPARE(m_access->node({0, 0})->checkState(), Qt::Checked);
    m_manager->hide();
}

void tst_Association::checkedTopLevelLeafKeepsItsIcon()
{
    DatasetAnswer answer("roads", "CODE(Code)");
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    const VTSymbolicFeature water = recordOf({1});
    QCOMPARE(water.datasetName, QStringLiteral("roads"));
    QCOMPARE(water.type, int(GXLayer::LT_POLYLINE));
    QCOMPARE(fieldValues(water), QStringList({"", "0200", ""}));
    // The top-level leaf Water takes the dataset and the polyline type but keeps its polygon icon,
    // unlike the nested leaves checked above.
    QVERIFY(showsIcon(m_access->node({1})->icon(), ":/icon/polygon.png"));
}

void tst_Association::tablesShowTheCurrentNodesNewSettingsAtOnce_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    // A checked current node shows its new fields at once. An unchecked current node keeps showing
    // its old record.
    QTest::newRow("checked current node") << 0 << "roads" << QStringList({"NAME", "CODE", "LANES"})
                                          << QStringList({"", "0100_1", ""});
    QTest::newRow("unchecked current node") << 1 << "old" << QStringList({"OLD"}) << QStringList({"stale"});
}

void tst_Association::tablesShowTheCurrentNodesNewSettingsAtOnce()
{
    QFETCH(int, row);
    QFETCH(QString, dataset);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    m_manager->show();
    // The node is made current before the dialog, so the tables must refresh without the user
    // selecting it again.
    m_access->select(m_access->node({0, row}));
    DatasetAnswer answer("roads", "CODE(Code)");
    const auto handler = answerDatasetDialog(&answer);
    QTest::mouseClick(m_access->datasetButton(), Qt::LeftButton);
    QVERIFY(answer.seen);

    QCOMPARE(m_access->currentNode(), m_access->node({0, row}));
    QCOMPARE(m_access->storedTable()->item(0, 1)->text(), dataset);
    QTableWidget* attributes = m_access->attributeTable();
    QStringList shownNames;
    QStringList shownValues;
    for (int i = 0; i < attributes->rowCount(); ++i) {
        shownNames << attributes->item(i, 0)->text();
        shownValues << attributes->item(i, 1)->text();
    }
    QCOMPARE(shownNames, names);
    QCOMPARE(shownValues, values);
    // The render field's row follows the code, never the user.
    const int renderRow = shownNames.indexOf(QStringLiteral("CODE"));
    // Only the checked row shows a CODE field to check. The unchecked row shows OLD.
    if (renderRow >= 0)
        QVERIFY(!(attributes->item(renderRow, 1)->flags() & Qt::ItemIsEditable));
    m_manager->hide();
}

void tst_Association::checkedParentIsAssociatedWithEachChild()
{
    // Every child and Transport itself are checked, and Water is unchecked, so only Transport's
    // subtree is associated.
    for (int row = 0; row < 3; ++row)
        m_access->node({0, row})->setCheckState(Qt::Checked);
    m_access->node({0})->setCheckState(Qt::Checked);
    m_access->node({1})->setCheckState(Qt::Unchecked);
    const QIcon groupIcon = m_access->node({0})->icon();

    DatasetAnswer answer("roads", "CODE(Code)");
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    const VTSymbolicFeature parent = recordOf({0});
    QCOMPARE(parent.datasetName, QStringLiteral("roads"));
    QCOMPARE(fieldValues(parent), QStringList({"", "0100", ""}));
    // Same cache key means the group's own icon object was kept, not replaced.
    QCOMPARE(m_access->node({0})->icon().cacheKey(), groupIcon.cacheKey());
    for (int row = 0; row < 3; ++row) {
        const VTSymbolicFeature child = recordOf({0, row});
        QCOMPARE(child.datasetName, QStringLiteral("roads"));
        QCOMPARE(fieldValues(child), QStringList({"", child.code, ""}));
    }
    QCOMPARE(recordOf({1}).datasetName, QStringLiteral("old"));
}

void tst_Association::storedDatasetNameDependsOnTheLayerClass_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("icon");
    QTest::newRow("memory layer: layer name") << "roads" << "roads" << int(GXLayer::LT_POLYLINE) << ":/icon/line.png";
    // A table-backed layer is listed under its layer name "Rivers layer", but the record stores
    // the table name "rivers_table".
    QTest::newRow("table layer: table name")
        << "Rivers layer" << "rivers_table" << int(GXLayer::LT_POLYGON) << ":/icon/polygon.png";
}

void tst_Association::storedDatasetNameDependsOnTheLayerClass()
{
    QFETCH(QString, layer);
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(QString, icon);
    DatasetAnswer answer(layer, "LANES(Lanes)");
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    const VTSymbolicFeature feature = recordOf({0, 0});
    QCOMPARE(feature.datasetName, stored);
    QCOMPARE(feature.renderField, QStringLiteral("LANES"));
    QCOMPARE(feature.type, type);
    // With LANES as render field, the code lands in the third field, e.g. {"", "", "0100_1"} for
    // Highway.
    QCOMPARE(fieldValues(feature), QStringList({"", "", "0100_1"}));
    QVERIFY(showsIcon(m_access->node({0, 0})->icon(), icon));
}

void tst_Association::withoutRenderFieldTheFieldsAreReplacedWithoutValues()
{
    DatasetAnswer answer("roads", "");
    // No field row is chosen and OK is forced. The fields are still replaced, all with empty
    // values, and renderField stays empty.
    answer.forceOk = true;
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    QVERIFY(answer.seen);
    const VTSymbolicFeature feature = recordOf({0, 0});
    QCOMPARE(feature.datasetName, QStringLiteral("roads"));
    QVERIFY(feature.renderField.isEmpty());
    QCOMPARE(fieldNames(feature), QStringList({"NAME", "CODE", "LANES"}));
    QCOMPARE(fieldValues(feature), QStringList({"", "", ""}));
    QVERIFY(m_access->modified());
}

void tst_Association::withoutRenderFieldAFieldWithoutNameGetsNoValue()
{
    // A field with an empty name is kept in the record with an empty value when no render field is
    // chosen.
    GXRefPtr<GXFeatureLayer> unnamed = GXFeatureLayer::CreateMemoryLayer(
        L"unnamed", GXLayer::LT_POINT, testsupport::fieldList({{"NAME", "Name"}, {"", ""}}).get(), nullptr);
    m_host->m_map->AddLayer(unnamed.get());

    DatasetAnswer answer("unnamed", "");
    answer.forceOk = true;
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    const VTSymbolicFeature feature = recordOf({0, 0});
    QCOMPARE(feature.datasetName, QStringLiteral("unnamed"));
    QVERIFY(feature.renderField.isEmpty());
    QCOMPARE(fieldNames(feature), QStringList({"NAME", ""}));
    QCOMPARE(fieldValues(feature), QStringList({"", ""}));
}

void tst_Association::renderFieldValueGoesToTheLastFieldOfThatName()
{
    // The fields are "code", NAME and "CODE", and the render field chosen is "code". The expected
    // values put 0100_1 in the third field, "CODE", so the name match ignores case and the later
    // field wins. The stored render field keeps the chosen spelling.
    GXRefPtr<GXFeatureLayer> twins = GXFeatureLayer::CreateMemoryLayer(
        L"twins", GXLayer::LT_POINT, testsupport::fieldList({{"code", "lower"}, {"NAME", "Name"}, {"CODE", "upper"}}).get(), nullptr);
    m_host->m_map->AddLayer(twins.get());

    DatasetAnswer answer("twins", "code(lower)");
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    const VTSymbolicFeature feature = recordOf({0, 0});
    QCOMPARE(feature.renderField, QStringLiteral("code"));
    QCOMPARE(fieldNames(feature), QStringList({"code", "NAME", "CODE"}));
    QCOMPARE(fieldValues(feature), QStringList({"", "", "0100_1"}));
}

void tst_Association::nestedLeafOfATypeWithoutIconShowsAnEmptyIcon()
{
    // No icon exists for type 7. The layer gets no name, yet the dialog lists it as "odd", the
    // table's name.
    const int typeWithoutIcon = 7;
    GXRefPtr<GXFeatureLayer> odd(new GXFeatureLayer);
    odd->SetDatasource(
        new GXFeatureTable(L"odd", GXFeatureTable::TT_SHAPE, typeWithoutIcon, testsupport::fieldList(roadFields()).get()));
    m_host->m_map->AddLayer(odd.get());

    DatasetAnswer answer("odd", "CODE(Code)");
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    QVERIFY(answer.datasets.contains("odd"));
    QCOMPARE(recordOf({0, 0}).datasetName, QStringLiteral("odd"));
    QCOMPARE(recordOf({0, 0}).type, typeWithoutIcon);
    // The nested leaf's icon becomes null, while the top-level Water keeps its polygon icon.
    QVERIFY(m_access->node({0, 0})->icon().isNull());
    QVERIFY(showsIcon(m_access->node({1})->icon(), ":/icon/polygon.png"));
}

void tst_Association::cancellingTheDialogChangesNothing()
{
    // Cancel brings no result box, leaves every record as it was and keeps modified false.
    DatasetAnswer answer("roads", "CODE(Code)", "pushButton_cancel");
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    QVERIFY(answer.seen);
    QVERIFY(answer.box.text.isEmpty());
    QCOMPARE(recordOf({0, 0}).datasetName, QStringLiteral("old"));
    QCOMPARE(fieldValues(recordOf({0, 0})), QStringList({"stale"}));
    QVERIFY(!m_access->modified());
}

void tst_Association::aShapeFileOpenedInTheDialogCanBeAssociated()
{
    QTemporaryDir dir;
    // A POINTZ shape file with a character field KIND, a numeric field DEPTH and one record,
    // written into a temporary folder.
    testsupport::ShapeWriter writer(dir.filePath("wells.shp"), SHPT_POINTZ);
    writer.addField("KIND", 'C', 10);
    writer.addField("DEPTH", 'N', 6);
    writer.addRecord({{1, 2}}, {"deep", "40"});

    DatasetAnswer answer("wells", "KIND(KIND)");
    answer.shapeFile = writer.finish();
    const auto handler = answerDatasetDialog(&answer);
    m_access->onDataset();

    // The opened file shows up as "wells" after the two map layers.
    QCOMPARE(answer.datasets, QStringList({"Rivers layer", "roads", "wells"}));
    const VTSymbolicFeature feature = recordOf({0, 0});
    QCOMPARE(feature.datasetName, QStringLiteral("wells"));
    QCOMPARE(feature.type, int(GXLayer::LT_POINT));
    QCOMPARE(fieldNames(feature), QStringList({"KIND", "DEPTH"}));
    QCOMPARE(fieldValues(feature), QStringList({"0100_1", ""}));
    // The numeric DBF field DEPTH is reported as FT_INTEGER.
    QCOMPARE(feature.fields[1].fieldType, int(GXField::FT_INTEGER));
    // Opening the file in the dialog and associating it adds no layer to the map, which still
    // holds 2.
    QCOMPARE(int(m_host->m_map->GetLayers(true).size()), 2);
}

void tst_Association::symbolLibraryDialogPreselectsTheCurrentLibrary()
{
    testsupport::addStyleDb("Zeta");
    testsupport::addStyleDb("Alpha");
    testsupport::addStyleDb("Mid");
    // Alpha is added twice and the list is out of order. The dialog must offer each library once,
    // sorted: Alpha, Mid, Zeta.
    testsupport::addStyleDb("Alpha");
    m_access->symbolDb() = "Mid";

    LibraryAnswer answer;
    answer.cancel = true;
    const auto handler = answerLibraryDialog(&answer);
    m_manager->show();
    QTest::mouseClick(m_access->symbolDbButton(), Qt::LeftButton);

    QVERIFY(answer.seen);
    QCOMPARE(answer.items, QStringList({"Alpha", "Mid", "Zeta"}));
    QCOMPARE(answer.preselected, QStringLiteral("Mid"));
    QCOMPARE(answer.title, QStringLiteral("Specified symbol library"));
    QCOMPARE(answer.label, QStringLiteral("Symbol library name:"));
    QVERIFY(answer.listView);
    QVERIFY(!answer.editable);
    // A plain dialog window with a close button and no context-help button.
    QCOMPARE(answer.flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(answer.flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(answer.flags & Qt::WindowContextHelpButtonHint));
    // Cancelling shows no box, keeps "Mid" and leaves modified false.
    QVERIFY(answer.box.text.isEmpty());
    QCOMPARE(m_access->symbolDb(), QStringLiteral("Mid"));
    QVERIFY(!m_access->modified());
    m_manager->hide();
}

void tst_Association::choosingAnotherSymbolLibraryMarksTheTemplate()
{
    testsupport::addStyleDb("Alpha");
    testsupport::addStyleDb("Mid");
    m_access->symbolDb() = "Mid";

    LibraryAnswer answer;
    // Picking Alpha over the current Mid must store it, set modified and show the success box.
    answer.choice = "Alpha";
    const auto handler = answerLibraryDialog(&answer);
    m_access->onSymbolDb();

    QVERIFY(answer.seen);
    QCOMPARE(m_access->symbolDb(), QStringLiteral("Alpha"));
    QVERIFY(m_access->modified());
    QCOMPARE(answer.box.title, QStringLiteral("Associate symbol library"));
    QCOMPARE(answer.box.text, QStringLiteral("Associated symbol library successful."));
    QCOMPARE(answer.box.buttons, QStringList({"Close"}));
}

void tst_Association::keepingTheSymbolLibraryShowsNothing()
{
    testsupport::addStyleDb("Alpha");
    testsupport::addStyleDb("Mid");
    m_access->symbolDb() = "Mid";

    LibraryAnswer answer;
    const auto handler = answerLibraryDialog(&answer);
    m_access->onSymbolDb();

    QVERIFY(answer.seen);
    QVERIFY(answer.box.text.isEmpty());
    // Accepting the preselected library arms the box handler, but no box ever reaches it.
    QVERIFY(!answer.boxHandler->handled());
    QCOMPARE(m_access->symbolDb(), QStringLiteral("Mid"));
    QVERIFY(!m_access->modified());
}

void tst_Association::withoutLoadedLibrariesNothingHappens()
{
    m_access->symbolDb() = "Mid";
    LibraryAnswer answer;
    answer.choice = "x";
    const auto handler = answerLibraryDialog(&answer);
    m_access->onSymbolDb();
    // No style DB is loaded for the first call. After a null style DB is added, the second call
    // must still not open the dialog.
    VTObjects::GXStyleSystem::instance.AddStyleDB(nullptr);
    m_access->onSymbolDb();

    QVERIFY(!answer.seen);
    QCOMPARE(m_access->symbolDb(), QStringLiteral("Mid"));
    QVERIFY(!m_access->modified());
}

void tst_Association::associatedClassIsCapturedIntoAfterSaveAndReopen_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("fromShapeFile");
    QTest::addColumn<int>("type");
    QTest::newRow("map layer is found") << "roads" << "CODE(Code)" << false << int(GXLayer::LT_POLYLINE);
    // A map layer row must be found again on activation. A shape file row must make activation
    // create a new layer.
    QTest::newRow("shape file layer is created") << "wells" << "KIND(KIND)" << true << int(GXLayer::LT_POINT);
}

// The whole road: check a class in the manager, associate it, save with OK,
// open the panel again, double-click the class.
void tst_Association::associatedClassIsCapturedIntoAfterSaveAndReopen()
{
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(bool, fromShapeFile);
    QFETCH(int, type);

    testsupport::TemplateFolder folder;
    // The template names no symbol library and gives its classes no dataset, so any dataset
    // Highway has after reopening comes from this association.
    const QString path = folder.write("roads.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<template name="Roads" symbolDb="">
 <feature code="0100" name="Transport">
  <feature code="0100_1" name="Highway"/>
  <feature code="0100_2" name="Street"/>
 </feature>
</template>
)");
    QTemporaryDir dir;
    testsupport::ShapeWriter writer(dir.filePath("wells.shp"), SHPT_POINT);
    writer.addField("KIND", 'C', 10);
    const QString shapeFile = writer.finish();

    // The manager from init is dropped, and a new panel is built so it reads the template written
    // above.
    m_access.reset();
    m_manager.reset();
    m_panel = std::make_unique<VTControlSymbolicMapping>(m_host.get(), nullptr);
    m_panel->show();
    PanelAccess panel(m_panel.get());
    QCOMPARE(panel.templateFiles().value("Roads"), path);
    QCOMPARE(panel.model()->rowCount(), 1);

    {
        // The manager lives only in this block. It is destroyed after OK has saved the template,
        // before the panel is rebuilt.
        PanelManager manager(path, m_panel.get(), m_host.get());
        VTSymbolicManagerTestAccess access(&manager);
        QStandardItem* highway = access.node({0, 0});
        QVERIFY(highway);
        highway->setCheckState(Qt::Checked);
        DatasetAnswer answer(dataset, field);
        if (fromShapeFile)
            answer.shapeFile = shapeFile;
        const auto handler = answerDatasetDialog(&answer);
        access.onDataset();
        QCOMPARE(answer.box.text, QStringLiteral("Associated dataset successful."));

        SeenBox prompt;
        // "&Yes" is the button text with its mnemonic. The prompt must be titled "Save template".
        const auto save = testsupport::answerMessageBox("&Yes", &prompt);
        manager.show();
        QTest::mouseClick(access.okButton(), Qt::LeftButton);
        QCOMPARE(prompt.title, QStringLiteral("Save template"));
    }

    // A fresh panel rereads the saved file. The class is found by its item text, code[name],
    // anywhere in the tree.
    m_panel = std::make_unique<VTControlSymbolicMapping>(m_host.get(), nullptr);
    m_panel->show();
    PanelAccess reopened(m_panel.get());
    const QList<QStandardItem*> found =
        reopened.model()->findItems("0100_1[Highway]", Qt::MatchFixedString | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    QCOMPARE(featureOf(found.first()).datasetName, dataset);
    QCOMPARE(featureOf(found.first()).type, type);

    const int layersBefore = int(m_host->m_map->GetLayers(true).size());
    m_panel->resize(300, 600);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    auto* tree = m_panel->findChild<QTreeView*>("treeView");
    tree->expandAll();
    const QModelIndex index = found.first()->index();
    tree->scrollTo(index);
    // What a person's double click delivers: a click, then the double click.
    const QPoint at = tree->visualRect(index).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);

    const std::vector<GXRefPtr<GXLayer>> layers = m_host->m_map->GetLayers(true);
    // The shape file case adds exactly one layer; the map layer case reuses "roads". Either way
    // the current layer is named after the dataset and has the class's type.
    QCOMPARE(int(layers.size()), layersBefore + (fromShapeFile ? 1 : 0));
    const GXRefPtr<GXFeatureLayer> current = m_host->m_map->GetCurrentLayer().dynamicCast<GXFeatureLayer>();
    QVERIFY(current);
    QCOMPARE(current->GetLayerName().toQString(), dataset);
    QCOMPARE(current->GetLayerType(), type);
    QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
    // The render field is the dialog text before the parenthesis: "CODE(Code)" has '(' at 4,
    // giving "CODE", and "KIND(KIND)" gives "KIND".
    const QString renderField = field.left(field.indexOf('('));
    QCOMPARE(m_host->m_tool->GetAttributeValues().at(GXString(renderField)).toQString(), QStringLiteral("0100_1"));

    // The user draws on the canvas: a point takes one click, a line two
    // vertices ended by a double-click.
    VTReferenceMapCanvas* canvas = m_host->m_canvas.get();
    canvas->resize(400, 300);
    canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(canvas));
    // Counted before drawing, so the check afterwards demands exactly one new feature.
    const long long featuresBefore = current->GetDatasource()->GetFeatureCount();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    if (type == GXLayer::LT_POLYLINE) {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(200, 150));
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(200, 150));
    }
    canvas->hide();
    QCOMPARE(current->GetDatasource()->GetFeatureCount(), featuresBefore + 1);
    QList<GXRefPtr<GXFeature>> captured;
    // Reads every feature through the layer's query filter. The last one the cursor returns is
    // taken as the new feature, and it must carry the class code in the render field.
    const GXRefPtr<GXFeatureCursor> cursor =
        current->Search(current->query_filter().get()).dynamicCast<GXFeatureCursor>();
    while (const GXRefPtr<GXFeature> feature = cursor->NextFeature())
        captured << feature;
    GXVariant value;
    QVERIFY(captured.last()->GetValue(GXString(renderField), value));
    QCOMPARE(value.ToString().toQString(), QStringLiteral("0100_1"));
    m_panel->hide();
}

QTEST_MAIN(tst_Association)
#include "tst_association.moc"
