#pragma once

#include "PanelAccess.h"
#include "VTControlSymbolicMapping.h"
#include "VTSymbolicManager.h"
#include "VTTemplateStore.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <initializer_list>
#include <optional>

/// The template manager on a panel's catalogue, as the panel's Management
/// command opens it.
class PanelManager : public VTSymbolicManager
{
public:
    PanelManager(const QString& templatePath, VTControlSymbolicMapping* panel, VTMapInfoProvider* provider = nullptr)
        : VTSymbolicManager(PanelAccess(panel).store(), provider, templatePath, panel)
    {
    }
};

/// Lets tests read and drive the template manager's private state and
/// operations. Form widgets are looked up by object name, so tests need not
/// see the generated form header.
struct VTSymbolicManagerTestAccess
{
    explicit VTSymbolicManagerTestAccess(VTSymbolicManager* manager) : m(manager) {}
    VTSymbolicManager* m;

    QStandardItemModel*& model() const { return m->m_model; }
    VTTemplateStore* store() const { return m->m_store; }
    QString& templatePath() const { return m->m_templatePath; }
    QString& symbolDb() const { return m->m_symbolDb; }
    bool& modified() const { return m->m_modified; }

    template <typename T = QWidget>
    T* widget(const QString& objectName) const
    {
        return m->findChild<T*>(objectName);
    }
    QTreeView* treeView() const { return widget<QTreeView>(QStringLiteral("treeView")); }
    QToolBar* toolbar() const { return widget<QToolBar>(QStringLiteral("toolbar")); }
    QLineEdit* lineEdit() const { return widget<QLineEdit>(QStringLiteral("lineEdit")); }
    QPushButton* pushButton(const QString& suffix) const
    {
        return widget<QPushButton>(QStringLiteral("pushButton_") + suffix);
    }
    QPushButton* okButton() const { return pushButton(QStringLiteral("ok")); }
    QPushButton* cancelButton() const { return pushButton(QStringLiteral("cancel")); }
    QPushButton* datasetButton() const { return pushButton(QStringLiteral("dataset")); }
    QPushButton* symbolDbButton() const { return pushButton(QStringLiteral("symbolDb")); }
    QScrollArea* scrollArea() const { return widget<QScrollArea>(QStringLiteral("scrollArea")); }
    /// "feature", "stored" or "attribute".
    QToolButton* sectionButton(const QString& suffix) const
    {
        return widget<QToolButton>(QStringLiteral("toolButton_") + suffix);
    }
    QTableWidget* table(const QString& suffix) const
    {
        return widget<QTableWidget>(QStringLiteral("tableWidget_") + suffix);
    }
    QTableWidget* featureTable() const { return table(QStringLiteral("feature")); }
    QTableWidget* storedTable() const { return table(QStringLiteral("stored")); }
    QTableWidget* attributeTable() const { return table(QStringLiteral("attribute")); }
    /// An action of the form by object name ("actionNew_root_node", ...).
    QAction* action(const QString& objectName) const { return m->findChild<QAction*>(objectName); }

    /// The node at a path of rows from the top level (e.g. {0, 1}: second child of the first node).
    QStandardItem* node(std::initializer_list<int> rows) const
    {
        QStandardItem* item = m->m_model->invisibleRootItem();
        for (int row : rows) {
            item = item ? item->child(row) : nullptr;
        }
        return item == m->m_model->invisibleRootItem() ? nullptr : item;
    }
    /// Makes the node current in the tree and fills the tables from it, as the panel does.
    void select(QStandardItem* item) const
    {
        const QModelIndex index = item ? item->index() : QModelIndex();
        m->getTreeView()->setCurrentIndex(index);
        m->showFeature(index);
    }

    // Private operations.
    void loadTemplate() const { m->loadTemplate(); }
    void loadFeatureSettings(QStandardItem* item) const { m->loadFeatureSettings(item); }
    void fillAttributeTable(const QList<VTSymbolicField>& fields, const QString& renderField) const
    {
        m->fillAttributeTable(fields, renderField);
    }
    void clearFeatureSettings() const { m->clearFeatureSettings(); }
    void applyFeatureCells() const { m->applyFeatureCells(); }
    QStandardItem* currentNode() const { return m->currentNode(); }
    QString nextFeatureCode(const QString& prefix, QStandardItem* parent) const
    {
        return m->nextFeatureCode(prefix, parent);
    }
    QStandardItem* newNode(const QString& code) const { return m->newNode(code); }
    /// Saves and waits for the answer, as a user who waits would.
    bool saveTemplate() const
    {
        std::optional<VTResult> told;
        m->saveTemplate([&told](const VTResult& result) { told = result; });
        (void)QTest::qWaitFor([&told] { return told.has_value(); }, 60000);
        return told && told->done();
    }
    /// Starts a save; then hears what came of it, whenever that is.
    void startSave(const std::function<void(const VTResult&)>& then) const { m->saveTemplate(then); }

    // Private slots, called directly.
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous) const
    {
        m->onCurrentChanged(current, previous);
    }
    void onDown() const { m->onDown(); }
    void onUp() const { m->onUp(); }
    void onNewRootNode() const { m->onNewRootNode(); }
    void onInsertNode() const { m->onInsertNode(); }
    void onNewChildNode() const { m->onNewChildNode(); }
    void onDeleteNode() const { m->onDeleteNode(); }
    void onOk() const { m->onOk(); }
    void onCancel() const { m->onCancel(); }
    void onFeatureCellChanged(int row, int column) const { m->onFeatureCellChanged(row, column); }
    void onAttributeCellChanged(int row, int column) const { m->onAttributeCellChanged(row, column); }
    void onExportTemplate() const { m->onExportTemplate(); }
    void onImportTemplate() const { m->onImportTemplate(); }
    void onNewTemplate() const { m->onNewTemplate(); }
    void onTemplateNameChanged(const QString& text) const { m->onTemplateNameChanged(text); }
    void onItemChanged(QStandardItem* item) const { m->onItemChanged(item); }
    void onDataset() const { m->onDataset(); }
    void onSymbolDb() const { m->onSymbolDb(); }
};
