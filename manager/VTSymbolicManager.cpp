#include "VTSymbolicManager.h"
#include "ui_VTSymbolicManagerBase.h"

#include "VTApplication.h"
#include "VTLogging.h"
#include "VTTemplateStore.h"
#include "VTTemplateXml.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QSettings>
#include <QSplitter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <utility>

namespace {

// The name field shows at least this many average characters of the name.
constexpr int NameFieldCharacters = 20;

const QString SizeKey = QStringLiteral("history/templateManagerSize");
const QString SplitKey = QStringLiteral("history/templateManagerSplit");

QSettings hostSettings() { return QSettings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat); }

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

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    m_model = new QStandardItemModel(this);
    ui->treeView->setModel(m_model);

    loadTemplate();
    // Wired only now so that filling the name field and the tables while
    // loading never counts as an edit.
    setupConnections();
    ui->treeView->setFocus(Qt::OtherFocusReason);
}

VTSymbolicManager::~VTSymbolicManager() { delete ui; }

// The texts set the columns' least widths: the name row takes what its label,
// its buttons and a readable name field need, and the toolbar folds the
// actions it has no room for into its extension button rather than widening
// the tree's column.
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

// The designed size, or wider when the settings' texts and the tree's item
// texts need it: the tree gets the width its longest item needs with every
// group open, the settings the rest.
void VTSymbolicManager::fitSize()
{
    layout()->activate();
    const QMargins margins = layout()->contentsMargins();
    const int tree = qMax(treeWidthForTexts(), ui->treeColumn->minimumSizeHint().width());
    const int settings = ui->settingsColumn->minimumSizeHint().width();
    const int needed = margins.left() + tree + ui->splitter->handleWidth() + settings + margins.right();
    resize(QSize(qMax(width(), needed), height()).expandedTo(minimumSizeHint()));
    layout()->activate();
    ui->splitter->setSizes({tree, ui->splitter->width() - ui->splitter->handleWidth() - tree});
}

// A layout counts only the widgets that are shown, so the dialog learns the
// least widths of its columns when it is first shown.
void VTSymbolicManager::showEvent(QShowEvent* event)
{
    if (!m_sized) {
        m_sized = true;
        if (!restoreSize())
            fitSize();
    }
    QDialog::showEvent(event);
}

// What the user left the dialog at; false when there is nothing to restore.
bool VTSymbolicManager::restoreSize()
{
    const QSettings settings = hostSettings();
    const QSize remembered = settings.value(SizeKey).toSize();
    if (!remembered.isValid())
        return false;
    resize(remembered.expandedTo(minimumSizeHint()));
    ui->splitter->restoreState(settings.value(SplitKey).toByteArray());
    return true;
}

void VTSymbolicManager::done(int result)
{
    QSettings settings = hostSettings();
    settings.setValue(SizeKey, size());
    settings.setValue(SplitKey, ui->splitter->saveState());
    QDialog::done(result);
}

// Indentation, check box, icon and text of the widest item, as the tree
// would show it with every group open, plus the tree's frame and a
// vertical scroll bar.
int VTSymbolicManager::treeWidthForTexts() const
{
    const QTreeView* tree = ui->treeView;
    QStyleOptionViewItem option;
    option.initFrom(tree);
    const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(icon, icon);
    int widest = 0;
    QList<std::pair<QModelIndex, int>> pending{{QModelIndex(), tree->rootIsDecorated() ? 0 : -1}};
    while (!pending.isEmpty()) {
        const auto [parent, depth] = pending.takeLast();
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            const int indent = tree->indentation() * (depth + 1);
            widest = qMax(widest, indent + tree->itemDelegate()->sizeHint(option, index).width());
            pending.append({index, depth + 1});
        }
    }
    const int scrollBar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    return widest + 2 * tree->frameWidth() + scrollBar;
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
    if (info.name.isEmpty() && !error.nameless) {
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Template manager cannot read %1: %2")
                                             .arg(logPath(m_templatePath), error.toString());
        m_openError = error;
    } else if (info.name.isEmpty()) {
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Template manager opens %1 without a template name: %2")
                                             .arg(logPath(m_templatePath), error.toString());
    }
    m_openedClasses = countNodes(m_model);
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
