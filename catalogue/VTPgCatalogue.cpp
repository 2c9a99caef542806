#include "VTPgCatalogue.h"

#include "VTBackgroundThread.h"
#include "VTDefaultSchema.h"
#include "VTLogging.h"
#include "VTNumbering.h"

#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <limits>
#include <utility>

namespace {

using Outcome = VTCatalogueLocation::Outcome;

constexpr int LongestBackoffMs = 30000;
// Colleagues' saves come in bursts; a few looks a second follow them closely
// enough and keep a flood of notices (anyone may send them) cheap.
constexpr int NoticeBurstMs = 250;
// A connection that says nothing is asked whether it still answers: a
// stopped server or a broken route is otherwise noticed only at the user's
// next command.
constexpr int HeartbeatMs = 5000;
// Notices that name no entry (a foreign sender, a truncation) make a look at
// the rows saved in this window before the newest known version: a save
// committed late may carry a version older than one already seen. Every save
// of a panel names its entry, so this only catches what others wrote.
constexpr qint64 LateCommitWindowUs = 10LL * 1000 * 1000;

bool registerTypes()
{
    qRegisterMetaType<VTPgListing>();
    qRegisterMetaType<VTCatalogueLocation::Outcome>();
    return true;
}

bool sameEntry(const VTPgEntry& a, const VTPgEntry& b)
{
    return a.version == b.version && a.header.name == b.header.name && a.header.symbolDb == b.header.symbolDb
        && a.skipped == b.skipped;
}

bool sameLibraries(const QList<VTPgStyleLibrary>& a, const QList<VTPgStyleLibrary>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).name != b.at(i).name || a.at(i).version != b.at(i).version)
            return false;
    }
    return true;
}

} // namespace

VTPgCatalogue::VTPgCatalogue(const QString& connection, Options options, const QString& schema,
                             Credentials credentials, QObject* parent)
    : VTCatalogueLocation(parent),
      m_connection(connection),
      m_schema(schema.isEmpty() ? vtDefaultSchema() : schema),
      m_options(std::move(options)),
      m_credentials(std::move(credentials)),
      m_retry(new QTimer(this)),
      m_heartbeat(new QTimer(this)),
      m_burst(new QTimer(this))
{
    static const bool registered = registerTypes();
    Q_UNUSED(registered)
    m_prefix = locatorPrefix() + m_connection + QLatin1Char('/') + m_schema + QLatin1Char('/');
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &VTPgCatalogue::connectNow);
    m_heartbeat->setInterval(HeartbeatMs);
    connect(m_heartbeat, &QTimer::timeout, this, [this] {
        if (m_state == State::Open && m_pending.isEmpty())
            submit([](VTPgWorker& worker) { return QVariant(worker.ping()); }, [](const std::optional<QVariant>&) {});
    });
    m_burst->setSingleShot(true);
    m_burst->setInterval(NoticeBurstMs);
    connect(m_burst, &QTimer::timeout, this, &VTPgCatalogue::reread);
}

VTPgCatalogue::VTPgCatalogue(const QString& connection, const QMap<QString, QString>& options,
                             const QString& schema, QObject* parent)
    : VTPgCatalogue(connection, [options](QString*) { return options; }, schema, {}, parent)
{
    start();
}

VTPgCatalogue::~VTPgCatalogue()
{
    // Whoever still waits hears that no answer comes; a load told later
    // is not told at all, since its teller may be going down with us.
    m_state = State::Idle;
    m_closing = true;
    const QHash<quint64, Pending> pending = std::exchange(m_pending, {});
    for (const Pending& job : pending)
        job.then(std::nullopt);
}

void VTPgCatalogue::start()
{
    if (m_state == State::Idle)
        connectNow();
}

void VTPgCatalogue::setDeadline(int milliseconds) { m_deadlineMs = qMax(1, milliseconds); }

