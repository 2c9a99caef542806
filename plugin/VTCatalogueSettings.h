#pragma once

#include "VTApplication.h"

#include <QDialog>
#include <QList>

#include <memory>

class QListWidgetItem;
class VTControlSymbolicMapping;

namespace Ui {
class VTCatalogueSettingsBase;
} // namespace Ui

/// Plugins ▸ Symbolic mapping ▸ Settings…: the further template catalogues
/// in their order (folders and PostgreSQL catalogues of the user's saved
/// connections) and the one that receives new templates. It starts from
/// what QGIS's settings give now, an administrator's preset included; OK
/// saves the list as the user's own. The same widget is the plug-in's page
/// in Settings ▸ Options (embedded()), where the Options dialog's OK saves.
class VTCatalogueSettings : public QDialog
{
    Q_OBJECT

public:
    explicit VTCatalogueSettings(QWidget* parent = nullptr);
    ~VTCatalogueSettings() override;

    /// The catalogues as the dialog shows them.
    QList<VTCatalogueSource> catalogues() const;

    /// Runs the dialog modally; after OK the panel rebuilds its catalogue.
    static void edit(QWidget* parent, VTControlSymbolicMapping* panel);

    /// The dialog as a page of another dialog: a plain child widget of
    /// `parent`, without buttons of its own.
    static VTCatalogueSettings* embedded(QWidget* parent);

    /// Saves the list as the user's own.
    void save();
    /// Has the panel take its catalogues anew after a save.
    static void reloadPanel(VTControlSymbolicMapping* panel);

public slots:
    void accept() override;

private slots:
    void onAddFolder();
    void onAddPostgres();
    void onRemove();
    void onMoveUp();
    void onMoveDown();
    void onReceiverChanged(int index);
    void onCurrentRowChanged(int row);

private:
    Q_DISABLE_COPY(VTCatalogueSettings)

    void addSource(const VTCatalogueSource& source);
    void moveCurrent(int by);
    void fillReceivers();
    QListWidgetItem* findSource(const VTCatalogueSource& source) const;

    std::unique_ptr<Ui::VTCatalogueSettingsBase> ui;
};
