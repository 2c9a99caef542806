#pragma once

// QGIS symbols and style files as the host library's styles. Internal to the
// QGIS host.

#include "VTObjects.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QgsSymbol;
class VTQgisStyleIndex;
struct StyleLibraryCheck;

namespace VTObjects {

/// A QGIS symbol as a style of the host library. The style owns its symbol
/// with its copies.
class GXQgisStyle : public GXStyle
{
public:
    /// Takes the symbol.
    GXQgisStyle(QgsSymbol* symbol, const GXString& name);
    GXQgisStyle(const GXQgisStyle& other);
    ~GXQgisStyle() override;
    GXRefPtr<GXStyle> Clone() const override;
    /// Shared by the style's copies and never to be changed: whoever needs
    /// a symbol of its own clones it. (Not const for QGIS's functions that
    /// read a symbol through a plain pointer.)
    QgsSymbol* symbol() const { return m_symbol.get(); }
    static StyleType styleTypeOf(const QgsSymbol& symbol);

private:
    // An activation copies a library's style for each of thousands of
    // categories; the copies share the one symbol.
    std::shared_ptr<QgsSymbol> m_symbol;
};

/// A QGIS style XML file (what QGIS's Style Manager exports) as a style
/// library. The file is read when the library is first asked for anything,
/// and each symbol is parsed when it is first asked for. The file passes
/// checkStyleLibraryFile first, and only the bytes it checked are ever
/// parsed. A refused file gives no symbols: it is logged with its reason,
/// leaves GXStyleSystem and joins its skipped files. Every symbol that does
/// not become a QGIS symbol is logged with its reason: one naming a symbol
/// layer class QGIS does not know when the file is read, any other when it
/// is first asked for.
class GXQgisStyleDB : public GXStyleDB
{
public:
    /// Never null; reads nothing yet.
    static GXRefPtr<GXQgisStyleDB> fromXml(const QString& path, const GXString& name);
    /// Gives the bytes of a style XML document kept elsewhere, or sets the
    /// error (never empty then) when they cannot be had.
    using Loader = std::function<QByteArray(QString* error)>;
    /// A library whose document comes from the loader, called when the
    /// library is first asked for anything; its bytes pass the same check
    /// as a file's. source names where they come from in the log and the
    /// skipped files. Never null; calls nothing yet.
    static GXRefPtr<GXQgisStyleDB> fromLoader(const GXString& name, const QString& source, Loader loader);
    ~GXQgisStyleDB() override;

    void AddStyle(GXStyle* style) override;
    GXRefPtr<GXStyle> FindStyle(int styleType, const GXString& name) const override;
    int GetStyleCount() const override;
    std::vector<GXRefPtr<GXStyle>> GetStyles() const override;
    bool IsReadable() const override;
    /// Whether the file has been read.
    bool isRead() const;

private:
    GXQgisStyleDB(const GXString& name, const QString& path);
    const VTQgisStyleIndex& index() const;
    StyleLibraryCheck loaded() const;
    void refuse(const QString& reason) const;
    void logLostSymbols() const;
    void logLostSymbol(const QString& name, const QString& why) const;
    QStringList names() const;

    /// The file, or the source of a loaded library.
    QString m_path;
    Loader m_loader;
    mutable std::unique_ptr<VTQgisStyleIndex> m_index;
    mutable bool m_readable = true;
    /// Symbols already logged as lost, so that each is named once.
    mutable QSet<QString> m_lost;
    std::map<std::wstring, GXRefPtr<GXStyle>> m_added;
    mutable std::map<std::pair<int, std::wstring>, GXRefPtr<GXStyle>> m_found;
};

} // namespace VTObjects