void VTPgCatalogue::connectNow()
{
    QString error;
    const QMap<QString, QString> options = m_options(&error);
    if (options.isEmpty()) {
        // Settings that name no usable connection (or an authentication
        // configuration QGIS could not open) do not mend themselves: the
        // next reload reads them again.
        m_state = State::Connecting;
        m_retrying = false;
        becomeUnreachable(error.isEmpty() ? tr("the connection has no settings") : error);
        return;
    }
    m_state = State::Connecting;
    m_thread = std::make_unique<VTBackgroundThread>(QStringLiteral("catalogue %1").arg(label()));
    m_worker = new VTPgWorker(QStringLiteral("vtcsm-catalogue-") + QUuid::createUuid().toString(QUuid::Id128),
                              label(), m_schema, options, m_credentials);
    m_thread->adopt(m_worker);
    connect(m_worker, &VTPgWorker::answered, this, &VTPgCatalogue::onAnswered, Qt::QueuedConnection);
    connect(m_worker, &VTPgWorker::notified, this, &VTPgCatalogue::onNotified, Qt::QueuedConnection);
    connect(m_worker, &VTPgWorker::lost, this, &VTPgCatalogue::becomeUnreachable, Qt::QueuedConnection);
    connect(m_worker, &VTPgWorker::asking, this, [this](bool now) {
        m_askingUser = now;
        for (const Pending& job : qAsConst(m_pending))
            now ? job.deadline->stop() : job.deadline->start();
    }, Qt::QueuedConnection);
    submit(
        [](VTPgWorker& worker) {
            const QString failure = worker.open();
            return QVariant(QVariantList{failure, worker.role(), worker.schemaVersion(), worker.declined()});
        },
        [this](const std::optional<QVariant>& result) { onOpened(result); });
}

void VTPgCatalogue::onOpened(const std::optional<QVariant>& result)
{
    if (!result) {
        becomeUnreachable(tr("the server did not answer within %n s", nullptr, (m_deadlineMs + 999) / 1000));
        return;
    }
    const QVariantList opened = result->toList();
    if (!opened.value(0).toString().isEmpty()) {
        // A user who declined is not asked again and again: the next reload
        // asks.
        m_retrying = !opened.value(3).toBool();
        becomeUnreachable(opened.value(0).toString());
        return;
    }
    const bool wasUnreachable = !m_reason.isEmpty();
    m_state = State::Open;
    m_role = opened.value(1).toString();
    m_schemaVersion = opened.value(2).toInt();
    m_backoffMs = 1000;
    m_reason.clear();
    m_since = QDateTime();
    if (wasUnreachable) {
        qCInfo(vtcsmLog).noquote() << QStringLiteral("Template catalogue %1 is reached again").arg(label());
        emit reachabilityChanged();
    }
    m_heartbeat->start();
    listWhole();
}

void VTPgCatalogue::becomeUnreachable(const QString& reason)
{
    if (m_state == State::Unreachable || m_state == State::Idle)
        return;
    m_state = State::Unreachable;
    m_heartbeat->stop();
    m_burst->stop();
    m_rereading = false;
    // A worker that waits on a silent server is let go; it ends whenever the
    // server lets it, and a new one connects.
    if (m_worker)
        disconnect(m_worker, nullptr, this, nullptr);
    m_worker = nullptr;
    m_thread.reset();
    m_askingUser = false;
    m_reason = reason.isEmpty() ? tr("the connection to the server was lost") : reason;
    if (!m_since.isValid())
        m_since = QDateTime::currentDateTime();
    m_listed = false;
    if (m_retrying) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Template catalogue %1 cannot be reached: %2 (trying again in %3 s)")
                   .arg(label(), m_reason)
                   .arg(m_backoffMs / 1000);
        m_retry->start(m_backoffMs);
        m_backoffMs = qMin(m_backoffMs * 2, LongestBackoffMs);
    } else {
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Template catalogue %1 cannot be reached: %2")
                                             .arg(label(), m_reason);
    }
    m_retrying = true;
    const QHash<quint64, Pending> pending = std::exchange(m_pending, {});
    for (const Pending& job : pending) {
        job.deadline->deleteLater();
        job.then(std::nullopt);
    }
    emit reachabilityChanged();
}

