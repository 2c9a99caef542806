#include "VTQgisStyles.h"

#include "VTLogging.h"
#include "VTQgisStyleIndex.h"

#include <qgsapplication.h>
#include <qgssymbol.h>
#include <qgssymbollayerregistry.h>

namespace VTObjects {

namespace {

/// The classes QGIS has no symbol layer of, quoted for the log.
QStringList unknownLayerClasses(const QStringList& layerClasses)
{
    QgsSymbolLayerRegistry* registry = QgsApplication::symbolLayerRegistry();
    QStringList unknown;
    for (const QString& layerClass : layerClasses) {
        if (!registry->symbolLayerMetadata(layerClass))
            unknown << QStringLiteral("\"%1\"").arg(layerClass);
    }
    return unknown;
}

QString qgisTypeOf(int styleType)
{
    switch (styleType) {
    case GXStyle::ST_POINT:
        return QStringLiteral("marker");
    case GXStyle::ST_LINE:
        return QStringLiteral("line");
    default:
        return QStringLiteral("fill");
    }
}

} // namespace

GXQgisStyle::GXQgisStyle(QgsSymbol* symbol, const GXString& name)
    : GXStyle(symbol ? styleTypeOf(*symbol) : ST_FILL, name), m_symbol(symbol)
{
    if (m_symbol)
        SetColor(m_symbol->color().rgba());
}

GXQgisStyle::GXQgisStyle(const GXQgisStyle& other) : GXStyle(other), m_symbol(other.m_symbol) {}

GXQgisStyle::~GXQgisStyle() = default;

GXRefPtr<GXStyle> GXQgisStyle::Clone() const { return GXRefPtr<GXStyle>(new GXQgisStyle(*this)); }

GXStyle::StyleType GXQgisStyle::styleTypeOf(const QgsSymbol& symbol)
{
    switch (symbol.type()) {
    case Qgis::SymbolType::Marker:
        return ST_POINT;
    case Qgis::SymbolType::Line:
        return ST_LINE;
    default:
        return ST_FILL;
    }
}

// ---------------------------------------------------------------------------

GXQgisStyleDB::GXQgisStyleDB(const GXString& name, const QString& path) : GXStyleDB(name), m_path(path) {}
GXQgisStyleDB::~GXQgisStyleDB() = default;

GXRefPtr<GXQgisStyleDB> GXQgisStyleDB::fromXml(const QString& path, const GXString& name)
{
    return GXRefPtr<GXQgisStyleDB>(new GXQgisStyleDB(name, path));
}

GXRefPtr<GXQgisStyleDB> GXQgisStyleDB::fromLoader(const GXString& name, const QString& source, Loader loader)
{
    GXRefPtr<GXQgisStyleDB> library(new GXQgisStyleDB(name, source));
    library->m_loader = std::move(loader);
    return library;
}

bool GXQgisStyleDB::isRead() const { return m_index != nullptr; }

bool GXQgisStyleDB::IsReadable() const
{
    index();
    return m_readable;
}

// Read on the first question: QGIS starts without paying for libraries the
// user may not touch that day.
const VTQgisStyleIndex& GXQgisStyleDB::index() const
{
    if (m_index)
        return *m_index;
    m_index = std::make_unique<VTQgisStyleIndex>();
    QString reason;
    if (m_path.isEmpty() && !m_loader)
        return *m_index;
    if (m_loader ? m_index->read(loaded(), m_path, &reason) : m_index->read(m_path, &reason))
        logLostSymbols();
    else
        refuse(reason);
    return *m_index;
}

// What the loader gives, checked; a loader's error is the reason it is
// refused.
StyleLibraryCheck GXQgisStyleDB::loaded() const
{
    QString error;
    const QByteArray bytes = m_loader(&error);
    if (error.isEmpty())
        return checkStyleLibrary(bytes);
    StyleLibraryCheck check;
    check.reason = QStringLiteral("it cannot be loaded: %1").arg(error);
    return check;
}

// A refused file is no library, as if it had been refused at start: it
// leaves the loaded libraries for the record of skipped files, which the
// panel's empty palette names.
void GXQgisStyleDB::refuse(const QString& reason) const
{
    m_readable = false;
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Style library %1 is skipped: %2").arg(logPath(m_path), reason);
    // Leaving the loaded libraries may release the last reference but this
    // one, which only counts.
    const GXRefPtr<GXQgisStyleDB> keep(const_cast<GXQgisStyleDB*>(this));
    if (GXStyleSystem::instance.RemoveStyleDB(this))
        GXStyleSystem::instance.AddSkippedStyleDB(GXString(m_path), GXString(reason));
}

// QGIS drops a symbol none of whose layers it can make, and a layer of a
// class it does not know, without a word. The file tells which symbols may
// be lost (an unknown layer class, no layers, a type QGIS lacks); they are
// few and parsed now, so that they are named whether or not anyone asks for
// them. Any other symbol QGIS cannot make is named when first asked for.
void GXQgisStyleDB::logLostSymbols() const
{
    const bool whole = m_index->isImportedWhole();
    for (const StyleLibrarySymbol& symbol : m_index->declared()) {
        const QStringList unknown = unknownLayerClasses(symbol.layerClasses);
        const bool neverParsed = !m_index->mayBeOfType(symbol.name, QStringLiteral("marker"))
            && !m_index->mayBeOfType(symbol.name, QStringLiteral("line"))
            && !m_index->mayBeOfType(symbol.name, QStringLiteral("fill"));
        if (!whole && unknown.isEmpty() && !symbol.layerClasses.isEmpty() && !neverParsed)
            continue;
        const QString classes = unknown.join(QStringLiteral(", "));
        if (!whole && !m_index->holds(symbol.name)) {
            logLostSymbol(symbol.name, QStringLiteral("QGIS reads the symbols of the first <symbols> element only"));
        } else if (!m_index->symbol(symbol.name)) {
            logLostSymbol(symbol.name,
                          unknown.isEmpty()
                              ? QStringLiteral("QGIS cannot make a symbol of it")
                              : QStringLiteral("its symbol layers name classes QGIS does not know: %1").arg(classes));
        } else if (!unknown.isEmpty() && !m_lost.contains(symbol.name)) {
            m_lost.insert(symbol.name);
            qCWarning(vtcsmLog).noquote()
                << QStringLiteral("Symbol \"%1\" of style library %2 lacks its symbol layers of classes QGIS does "
                                  "not know: %3")
                       .arg(symbol.name, logPath(m_path), classes);
        }
    }
}

void GXQgisStyleDB::logLostSymbol(const QString& name, const QString& why) const
{
    if (m_lost.contains(name))
        return;
    m_lost.insert(name);
    qCWarning(vtcsmLog).noquote()
        << QStringLiteral("Symbol \"%1\" of style library %2 is skipped: %3").arg(name, logPath(m_path), why);
}

void GXQgisStyleDB::AddStyle(GXStyle* style)
{
    const auto* qgisStyle = dynamic_cast<GXQgisStyle*>(style);
    if (!qgisStyle || !qgisStyle->symbol())
        return;
    // As in a QGIS style, a symbol is known by its name alone.
    m_added[style->GetName().toStdWString()] = qgisStyle->Clone();
}

GXRefPtr<GXStyle> GXQgisStyleDB::FindStyle(int styleType, const GXString& name) const
{
    const auto added = m_added.find(name.toStdWString());
    if (added != m_added.end())
        return added->second->GetStyleType() == styleType ? added->second : nullptr;
    const std::pair<int, std::wstring> key(styleType, name.toStdWString());
    const auto it = m_found.find(key);
    if (it != m_found.end())
        return it->second;
    // A name the file lacks is answered by the index alone and not kept: a
    // layer may hold a million values without a symbol.
    const QString symbolName = name.toQString();
    if (!index().mayBeOfType(symbolName, qgisTypeOf(styleType)))
        return nullptr;
    GXRefPtr<GXStyle> style;
    std::unique_ptr<QgsSymbol> symbol = index().symbol(symbolName);
    if (!symbol)
        logLostSymbol(symbolName, QStringLiteral("QGIS cannot make a symbol of it"));
    else if (GXQgisStyle::styleTypeOf(*symbol) == styleType)
        style = new GXQgisStyle(symbol.release(), name);
    // A symbol QGIS cannot read is parsed once only.
    m_found.emplace(key, style);
    return style;
}

QStringList GXQgisStyleDB::names() const
{
    QStringList names = index().names();
    for (const auto& entry : m_added) {
        const QString name = QString::fromStdWString(entry.first);
        if (!names.contains(name))
            names << name;
    }
    names.sort();
    return names;
}

int GXQgisStyleDB::GetStyleCount() const { return names().size(); }

std::vector<GXRefPtr<GXStyle>> GXQgisStyleDB::GetStyles() const
{
    std::vector<GXRefPtr<GXStyle>> styles;
    const QStringList all = names();
    for (int type : {GXStyle::ST_POINT, GXStyle::ST_LINE, GXStyle::ST_FILL}) {
        for (const QString& name : all) {
            if (GXRefPtr<GXStyle> style = FindStyle(type, GXString(name)))
                styles.push_back(style);
        }
    }
    return styles;
}

} // namespace VTObjects
