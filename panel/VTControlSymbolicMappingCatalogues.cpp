#include "VTControlSymbolicMapping.h"

#include "GXStyle.h"
#include "VTApplication.h"
#include "VTFolderLocation.h"
#include "VTLogging.h"
#include "VTPgCatalogue.h"
#include "VTTemplateStore.h"

#include <QDir>
#include <QPointer>
#include <QMultiMap>
#include <QSet>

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
    const QString schema = source.schema.isEmpty() ? VTPgCatalogue::defaultSchema() : source.schema;
    return VTPgCatalogue::locatorPrefix() + source.location + QLatin1Char('/') + schema;
}

QString keyOf(const VTCatalogueLocation* location)
{
    if (const auto* folder = qobject_cast<const VTFolderLocation*>(location))
        return folderKey(folder->folder().path());
    const auto* database = qobject_cast<const VTPgCatalogue*>(location);
    // One that could not connect is made anew at each reload, which is the
    // user's way to try again.
    if (!database || !database->connected())
        return QString();
    return database->newLocator(QString()).chopped(1);
}

VTCatalogueLocation* makeLocation(const VTCatalogueSource& source)
{
    if (source.kind == VTCatalogueSource::Folder)
        return new VTFolderLocation(QDir(source.location).absolutePath());
    QString error;
    const QMap<QString, QString> options = VTApplication::postgresConnection(source.location, &error);
    if (options.isEmpty()) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Template catalogue in PostgreSQL left out: %1").arg(error);
        return nullptr;
    }
    auto* database = new VTPgCatalogue(source.location, options, source.schema);
    // Kept even so: New into it tells why it cannot write, and a reload
    // tries again.
    if (!database->connected())
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Template catalogue %1 cannot be reached: %2")
                                             .arg(database->label(), database->connectError());
    return database;
}

} // namespace

// The own folder is the store's from its start; the host's further
// catalogues follow it in the order the user gave them.
void VTControlSymbolicMapping::addHostCatalogues()
{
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
        if (!location && (location = makeLocation(source))) {
            m_store->addLocation(location);
            if (auto* database = qobject_cast<VTPgCatalogue*>(location))
                connect(database, &VTPgCatalogue::styleLibrariesChanged, this,
                        &VTControlSymbolicMapping::takeCatalogueStyleLibraries);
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
        if (!database || !database->connected())
            continue;
        QString error;
        const auto libraries = database->styleLibraries(&error);
        if (!libraries) {
            qCWarning(vtcsmLog).noquote()
                << QStringLiteral("Style libraries of %1 cannot be listed: %2").arg(database->label(), error);
            continue;
        }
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
