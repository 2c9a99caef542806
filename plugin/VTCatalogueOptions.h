#pragma once

#include <qgsoptionswidgetfactory.h>

#include <QPointer>

class VTCatalogueSettings;

/// Settings ▸ Options ▸ Symbolic mapping: the catalogue settings of
/// Plugins ▸ Symbolic mapping ▸ Settings…, the same widget, saved by the
/// Options dialog's OK.
class VTCatalogueOptionsPage : public QgsOptionsPageWidget
{
    Q_OBJECT

public:
    VTCatalogueOptionsPage(QObject* panel, QWidget* parent);

    /// The settings widget the page shows.
    VTCatalogueSettings* settings() const { return m_settings; }

    void apply() override;

private:
    VTCatalogueSettings* m_settings;
    QPointer<QObject> m_panel;
};

/// Gives QGIS's Options dialog the page each time it opens.
class VTCatalogueOptionsFactory : public QgsOptionsWidgetFactory
{
    Q_OBJECT

public:
    /// panel: whom a save has list the catalogues anew; may go first.
    VTCatalogueOptionsFactory(const QString& title, const QIcon& icon, QObject* panel);

    QgsOptionsPageWidget* createWidget(QWidget* parent = nullptr) const override;

private:
    QPointer<QObject> m_panel;
};
