#include "VTSymbolicMappingPlugin.h"

#include "VTCatalogueSettings.h"
#include "VTControlSymbolicMapping.h"
#include "VTPluginMessages.h"
#include "VTPluginSamples.h"
#include "VTQgisHost.h"
#include "VTQgisStyleFolder.h"

#include <qgis.h>
#include <qgisinterface.h>
#include <qgsapplication.h>
#include <qgsmapcanvas.h>
#include <qgsmaptool.h>
#include <qgsmessagelog.h>
#include <qgsproject.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>

namespace {
const char* const kMenu = QT_TRANSLATE_NOOP("VTSymbolicMappingPlugin", "&Symbolic mapping");
} // namespace

const QString VTSymbolicMappingPlugin::sName = QStringLiteral("Symbolic mapping");
const QString VTSymbolicMappingPlugin::sDescription =
    QStringLiteral("Capture features by class from a template of feature classes and their symbols");
const QString VTSymbolicMappingPlugin::sCategory = QStringLiteral("Vector");
const QString VTSymbolicMappingPlugin::sVersion = QStringLiteral("Version " VT_PLUGIN_VERSION);
const QString VTSymbolicMappingPlugin::sIcon = QStringLiteral(":/vtsymbolicmapping/symbolicmapping.svg");

VTSymbolicMappingPlugin::VTSymbolicMappingPlugin(QgisInterface* iface)
    : QgisPlugin(sName, sDescription, sCategory, sVersion, QgisPlugin::UI)
    , m_iface(iface)
{
    // Should QGIS ever quit without unloading its plug-ins, the host still
    // goes while the canvas it took over is alive.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &VTSymbolicMappingPlugin::tearDown);
}

VTSymbolicMappingPlugin::~VTSymbolicMappingPlugin() { tearDown(); }

void VTSymbolicMappingPlugin::initGui()
{
    const QString samples = VTPluginSamples::installedFolder();
    const QStringList seeded =
        VTPluginSamples::seedFolder(VTQgisHost::templateFolder(), samples + QStringLiteral("/template"))
        + VTPluginSamples::seedFolder(VTQgisHost::styleFolder(), samples + QStringLiteral("/styles"));
    for (const QString& file : seeded)
        QgsMessageLog::logMessage(tr("Copied the sample %1").arg(QDir::toNativeSeparators(file)), sName,
                                  Qgis::MessageLevel::Info);

    m_messages = std::make_unique<VTPluginMessages>(sName, m_iface->messageBar());
    m_host = std::make_unique<VTQgisHost>(QgsProject::instance(), m_iface->mapCanvas(), m_iface->cadDockWidget(),
                                          m_iface);
    const int libraries = m_host->loadStyleLibraries(VTQgisHost::styleFolder());
    QgsMessageLog::logMessage(tr("Style libraries loaded from %1: %2")
                                  .arg(QDir::toNativeSeparators(VTQgisHost::styleFolder()))
                                  .arg(libraries),
                              sName, Qgis::MessageLevel::Info);
    createPanel();
    createMenuEntry();
    createSettingsEntry();
}

void VTSymbolicMappingPlugin::createPanel()
{
    // The panel speaks the language of QGIS's user interface where the
    // library has it (QGIS's locale setting is for numbers and dates).
    const QString language = QgsApplication::instance() ? QgsApplication::instance()->translation() : QString();
    VTControlSymbolicMapping::installTranslator(language.isEmpty() ? QLocale() : QLocale(language));
    m_panel = new VTControlSymbolicMapping(m_host->mapInfoProvider(), m_iface->mainWindow());
    // QGIS keeps the dock's place between sessions under its object name.
    m_panel->setObjectName(QStringLiteral("VTSymbolicMappingPanel"));
    m_messages->follow(m_panel);
    // A library file changed in the style folder while QGIS runs shows in
    // the open palette at once.
    connect(m_host->styleLibraries(), &VTQgisStyleFolder::librariesChanged, m_panel,
            &VTControlSymbolicMapping::reloadPalette);
    m_iface->addDockWidget(Qt::RightDockWidgetArea, m_panel);
}

void VTSymbolicMappingPlugin::createMenuEntry()
{
    m_action = new QAction(QIcon(sIcon), tr("Symbolic Mapping Panel"), this);
    m_action->setObjectName(QStringLiteral("mActionVTSymbolicMappingPanel"));
    m_action->setCheckable(true);
    m_action->setChecked(m_panel->isVisibleTo(m_iface->mainWindow()));
    connect(m_action, &QAction::toggled, m_panel, [this](bool on) {
        m_panel->setVisible(on);
        if (on)
            m_panel->raise();
    });
    // The dock's own action follows every way of closing or showing it (its
    // title bar, View > Panels, restored window state).
    connect(m_panel->toggleViewAction(), &QAction::toggled, m_action, &QAction::setChecked);
    m_iface->addPluginToMenu(tr(kMenu), m_action);
}

// The further catalogues; OK has the panel list their templates at once.
void VTSymbolicMappingPlugin::createSettingsEntry()
{
    m_settingsAction = new QAction(tr("Settings…"), this);
    m_settingsAction->setObjectName(QStringLiteral("mActionVTSymbolicMappingSettings"));
    connect(m_settingsAction, &QAction::triggered, this,
            [this] { VTCatalogueSettings::edit(m_iface->mainWindow(), m_panel); });
    m_iface->addPluginToMenu(tr(kMenu), m_settingsAction);
}

void VTSymbolicMappingPlugin::unload()
{
    tearDown();
    // QGIS parents a loaded plug-in to its main window and forgets it on
    // unload; deleting it here keeps repeated unload and reload from piling
    // up plug-in objects until QGIS quits.
    deleteLater();
}

// The panel goes before the host it asks, and the host before the canvas:
// the host takes back its map tool, tool and style libraries.
void VTSymbolicMappingPlugin::tearDown()
{
    if (!m_host)
        return;
    if (m_action) {
        m_iface->removePluginMenu(tr(kMenu), m_action);
        delete m_action;
    }
    if (m_settingsAction) {
        m_iface->removePluginMenu(tr(kMenu), m_settingsAction);
        delete m_settingsAction;
    }
    if (m_panel) {
        m_iface->removeDockWidget(m_panel);
        delete m_panel;
    }
    m_host.reset();
    m_messages.reset();
    // The translation lives in the panel library's resources, which QGIS may
    // unload with the plug-in.
    VTControlSymbolicMapping::installTranslator(QLocale(QLocale::English));
}

// The entry points QGIS resolves by name in a C++ plug-in library; they are
// called before any plug-in object exists.

QGISEXTERN QgisPlugin* classFactory(QgisInterface* iface) { return new VTSymbolicMappingPlugin(iface); }

QGISEXTERN const QString* name() { return &VTSymbolicMappingPlugin::sName; }

QGISEXTERN const QString* description() { return &VTSymbolicMappingPlugin::sDescription; }

QGISEXTERN const QString* category() { return &VTSymbolicMappingPlugin::sCategory; }

QGISEXTERN int type() { return QgisPlugin::UI; }

QGISEXTERN const QString* version() { return &VTSymbolicMappingPlugin::sVersion; }

QGISEXTERN const QString* icon() { return &VTSymbolicMappingPlugin::sIcon; }

QGISEXTERN void unload(QgisPlugin* plugin) { delete plugin; }
