#pragma once

#include <qgsoptionswidgetfactory.h>

#include <QPointer>

class VTCatalogueSettings;
class VTControlSymbolicMapping;

/// Settings ▸ Options ▸ Symbolic mapping: the catalogue settings of
/// Plugins ▸ Symbolic mapping ▸ Settings…, the same widget, saved by the
/// Options dialog's OK.
class VTCatalogueOptionsPage : public QgsOptionsPageWidget
{
    Q_OBJECT

public:
    VTCatalogueOptionsPage(VTControlSymbolicMapping* panel, QWidget* parent);

    /// The settings widget the page shows.
    VTCatalogueSettings* settings() const { return m_settings; }

    void apply() override;

private:
    VTCatalogueSettings* m_settings;
    QPointer<VTControlSymbolicMapping> m_panel;
};

/// Gives QGIS's Options dialog the page each time it opens.
class VTCatalogueOptionsFactory : public QgsOptionsWidgetFactory
{
    Q_OBJECT

public:
    /// panel: whom a save has list the catalogues anew; may go first.
    VTCatalogueOptionsFactory(const QString& title, const QIcon& icon, VTControlSymbolicMapping* panel);

    QgsOptionsPageWidget* createWidget(QWidget* parent = nullptr) const override;

private:
    QPointer<VTControlSymbolicMapping> m_panel;
};
