#pragma once

#include "VTCatalogueLocation.h"
#include "VTTemplateStore.h"

#include <QAbstractTableModel>
#include <QStringList>

/// The catalogue's entries as rows, in its order: the name, and where the
/// template comes from when that is not the own folder. It follows the
/// catalogue's entries and the reachability of its locations; an entry of a
/// location that does not answer is set in italics with the reason.
///
///     VTTemplateStore ──signals──► VTTemplateChoiceModel ──► filter proxy ──► chooser's list
class VTTemplateChoiceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn,
        OriginColumn,
        ColumnCount
    };
    enum Role
    {
        /// The entry's position in the catalogue (int).
        EntryRole = Qt::UserRole + 1,
        /// Where the entry's location keeps it (QString).
        LocatorRole,
        /// Whether the entry's location answers now (bool).
        ReachableRole,
    };

    explicit VTTemplateChoiceModel(VTTemplateStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Why an entry of the location cannot be opened now and since when, for
    /// the user; empty while it answers.
    static QString unreachableNote(const VTCatalogueLocation* location);
    /// Connects receiver's slot to the reachability of every location of the
    /// store, now and as locations come; slot runs also when they come or go.
    template <typename Receiver>
    static void followReachability(VTTemplateStore* store, Receiver* receiver, void (Receiver::*slot)());

private slots:
    void onEntryAdded(int entry);
    void onEntryRemoved(int entry);
    void onEntryRenamed(int entry, const QString& name);
    void onReachabilityChanged();

private:
    Q_DISABLE_COPY(VTTemplateChoiceModel)

    const VTCatalogueLocation* locationOfRow(int row) const;
    QString originOf(int row) const;

    VTTemplateStore* m_store;
    // The catalogue's names as this model last told its views: a removal
    // is told after the catalogue made it, and views must see the rows
    // that were there before.
    QStringList m_names;
};

template <typename Receiver>
void VTTemplateChoiceModel::followReachability(VTTemplateStore* store, Receiver* receiver, void (Receiver::*slot)())
{
    const auto connectAll = [store, receiver, slot] {
        for (VTCatalogueLocation* location : store->locations())
            QObject::connect(location, &VTCatalogueLocation::reachabilityChanged, receiver, slot,
                             Qt::UniqueConnection);
    };
    connectAll();
    // A location made anew by a reload takes over entries already listed,
    // which then show how the new one fares.
    QObject::connect(store, &VTTemplateStore::locationsChanged, receiver, [connectAll, receiver, slot] {
        connectAll();
        (receiver->*slot)();
    });
}
