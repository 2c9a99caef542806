#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QActionGroup;
class QMenu;
class VTTemplateChooser;
class VTTemplateStore;

/// The template entries of the panel's template menu: one checkable entry per
/// entry of the catalogue, in its order, the checked one being the open
/// template, behind a separator shown while there is any. It follows the
/// catalogue's changes; the only news it gives the catalogue is which entry
/// is checked, however the entry came to be checked or unchecked.
///
/// The menu stays within the screen of its button: when the entries would
/// not fit there, it shows those that do (the checked one among them) and a
/// command that opens a chooser with all of them, found by part of their
/// name. Entries of a location that does not answer are in italics, with the
/// reason and since when as their tool tip.
class VTTemplateMenu : public QObject
{
    Q_OBJECT

public:
    /// The entries' exclusive action group is the panel's child.
    VTTemplateMenu(VTTemplateStore* store, QObject* panel);

    /// Appends a separator and the catalogue's entries to the menu, which is
    /// kept; returns the checked entry (null when there is none).
    QAction* fillMenu(QMenu* menu);

    /// The catalogue's position of an entry of the menu, -1 for another action.
    int indexOf(QAction* entry) const { return m_entries.indexOf(entry); }

    QMenu* templateMenu() const { return m_templateMenu; }
    QAction* separatorAction() const { return m_separatorAction; }
    QActionGroup* templateGroup() const { return m_templateGroup; }
    /// The command that opens the chooser; in the menu only while the
    /// entries do not all fit the screen.
    QAction* findAction() const { return m_findAction; }
    /// Null until first opened.
    VTTemplateChooser* chooser() const { return m_chooser; }

public slots:
    /// Opens the chooser below the template button; choosing an entry there
    /// triggers its menu entry, as a click in the menu would.
    void openChooser();

private slots:
    void onEntryAdded(int entry);
    void onEntryAppeared(int entry);
    void onEntryRemoved(int entry);
    void onEntryRenamed(int entry, const QString& name);
    void onEntryToggled(bool checked);
    void onChosen(int entry);
    void markEntries();
    void onReachabilityChanged();
    void prepareToShow();
    void fitScreen();
    void showOrigins();

private:
    Q_DISABLE_COPY(VTTemplateMenu)

    QAction* newEntry(const QString& name);
    void joinGroup(QAction* entry);
    // The whole label of the location that lists the entry (a folder's
    // path, a connection and schema); empty for a file no location holds.
    QString originOf(int entry) const;
    void markEntry(int entry);
    void markEntry(int entry, const QString& note);
    void showText(int entry);
    void fitAppended(int entry);
    int entryCapacity(bool withFind) const;
    int rowHeight(const QAction* action) const;

    VTTemplateStore* m_store;
    QMenu* m_templateMenu = nullptr;
    QAction* m_separatorAction = nullptr;
    QActionGroup* m_templateGroup = nullptr;
    QList<QAction*> m_entries;
    // The store's texts of its entries as the whole menu last took them.
    QStringList m_shownTexts;
    QAction* m_findAction = nullptr;
    // A location came or went away while the menu was closed: its entries
    // are marked when it next opens, not for each change at thousands.
    bool m_marksStale = false;
    VTTemplateChooser* m_chooser = nullptr;
    // Entries set in italics now: while none is and every location answers,
    // nothing needs a look.
    int m_marked = 0;
    // Set while the menu follows the catalogue, whose record needs no news.
    bool m_following = false;
};
