#include "VTControlSymbolicMapping.h"

#include "GXStyle.h"
#include "VTApplication.h"
#include "VTDefaultSchema.h"
#include "VTFolderLocation.h"
#include "VTLogging.h"
#include "VTPgCatalogue.h"
#include "VTTemplateStore.h"

#include <QDir>
#include <QMutex>
#include <QPointer>
#include <QMultiMap>
#include <QSet>
#include <QWaitCondition>

#include <atomic>

// Where a catalogue's thread waits before it asks the user for a password:
// the host's main window is there once the panel first shows, and a prompt
// before it names nothing the user can see.
struct VTPromptGate
{
    QMutex mutex;
    QWaitCondition opened;
    bool open = false;
    // The panel went without ever showing: nobody is to be asked.
    bool closed = false;

    void setOpen(bool asking)
    {
        const QMutexLocker lock(&mutex);
        open = asking;
        closed = !asking;
        opened.wakeAll();
    }
    /// Whether the thread may ask now; false when the panel or the
    /// catalogue (gone) went before the panel showed.
    bool waitOpen(const std::shared_ptr<std::atomic_bool>& gone)
    {
        QMutexLocker lock(&mutex);
        while (!open && !closed && !*gone)
            opened.wait(&mutex);
        return open && !*gone;
    }
};

namespace {

QString folderKey(const QString& path)
{
    return QStringLiteral("folder:") + QDir::cleanPath(QDir(path).absolutePath());
}

// What tells one configured location from another, so that a reload keeps
// the locations that stay (and their entries) as they are.
QString keyOf(const VTCatalogueSource& source)
{
    if (source.kind == VTCatalogueSource::Folder)
        return folderKey(source.location);
    const QString schema = source.schema.isEmpty() ? vtDefaultSchema() : source.schema;
    return VTPgCatalogue::locatorPrefix() + source.location + QLatin1Char('/') + schema;
}

QString keyOf(const VTCatalogueLocation* location)
{
    if (const auto* folder = qobject_cast<const VTFolderLocation*>(location))
        return folderKey(folder->folder().path());
    // A database's connection is made anew at every reload: that is the
    // user's way to try again with what the settings say now, and a
    // connection that went bad must not outlive the user's attempt.
    return QString();
}

VTCatalogueLocation* makeLocation(const VTCatalogueSource& source, const std::shared_ptr<VTPromptGate>& gate)
{
    if (source.kind == VTCatalogueSource::Folder)
        return new VTFolderLocation(QDir(source.location).absolutePath());
    const QString connection = source.location;
    // The connection's settings are read, and an authentication
    // configuration opened (which may ask for QGIS's master password), only
    // when the catalogue is first needed.
    auto options = [connection](QString* error) { return VTApplication::postgresConnection(connection, error); };
    const QString schema = source.schema.isEmpty() ? vtDefaultSchema() : source.schema;
    const QString title = VTControlSymbolicMapping::tr("Template catalogue %1: %2").arg(connection, schema);
    // A catalogue let go by a reload before the panel showed never asks.
    const auto gone = std::make_shared<std::atomic_bool>(false);
    auto credentials = [title, gate, gone](const QString& message, QString* user, QString* password) {
        return gate->waitOpen(gone) && VTApplication::askPostgresCredentials(title, message, user, password);
    };
    auto* database = new VTPgCatalogue(connection, options, source.schema, credentials);
    database->setDeadline(source.deadlineSeconds * 1000);
    QObject::connect(database, &QObject::destroyed, [gate, gone] {
        *gone = true;
        const QMutexLocker lock(&gate->mutex);
        gate->opened.wakeAll();
    });
    return database;
}

} // namespace