void VTPgCatalogue::submit(Work work, Then then)
{
    if (!m_worker) {
        then(std::nullopt);
        return;
    }
    const quint64 job = ++m_lastJob;
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, job] { onDeadline(job); });
    if (!m_askingUser)
        deadline->start(m_deadlineMs);
    else
        deadline->setInterval(m_deadlineMs);
    m_pending.insert(job, Pending{std::move(then), deadline});
    VTPgWorker* worker = m_worker;
    m_thread->post([worker, work = std::move(work), job] { emit worker->answered(job, work(*worker)); });
}

void VTPgCatalogue::onAnswered(quint64 job, const QVariant& result)
{
    const Pending pending = m_pending.take(job);
    if (!pending.then)
        return;
    pending.deadline->deleteLater();
    pending.then(result);
}

void VTPgCatalogue::onDeadline(quint64 job)
{
    if (!m_pending.contains(job))
        return;
    becomeUnreachable(tr("the server did not answer within %n s", nullptr, (m_deadlineMs + 999) / 1000));
}

// The caller goes on only with the answer, as it always did; meanwhile the
// window paints and timers run, but the user's input waits, so that no
// command starts in the middle of another.
std::optional<QVariant> VTPgCatalogue::await(Work work)
{
    start();
    if (m_state == State::Unreachable)
        return std::nullopt;
    std::optional<QVariant> answer;
    bool answered = false;
    QEventLoop loop;
    submit(std::move(work), [&answer, &answered, &loop](const std::optional<QVariant>& result) {
        answer = result;
        answered = true;
        loop.quit();
    });
    if (!answered) {
        ++s_waiting;
        const bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        if (cursor)
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
        --s_waiting;
    }
    return answer;
}

Outcome VTPgCatalogue::awaitOutcome(Work work)
{
    const std::optional<QVariant> answer = await(std::move(work));
    if (!answer)
        return Outcome::failed(Outcome::Unreachable, notReachedReason());
    return answer->value<Outcome>();
}

QString VTPgCatalogue::notReachedReason() const
{
    if (m_state != State::Unreachable)
        return tr("The catalogue %1 cannot be reached.").arg(label());
    return tr("The catalogue %1 cannot be reached since %2: %3")
        .arg(label(), QLocale().toString(m_since.time(), QLocale::ShortFormat), m_reason);
}

QString VTPgCatalogue::unreachableReason() const { return m_state == State::Unreachable ? m_reason : QString(); }

QDateTime VTPgCatalogue::unreachableSince() const
{
    return m_state == State::Unreachable ? m_since : QDateTime();
}

void VTPgCatalogue::listWhole()
{
    submit(
        [](VTPgWorker& worker) { return QVariant::fromValue(worker.list({}, -1, true)); },
        [this](const std::optional<QVariant>& result) {
            if (!result)
                return;
            const VTPgListing listing = result->value<VTPgListing>();
            if (listing.result.done())
                apply(listing);
            else
                qCWarning(vtcsmLog).noquote() << QStringLiteral("Template catalogue %1 cannot be listed: %2")
                                                     .arg(label(), listing.result.reason);
        });
}

