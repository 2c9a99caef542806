/*
 * Mirrors the store's entry names in its own list, which changes only through row insert, remove
 * and data-change notifications as the store's signals arrive. Every other value comes from the
 * store on demand: the origin column, reachability through the entry's location, and a note for a
 * location that does not answer. A change in any location's reachability repaints every row.
 */
#include "VTTemplateChoiceModel.h"

#include <QDir>
#include <QFont>
#include <QLocale>

VTTemplateChoiceModel::VTTemplateChoiceModel(VTTemplateStore* store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_names(store->entries())
{
    connect(store, &VTTemplateStore::entryAdded, this, &VTTemplateChoiceModel::onEntryAdded);
    // A listed entry that appears is handled like an added one: one row is inserted at its
    // position.
    connect(store, &VTTemplateStore::entryAppeared, this, &VTTemplateChoiceModel::onEntryAdded);
    connect(store, &VTTemplateStore::entryRemoved, this, &VTTemplateChoiceModel::onEntryRemoved);
    connect(store, &VTTemplateStore::entryRenamed, this, &VTTemplateChoiceModel::onEntryRenamed);
    followReachability(store, this, &VTTemplateChoiceModel::onReachabilityChanged);
}

int VTTemplateChoiceModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so only the invisible root has rows.
    return parent.isValid() ? 0 : m_names.size();
}

int VTTemplateChoiceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VTTemplateChoiceModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes, indexes of other models and indexes with a parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // There are only two columns, so any column other than the name column shows the origin.
        return index.column() == NameColumn ? m_names.at(row) : originOf(row);
    case Qt::ToolTipRole: {
        const QString note = unreachableNote(locationOfRow(row));
        return note.isEmpty() ? QVariant() : note;
    }
    case Qt::FontRole: {
        // The font is read through ReachableRole so that italics and the reachability answer
        // always agree; reachable rows keep the view's font.
        if (data(index, ReachableRole).toBool())
            return QVariant();
        QFont font;
        font.setItalic(true);
        return font;
    }
    case EntryRole:
        return row;
    case LocatorRole:
        return m_store->entryLocator(m_names.at(row));
    case ReachableRole: {
        const VTCatalogueLocation* location = locationOfRow(row);
        // An entry whose locator maps to no location counts as reachable, so it is never italic
        // and has no tooltip.
        return !location || location->reachable();
    }
    default:
        return QVariant();
    }
}

QVariant VTTemplateChoiceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return tr("Template");
    case OriginColumn:
        return tr("Catalogue");
    default:
        return QVariant();
    }
}

QString VTTemplateChoiceModel::unreachableNote(const VTCatalogueLocation* location)
{
    if (!location || location->reachable())
        return QString();
    const QDateTime since = location->unreachableSince();
    // With a known time, the note reads "<label> cannot be reached since <short local date>." and
    // otherwise leaves out the time; a reason, when there is one, goes on a second line.
    QString note = since.isValid()
        ? tr("%1 cannot be reached since %2.")
              .arg(location->label(), QLocale().toString(since.toLocalTime(), QLocale::ShortFormat))
        : tr("%1 cannot be reached.").arg(location->label());
    const QString reason = location->unreachableReason();
    if (!reason.isEmpty())
        note += QLatin1Char('\n') + reason;
    return note;
}

const VTCatalogueLocation* VTTemplateChoiceModel::locationOfRow(int row) const
{
    return m_store->locationOf(m_store->entryLocator(m_names.at(row)));
}

// The own folder is where templates are unless said otherwise; an imported
// file that no location keeps is where it lies.
QString VTTemplateChoiceModel::originOf(int row) const
{
    const QString locator = m_store->entryLocator(m_names.at(row));
    const VTCatalogueLocation* location = m_store->locationOf(locator);
    // With no location, the locator itself is shown with native separators, or nothing when there
    // is no locator.
    if (!location)
        return locator.isEmpty() ? QString() : QDir::toNativeSeparators(locator);
    // The first location counts as the own folder and shows no origin.
    return location == m_store->locations().first() ? QString() : location->label();
}

void VTTemplateChoiceModel::onEntryAdded(int entry)
{
    // The store already holds the new name at this position, so it is copied from there.
    beginInsertRows(QModelIndex(), entry, entry);
    m_names.insert(entry, m_store->entries().at(entry));
    endInsertRows();
}

void VTTemplateChoiceModel::onEntryRemoved(int entry)
{
    beginRemoveRows(QModelIndex(), entry, entry);
    m_names.removeAt(entry);
    endRemoveRows();
}

void VTTemplateChoiceModel::onEntryRenamed(int entry, const QString& name)
{
    m_names[entry] = name;
    // The whole row is marked as changed because the origin is looked up through the name, so it
    // may change too.
    emit dataChanged(index(entry, NameColumn), index(entry, ColumnCount - 1));
}

// Which rows a location holds is no cheaper to find than to repaint what
// shows: the views ask only for the rows they show.
void VTTemplateChoiceModel::onReachabilityChanged()
{
    // An empty model is skipped because index(-1, …) would be invalid. DisplayRole is included
    // because a reload replaces locations and their labels.
    if (!m_names.isEmpty())
        emit dataChanged(index(0, NameColumn), index(m_names.size() - 1, ColumnCount - 1),
                         {Qt::FontRole, Qt::ToolTipRole, ReachableRole, Qt::DisplayRole});
}
