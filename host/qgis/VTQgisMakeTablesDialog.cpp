/*
 * A dialog that lets the user choose where missing tables are made, shows what will be made, and
 * makes them on a worker thread. Every input change reruns updatePreview, which rebuilds the
 * preview text and decides which widgets and the Make button are enabled. onMake sets m_busy,
 * which disables all inputs. It then runs makeNewTables through QtConcurrent with copies of the
 * tables and the target. When the work finishes, a handler adds each valid layer to the project
 * and, if the dialog still exists, reports through showOutcome. showOutcome clears m_busy and
 * emits tablesMade.
 */
#include "VTQgisMakeTablesDialog.h"

#include "VTQgisNewTables.h"

#include <qgsproject.h>
#include <qgsprojectionselectionwidget.h>
#include <qgsvectorlayer.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace VTObjects;

// Every widget is parented to the dialog, so it is deleted with it; the object names give each one
// a fixed name to look it up by.
VTQgisMakeTablesDialog::VTQgisMakeTablesDialog(const QList<VTNewTable>& tables, QWidget* parent)
    : QDialog(parent), m_tables(tables), m_target(new QComboBox(this)), m_geoPackage(new QLineEdit(this)),
      m_browse(new QPushButton(tr("Browse..."), this)), m_connection(new QComboBox(this)),
      m_schema(new QLineEdit(QStringLiteral("public"), this)), m_crs(new QgsProjectionSelectionWidget(this)),
      m_preview(new QPlainTextEdit(this)), m_status(new QLabel(this)), m_make(new QPushButton(tr("Make tables"), this))
{
    setObjectName(QStringLiteral("VTQgisMakeTablesDialog"));
    setWindowTitle(tr("Make missing tables"));
    m_target->setObjectName(QStringLiteral("comboBox_target"));
    m_geoPackage->setObjectName(QStringLiteral("lineEdit_geoPackage"));
    m_browse->setObjectName(QStringLiteral("pushButton_browse"));
    m_connection->setObjectName(QStringLiteral("comboBox_connection"));
    m_schema->setObjectName(QStringLiteral("lineEdit_schema"));
    m_crs->setObjectName(QStringLiteral("crsSelector"));
    m_preview->setObjectName(QStringLiteral("plainTextEdit_preview"));
    m_status->setObjectName(QStringLiteral("label_status"));
    m_make->setObjectName(QStringLiteral("pushButton_make"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("pushButton_close"));

    // Each item's data holds the target kind as an int, which updatePreview and onMake read back
    // through currentData().toInt().
    m_target->addItem(tr("GeoPackage file"), int(VTQgisTableTarget::GeoPackage));
    m_target->addItem(tr("PostgreSQL schema"), int(VTQgisTableTarget::PostgreSQL));
    // Only PostgreSQL connections are kept, appended to m_connections and the combo in the same
    // order, so the combo's index selects the matching entry in onMake.
    for (const VTQgisSavedConnection& connection : savedConnections()) {
        if (connection.provider == QLatin1String("postgres")) {
            m_connections << connection;
            m_connection->addItem(connection.name);
        }
    }
    // The coordinate system starts as the project's.
    m_crs->setCrs(QgsProject::instance()->crs());
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(tr("Make in"), m_target);
    auto* file = new QHBoxLayout;
    file->addWidget(m_geoPackage);
    file->addWidget(m_browse);
    form->addRow(tr("GeoPackage"), file);
    form->addRow(tr("Connection"), m_connection);
    form->addRow(tr("Schema"), m_schema);
    form->addRow(tr("Coordinate system"), m_crs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_make);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("What will be made:"), this));
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(680, 520);

    // Each input rewires to updatePreview, so the preview and the Make button always follow the
    // current fields.
    connect(m_target, qOverload<int>(&QComboBox::currentIndexChanged), this, &VTQgisMakeTablesDialog::updatePreview);
    connect(m_connection, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VTQgisMakeTablesDialog::updatePreview);
    connect(m_geoPackage, &QLineEdit::textChanged, this, &VTQgisMakeTablesDialog::updatePreview);
    connect(m_schema, &QLineEdit::textChanged, this, &VTQgisMakeTablesDialog::updatePreview);
    connect(m_crs, &QgsProjectionSelectionWidget::crsChanged, this, &VTQgisMakeTablesDialog::updatePreview);
    connect(m_browse, &QPushButton::clicked, this, &VTQgisMakeTablesDialog::onBrowse);
    connect(m_make, &QPushButton::clicked, this, &VTQgisMakeTablesDialog::onMake);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial enabled states and preview text before the dialog is shown.
    updatePreview();
}

