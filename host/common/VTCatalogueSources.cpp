// The further template catalogues as both hosts keep them in their
// settings: an array "symbolicmapping/catalogues" with kind, location, schema,
// newTemplates and (PostgreSQL) deadline in seconds.

#include "VTCatalogueSources.h"

#include "VTDefaultSchema.h"
#include "VTLogging.h"

#include <QSettings>

namespace {

// A settings file is anyone's to edit; a mistyped size must not have the
// panel walk billions of empty entries.
constexpr int kMaxCatalogues = 100;

bool readSource(const QSettings& settings, int index, VTCatalogueSource* source)
{
    const QString kind = settings.value(QStringLiteral("kind")).toString().trimmed();
    source->location = settings.value(QStringLiteral("location")).toString().trimmed();
    if (source->location.isEmpty()) {
        // An entry with no keys at all is a gap in the numbering, not a slip.
        if (!settings.childKeys().isEmpty())
            qCWarning(vtcsmLog, "Catalogue %d of the settings names no location; it is left out", index + 1);
        return false;
    }
    if (kind.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0) {
        source->kind = VTCatalogueSource::PostgreSQL;
    } else if (kind.isEmpty() || kind.compare(QLatin1String("folder"), Qt::CaseInsensitive) == 0) {
        source->kind = VTCatalogueSource::Folder;
    } else {
        qCWarning(vtcsmLog,
                  "Catalogue %d of the settings is of the unknown kind \"%s\" (folder or postgresql); it is left out",
                  index + 1, qPrintable(kind));
        return false;
    }
    if (source->kind == VTCatalogueSource::PostgreSQL) {
        source->schema = settings.value(QStringLiteral("schema")).toString().trimmed();
        if (source->schema.isEmpty())
            source->schema = vtDefaultSchema();
        // A wait of a second at least, ten minutes at most: longer would
        // leave the user's command hanging with no way out.
        const int deadline = settings.value(QStringLiteral("deadline"), 10).toInt();
        source->deadlineSeconds = qBound(1, deadline > 0 ? deadline : 10, 600);
    }
    source->receivesNewTemplates = settings.value(QStringLiteral("newTemplates"), false).toBool();
    return true;
}

} // namespace

QString VTCatalogueSources::arrayKey() { return QStringLiteral("symbolicmapping/catalogues"); }

QList<VTCatalogueSource> VTCatalogueSources::read(QSettings& settings)
{
    QList<VTCatalogueSource> sources;
    int count = settings.beginReadArray(arrayKey());
    if (count > kMaxCatalogues) {
        qCWarning(vtcsmLog, "The settings name %d catalogues; only the first %d are taken", count, kMaxCatalogues);
        count = kMaxCatalogues;
    }
    bool receiverTaken = false;
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        VTCatalogueSource source;
        if (!readSource(settings, i, &source))
            continue;
        source.receivesNewTemplates = source.receivesNewTemplates && !receiverTaken;
        receiverTaken = receiverTaken || source.receivesNewTemplates;
        sources.append(source);
    }
    settings.endArray();
    return sources;
}

void VTCatalogueSources::write(QSettings& settings, const QList<VTCatalogueSource>& sources)
{
    settings.remove(arrayKey());
    settings.beginWriteArray(arrayKey(), sources.size());
    for (int i = 0; i < sources.size(); ++i) {
        const VTCatalogueSource& source = sources.at(i);
        settings.setArrayIndex(i);
        const bool postgres = source.kind == VTCatalogueSource::PostgreSQL;
        settings.setValue(QStringLiteral("kind"), postgres ? QStringLiteral("postgresql") : QStringLiteral("folder"));
        settings.setValue(QStringLiteral("location"), source.location);
        if (postgres)
            settings.setValue(QStringLiteral("schema"), source.schema.isEmpty() ? vtDefaultSchema() : source.schema);
        if (postgres && source.deadlineSeconds != 10)
            settings.setValue(QStringLiteral("deadline"), source.deadlineSeconds);
        settings.setValue(QStringLiteral("newTemplates"), source.receivesNewTemplates);
    }
    settings.endArray();
}