void VTPgCatalogue::apply(const VTPgListing& listing)
{
    bool changedEntries = false;
    if (listing.whole) {
        QMap<QString, VTPgEntry> rows;
        for (const VTPgEntry& entry : listing.entries)
            rows.insert(entry.name, entry);
        changedEntries = !m_listed || rows.size() != m_rows.size();
        for (auto row = rows.cbegin(); !changedEntries && row != rows.cend(); ++row)
            changedEntries = !m_rows.contains(row.key()) || !sameEntry(m_rows.value(row.key()), row.value());
        m_rows = rows;
        m_whyReadOnly = listing.whyReadOnly;
        m_listed = true;
    } else {
        for (const VTPgEntry& entry : listing.entries) {
            const auto known = m_rows.constFind(entry.name);
            if (known != m_rows.cend() && sameEntry(*known, entry))
                continue;
            m_rows.insert(entry.name, entry);
            changedEntries = true;
        }
        for (const QString& name : listing.gone)
            changedEntries = m_rows.remove(name) > 0 || changedEntries;
    }
    for (const VTPgEntry& entry : qAsConst(m_rows))
        m_newestVersion = qMax(m_newestVersion, entry.version.toLongLong());
    // Rows went that no notice named (a truncation, a notice lost with the
    // connection): only a whole look tells which.
    if (!listing.whole && listing.total != m_rows.size())
        listWhole();
    const bool librariesChanged = listing.librariesListed
        && (!m_librariesListed || listing.whole || !sameLibraries(m_libraries, listing.libraries));
    if (listing.librariesListed) {
        m_libraries = listing.libraries;
        m_librariesListed = true;
        fetchStyleLibraries();
    }
    if (changedEntries)
        emit changed();
    if (librariesChanged)
        emit styleLibrariesChanged();
}

void VTPgCatalogue::onNotified(const QString& payload)
{
    // "<table>:<version>:<entry>" from the catalogue's own triggers (the
    // version "gone" for a removal); anything
    // else (an older layout's notice, a truncation, anyone's pg_notify) only
    // says that something may have changed.
    const QString table = payload.section(QLatin1Char(':'), 0, 0);
    const QString version = payload.section(QLatin1Char(':'), 1, 1);
    const QString name = payload.section(QLatin1Char(':'), 2);
    const bool named = payload.count(QLatin1Char(':')) >= 2 && !version.isEmpty();
    if (table == VTPgWorker::librariesTable()) {
        m_noticedLibraries = true;
    } else if (table == VTPgWorker::templatesTable() && named) {
        // The echo of this panel's own save is known already.
        if (m_rows.value(name).version != version.toLatin1())
            m_noticed.insert(name);
        else
            return;
    } else {
        m_noticedUnnamed = true;
    }
    if (!m_burst->isActive() && !m_rereading)
        m_burst->start();
}

void VTPgCatalogue::reread()
{
    if (m_state != State::Open || !m_listed) {
        m_noticed.clear();
        m_noticedUnnamed = m_noticedLibraries = false;
        return;
    }
    // A catalogue of the first layout names nothing in its notices and
    // keeps no index of versions: it is listed whole, as it always was.
    const bool whole = m_schemaVersion < 2;
    const QStringList names = whole ? QStringList() : QStringList(m_noticed.cbegin(), m_noticed.cend());
    const qint64 since = whole ? -1 : (m_noticedUnnamed ? qMax<qint64>(0, m_newestVersion - LateCommitWindowUs)
                                                        : std::numeric_limits<qint64>::max());
    const bool libraries = m_noticedLibraries || whole;
    m_noticed.clear();
    m_noticedUnnamed = m_noticedLibraries = false;
    m_rereading = true;
    submit(
        [names, since, libraries](VTPgWorker& worker) {
            return QVariant::fromValue(worker.list(names, since, libraries));
        },
        [this](const std::optional<QVariant>& result) {
            m_rereading = false;
            if (result && result->value<VTPgListing>().result.done())
                apply(result->value<VTPgListing>());
            // What was heard meanwhile makes the next look.
            if (!m_noticed.isEmpty() || m_noticedUnnamed || m_noticedLibraries)
                m_burst->start();
        });
}

QString VTPgCatalogue::label() const { return m_connection + QStringLiteral(": ") + m_schema; }

QString VTPgCatalogue::key() const { return locatorPrefix() + m_connection + QLatin1Char('/') + m_schema; }

bool VTPgCatalogue::owns(const QString& locator) const { return locator.startsWith(m_prefix); }

QString VTPgCatalogue::entryName(const QString& locator) const
{
    return owns(locator) ? locator.mid(m_prefix.size()) : QString();
}

