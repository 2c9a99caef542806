/*
 * Runs the dialog in which the user picks a dataset from a private copy of a layer table and one
 * of its fields, and may add shape files to that copy. The constructor fills the dataset list and
 * makes the first row current. Through the selection model's currentChanged signal, that fills the
 * field list. Making a field current turns Ok on. Ok copies both choices before accepting, while
 * Cancel clears them. Opening a shape file adds its layer to the copy and selects it, which
 * refills the fields the same way. Refused files and empty field lists are logged, with reasons
 * from the shape file checks or from what the host returned.
 */
#include "VTAssociateDatasetDialog.h"
#include "ui_VTAssociateDatasetDialogBase.h"

#include "VTApplication.h"
#include "VTLogging.h"
#include "VTShapeFileCheck.h"
#include "VtOperateFeatureTable.h"

#include <QFileDialog>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListWidgetItem>
#include <QSettings>

using namespace VTObjects;

namespace {

// Items of the field list carry the bare field name under this role.
constexpr int FieldNameRole = Qt::UserRole + 1;

// Fields the host manages itself carry this prefix.
const GXString ReservedFieldPrefix(L"VIRAZE_");

// The host stores this placeholder when no real folder was remembered.
const QString PlaceholderPathPrefix = QStringLiteral("ZIDUD30_");

} // namespace

bool isTemplateField(const GXField& field)
{
    // A field failing any one of these tests is left out of the field list, so it can never become
    // the render field.
    return field.GetEditable() && !field.IsGeoField() && !field.IsSystemField()
           && !field.GetName().startsWith(ReservedFieldPrefix);
}

VTAssociateDatasetDialog::VTAssociateDatasetDialog(const LayerTable& layerTable, QWidget* parent)
    : QDialog(parent), m_layerTable(layerTable), ui(new Ui::VTAssociateDatasetDialogBase)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    ui->pushButton_open->setIcon(QIcon(QStringLiteral(":/icon/openfile.png")));

    // Rows follow QMap's key order, so they are sorted by name rather than by the caller's
    // insertion order.
    for (auto it = m_layerTable.constBegin(); it != m_layerTable.constEnd(); ++it)
        ui->listWidget_dataset->addItem(it.key());

    // These are connected before a row is made current below, so that call already fills the field
    // list.
    connect(ui->listWidget_dataset->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(onDatasetCurrentChanged(QModelIndex, QModelIndex)));
    connect(ui->listWidget_field->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(onFieldCurrentChanged(QModelIndex, QModelIndex)));
    connect(ui->pushButton_cancel, SIGNAL(clicked(bool)), this, SLOT(onCancel()));
    connect(ui->pushButton_ok, SIGNAL(clicked(bool)), this, SLOT(onOk()));
    connect(ui->pushButton_open, SIGNAL(clicked(bool)), this, SLOT(onOpen()));

    ui->listWidget_dataset->setCurrentRow(0);
}

VTAssociateDatasetDialog::~VTAssociateDatasetDialog() { delete ui; }

void VTAssociateDatasetDialog::onOk()
{
    // Either item may be null, which leaves the matching result empty.
    const QListWidgetItem* dataset = ui->listWidget_dataset->currentItem();
    const QListWidgetItem* field = ui->listWidget_field->currentItem();
    m_datasetName = dataset ? dataset->text() : QString();
    // The stored role value is taken, not the shown text, because the text also carries the alias:
    // an item shown as "CODE(Code name)" yields "CODE".
    m_renderField = field ? field->data(FieldNameRole).toString() : QString();
    accept();
}

void VTAssociateDatasetDialog::onCancel()
{
    // Clearing makes both getters empty after a cancel, even if an earlier Ok had set them.
    m_datasetName.clear();
    m_renderField.clear();
    reject();
}

