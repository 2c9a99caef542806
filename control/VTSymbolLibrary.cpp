#include "VTSymbolLibrary.h"

#include "VTLogging.h"

#include "GXLayer.h"

#include <QStringList>

using VTObjects::GXLayer;
using VTObjects::GXRefPtr;
using VTObjects::GXStyle;
using VTObjects::GXStyleDB;

GXRefPtr<GXStyleDB> findSymbolLibrary(const QString& name)
{
    // A library the host reads when first needed may turn out unreadable
    // here; it is then passed over as if it had never loaded.
    for (const GXRefPtr<GXStyleDB>& library : VTObjects::GXStyleSystem::instance.GetStyleDBs()) {
        if (library && library->GetName().toQString().compare(name, Qt::CaseInsensitive) == 0
            && library->IsReadable())
            return library;
    }
    return nullptr;
}

QString missingLibraryReason(const QString& libraryName)
{
    if (libraryName.isEmpty())
        return QStringLiteral("the open template names no symbol library");
    const QString missing = QStringLiteral("the host has no symbol library named \"%1\"").arg(libraryName);
    // The library looked for may be one of the files the host refused.
    QStringList skipped;
    for (const auto& [file, reason] : VTObjects::GXStyleSystem::instance.GetSkippedStyleDBs())
        skipped << QStringLiteral("%1 (%2)").arg(logPath(file.toQString()), reason.toQString());
    if (skipped.isEmpty())
        return missing;
    return QStringLiteral("%1; style library files skipped: %2").arg(missing, skipped.join(QStringLiteral("; ")));
}

int styleTypeOf(int layerType)
{
    if (layerType == GXLayer::LT_POINT || layerType == GXLayer::LT_MULTIPOINT)
        return GXStyle::ST_POINT;
    if (layerType == GXLayer::LT_POLYLINE)
        return GXStyle::ST_LINE;
    return GXStyle::ST_FILL;
}
