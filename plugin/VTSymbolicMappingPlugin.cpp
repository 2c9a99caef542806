#include "VTSymbolicMappingPlugin.h"

#include "VTCatalogueOptions.h"
#include "VTCatalogueSettings.h"
#include "VTControlSymbolicMapping.h"
#include "VTPluginMessages.h"
#include "VTPluginPreset.h"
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
#include <QTranslator>

namespace {
const char* const kMenu = QT_TRANSLATE_NOOP("VTSymbolicMappingPlugin", "&Symbolic mapping");
const char* const kName = QT_TRANSLATE_NOOP("VTSymbolicMappingPlugin", "Symbolic mapping");
const char* const kDescription = QT_TRANSLATE_NOOP(
    "VTSymbolicMappingPlugin", "Capture features by class from a template of feature classes and their symbols");

// The language of QGIS's user interface (QGIS's locale setting is for
// numbers and dates).
QLocale interfaceLocale()
{
    const QString language = QgsApplication::instance() ? QgsApplication::instance()->translation() : QString();
    return language.isEmpty() ? QLocale() : QLocale(language);
}

// The Plugin Manager asks for the plug-in's name and description before any
// plug-in object exists, and may unload the library again: the text is taken
// from the panel library's translation without installing it.
QString inInterfaceLanguage(const char* source)
{
    for (const QString& language : interfaceLocale().uiLanguages()) {
        const QLocale candidate(language);
        if (candidate.language() == QLocale::English || candidate.language() == QLocale::C)
            break;
        QTranslator translator;
        if (translator.load(QStringLiteral("vtcontrolsymbolicmapping_") + candidate.name(), QStringLiteral(":/i18n"))) {
            const QString text = translator.translate("VTSymbolicMappingPlugin", source);
            return text.isEmpty() ? QString::fromUtf8(source) : text;
        }
    }
    return QString::fromUtf8(source);
}

} // namespace

// The plug-in's name is also the message log's tab, which stays the same
// in every language.
const QString VTSymbolicMappingPlugin::sName = QString::fromUtf8(kName);
const QString VTSymbolicMappingPlugin::sDescription = QString::fromUtf8(kDescription);
const QString VTSymbolicMappingPlugin::sCategory = QStringLiteral("Vector");
// The Plugin Manager shows it as "Installed version".
const QString VTSymbolicMappingPlugin::sVersion = QStringLiteral(VT_PLUGIN_VERSION);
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
    // The panel library's translation serves the plug-in's own texts too.
    VTControlSymbolicMapping::installTranslator(interfaceLocale());
    const QString samples = VTPluginSamples::installedFolder();
    QStringList seeded;
    if (VTPluginPreset::copySamples())
        seeded = VTPluginSamples::seedFolder(VTQgisHost::templateFolder(), samples + QStringLiteral("/template"))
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
    m_optionsFactory = std::make_unique<VTCatalogueOptionsFactory>(tr("Symbolic mapping"), QIcon(sIcon), m_panel);
    m_iface->registerOptionsWidgetFactory(m_optionsFactory.get());
}

void VTSymbolicMappingPlugin::createPanel()
{
    m_panel = new VTControlSymbolicMapping(m_host->mapInfoProvider(), m_iface->mainWindow());
    // QGIS keeps the dock's place between sessions under its object name.
    m_panel->setObjectName(QStringLiteral("VTSymbolicMappingPanel"));
    m_messages->follow(m_panel);
    // A library file changed in the style folder while QGIS runs shows in
    // the open palette at once.
    connect(m_host->styleLibraries(), &VTQgisStyleFolder::librariesChanged, m_panel,
            &VTControlSymbolicMapping::reloadPalette);
    // Before the dock shows: the panel reads the template it opens when
    // first shown.
    const QString preset = VTPluginPreset::defaultTemplate();
    if (!preset.isEmpty() && !VTPluginPreset::checkTemplate(m_panel, preset))
        QgsMessageLog::logMessage(tr("The default template \"%1\" is in no catalogue; the panel opens the first one")
                                      .arg(preset),
                                  sName, Qgis::MessageLevel::Warning);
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

    // Before anyone captures: every class of the open template against the
    // project's layers.
    m_checkAction = new QAction(tr("Check Template Against the Project…"), this);
    m_checkAction->setObjectName(QStringLiteral("mActionVTSymbolicMappingCheck"));
    connect(m_checkAction, &QAction::triggered, m_panel, &VTControlSymbolicMapping::checkTemplate);
    m_iface->addPluginToMenu(tr(kMenu), m_checkAction);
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
    if (m_optionsFactory) {
        m_iface->unregisterOptionsWidgetFactory(m_optionsFactory.get());
        m_optionsFactory.reset();
    }
    if (m_action) {
        m_iface->removePluginMenu(tr(kMenu), m_action);
        delete m_action;
    }
    if (m_settingsAction) {
        m_iface->removePluginMenu(tr(kMenu), m_settingsAction);
        delete m_settingsAction;
    }
    if (m_checkAction) {
        m_iface->removePluginMenu(tr(kMenu), m_checkAction);
        delete m_checkAction;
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

QGISEXTERN const QString* name()
{
    static QString text;
    text = inInterfaceLanguage(kName);
    return &text;
}

QGISEXTERN const QString* description()
{
    static QString text;
    text = inInterfaceLanguage(kDescription);
    return &text;
}

QGISEXTERN const QString* category() { return &VTSymbolicMappingPlugin::sCategory; }

QGISEXTERN int type() { return QgisPlugin::UI; }

QGISEXTERN const QString* version() { return &VTSymbolicMappingPlugin::sVersion; }

QGISEXTERN const QString* icon() { return &VTSymbolicMappingPlugin::sIcon; }

QGISEXTERN void unload(QgisPlugin* plugin) { delete plugin; }
