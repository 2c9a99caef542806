#pragma once

#include <qgisplugin.h>

#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QgisInterface;
class VTCatalogueOptionsFactory;
class VTControlSymbolicMapping;
class VTPluginMessages;
class VTQgisHost;

/// The QGIS plug-in: docks the symbolic-mapping panel in QGIS's main window
/// over the host library for QGIS, with a Plugins menu entry that shows and
/// hides it. QGIS may unload it and load it again while running.
class VTSymbolicMappingPlugin : public QObject, public QgisPlugin
{
    Q_OBJECT

public:
    explicit VTSymbolicMappingPlugin(QgisInterface* iface);
    ~VTSymbolicMappingPlugin() override;

    /// Creates the host, the panel and the menu entry.
    void initGui() override;
    /// Takes back everything initGui() added; the plug-in object itself is
    /// deleted by the next turn of the event loop.
    void unload() override;

    static const QString sName;
    static const QString sDescription;
    static const QString sCategory;
    static const QString sVersion;
    static const QString sIcon;

private:
    Q_DISABLE_COPY(VTSymbolicMappingPlugin)

    void createPanel();
    void createMenuEntry();
    void createSettingsEntry();
    void tearDown();

    QgisInterface* m_iface = nullptr;
    std::unique_ptr<VTPluginMessages> m_messages;
    std::unique_ptr<VTQgisHost> m_host;
    std::unique_ptr<VTCatalogueOptionsFactory> m_optionsFactory;
    QPointer<VTControlSymbolicMapping> m_panel;
    QPointer<QAction> m_action;
    QPointer<QAction> m_settingsAction;
    QPointer<QAction> m_checkAction;
};
