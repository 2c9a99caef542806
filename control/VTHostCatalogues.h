#pragma once

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

class VTCatalogueLocation;
class VTPgCatalogue;
class VTTemplateStore;
struct VTCatalogueSource;
struct VTPromptGate;

namespace VTObjects {
class GXStyleDB;
template <class T>
class GXRefPtr;
} // namespace VTObjects

/// The further catalogues the host names (VTApplication::symbolicMappingCatalogues())
/// as locations of a template store, beside the store's own folder: it makes
/// them, keeps the ones a new list still names, lets their connections ask
/// the user only once the panel was shown, and lends the databases' style
/// libraries to the host's style system while the store lists them.
///
/// Goes before the store's locations do: a catalogue's thread that waits
/// to ask the user is let go, and the lent libraries are taken back.
class VTHostCatalogues : public QObject
{
    Q_OBJECT

public:
    explicit VTHostCatalogues(VTTemplateStore* store, QObject* parent = nullptr);
    ~VTHostCatalogues() override;

    /// Takes the host's catalogues as they are now, in their order: a folder
    /// still named stays as it is (and its entries with it), a database is
    /// made anew, one no longer named goes; the own folder and a second
    /// mention of a place are skipped. The last that receives new templates
    /// becomes the store's receiver.
    void reload();
    /// The panel was shown: every database catalogue connects, and may ask
    /// the user for what it needs.
    void start();
    bool started() const { return m_started; }

    /// What tells a source's place from another's, as VTCatalogueLocation::key()
    /// tells a location's.
    static QString keyOf(const VTCatalogueSource& source);

signals:
    /// The libraries lent to the host's style system are others now: a
    /// palette drawn from them is to be drawn anew.
    void styleLibrariesChanged();

private:
    Q_DISABLE_COPY(VTHostCatalogues)

    VTCatalogueLocation* makeDatabase(const VTCatalogueSource& source);
    void lendStyleLibraries();
    void dropStyleLibraries();

    VTTemplateStore* m_store;
    // The database catalogues made here, by their place among the store's
    // locations.
    QHash<VTCatalogueLocation*, VTPgCatalogue*> m_databases;
    std::vector<VTObjects::GXRefPtr<VTObjects::GXStyleDB>> m_lent;
    // The panel was shown: the database catalogues may connect (and ask).
    bool m_started = false;
    // Shared with the catalogues' threads, which wait there to ask for a
    // password until the panel was shown.
    std::shared_ptr<VTPromptGate> m_gate;
};
