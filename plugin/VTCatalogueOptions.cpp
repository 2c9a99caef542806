/*
 * Wraps the catalogue settings widget as a page of the QGIS Options dialog, with a fresh page made
 * for each opening. The page's apply saves the list and then has the panel reload its catalogues.
 * The reload is skipped once the panel is gone, because the guarded pointer then reads null.
 */
#include "VTCatalogueOptions.h"

#include "VTCatalogueSettings.h"
#include "VTControlSymbolicMapping.h"

#include <QVBoxLayout>

VTCatalogueOptionsPage::VTCatalogueOptionsPage(VTControlSymbolicMapping* panel, QWidget* parent)
    : QgsOptionsPageWidget(parent)
    , m_settings(VTCatalogueSettings::embedded(this))
    , m_panel(panel)
{
    setObjectName(QStringLiteral("VTSymbolicMappingOptionsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_settings);
}

void VTCatalogueOptionsPage::apply()
{
    m_settings->save();
    VTCatalogueSettings::reloadPanel(m_panel);
}

VTCatalogueOptionsFactory::VTCatalogueOptionsFactory(const QString& title, const QIcon& icon,
                                                     VTControlSymbolicMapping* panel)
    : QgsOptionsWidgetFactory(title, icon)
    , m_panel(panel)
{
}

QgsOptionsPageWidget* VTCatalogueOptionsFactory::createWidget(QWidget* parent) const
{
    return new VTCatalogueOptionsPage(m_panel, parent);
}