QString VTPgCatalogue::displayName(const QString& locator) const
{
    return QStringLiteral("\"%1\" (%2)").arg(entryName(locator), label());
}

QString VTPgCatalogue::newLocator(const QString& name) const { return m_prefix + name; }

std::optional<QList<VTCatalogueLocation::Found>> VTPgCatalogue::scan()
{
    if (!m_listed)
        return std::nullopt;
    QList<Found> found;
    found.reserve(m_rows.size());
    for (const VTPgEntry& entry : qAsConst(m_rows)) {
        if (entry.skipped.isEmpty())
            found.append(Found{newLocator(entry.name), entry.header});
    }
    return found;
}

Outcome VTPgCatalogue::load(const QString& locator)
{
    return awaitOutcome(loading(VTPgWorker::templatesTable(), entryName(locator)));
}

VTPgCatalogue::Work VTPgCatalogue::loading(const QString& table, const QString& name)
{
    return [table, name](VTPgWorker& worker) { return QVariant::fromValue(worker.load(table, name)); };
}

void VTPgCatalogue::loadLater(const QString& locator, Done done)
{
    answerLater(loading(VTPgWorker::templatesTable(), entryName(locator)), std::move(done));
}

// The worker answers on its own thread; the caller hears on this one, when
// the answer comes or the deadline passed, never before it returned. A
// catalogue let go meanwhile (a reload, the panel closing) tells nobody:
// whatever asked may be gone with it.
void VTPgCatalogue::answerLater(Work work, std::function<void(const Outcome&)> then)
{
    start();
    if (m_state == State::Unreachable) {
        const Outcome unreachable = Outcome::failed(Outcome::Unreachable, notReachedReason());
        QTimer::singleShot(0, this, [then = std::move(then), unreachable] { then(unreachable); });
        return;
    }
    submit(std::move(work), [this, then = std::move(then)](const std::optional<QVariant>& answer) {
        if (m_closing)
            return;
        then(answer ? answer->value<Outcome>() : Outcome::failed(Outcome::Unreachable, notReachedReason()));
    });
}

QByteArray VTPgCatalogue::versionOf(const QString& locator)
{
    const auto row = m_rows.constFind(entryName(locator));
    return row == m_rows.cend() ? QByteArray() : row->version;
}

QString VTPgCatalogue::lastChangeOf(const QString& locator)
{
    const auto row = m_rows.constFind(entryName(locator));
    if (row == m_rows.cend())
        return tr("The template has been removed.");
    const QString when = QLocale().toString(row->savedAt.toLocalTime(), QLocale::ShortFormat);
    return tr("Last changed %1 by %2.").arg(when, row->savedBy);
}

void VTPgCatalogue::store(const QString& locator, const QByteArray& content, const TemplateInfo& header,
                          const QByteArray& expected, Done done)
{
    const QString name = entryName(locator);
    answerLater(
        [name, content, header, expected](VTPgWorker& worker) {
            return QVariant::fromValue(worker.store(name, content, header, expected));
        },
        [this, name, header, done = std::move(done)](const Outcome& outcome) {
            // What this panel wrote, and what a conflict showed, is known
            // before the notice comes back.
            if (outcome.done()) {
                VTPgEntry& row = m_rows[name];
                row = VTPgEntry{name, header, outcome.version, m_role, QDateTime::currentDateTimeUtc(), QString()};
                m_newestVersion = qMax(m_newestVersion, outcome.version.toLongLong());
                m_schemaVersion = qMax(m_schemaVersion, SchemaVersion);
            } else if (outcome.kind == Outcome::Conflict && !outcome.version.isNull() && m_rows.contains(name)) {
                m_rows[name].version = outcome.version;
            }
            done(outcome);
        });
}

