#pragma once

#include "TemplateInfo.h"
#include "VTResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

/// One place templates live in: a folder, a PostgreSQL schema. A template in
/// it is known by a locator, a string unique across all locations (a file's
/// absolute path; for a database entry something no file path can be), and
/// by a version that changes whenever its content does, so that nobody's
/// save overwrites another's unseen.
class VTCatalogueLocation : public QObject
{
    Q_OBJECT

public:
    struct Found
    {
        QString locator;
        TemplateInfo header;
    };
    /// What a load, write or removal came to: a result, and what the entry
    /// holds.
    struct Outcome : VTResult
    {
        /// Done: the entry's version (new after a write, as loaded after a
        /// load); Conflict: the version someone else left, null when the
        /// entry is gone.
        QByteArray version;
        /// A load's content.
        QByteArray content;

        Outcome() : VTResult(Refused, QString()) {}
        Outcome(const VTResult& result, const QByteArray& version = QByteArray(),
                const QByteArray& content = QByteArray())
            : VTResult(result), version(version), content(content)
        {
        }
        static Outcome written(const QByteArray& version, const QByteArray& content = QByteArray())
        {
            return Outcome(VTResult(), version, content);
        }
        static Outcome failed(Kind kind, const QString& reason, const QByteArray& version = QByteArray())
        {
            return Outcome(VTResult(kind, reason), version);
        }
    };

    using QObject::QObject;

    /// How the user tells this location from others: a folder's path, a
    /// connection's name and schema.
    virtual QString label() const = 0;
    /// The label in brief, where space is short (a menu entry): a folder's
    /// last part; the label itself where it is short already.
    virtual QString shortLabel() const { return label(); }
    /// The place itself, the same for every location over it and never
    /// another's: "folder:" and the folder's clean absolute path, or the
    /// database's locator prefix, the connection's name, '/' and the schema.
    /// Who makes locations from the user's settings tells by it which
    /// of them a new list still names.
    virtual QString key() const = 0;
    virtual bool owns(const QString& locator) const = 0;
    /// How a message names an entry of this location.
    virtual QString displayName(const QString& locator) const = 0;
    /// The templates found, in name order; an entry that is no usable
    /// template is logged and skipped. Nothing when the location cannot be
    /// read now, which is not the same as holding no template.
    virtual std::optional<QList<Found>> scan() = 0;
    /// Whether an entry that a scan no longer lists is still there in some
    /// form, so that its menu entry stays (a file turned unreadable).
    virtual bool stillThere(const QString& locator) const
    {
        Q_UNUSED(locator)
        return false;
    }
    /// Files are read by the catalogue itself, through the template
    /// reader's file bounds, and a file's own rights tell whether it takes a
    /// save, whatever its folder's say.
    virtual bool holdsFiles() const { return false; }
    /// The entry's content and version, or why they cannot be had.
    virtual Outcome load(const QString& locator) = 0;
    using Done = std::function<void(const Outcome&)>;
    /// Whether its answers wait on something slower than a local disk (a
    /// server), so that a caller had better not wait for them.
    virtual bool answersLater() const { return false; }
    /// Loads as load() does and tells done on this object's thread. A
    /// location that answersLater() returns at once and tells when the
    /// answer comes (never after its deadline), holding nobody's input
    /// meanwhile; any other tells before it returns. So do store() and
    /// remove().
    virtual void loadLater(const QString& locator, Done done) { done(load(locator)); }
    /// The entry's current version; null when there is no such entry.
    virtual QByteArray versionOf(const QString& locator) = 0;
    /// Who changed the entry last and when, as a sentence for the user.
    virtual QString lastChangeOf(const QString& locator) = 0;
    /// Writes the entry if it still holds expected (a null expected: only if
    /// there is no such entry yet), and tells done what came of it.
    virtual void store(const QString& locator, const QByteArray& content, const TemplateInfo& header,
                       const QByteArray& expected, Done done) = 0;
    /// Whether Delete removes the entry itself rather than only its listing.
    virtual bool removesEntries() const { return false; }
    virtual void remove(const QString& locator, const QByteArray& expected, Done done) = 0;
    /// Empty when the user may write here, else why not, for the user.
    virtual QString whyReadOnly() = 0;
    /// A name for a new template that no entry of the location uses.
    virtual QString newTemplateName() = 0;
    /// wanted itself when no entry of the location has that name, else the
    /// first of wanted1, wanted2, … that none has.
    virtual QString freeEntryName(const QString& wanted) = 0;
    /// The locator a new template of that name gets.
    virtual QString newLocator(const QString& name) const = 0;
    /// From now on tells through changed() when entries may have come, gone
    /// or changed.
    virtual void watch() = 0;

    /// Whether the location answers now; when it does not, why (for the user) and since when.
    virtual bool reachable() const { return true; }
    virtual QString unreachableReason() const { return QString(); }
    virtual QDateTime unreachableSince() const { return QDateTime(); }

    /// Whether some location's operation is waiting for its answer now.
    /// What follows other locations' changes waits for it to end: the
    /// caller of that operation holds the catalogue in a state of its own.
    static bool operationWaiting() { return s_waiting > 0; }

signals:
    void changed();
    /// reachable(), unreachableReason() or unreachableSince() changed.
    void reachabilityChanged();

protected:
    static int s_waiting;
};
