/*
 * Edits an ordered list of further template catalogues and a combo box that picks which one
 * receives new templates. Each list row keeps its source's kind, location, schema and receiver
 * flag in item data roles. The list starts from VTApplication::symbolicMappingCatalogues() and is
 * saved through VTQgisCatalogues::write from catalogues(). fillReceivers rebuilds the combo after
 * every change to the rows, and a choice in the combo rewrites the rows' receiver flags. The class
 * runs either as a modal dialog that saves on OK or as an embedded page that its host saves.
 */
#include "VTCatalogueSettings.h"

#include "ui_VTCatalogueSettingsBase.h"

#include "VTControlSymbolicMapping.h"
#include "VTQgisCatalogues.h"

#include <QDir>
#include <QFileDialog>
#include <QListWidgetItem>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

enum SourceRole
{
    // The roles start above Qt::UserRole so they leave Qt's own roles alone; sourceOf reads back
    // what addSource stores under them.
    KindRole = Qt::UserRole + 1,
    LocationRole,
    SchemaRole,
    ReceiverRole,
};

VTCatalogueSource sourceOf(const QListWidgetItem* item)
{
    VTCatalogueSource source;
    source.kind = static_cast<VTCatalogueSource::Kind>(item->data(KindRole).toInt());
    source.location = item->data(LocationRole).toString();
    source.schema = item->data(SchemaRole).toString();
    source.receivesNewTemplates = item->data(ReceiverRole).toBool();
    return source;
}

QString textOf(const VTCatalogueSource& source)
{
    if (source.kind == VTCatalogueSource::PostgreSQL)
        return VTCatalogueSettings::tr("%1 (PostgreSQL, schema %2)").arg(source.location, source.schema);
    return QDir::toNativeSeparators(source.location);
}

} // namespace

VTCatalogueSettings::VTCatalogueSettings(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::VTCatalogueSettingsBase>())
{
    ui->setupUi(this);
    ui->lineEdit_ownFolder->setText(QDir::toNativeSeparators(VTApplication::symbolicMappingTemplateFolder()));
    ui->comboBox_connection->addItems(VTQgisCatalogues::postgresConnectionNames());
    ui->lineEdit_schema->setText(VTQgisCatalogues::defaultSchema());
    const bool connections = ui->comboBox_connection->count() > 0;
    // Without a saved connection there is nothing to choose, so the PostgreSQL button stays off
    // and the group's tool tip says why.
    ui->pushButton_addPostgres->setEnabled(connections);
    if (!connections)
        ui->groupBox_postgres->setToolTip(
            tr("QGIS has no saved PostgreSQL connection yet: add one in the Browser panel or the Data Source Manager"));
    for (const VTCatalogueSource& source : VTApplication::symbolicMappingCatalogues())
        addSource(source);
    // This runs after the rows exist, so the combo's current entry can point at the row flagged as
    // receiver.
    fillReceivers();

    connect(ui->pushButton_addFolder, &QPushButton::clicked, this, &VTCatalogueSettings::onAddFolder);
    connect(ui->pushButton_addPostgres, &QPushButton::clicked, this, &VTCatalogueSettings::onAddPostgres);
    connect(ui->pushButton_remove, &QPushButton::clicked, this, &VTCatalogueSettings::onRemove);
    connect(ui->pushButton_up, &QPushButton::clicked, this, &VTCatalogueSettings::onMoveUp);
    connect(ui->pushButton_down, &QPushButton::clicked, this, &VTCatalogueSettings::onMoveDown);
    connect(ui->comboBox_newTemplates, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VTCatalogueSettings::onReceiverChanged);
    connect(ui->listWidget_catalogues, &QListWidget::currentRowChanged, this,
            &VTCatalogueSettings::onCurrentRowChanged);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &VTCatalogueSettings::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &VTCatalogueSettings::reject);
    onCurrentRowChanged(ui->listWidget_catalogues->currentRow());
}

VTCatalogueSettings::~VTCatalogueSettings() = default;

QList<VTCatalogueSource> VTCatalogueSettings::catalogues() const
{
    QList<VTCatalogueSource> sources;
    for (int row = 0; row < ui->listWidget_catalogues->count(); ++row)
        sources.append(sourceOf(ui->listWidget_catalogues->item(row)));
    return sources;
}

void VTCatalogueSettings::edit(QWidget* parent, VTControlSymbolicMapping* panel)
{
    VTCatalogueSettings dialog(parent);
    // Only OK saves (through accept), so the panel reloads only then.
    if (dialog.exec() == QDialog::Accepted)
        reloadPanel(panel);
}

VTCatalogueSettings* VTCatalogueSettings::embedded(QWidget* parent)
{
    auto* page = new VTCatalogueSettings(parent);
    // Qt::Widget makes the dialog a plain child widget instead of a window; with its buttons
    // hidden, saving is left to the host page's apply.
    page->setWindowFlags(Qt::Widget);
    page->ui->buttonBox->hide();
    return page;
}

void VTCatalogueSettings::save() { VTQgisCatalogues::write(catalogues()); }

void VTCatalogueSettings::reloadPanel(VTControlSymbolicMapping* panel)
{
    if (panel)
        panel->reloadCatalogues();
}