// The own folder is the store's from its start; the host's further
// catalogues follow it in the order the user gave them.
void VTControlSymbolicMapping::addHostCatalogues()
{
    if (!m_promptGate)
        m_promptGate = std::make_shared<VTPromptGate>();
    const QString own = folderKey(VTApplication::symbolicMappingTemplateFolder());
    QMultiMap<QString, VTCatalogueLocation*> present;
    for (VTCatalogueLocation* location : m_store->locations())
        present.insert(keyOf(location), location);
    QSet<QString> wanted;
    VTCatalogueLocation* receiver = nullptr;
    const QList<VTCatalogueSource> sources = VTApplication::symbolicMappingCatalogues();
    for (const VTCatalogueSource& source : sources) {
        const QString key = keyOf(source);
        if (key == own || wanted.contains(key))
            continue;
        wanted.insert(key);
        VTCatalogueLocation* location = present.value(key);
        if (!location && (location = makeLocation(source, m_promptGate))) {
            m_store->addLocation(location);
            if (auto* database = qobject_cast<VTPgCatalogue*>(location)) {
                connect(database, &VTPgCatalogue::styleLibrariesChanged, this,
                        &VTControlSymbolicMapping::takeCatalogueStyleLibraries);
                // Connecting and listing go on beside the host's own start
                // unless taking the connection's settings would ask the user
                // something; a password the server wants waits at the gate.
                if (m_cataloguesNeeded || !VTApplication::postgresConnectionMayAsk(source.location))
                    database->start();
            }
        }
        if (location && source.receivesNewTemplates)
            receiver = location;
    }
    m_store->setReceiver(receiver);
    for (auto location = present.cbegin(); location != present.cend(); ++location) {
        if (location.key() != own && !wanted.contains(location.key()))
            m_store->removeLocation(location.value());
    }
    takeCatalogueStyleLibraries();
}

// Only names and versions are asked for here: a library's document crosses
// the wire when one of its symbols is first needed, so a team's large
// library costs the host's start one short query.
void VTControlSymbolicMapping::takeCatalogueStyleLibraries()
{
    const bool hadLibraries = !m_catalogueStyleDbs.empty();
    dropCatalogueStyleLibraries();
    for (VTCatalogueLocation* location : m_store->locations()) {
        auto* database = qobject_cast<VTPgCatalogue*>(location);
        // Libraries not listed yet come with the catalogue's first listing,
        // and again after a lost connection is made anew.
        const auto libraries = database ? database->styleLibraries() : std::nullopt;
        if (!libraries)
            continue;
        const QPointer<VTPgCatalogue> source(database);
        for (const VTPgCatalogue::StyleLibrary& library : *libraries) {
            const QString name = library.name;
            auto loader = [source, name](QString* loadError) {
                if (!source) {
                    *loadError = QStringLiteral("its catalogue is no longer listed");
                    return QByteArray();
                }
                return source->styleLibrary(name, nullptr, loadError);
            };
            const auto styleDb = VTApplication::styleLibraryFromLoader(name, loader,
                                                                       database->label() + QLatin1Char('/') + name);
            if (!styleDb) {
                qCInfo(vtcsmLog).noquote()
                    << QStringLiteral("This host takes no style library from %1").arg(database->label());
                break;
            }
            VTObjects::GXStyleSystem::instance.AddStyleDB(styleDb.get());
            m_catalogueStyleDbs.push_back(styleDb);
        }
    }
    if (hadLibraries || !m_catalogueStyleDbs.empty())
        reloadPalette();
}

void VTControlSymbolicMapping::dropCatalogueStyleLibraries()
{
    for (const auto& styleDb : m_catalogueStyleDbs)
        VTObjects::GXStyleSystem::instance.RemoveStyleDB(styleDb.get());
    m_catalogueStyleDbs.clear();
}

void VTControlSymbolicMapping::reloadCatalogues() { addHostCatalogues(); }

// The database catalogues ask the user once the panel is first shown: never
// before the host's main window is there, so that a password prompt (or
// QGIS's master password) names what asks in a window the user sees.
void VTControlSymbolicMapping::startCatalogues()
{
    m_cataloguesNeeded = true;
    m_promptGate->setOpen(true);
    for (VTCatalogueLocation* location : m_store->locations()) {
        if (auto* database = qobject_cast<VTPgCatalogue*>(location))
            database->start();
    }
}

// A panel that goes without ever showing leaves nobody waiting to ask.
void VTControlSymbolicMapping::closePromptGate()
{
    if (m_promptGate && !m_cataloguesNeeded)
        m_promptGate->setOpen(false);
}
