#include "VTHostCatalogues.h"

#include "GXStyle.h"
#include "VTApplication.h"
#include "VTDefaultSchema.h"
#include "VTFolderLocation.h"
#include "VTLogging.h"
#include "VTPgCatalogue.h"
#include "VTTemplateStore.h"

#include <QDir>
#include <QMultiMap>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QWaitCondition>

#include <atomic>

using VTObjects::GXStyleSystem;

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

VTHostCatalogues::VTHostCatalogues(VTTemplateStore* store, QObject* parent)
    : QObject(parent), m_store(store), m_gate(std::make_shared<VTPromptGate>())
{
}

// A panel that goes without ever showing leaves nobody waiting to ask; the
// libraries lent to the host's style system would outlive their catalogues'
// connections.
VTHostCatalogues::~VTHostCatalogues()
{
    if (!m_started)
        m_gate->setOpen(false);
    dropStyleLibraries();
}

QString VTHostCatalogues::keyOf(const VTCatalogueSource& source)
{
    if (source.kind == VTCatalogueSource::Folder)
        return QStringLiteral("folder:") + QDir::cleanPath(QDir(source.location).absolutePath());
    const QString schema = source.schema.isEmpty() ? vtDefaultSchema() : source.schema;
    return VTPgCatalogue::locatorPrefix() + source.location + QLatin1Char('/') + schema;
}

// The own folder is the store's from its start; the host's further
// catalogues follow it in the order the user gave them.
void VTHostCatalogues::reload()
{
    VTCatalogueSource ownSource;
    ownSource.location = VTApplication::symbolicMappingTemplateFolder();
    const QString own = keyOf(ownSource);
    QMultiMap<QString, VTCatalogueLocation*> present;
    for (VTCatalogueLocation* location : m_store->locations())
        present.insert(location->key(), location);
    QSet<QString> wanted;
    VTCatalogueLocation* receiver = nullptr;
    const QList<VTCatalogueSource> sources = VTApplication::symbolicMappingCatalogues();
    for (const VTCatalogueSource& source : sources) {
        const QString key = keyOf(source);
        if (key == own || wanted.contains(key))
            continue;
        wanted.insert(key);
        VTCatalogueLocation* location = nullptr;
        if (source.kind == VTCatalogueSource::Folder) {
            location = present.value(key);
            if (!location) {
                location = new VTFolderLocation(QDir(source.location).absolutePath());
                m_store->addLocation(location);
            }
        } else {
            // A database's connection is made anew at every reload: that is
            // the user's way to try again with what the settings say now,
            // and a connection that went bad must not outlive the attempt.
            location = makeDatabase(source);
        }
        if (source.receivesNewTemplates)
            receiver = location;
    }
    m_store->setReceiver(receiver);
    for (auto location = present.cbegin(); location != present.cend(); ++location) {
        const bool stays = wanted.contains(location.key()) && !m_databases.contains(location.value());
        if (location.key() != own && !stays) {
            m_databases.remove(location.value());
            m_store->removeLocation(location.value());
        }
    }
    lendStyleLibraries();
}

VTCatalogueLocation* VTHostCatalogues::makeDatabase(const VTCatalogueSource& source)
{
    const QString connection = source.location;
    // The connection's settings are read, and an authentication
    // configuration opened (which may ask for QGIS's master password), only
    // when the catalogue is first needed.
    auto options = [connection](QString* error) { return VTApplication::postgresConnection(connection, error); };
    const QString schema = source.schema.isEmpty() ? vtDefaultSchema() : source.schema;
    const QString title = tr("Template catalogue %1: %2").arg(connection, schema);
    // A catalogue let go by a reload before the panel showed never asks.
    const auto gone = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<VTPromptGate> gate = m_gate;
    auto credentials = [title, gate, gone](const QString& message, QString* user, QString* password) {
        return gate->waitOpen(gone) && VTApplication::askPostgresCredentials(title, message, user, password);
    };
    auto* database = new VTPgCatalogue(connection, options, source.schema, credentials);
    database->setDeadline(source.deadlineSeconds * 1000);
    connect(database, &QObject::destroyed, [gate, gone] {
        *gone = true;
        const QMutexLocker lock(&gate->mutex);
        gate->opened.wakeAll();
    });
    m_store->addLocation(database);
    m_databases.insert(database, database);
    connect(database, &QObject::destroyed, this, [this, database] { m_databases.remove(database); });
    connect(database, &VTPgCatalogue::styleLibrariesChanged, this, &VTHostCatalogues::lendStyleLibraries);
    // Connecting and listing go on beside the host's own start unless taking
    // the connection's settings would ask the user something; a password the
    // server wants waits at the gate.
    if (m_started || !VTApplication::postgresConnectionMayAsk(connection))
        database->start();
    return database;
}

// The database catalogues ask the user once the panel is first shown: never
// before the host's main window is there, so that a password prompt (or
// QGIS's master password) names what asks in a window the user sees.
void VTHostCatalogues::start()
{
    m_started = true;
    m_gate->setOpen(true);
    for (VTCatalogueLocation* location : m_store->locations()) {
        if (VTPgCatalogue* database = m_databases.value(location))
            database->start();
    }
}

// Only names and versions are asked for here: a library's document crosses
// the wire when one of its symbols is first needed, so a team's large
// library costs the host's start one short query.
void VTHostCatalogues::lendStyleLibraries()
{
    const bool hadLibraries = !m_lent.empty();
    dropStyleLibraries();
    for (VTCatalogueLocation* location : m_store->locations()) {
        VTPgCatalogue* database = m_databases.value(location);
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
                const VTCatalogueLocation::Outcome loaded = source->styleLibrary(name);
                if (!loaded.done())
                    *loadError = loaded.reason;
                return loaded.done() ? loaded.content : QByteArray();
            };
            const auto styleDb = VTApplication::styleLibraryFromLoader(name, loader,
                                                                       database->label() + QLatin1Char('/') + name);
            if (!styleDb) {
                qCInfo(vtcsmLog).noquote()
                    << QStringLiteral("This host takes no style library from %1").arg(database->label());
                break;
            }
            GXStyleSystem::instance.AddStyleDB(styleDb.get());
            m_lent.push_back(styleDb);
        }
    }
    if (hadLibraries || !m_lent.empty())
        emit styleLibrariesChanged();
}

void VTHostCatalogues::dropStyleLibraries()
{
    for (const auto& styleDb : m_lent)
        GXStyleSystem::instance.RemoveStyleDB(styleDb.get());
    m_lent.clear();
}