void VTCatalogueSettings::accept()
{
    save();
    QDialog::accept();
}

void VTCatalogueSettings::onAddFolder()
{
    const QList<VTCatalogueSource> sources = catalogues();
    QString start = QDir::homePath();
    // The folder dialog opens at the last folder in the list, or at the home folder when there is
    // none.
    for (const VTCatalogueSource& source : sources) {
        if (source.kind == VTCatalogueSource::Folder)
            start = source.location;
    }
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Add a folder of templates"), start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty result means the user cancelled.
    if (folder.isEmpty())
        return;
    addSource({VTCatalogueSource::Folder, QDir::cleanPath(folder), QString(), false});
    fillReceivers();
}

void VTCatalogueSettings::onAddPostgres()
{
    const QString connection = ui->comboBox_connection->currentText();
    if (connection.isEmpty())
        return;
    QString schema = ui->lineEdit_schema->text().trimmed();
    // A blank schema falls back to the default one, so a PostgreSQL row never has an empty schema.
    if (schema.isEmpty())
        schema = VTQgisCatalogues::defaultSchema();
    addSource({VTCatalogueSource::PostgreSQL, connection, schema, false});
    fillReceivers();
}

void VTCatalogueSettings::onRemove()
{
    // takeItem gives null for row -1 and otherwise hands over the item, which the unique_ptr
    // deletes. fillReceivers then picks the first flagged row left, or the own folder when there
    // is none.
    const std::unique_ptr<QListWidgetItem> item(
        ui->listWidget_catalogues->takeItem(ui->listWidget_catalogues->currentRow()));
    if (item)
        fillReceivers();
}

void VTCatalogueSettings::onMoveUp() { moveCurrent(-1); }

void VTCatalogueSettings::onMoveDown() { moveCurrent(1); }

void VTCatalogueSettings::moveCurrent(int by)
{
    QListWidget* list = ui->listWidget_catalogues;
    const int row = list->currentRow();
    const int target = row + by;
    // For example, moving row 0 by -1 gives target -1, and nothing happens.
    if (row < 0 || target < 0 || target >= list->count())
        return;
    list->insertItem(target, list->takeItem(row));
    list->setCurrentRow(target);
    // The receiver flag travels with the item, so fillReceivers finds the receiver at its new
    // index.
    fillReceivers();
}

void VTCatalogueSettings::onReceiverChanged(int index)
{
    // Combo index 0 is the own folder and clears every flag; index k flags row k - 1 only, so
    // index 2 flags row 1.
    for (int row = 0; row < ui->listWidget_catalogues->count(); ++row)
        ui->listWidget_catalogues->item(row)->setData(ReceiverRole, row + 1 == index);
}

void VTCatalogueSettings::onCurrentRowChanged(int row)
{
    ui->pushButton_remove->setEnabled(row >= 0);
    ui->pushButton_up->setEnabled(row > 0);
    ui->pushButton_down->setEnabled(row >= 0 && row + 1 < ui->listWidget_catalogues->count());
}

// The first entry stands for the own folder, the others for the list's rows
// in their order.
void VTCatalogueSettings::fillReceivers()
{
    // Without the blocker, clear and addItem would change the current index, and onReceiverChanged
    // would wipe the stored flags before they are read.
    const QSignalBlocker blocker(ui->comboBox_newTemplates);
    ui->comboBox_newTemplates->clear();
    ui->comboBox_newTemplates->addItem(tr("Your own template folder"));
    int receiver = 0;
    for (int row = 0; row < ui->listWidget_catalogues->count(); ++row) {
        const QListWidgetItem* item = ui->listWidget_catalogues->item(row);
        ui->comboBox_newTemplates->addItem(item->text());
        // Only the first flagged row counts; with none, the own folder stays chosen.
        if (receiver == 0 && item->data(ReceiverRole).toBool())
            receiver = row + 1;
    }
    ui->comboBox_newTemplates->setCurrentIndex(receiver);
    // The row count may have changed, so the remove, up and down buttons are refreshed.
    onCurrentRowChanged(ui->listWidget_catalogues->currentRow());
}

void VTCatalogueSettings::addSource(const VTCatalogueSource& source)
{
    // A source already listed is selected instead of added twice. A match means the same kind,
    // location and schema, whatever the receiver flag.
    if (QListWidgetItem* known = findSource(source)) {
        ui->listWidget_catalogues->setCurrentItem(known);
        return;
    }
    auto* item = new QListWidgetItem(textOf(source), ui->listWidget_catalogues);
    item->setToolTip(textOf(source));
    item->setData(KindRole, static_cast<int>(source.kind));
    item->setData(LocationRole, source.location);
    item->setData(SchemaRole, source.schema);
    item->setData(ReceiverRole, source.receivesNewTemplates);
    ui->listWidget_catalogues->setCurrentItem(item);
}

QListWidgetItem* VTCatalogueSettings::findSource(const VTCatalogueSource& source) const
{
    for (int row = 0; row < ui->listWidget_catalogues->count(); ++row) {
        QListWidgetItem* item = ui->listWidget_catalogues->item(row);
        const VTCatalogueSource known = sourceOf(item);
        if (known.kind == source.kind && known.location == source.location && known.schema == source.schema)
            return item;
    }
    return nullptr;
}