void VTAssociateDatasetDialog::onDatasetCurrentChanged(QModelIndex current, QModelIndex /*previous*/)
{
    // The previous dataset's fields are removed even when the new index is invalid.
    ui->listWidget_field->clear();
    if (!current.isValid())
        return;

    const QString name = current.data(Qt::DisplayRole).toString();
    const GXRefPtr<GXFeatureLayer> layer = m_layerTable.value(name);
    const GXRefPtr<GXFields> fields = layer ? layer->GetFields() : nullptr;
    // The log names which of the two lookups came back empty.
    if (!fields) {
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Dataset \"%1\" offers no render field: %2")
                                             .arg(name, layer ? QStringLiteral("its layer has no field list")
                                                              : QStringLiteral("it has no layer"));
        return;
    }

    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        const GXRefPtr<GXField> field = fields->GetField(i);
        if (!field || !isTemplateField(*field))
            continue;
        const QString name = field->GetName().toQString();
        auto* item = new QListWidgetItem(name + "(" + field->GetAliasName().toQString() + ")");
        item->setData(FieldNameRole, name);
        ui->listWidget_field->addItem(item);
    }
    // A fresh field list has no current field, so Ok stays off until onFieldCurrentChanged sees a
    // valid one.
    ui->pushButton_ok->setEnabled(false);
    // The count in the message covers all fields, including those filtered out by isTemplateField.
    if (ui->listWidget_field->count() == 0)
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Dataset \"%1\" offers no render field: none of its %2 fields may select symbols, "
                              "so Ok stays off")
                   .arg(name)
                   .arg(fields->GetFieldCount());
}

void VTAssociateDatasetDialog::onFieldCurrentChanged(QModelIndex current, QModelIndex /*previous*/)
{
    ui->pushButton_ok->setEnabled(current.isValid());
}

void VTAssociateDatasetDialog::onOpen()
{
    const QSettings settings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
    QString startPath = settings.value(QStringLiteral("history/lastOpenFilePath")).toString();
    // A remembered path that starts with the placeholder prefix is dropped, so the file dialog
    // opens in its default folder.
    if (startPath.startsWith(PlaceholderPathPrefix))
        startPath.clear();

    const QString path = QFileDialog::getOpenFileName(this, tr("Import from shape file"), startPath,
                                                      QStringLiteral("Shape file(*.shp)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // getOpenFileName returns a null string when the user cancels.
    if (path.isNull())
        return;

    const GXRefPtr<GXFeatureTable> table = VtOperateFeatureTable::openFeaturetable(GXString(path), GXString());
    // An attribute-only table has no geometry, so it is refused the same way as a file that failed
    // to open.
    if (!table || table->GetTableType() == GXFeatureTable::TT_ATTRIBUTE) {
        logRefusedShapeFile(path, table ? QStringLiteral("the host found no shapes in it")
                                        : QStringLiteral("the host could not open it"));
        return;
    }

    const GXRefPtr<GXFeatureLayer> layer(new GXFeatureLayer);
    layer->SetDatasource(table.get());
    // The layer's name comes from its data source, so it is read only after SetDatasource.
    const QString name = layer->GetLayerName().toQString();
    // An existing entry is never replaced; a file whose layer name is already listed is dropped.
    if (m_layerTable.contains(name)) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Shape file %1 not added: a dataset named \"%2\" is already listed").arg(logPath(path), name);
        return;
    }

    m_layerTable.insert(name, layer);
    ui->listWidget_dataset->addItem(name);
    // Making the new last row current triggers onDatasetCurrentChanged, which fills its fields.
    ui->listWidget_dataset->setCurrentRow(ui->listWidget_dataset->count() - 1);
    // The dataset stays listed even when its .dbf has a problem; the log only explains an empty
    // field list.
    const QString tableProblem = attributeTableProblem(path);
    if (!tableProblem.isEmpty())
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Shape file %1 listed without attribute fields: %2")
                                             .arg(logPath(path), tableProblem);
}

void VTAssociateDatasetDialog::logRefusedShapeFile(const QString& path, const QString& hostReason)
{
    // The file's own bytes are checked first; the host's reason is logged only when
    // shapeFileProblem finds nothing.
    const QString problem = shapeFileProblem(path);
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Shape file %1 not added: %2")
                                         .arg(logPath(path), problem.isEmpty() ? hostReason : problem);
}
