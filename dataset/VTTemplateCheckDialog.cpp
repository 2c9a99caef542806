/*
 * Shows a check's findings in a read-only four-column table behind a sort-and-filter proxy, so
 * copying and saving take the rows exactly as the user currently sees them. The constructor fills
 * the source model once from the result and keeps a copy of its new tables. The filter box, copy,
 * save and make-tables buttons each work on that state through their own slot. Copy gives
 * tab-separated text without quoting, while save writes quoted comma-separated UTF-8 and remembers
 * the chosen path in the settings file.
 */
#include "VTTemplateCheckDialog.h"
#include "ui_VTTemplateCheckDialogBase.h"

#include "VTApplication.h"

#include <QApplication>
#include <QDir>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Settings key for the last saved CSV path. It is read as the save dialog's starting point and
// written only after a save succeeds.
const QString ExportKey = QStringLiteral("history/lastCheckExportPath");

// A field of a CSV line, quoted when it holds a separator, a quote or a line break.
QString csvField(const QString& text)
{
    // Text without a comma, quote, CR or LF passes through as it is, so most fields stay unquoted.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled and the whole field is wrapped: say "hi", ok becomes "say ""hi"",
    // ok".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// The proxy sits between the model and the view, so sorting and filtering never reorder or drop
// rows of m_findings itself.
VTTemplateCheckDialog::VTTemplateCheckDialog(const VTTemplateCheck::Result& result, QWidget* parent)
    : QDialog(parent), ui(new Ui::VTTemplateCheckDialogBase), m_findings(new QStandardItemModel(0, 4, this)),
      m_shown(new QSortFilterProxyModel(this)), m_newTables(result.newTables)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    m_findings->setHorizontalHeaderLabels({tr("Class"), tr("Layer"), tr("Problem"), tr("Why")});
    const QList<VTCheckFinding>& findings = result.findings;
    for (const VTCheckFinding& finding : findings) {
        QList<QStandardItem*> row{new QStandardItem(finding.classText), new QStandardItem(finding.layer),
                                  new QStandardItem(VTCheckFinding::problemName(finding.problem)),
                                  new QStandardItem(finding.reason)};
        for (QStandardItem* cell : row) {
            cell->setEditable(false);
            // The tooltip carries the full text, so a long reason cut off by the column width can
            // still be read.
            cell->setToolTip(cell->text());
        }
        m_findings->appendRow(row);
    }
    m_shown->setSourceModel(m_findings);
    // A key column of -1 makes the filter match text in any of the four columns.
    m_shown->setFilterKeyColumn(-1);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_shown->setSortCaseSensitivity(Qt::CaseInsensitive);
    ui->tableView_findings->setModel(m_shown);
    // The tree's order first; a click on a header sorts.
    ui->tableView_findings->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    ui->tableView_findings->setSortingEnabled(true);
    ui->tableView_findings->resizeColumnsToContents();
    // The counts come from the result, not the table, so a filter typed later does not change the
    // summary.
    ui->label_summary->setText(
        findings.isEmpty() ? tr("%1 classes checked against %2 layers: no problem found.").arg(result.classes).arg(result.layers)
                           : tr("%1 classes checked against %2 layers: %3 problems found.")
                                 .arg(result.classes)
                                 .arg(result.layers)
                                 .arg(findings.size()));
    connect(ui->lineEdit_filter, &QLineEdit::textChanged, this, &VTTemplateCheckDialog::onFilterChanged);
    connect(ui->pushButton_copy, &QPushButton::clicked, this, &VTTemplateCheckDialog::onCopy);
    connect(ui->pushButton_save, &QPushButton::clicked, this, &VTTemplateCheckDialog::onSave);
    // The button appears only when at least one new table has an empty conflict and the
    // application reports that it can make tables. With no such table there is nothing for it to
    // do.
    const bool somethingToMake = std::any_of(m_newTables.cbegin(), m_newTables.cend(),
                                             [](const VTNewTable& table) { return table.conflict.isEmpty(); });
    ui->pushButton_makeTables->setVisible(somethingToMake && VTApplication::canMakeTables());
    connect(ui->pushButton_makeTables, &QPushButton::clicked, this, &VTTemplateCheckDialog::onMakeTables);
    connect(ui->pushButton_close, &QPushButton::clicked, this, &QDialog::accept);
}

VTTemplateCheckDialog::~VTTemplateCheckDialog() { delete ui; }

// A fixed string is matched literally, so characters such as * or [ in the filter are not treated
// as patterns.
void VTTemplateCheckDialog::onFilterChanged(const QString& text) { m_shown->setFilterFixedString(text); }

// Reads through the proxy, so hidden rows are left out and the current sort order is kept. The
// header line comes first, and every line, including the last, ends with a newline.
QString VTTemplateCheckDialog::shownRows(QChar separator, bool quote) const
{
    QStringList lines;
    QStringList header;
    for (int column = 0; column < m_shown->columnCount(); ++column)
        header << m_shown->headerData(column, Qt::Horizontal).toString();
    const auto field = [quote](const QString& text) { return quote ? csvField(text) : text; };
    QStringList fields;
    for (const QString& name : header)
        fields << field(name);
    lines << fields.join(separator);
    for (int row = 0; row < m_shown->rowCount(); ++row) {
        fields.clear();
        for (int column = 0; column < m_shown->columnCount(); ++column)
            fields << field(m_shown->index(row, column).data().toString());
        lines << fields.join(separator);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString VTTemplateCheckDialog::shownAsCsv() const { return shownRows(QLatin1Char(','), true); }

// Tab-separated, as spreadsheets take a paste.
void VTTemplateCheckDialog::onCopy() { QApplication::clipboard()->setText(shownRows(QLatin1Char('\t'), false)); }

// Passes the whole copied list, including tables that carry a conflict.
void VTTemplateCheckDialog::onMakeTables() { VTApplication::makeTables(this, m_newTables); }

void VTTemplateCheckDialog::onSave()
{
    QSettings settings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
    // The Qt dialog is forced instead of the native one, and it starts at the last saved path, if
    // any.
    QString file = QFileDialog::getSaveFileName(this, tr("Save check as CSV"), settings.value(ExportKey).toString(),
                                                QStringLiteral("*.csv"), nullptr, QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    // A name typed without the extension gets it: check becomes check.csv, while a.CSV is kept as
    // it is.
    if (!file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        file += QStringLiteral(".csv");
    QSaveFile out(file);
    const QByteArray bytes = shownAsCsv().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves any existing file untouched and shows a
    // warning.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        QMessageBox::warning(this, tr("Save check as CSV"),
                             tr("The check could not be saved to %1: %2")
                                 .arg(QDir::toNativeSeparators(file), out.errorString()),
                             QMessageBox::Close);
        return;
    }
    settings.setValue(ExportKey, QFileInfo(file).absoluteFilePath());
}
