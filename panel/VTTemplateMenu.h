#pragma once

#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QMenu;
class VTTemplateStore;

/// The template entries of the panel's template menu: one checkable entry per
/// entry of the catalogue, in its order, the checked one being the open
/// template, behind a separator shown while there is any. It follows the
/// catalogue's changes; the only news it gives the catalogue is which entry
/// is checked, however the entry came to be checked or unchecked.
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

private slots:
    void onEntryAdded(int entry);
    void onEntryAppeared(int entry);
    void onEntryRemoved(int entry);
    void onEntryRenamed(int entry, const QString& name);
    void onEntryToggled(bool checked);

private:
    Q_DISABLE_COPY(VTTemplateMenu)

    QAction* newEntry(const QString& name);
    void showOrigins();

    VTTemplateStore* m_store;
    QMenu* m_templateMenu = nullptr;
    QAction* m_separatorAction = nullptr;
    QActionGroup* m_templateGroup = nullptr;
    QList<QAction*> m_entries;
    // Set while the menu follows the catalogue, whose record needs no news.
    bool m_following = false;
};
