/*
 * Tests the dialog that ties a dataset and one of its fields to the selected features. Each test
 * builds the dialog from a LayerTable of memory layers and reads its widgets by object name. It
 * checks the fixed form, the dataset and field lists, when Ok is enabled, and what datasetName and
 * renderField give back after Ok, Cancel or Escape. It also opens shape files through the open
 * button, answering the file dialog with a ModalHandler, and uses the fresh HostEnvironment's
 * settings file to check which folder the dialog starts in and that the remembered folder is not
 * written.
 */
#include "ShapeWriter.h"
#include "TestSupport.h"
#include "VTAssociateDatasetDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <shapefil.h>

#include <memory>

using namespace VTObjects;
using testsupport::HostEnvironment;
using testsupport::ModalHandler;
using testsupport::FieldDef;
using testsupport::ShapeWriter;
using LayerTable = VTAssociateDatasetDialog::LayerTable;

namespace {

// An in-memory point layer whose fields come from the FieldDef list, so each test states only the
// fields it cares about.
GXRefPtr<GXFeatureLayer> memoryLayer(const QString& name, const QList<FieldDef>& defs)
{
    return GXFeatureLayer::CreateMemoryLayer(name, GXLayer::LT_POINT, testsupport::fieldList(defs).get(), nullptr);
}

// Item texts in row order, so a list's whole contents can be compared at once.
QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

// A file that cannot be opened reads as "<absent>", so a before and after comparison also catches
// a settings file being created.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// What the file dialog showed, and the answer a person gives: a file name
// typed and accepted, or Cancel when fileName is null.
struct FileDialogAnswer
{
    explicit FileDialogAnswer(const QString& name = QString()) : fileName(name) {}
    QString fileName;
    // Filled in by the handler from the dialog as it was shown; seen stays false if no QFileDialog
    // appeared.
    QString directory;
    QString title;
    QStringList filters;
    bool seen = false;
};

// The lambda keeps only the raw pointer, so the answer must outlive the returned handler. Any
// modal that is not a QFileDialog is closed with Escape so that no test hangs on it.
std::unique_ptr<ModalHandler> answerFileDialog(FileDialogAnswer* answer)
{
    return std::make_unique<ModalHandler>([answer](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        answer->seen = true;
        answer->directory = dialog->directory().absolutePath();
        answer->title = dialog->windowTitle();
        answer->filters = dialog->nameFilters();
        if (answer->fileName.isNull()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // Depends on Qt's widget-based file dialog, whose file name field has this object name.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        edit->setText(answer->fileName);
        // Return accepts the typed name the way a person would.
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

} // namespace

class tst_AssociateDataset : public QObject
{
    Q_OBJECT

private slots:
    // A fresh host environment for each test; its settings file is where the dialog's remembered
    // folder is read from and written to.
    void init() { m_env = std::make_unique<HostEnvironment>(); }
    // The environment is dropped first; any top-level widget still visible afterwards, such as a
    // modal a handler left open, fails the test under its object name.
    void cleanup()
    {
        m_env.reset();
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    }

    void formIsLaidOut();
    void datasetsAreListedInNameOrderWithTheFirstCurrent();
    void renderFieldCandidatesLeaveOutUnsuitableFields();
    void aLayerWithoutCandidatesGivesAnEmptyListAndDisabledOk();
    void okIsEnabledOnlyWhileAFieldIsCurrent();
    void aDatasetWithoutFieldListKeepsOkAsItWas();
    void anEmptyTableLeavesOkEnabledAndReturnsEmptyNames();
    void okReturnsTheChosenDatasetAndFieldName();
    void cancelClearsTheChoice();
    void escapeRejectsWithoutAChoice();
    void openingAShapeFileAppendsAndSelectsIt();
    void reopeningAListedShapeFileAddsNothing();
    void unusableFileChoicesChangeNothing_data();
    void unusableFileChoicesChangeNothing();
    void fileDialogStartsAtTheRememberedFolderUnlessItIsAPlaceholder();

private:
    std::unique_ptr<HostEnvironment> m_env;
    // One directory for the whole test object, so files written by earlier tests or data rows are
    // still there later.
    QTemporaryDir m_dir;
};

void tst_AssociateDataset::formIsLaidOut()
{
    VTAssociateDatasetDialog dialog(LayerTable(), nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("VTAssociateDatasetDialogBase"));
    QCOMPARE(dialog.size(), QSize(354, 453));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Associate dataset"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // Only the window type bits are compared, so the hint flags can be checked on their own below.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
    QCOMPARE(dialog.findChild<QLabel*>("label")->text(),
             QStringLiteral("Associate dataset for the selected features:"));
    QCOMPARE(dialog.findChild<QLabel*>("label_2")->text(), QStringLiteral("Specified render filed:"));
    QCOMPARE(dialog.findChild<QPushButton*>("pushButton_ok")->text(), QStringLiteral("Ok"));
    QCOMPARE(dialog.findChild<QPushButton*>("pushButton_cancel")->text(), QStringLiteral("Cancel"));

    auto* open = dialog.findChild<QPushButton*>("pushButton_open");
    QVERIFY(open->text().isEmpty());
    QCOMPARE(open->toolTip(), QStringLiteral("From shape file"));
    QVERIFY(!open->icon().isNull());
    QCOMPARE(open->minimumSize(), QSize(24, 23));
    QCOMPARE(open->maximumSize(), QSize(24, 23));

    // Both lists expand, and their vertical stretches of 2 and 3 share the height between datasets
    // and fields.
    const QList<QPair<QString, int>> lists = {{"listWidget_dataset", 2}, {"listWidget_field", 3}};
    for (const auto& entry : lists) {
        auto* list = dialog.findChild<QListWidget*>(entry.first);
        QVERIFY(list);
        QCOMPARE(list->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(list->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(list->sizePolicy().horizontalStretch(), 0);
        QCOMPARE(list->sizePolicy().verticalStretch(), entry.second);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    }
    QVERIFY(dialog.findChild<QLayout*>("verticalLayout"));
    QVERIFY(dialog.findChild<QLayout*>("horizontalLayout"));
    QVERIFY(dialog.findChild<QLayout*>("horizontalLayout_2"));
}

// Insertion order is roads, buildings, wells, but the list shows buildings, roads, wells. The
// first row is made current, so the field list holds only the fields of buildings.
void tst_AssociateDataset::datasetsAreListedInNameOrderWithTheFirstCurrent()
{
    LayerTable table;
    table.insert("roads", memoryLayer("roads", {{"NAME", "Name"}}));
    table.insert("buildings", memoryLayer("buildings", {{"KIND", "Kind"}}));
    table.insert("wells", memoryLayer("wells", {}));
    VTAssociateDatasetDialog dialog(table, nullptr);

    auto* datasets = dialog.findChild<QListWidget*>("listWidget_dataset");
    QCOMPARE(texts(datasets), QStringList({"buildings", "roads", "wells"}));
    QCOMPARE(datasets->currentRow(), 0);
    QCOMPARE(texts(dialog.findChild<QListWidget*>("listWidget_field")), QStringList({"KIND(Kind)"}));
    // The table handed in comes back unchanged when nothing has been opened.
    QCOMPARE(dialog.layerTable(), table);
}

// Expected to be left out: geometry and OID fields; STAMP and LOCKED as built with the extra
// FieldDef arguments; names that start with "VIRAZE_", compared case-sensitively. KIND stays
// because only the name is tested, not the alias, and viraze_low stays because it is lowercase.
void tst_AssociateDataset::renderFieldCandidatesLeaveOutUnsuitableFields()
{
    LayerTable table;
    table.insert("mixed", memoryLayer("mixed", {{"SHAPE", "Shape", GXField::FT_GEOMETRY},
                                               {"OBJECTID", "Id", GXField::FT_OID},
                                               {"NAME", "Name"},
                                               {"STAMP", "Stamp", GXField::FT_DATE, true, true},
                                               {"LOCKED", "Locked", GXField::FT_INTEGER, false},
                                               {"VIRAZE_STATE", "State"},
                                               {"VIRAZE_", "Bare prefix"},
                                               {"KIND", "VIRAZE_kind", GXField::FT_SHORT},
                                               {"NOTE", ""},
                                               {"viraze_low", "low"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);

    auto* fields = dialog.findChild<QListWidget*>("listWidget_field");
    // Each entry reads "name(alias)", so an empty alias shows as "NOTE()".
    QCOMPARE(texts(fields), QStringList({"NAME(Name)", "KIND(VIRAZE_kind)", "NOTE()", "viraze_low(low)"}));
    // The bare field name is stored under Qt::UserRole + 1, and renderField returns that value,
    // not the display text.
    QCOMPARE(fields->item(1)->data(Qt::UserRole + 1).toString(), QStringLiteral("KIND"));
    QCOMPARE(fields->item(2)->data(Qt::UserRole + 1).toString(), QStringLiteral("NOTE"));
}

void tst_AssociateDataset::aLayerWithoutCandidatesGivesAnEmptyListAndDisabledOk()
{
    LayerTable table;
    table.insert("system", memoryLayer("system", {{"SHAPE", "", GXField::FT_GEOMETRY},
                                                 {"OBJECTID", "", GXField::FT_OID},
                                                 {"RO", "", GXField::FT_STRING, false},
                                                 {"VIRAZE_X", "X"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);

    QCOMPARE(dialog.findChild<QListWidget*>("listWidget_field")->count(), 0);
    QVERIFY(!dialog.findChild<QPushButton*>("pushButton_ok")->isEnabled());
}

// Shown, so that visualItemRect gives real positions for the clicks. Ok starts disabled because no
// field row is current yet, even though the first dataset has fields.
void tst_AssociateDataset::okIsEnabledOnlyWhileAFieldIsCurrent()
{
    LayerTable table;
    table.insert("a", memoryLayer("a", {{"F1", "one"}, {"F2", "two"}}));
    table.insert("b", memoryLayer("b", {{"G1", "one"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);
    dialog.show();
    auto* datasets = dialog.findChild<QListWidget*>("listWidget_dataset");
    auto* fields = dialog.findChild<QListWidget*>("listWidget_field");
    auto* ok = dialog.findChild<QPushButton*>("pushButton_ok");
    QVERIFY(!ok->isEnabled());

    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(fields->item(1)).center());
    QCOMPARE(fields->currentRow(), 1);
    QVERIFY(ok->isEnabled());

    // Changing dataset refills the fields with none current, which disables Ok again.
    QTest::mouseClick(datasets->viewport(), Qt::LeftButton, {},
                      datasets->visualItemRect(datasets->item(1)).center());
    QCOMPARE(texts(fields), QStringList({"G1(one)"}));
    QVERIFY(!ok->isEnabled());

    fields->setCurrentRow(0);
    QVERIFY(ok->isEnabled());
    // Clearing the current field row disables Ok as well.
    fields->setCurrentRow(-1);
    QVERIFY(!ok->isEnabled());
    dialog.hide();
}

// Dataset "a" is a default-built layer without a field list. Its empty field list does not touch
// Ok, so Ok stays enabled at first, and after switching to "b" and back it stays disabled.
void tst_AssociateDataset::aDatasetWithoutFieldListKeepsOkAsItWas()
{
    LayerTable table;
    table.insert("a", GXRefPtr<GXFeatureLayer>(new GXFeatureLayer));
    table.insert("b", memoryLayer("b", {{"F1", "one"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);
    auto* datasets = dialog.findChild<QListWidget*>("listWidget_dataset");
    auto* fields = dialog.findChild<QListWidget*>("listWidget_field");
    auto* ok = dialog.findChild<QPushButton*>("pushButton_ok");
    QCOMPARE(fields->count(), 0);
    QVERIFY(ok->isEnabled());

    datasets->setCurrentRow(1);
    QVERIFY(!ok->isEnabled());
    datasets->setCurrentRow(0);
    QCOMPARE(fields->count(), 0);
    QVERIFY(!ok->isEnabled());
}

// With no datasets, Ok is enabled and accepting gives empty names.
void tst_AssociateDataset::anEmptyTableLeavesOkEnabledAndReturnsEmptyNames()
{
    VTAssociateDatasetDialog dialog(LayerTable(), nullptr);
    auto* ok = dialog.findChild<QPushButton*>("pushButton_ok");
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.findChild<QListWidget*>("listWidget_dataset")->count(), 0);

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.datasetName().isEmpty());
    QVERIFY(dialog.renderField().isEmpty());
}

// The choice is only stored on Ok: with rows current but before the click, datasetName is still
// empty.
void tst_AssociateDataset::okReturnsTheChosenDatasetAndFieldName()
{
    LayerTable table;
    table.insert("a", memoryLayer("a", {{"F1", "one"}}));
    table.insert("b", memoryLayer("b", {{"G1", "first"}, {"G2", "second"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);
    dialog.findChild<QListWidget*>("listWidget_dataset")->setCurrentRow(1);
    dialog.findChild<QListWidget*>("listWidget_field")->setCurrentRow(1);
    QVERIFY(dialog.datasetName().isEmpty());

    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_ok"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.datasetName(), QStringLiteral("b"));
    QCOMPARE(dialog.renderField(), QStringLiteral("G2"));
}

// An earlier accepted choice is cleared by Cancel rather than kept.
void tst_AssociateDataset::cancelClearsTheChoice()
{
    LayerTable table;
    table.insert("a", memoryLayer("a", {{"F1", "one"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);
    dialog.findChild<QListWidget*>("listWidget_field")->setCurrentRow(0);
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_ok"), Qt::LeftButton);
    QCOMPARE(dialog.datasetName(), QStringLiteral("a"));

    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_cancel"), Qt::LeftButton);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(dialog.datasetName().isEmpty());
    QVERIFY(dialog.renderField().isEmpty());
}

// exec blocks, so the handler picks a field from inside the modal loop and then presses Escape;
// handled() confirms it ran.
void tst_AssociateDataset::escapeRejectsWithoutAChoice()
{
    LayerTable table;
    table.insert("a", memoryLayer("a", {{"F1", "one"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);
    const auto handler = std::make_unique<ModalHandler>([](QWidget* modal) {
        modal->findChild<QListWidget*>("listWidget_field")->setCurrentRow(0);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(handler->handled());
    QVERIFY(dialog.datasetName().isEmpty());
    QVERIFY(dialog.renderField().isEmpty());
}

// A polyline shape file with two fields and one record; finish returns the path the dialog is
// given.
void tst_AssociateDataset::openingAShapeFileAppendsAndSelectsIt()
{
    ShapeWriter writer(m_dir.filePath("aqueducts.shp"), SHPT_ARC);
    writer.addField("NAME", 'C', 20);
    writer.addField("LENGTH", 'N', 10, 2);
    writer.addRecord({{0, 0}, {3, 4}}, {"north", "5"});
    const QString path = writer.finish();

    LayerTable table;
    table.insert("zeta", memoryLayer("zeta", {{"Z", "z"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);
    dialog.show();
    FileDialogAnswer answer(path);
    const auto handler = answerFileDialog(&answer);
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_open"), Qt::LeftButton);

    QVERIFY(answer.seen);
    QCOMPARE(answer.title, QStringLiteral("Import from shape file"));
    QCOMPARE(answer.filters, QStringList({"Shape file(*.shp)"}));
    auto* datasets = dialog.findChild<QListWidget*>("listWidget_dataset");
    // The opened file is added after the existing entries under its base name and becomes the
    // current row. Its fields show the field name as the alias, and no field is current, so Ok is
    // disabled.
    QCOMPARE(texts(datasets), QStringList({"zeta", "aqueducts"}));
    QCOMPARE(datasets->currentRow(), 1);
    QCOMPARE(texts(dialog.findChild<QListWidget*>("listWidget_field")),
             QStringList({"NAME(NAME)", "LENGTH(LENGTH)"}));
    QVERIFY(!dialog.findChild<QPushButton*>("pushButton_ok")->isEnabled());

    const GXRefPtr<GXFeatureLayer> layer = dialog.layerTable().value("aqueducts");
    QVERIFY(layer);
    QCOMPARE(layer->GetLayerType(), int(GXLayer::LT_POLYLINE));
    QCOMPARE(layer->GetTableName().toQString(), QStringLiteral("aqueducts"));
    // The caller's table does not gain the opened dataset; only the dialog's layerTable does.
    QVERIFY(!table.contains("aqueducts"));
    dialog.hide();
}

void tst_AssociateDataset::reopeningAListedShapeFileAddsNothing()
{
    ShapeWriter writer(m_dir.filePath("roads.shp"), SHPT_ARC);
    writer.addField("NAME", 'C', 20);
    const QString path = writer.finish();

    LayerTable table;
    table.insert("a", memoryLayer("a", {{"F1", "one"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);
    dialog.show();
    auto* datasets = dialog.findChild<QListWidget*>("listWidget_dataset");
    auto* open = dialog.findChild<QPushButton*>("pushButton_open");
    // Each pass has its own answer and handler, which end with the iteration. Row 0 is made
    // current before each opening.
    for (int i = 0; i < 2; ++i) {
        datasets->setCurrentRow(0);
        FileDialogAnswer answer(path);
        const auto handler = answerFileDialog(&answer);
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(answer.seen);
    }
    // The second opening of the same path adds no entry and leaves row 0 current rather than
    // selecting the listed file.
    QCOMPARE(texts(datasets), QStringList({"a", "roads"}));
    QCOMPARE(datasets->currentRow(), 0);
    QCOMPARE(dialog.layerTable().size(), 2);
    dialog.hide();
}

// A text file with a .shp name, a shape file whose records have null shapes, and Cancel, which the
// null file name gives.
void tst_AssociateDataset::unusableFileChoicesChangeNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("not a shape file") << "notes.shp";
    QTest::newRow("attribute table") << "nulls.shp";
    QTest::newRow("cancelled") << QString();
}

void tst_AssociateDataset::unusableFileChoicesChangeNothing()
{
    // The files are rewritten on every row, and the remembered folder is set so the dialog opens
    // in the test directory.
    QFETCH(QString, fileName);
    {
        QFile text(m_dir.filePath("notes.shp"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no shapes in here\n");
    }
    ShapeWriter writer(m_dir.filePath("nulls.shp"), SHPT_NULL);
    writer.addField("CODE", 'C', 10);
    writer.addRecord({}, {"c"});
    writer.finish();
    {
        QSettings settings(m_env->settingsFile(), QSettings::IniFormat);
        settings.setValue("history/lastOpenFilePath", m_dir.path());
    }
    // Captured after the setup writes, so any later write by the dialog shows up as a difference.
    const QByteArray settingsBefore = fileBytes(m_env->settingsFile());

    LayerTable table;
    table.insert("a", memoryLayer("a", {{"F1", "one"}}));
    table.insert("b", memoryLayer("b", {{"G1", "one"}}));
    VTAssociateDatasetDialog dialog(table, nullptr);
    dialog.show();
    auto* datasets = dialog.findChild<QListWidget*>("listWidget_dataset");
    auto* fields = dialog.findChild<QListWidget*>("listWidget_field");
    // A choice made beforehand, which the unusable file must leave as it is.
    datasets->setCurrentRow(1);
    fields->setCurrentRow(0);

    FileDialogAnswer answer(fileName.isNull() ? QString() : m_dir.filePath(fileName));
    const auto handler = answerFileDialog(&answer);
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_open"), Qt::LeftButton);

    QVERIFY(answer.seen);
    QCOMPARE(texts(datasets), QStringList({"a", "b"}));
    QCOMPARE(datasets->currentRow(), 1);
    QCOMPARE(fields->currentRow(), 0);
    QVERIFY(dialog.findChild<QPushButton*>("pushButton_ok")->isEnabled());
    QCOMPARE(dialog.layerTable(), table);
    // The list, selection, Ok state and table are unchanged, and the remembered folder is not
    // written.
    QCOMPARE(fileBytes(m_env->settingsFile()), settingsBefore);
    dialog.hide();
}

void tst_AssociateDataset::fileDialogStartsAtTheRememberedFolderUnlessItIsAPlaceholder()
{
    // A real folder whose relative name carries the placeholder prefix: were
    // the stored text used, the dialog would open there.
    QTemporaryDir placeholderDir(QDir::currentPath() + "/ZIDUD30_XXXXXX");
    QVERIFY(placeholderDir.isValid());
    VTAssociateDatasetDialog dialog(LayerTable(), nullptr);
    dialog.show();
    auto* open = dialog.findChild<QPushButton*>("pushButton_open");
    // Stores the given value unless it is null, then opens and cancels the file dialog. It returns
    // the folder the dialog started in, or a text starting with '<' if no dialog appeared or the
    // settings file changed.
    const auto openWith = [&](const QString& stored) {
        if (!stored.isNull()) {
            QSettings settings(m_env->settingsFile(), QSettings::IniFormat);
            settings.setValue("history/lastOpenFilePath", stored);
        }
        const QByteArray settingsBefore = fileBytes(m_env->settingsFile());
        FileDialogAnswer answer;
        const auto handler = answerFileDialog(&answer);
        QTest::mouseClick(open, Qt::LeftButton);
        if (!answer.seen || fileBytes(m_env->settingsFile()) != settingsBefore)
            return QStringLiteral("<no dialog, or settings written>");
        return answer.directory;
    };

    // Taken before this test stores any folder, as the reference start for the other two calls.
    const QString defaultStart = openWith(QString());
    const QString placeholderStart = openWith(QFileInfo(placeholderDir.path()).fileName());
    const QString rememberedStart = openWith(m_dir.path());

    QVERIFY(!defaultStart.startsWith('<'));
    // A stored value with the placeholder prefix is ignored, even though a real folder of that
    // name exists, and the dialog opens at the default start.
    QCOMPARE(placeholderStart, defaultStart);
    QVERIFY(placeholderStart != QDir(placeholderDir.path()).absolutePath());
    // A real remembered folder is used and shown as an absolute path.
    QCOMPARE(rememberedStart, QDir(m_dir.path()).absolutePath());
    dialog.hide();
}

QTEST_MAIN(tst_AssociateDataset)
#include "tst_associatedataset.moc"
