#include "VTSymbolicManager.h"
#include "ui_VTSymbolicManagerBase.h"

#include "VTLogging.h"
#include "VTTemplateStore.h"
#include "VTTemplateXml.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

namespace {

// The name field shows at least this many average characters of the name.
constexpr int NameFieldCharacters = 20;

} // namespace

VTSymbolicManager::VTSymbolicManager(VTTemplateStore* store, VTMapInfoProvider* provider, const QString& templatePath,
                                     QWidget* parent)
    : QDialog(parent, Qt::WindowFlags()),
      ui(new Ui::VTSymbolicManagerBase),
      m_store(store),
      m_provider(provider),
      m_templatePath(templatePath)
{
    ui->setupUi(this);
    ui->lineEdit->setPlaceholderText(tr("Cannot be empty"));
    fitTexts();

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setFixedSize(size());

    m_model = new QStandardItemModel(this);
    ui->treeView->setModel(m_model);

    loadTemplate();
    // Wired only now so that filling the name field and the tables while
    // loading never counts as an edit.
    setupConnections();
    ui->treeView->setFocus(Qt::OtherFocusReason);
}

VTSymbolicManager::~VTSymbolicManager() { delete ui; }

// The dialog keeps one fixed size in every language and at every font size,
// so its texts decide how the width is shared: the name row takes what its
// label, its buttons and a readable name field need, the tree column keeps
// the rest, and the toolbar folds the actions it has no room for into its
// extension button rather than cutting the row's texts.
void VTSymbolicManager::fitTexts()
{
    ui->label->setWordWrap(true);
    // QLineEdit's size hint is 17 'x' wide plus its frame and margins; the
    // text cursor after the last character needs room of its own.
    const QFontMetrics metrics(ui->lineEdit->font());
    const int frame = ui->lineEdit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int cursor = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, ui->lineEdit);
    ui->lineEdit->setMinimumWidth(NameFieldCharacters * metrics.averageCharWidth() + frame + cursor);
    ui->toolbar->setMinimumWidth(ui->toolbar->minimumSizeHint().width());
}

QTreeView* VTSymbolicManager::getTreeView() const { return ui->treeView; }

void VTSymbolicManager::showFeature(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (QStandardItem* item = m_model->itemFromIndex(index))
        loadFeatureSettings(item);
}

void VTSymbolicManager::preselect(const QString& text)
{
    const QList<QStandardItem*> matches = m_model->findItems(text, Qt::MatchFixedString | Qt::MatchRecursive, 0);
    if (matches.isEmpty())
        return;
    const QModelIndex start = matches.first()->index();
    ui->treeView->setCurrentIndex(start);
    showFeature(start);
}

void VTSymbolicManager::preselectFirst()
{
    const QModelIndex start = m_model->index(0, 0);
    ui->treeView->setCurrentIndex(start);
    showFeature(start);
}

void VTSymbolicManager::loadTemplate()
{
    if (!m_store)
        return;
    ui->treeView->setUniformRowHeights(true);
    TemplateReadError error;
    const TemplateInfo info = m_store->read(m_model, m_templatePath, true, &error, &m_openedVersion);
    if (info.name.isEmpty())
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Template manager opens %1 without a template name: %2")
                                             .arg(logPath(m_templatePath), error.toString());
    ui->lineEdit->setText(info.name);
    m_symbolDb = info.symbolDb;
    createFixedCells();
}

void VTSymbolicManager::setupConnections()
{
    connect(m_model, SIGNAL(itemChanged(QStandardItem*)), this, SLOT(onItemChanged(QStandardItem*)));
    connect(ui->pushButton_ok, SIGNAL(clicked(bool)), this, SLOT(onOk()));
    connect(ui->pushButton_cancel, SIGNAL(clicked(bool)), this, SLOT(onCancel()));
    connect(ui->toolButton_feature, SIGNAL(clicked(bool)), this, SLOT(onToolbuttonClicked()));
    connect(ui->toolButton_stored, SIGNAL(clicked(bool)), this, SLOT(onToolbuttonClicked()));
    connect(ui->toolButton_attribute, SIGNAL(clicked(bool)), this, SLOT(onToolbuttonClicked()));
    connect(ui->treeView->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(onCurrentChanged(QModelIndex, QModelIndex)));
    connect(ui->actionDown, SIGNAL(triggered(bool)), this, SLOT(onDown()));
    connect(ui->actionUp, SIGNAL(triggered(bool)), this, SLOT(onUp()));
    connect(ui->actionNew_root_node, SIGNAL(triggered(bool)), this, SLOT(onNewRootNode()));
    connect(ui->actionInsert_node, SIGNAL(triggered(bool)), this, SLOT(onInsertNode()));
    connect(ui->actionNew_child_node, SIGNAL(triggered(bool)), this, SLOT(onNewChildNode()));
    connect(ui->actionDelete_node, SIGNAL(triggered(bool)), this, SLOT(onDeleteNode()));
    connect(ui->tableWidget_feature, SIGNAL(cellChanged(int, int)), this, SLOT(onFeatureCellChanged(int, int)));
    connect(ui->tableWidget_attribute, SIGNAL(cellChanged(int, int)), this, SLOT(onAttributeCellChanged(int, int)));
    connect(ui->actionExport_template, SIGNAL(triggered(bool)), this, SLOT(onExportTemplate()));
    connect(ui->actionImport_template, SIGNAL(triggered(bool)), this, SLOT(onImportTemplate()));
    connect(ui->actionNew_template, SIGNAL(triggered(bool)), this, SLOT(onNewTemplate()));
    connect(ui->lineEdit, SIGNAL(textChanged(QString)), this, SLOT(onTemplateNameChanged(QString)));
    connect(ui->pushButton_dataset, SIGNAL(clicked(bool)), this, SLOT(onDataset()));
    connect(ui->pushButton_symbolDb, SIGNAL(clicked(bool)), this, SLOT(onSymbolDb()));
}