void VTQgisMakeTablesDialog::updatePreview()
{
    const bool postgres = m_target->currentData().toInt() == VTQgisTableTarget::PostgreSQL;
    // While busy every input is disabled; otherwise only the fields of the chosen target are
    // enabled.
    m_geoPackage->setEnabled(!postgres && !m_busy);
    m_browse->setEnabled(!postgres && !m_busy);
    m_connection->setEnabled(postgres && !m_busy);
    m_schema->setEnabled(postgres && !m_busy);
    const QgsCoordinateReferenceSystem crs = m_crs->crs();
    QString text;
    // Conflicting tables are listed first. In the PostgreSQL preview they get a "-- " prefix, so
    // they read as SQL comments above the DDL.
    for (const VTNewTable& table : qAsConst(m_tables)) {
        if (!table.conflict.isEmpty())
            text += (postgres ? QStringLiteral("-- ") : QString()) + table.conflict + QLatin1Char('\n');
    }
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    if (postgres)
        text += postgresDdl(m_tables, m_schema->text().trimmed(), int(crs.postgisSrid()));
    else
        text += geoPackageOutline(m_tables, QDir::toNativeSeparators(m_geoPackage->text().trimmed()), crs);
    m_preview->setPlainText(text);
    // Making needs a valid CRS and the chosen target's fields. For example, PostgreSQL with no
    // saved postgres connection leaves currentIndex at -1, so Make stays disabled.
    const bool ready = crs.isValid() && (postgres ? m_connection->currentIndex() >= 0 && !m_schema->text().trimmed().isEmpty()
                                                  : !m_geoPackage->text().trimmed().isEmpty());
    // At least one table must be free of conflict. After a success m_tables is empty, any_of gives
    // false, and Make stays disabled.
    m_make->setEnabled(ready && !m_busy
                       && std::any_of(m_tables.cbegin(), m_tables.cend(),
                                      [](const VTNewTable& table) { return table.conflict.isEmpty(); }));
}

// Clears m_busy first, so the updatePreview calls below re-enable the inputs.
void VTQgisMakeTablesDialog::showOutcome(const QString& error, const QStringList& names,
                                         const QStringList& unopened)
{
    m_busy = false;
    // On error m_tables is kept, so the user can change the target and try again.
    if (!error.isEmpty()) {
        m_status->setText(tr("Nothing was made: %1").arg(error));
        updatePreview();
        emit tablesMade(false);
        return;
    }
    // Made once, the tables are not offered again.
    m_tables.clear();
    QString text = tr("Made and added to the project: %1.").arg(names.join(QStringLiteral(", ")));
    if (!unopened.isEmpty())
        text += QLatin1Char(' ') + tr("Made, but QGIS could not open: %1.").arg(unopened.join(QStringLiteral(", ")));
    m_status->setText(text);
    updatePreview();
    emit tablesMade(true);
}

void VTQgisMakeTablesDialog::onBrowse()
{
    // An existing file can be picked without an overwrite prompt.
    QString file = QFileDialog::getSaveFileName(this, tr("GeoPackage for the tables"), m_geoPackage->text(),
                                                tr("GeoPackage (*.gpkg)"), nullptr,
                                                QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    // The extension is added when missing: "roads" becomes "roads.gpkg", while "roads.GPKG" is
    // kept as it is.
    if (!file.endsWith(QLatin1String(".gpkg"), Qt::CaseInsensitive))
        file += QStringLiteral(".gpkg");
    m_geoPackage->setText(file);
}

void VTQgisMakeTablesDialog::onMake()
{
    VTQgisTableTarget target;
    target.kind = VTQgisTableTarget::Kind(m_target->currentData().toInt());
    target.path = m_geoPackage->text().trimmed();
    // A connection is set only for a PostgreSQL target with a selected entry; the path and schema
    // are filled whatever the kind.
    if (target.kind == VTQgisTableTarget::PostgreSQL && m_connection->currentIndex() >= 0)
        target.connection = m_connections.value(m_connection->currentIndex());
    target.schema = m_schema->text().trimmed();
    target.crs = m_crs->crs();
    // Set before updatePreview, so inputs and Make are disabled and a second run cannot start
    // while this one works.
    m_busy = true;
    updatePreview();
    m_status->setText(tr("Making the tables..."));
    // The database may take its time; the dialog stays responsive meanwhile.
    // The watcher outlives a dialog closed meanwhile: tables made are still
    // added to the project, as the user asked for them.
    auto* watcher = new QFutureWatcher<VTQgisMadeTables>();
    // The QPointer becomes null if the dialog is deleted, which the handler checks before
    // reporting.
    QPointer<VTQgisMakeTablesDialog> dialog(this);
    // The context object is the project, not the dialog, so the handler still runs after the
    // dialog is gone.
    connect(watcher, &QFutureWatcher<VTQgisMadeTables>::finished, QgsProject::instance(), [dialog, watcher]() {
        const VTQgisMadeTables made = watcher->result();
        watcher->deleteLater();
        QStringList names;
        QStringList unopened;
        for (QgsVectorLayer* layer : made.layers) {
            // A layer QGIS could not open is named in the report and deleted here, since no
            // project takes it; valid layers are handed to the project.
            if (!layer->isValid()) {
                unopened << layer->name();
                delete layer;
                continue;
            }
            names << layer->name();
            QgsProject::instance()->addMapLayer(layer);
        }
        if (dialog)
            dialog->showOutcome(made.error, names, unopened);
    });
    // QtConcurrent::run stores copies of m_tables and target, so the worker does not read the
    // dialog's members while it runs.
    watcher->setFuture(QtConcurrent::run(makeNewTables, m_tables, target));
}
