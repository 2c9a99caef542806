#pragma once

#include "vtcontrolsymbolicmapping_export.h"

#include "TemplateInfo.h"

#include <QDockWidget>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPixmap>
#include <QString>

class QAction;
class QPoint;
class QStandardItem;
class QStandardItemModel;
class VTFeatureFinder;
class VTMapInfoProvider;
class VTSymbolicFeature;
class VTSymbolicManager;
class VTTemplateRegistry;

namespace VTObjects {
class GXFeatureLayer;
class GXMatchToSymbolsRender;
class GXStyleDB;
template <class T>
class GXRefPtr;
} // namespace VTObjects

namespace Ui {
class VTControlSymbolicMappingBase;
}

/// Dock panel for symbolic mapping: lists the feature classes of a template,
/// shows their symbols, and prepares the host's map and capture tool for the
/// class the user picks.
class VTCONTROLSYMBOLICMAPPING_EXPORT VTControlSymbolicMapping : public QDockWidget
{
    Q_OBJECT
    friend class VTSymbolicManager;

public:
    /// Builds the panel and opens the template whose name sorts first.
    /// provider may be null; it is kept, never deleted, and not called here.
    VTControlSymbolicMapping(VTMapInfoProvider* provider, QWidget* parent);
    ~VTControlSymbolicMapping() override;

private slots:
    void onFind();
    void resetFindPos();
    void onTreeViewDoubleClicked(QModelIndex index);
    void onContextMenuRequested(QPoint pos);
    void onTemplateTriggered(QAction* action);
    void onImportTemplate();
    void onNewTemplate();
    void onDeleteTemplate();
    void onManagementTemplate();
    void onVisibilityChanged(bool visible);
    void onCurrentChanged(QModelIndex current, QModelIndex previous);
    void onStyleButtonClicked();

private:
    Q_DISABLE_COPY(VTControlSymbolicMapping)

    void initUi();
    void setupConnections();

    // Template folder and menu.
    static QString templateFolder();
    void scanTemplateFolder();
    void createTemplatesMenu();
    static QString newTemplateName(const QString& folder);

    // Template files.
    TemplateInfo readXml(QStandardItemModel* model, const QString& path, bool checkable);
    bool writeXml(QStandardItemModel* model, const TemplateInfo& info, const QString& path);

    // Symbol palette and mapping.
    QString openSymbolDbName() const;
    void removePalette();
    void connectPaletteToTree();
    QPixmap cursorQPixmap(const QString& code, const QString& name);
    static VTObjects::GXRefPtr<VTObjects::GXStyleDB> findSymbolLibrary(const QString& name);
    static int styleTypeOf(int layerType);
    struct PaletteEntry;
    static QList<PaletteEntry> findPaletteEntries(const VTObjects::GXStyleDB& library, QStandardItem* group);
    void showPalette(const QList<PaletteEntry>& entries);
    VTObjects::GXRefPtr<VTObjects::GXMatchToSymbolsRender> prepareRenderer(VTObjects::GXFeatureLayer* layer,
                                                                           const VTSymbolicFeature& record,
                                                                           bool& changed) const;
    bool rebuildCategories(VTObjects::GXMatchToSymbolsRender* render, VTObjects::GXFeatureLayer* layer,
                           const VTSymbolicFeature& record) const;

    Ui::VTControlSymbolicMappingBase* ui;
    VTMapInfoProvider* m_mapInfoProvider;
    QMap<int, QIcon> m_geometryIcons;
    QStandardItemModel* m_model = nullptr;
    VTTemplateRegistry* m_templates = nullptr;
    VTFeatureFinder* m_finder = nullptr;
};