void VTPgCatalogue::remove(const QString& locator, const QByteArray& expected, Done done)
{
    const QString name = entryName(locator);
    answerLater([name, expected](VTPgWorker& worker) { return QVariant::fromValue(worker.remove(name, expected)); },
                [this, name, done = std::move(done)](const Outcome& outcome) {
                    if (outcome.done())
                        m_rows.remove(name);
                    else if (outcome.kind == Outcome::Conflict && !outcome.version.isNull() && m_rows.contains(name))
                        m_rows[name].version = outcome.version;
                    done(outcome);
                });
}

// What the user may do is known only once the catalogue was listed; a
// command before that is refused rather than held until the server answers.
QString VTPgCatalogue::whyReadOnly()
{
    if (m_listed)
        return m_whyReadOnly;
    start();
    if (m_state == State::Unreachable)
        return notReachedReason();
    return tr("The catalogue %1 is still being read. Try again in a moment.").arg(label());
}

QString VTPgCatalogue::newTemplateName()
{
    return nextNumberedName(QStringLiteral("new_template"), m_rows.keys());
}

// A menu name says nothing of the rows: a renamed template keeps its row's
// name, which a new entry must never take over.
QString VTPgCatalogue::freeEntryName(const QString& wanted)
{
    return firstFreeName(wanted, [this](const QString& free) { return m_rows.contains(free); });
}

// Notices are followed from the connection on; whoever made the catalogue
// says when it connects (start()), which may ask the user for a password.
void VTPgCatalogue::watch() {}

std::optional<QList<VTPgCatalogue::StyleLibrary>> VTPgCatalogue::styleLibraries() const
{
    if (!m_librariesListed)
        return std::nullopt;
    return m_libraries;
}

Outcome VTPgCatalogue::styleLibrary(const QString& name)
{
    // Symbols are asked for by the host's style system while it draws the
    // palette, and it waits for the answer: the document fetched beside the
    // listing spares that wait unless the library changed meanwhile.
    if (styleLibraryAtHand(name))
        return m_fetchedLibraries.value(name);
    return awaitOutcome(loading(VTPgWorker::librariesTable(), name));
}

bool VTPgCatalogue::styleLibraryAtHand(const QString& name) const
{
    const auto fetched = m_fetchedLibraries.constFind(name);
    return fetched != m_fetchedLibraries.cend() && isListedLibrary(name, fetched->version);
}

bool VTPgCatalogue::isListedLibrary(const QString& name, const QByteArray& version) const
{
    for (const StyleLibrary& library : m_libraries) {
        if (library.name == name)
            return library.version == version;
    }
    return false;
}

// Each listed library whose document is not at hand in its listed version
// is fetched on the worker's thread, one at a time behind the other work.
void VTPgCatalogue::fetchStyleLibraries()
{
    for (auto fetched = m_fetchedLibraries.begin(); fetched != m_fetchedLibraries.end();) {
        if (isListedLibrary(fetched.key(), fetched->version))
            ++fetched;
        else
            fetched = m_fetchedLibraries.erase(fetched);
    }
    for (const StyleLibrary& library : qAsConst(m_libraries)) {
        if (m_fetchedLibraries.contains(library.name) || m_fetchingLibraries.contains(library.name))
            continue;
        const QString name = library.name;
        m_fetchingLibraries.insert(name);
        answerLater(loading(VTPgWorker::librariesTable(), name), [this, name](const Outcome& outcome) {
            m_fetchingLibraries.remove(name);
            if (outcome.done() && isListedLibrary(name, outcome.version))
                m_fetchedLibraries.insert(name, outcome);
        });
    }
}

Outcome VTPgCatalogue::saveStyleLibrary(const QString& name, const QByteArray& content, const QByteArray& expected)
{
    return awaitOutcome([name, content, expected](VTPgWorker& worker) {
        return QVariant::fromValue(worker.saveStyleLibrary(name, content, expected));
    });
}

QString VTPgCatalogue::serverSetting(const QString& name)
{
    const std::optional<QVariant> answer =
        await([name](VTPgWorker& worker) { return QVariant(worker.setting(name)); });
    return answer ? answer->toString() : notReachedReason();
}
