#include "VTControlSymbolicMapping.h"

#include "VTApplication.h"
#include "VTFolderLocation.h"
#include "VTLogging.h"
#include "VTPgCatalogue.h"
#include "VTTemplateStore.h"

#include <QDir>
#include <QMultiMap>
#include <QSet>

namespace {

// What tells one configured location from another, so that a reload keeps
// the locations that stay (and their entries) as they are.
QString keyOf(const VTCatalogueSource& source)
{
    if (source.kind == VTCatalogueSource::Folder)
        return QStringLiteral("folder:") + QDir::cleanPath(QDir(source.location).absolutePath());
    const QString schema = source.schema.isEmpty() ? VTPgCatalogue::defaultSchema() : source.schema;
    return VTPgCatalogue::locatorPrefix() + source.location + QLatin1Char('/') + schema;
}

QString keyOf(const VTCatalogueLocation* location)
{
    if (const auto* folder = qobject_cast<const VTFolderLocation*>(location))
        return QStringLiteral("folder:") + QDir::cleanPath(QDir(folder->folder().path()).absolutePath());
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
    const QString own = QStringLiteral("folder:")
        + QDir::cleanPath(QDir(VTApplication::symbolicMappingTemplateFolder()).absolutePath());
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
        if (!location && (location = makeLocation(source)))
            m_store->addLocation(location);
        if (location && source.receivesNewTemplates)
            receiver = location;
    }
    m_store->setReceiver(receiver);
    for (auto location = present.cbegin(); location != present.cend(); ++location) {
        if (location.key() != own && !wanted.contains(location.key()))
            m_store->removeLocation(location.value());
    }
}

void VTControlSymbolicMapping::reloadCatalogues() { addHostCatalogues(); }
