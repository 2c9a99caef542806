/*
 * Keeps a name-to-path table and a path-to-header table in step with one checkable entry per name
 * in an exclusive group and the menu. Files go in with enterFound before fillMenu builds the menu.
 * add, renameChecked and removeChecked then need the menu that fillMenu stored, and they find an
 * entry's rows in the tables by its text.
 */
#include "VTTemplateRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

VTTemplateRegistry::VTTemplateRegistry(QObject* panel)
    : QObject(panel), m_templateGroup(new QActionGroup(panel))
{
    m_templateGroup->setExclusive(true);
}

void VTTemplateRegistry::enterFound(const QString& path, const TemplateInfo& header)
{
    // Inserting under an existing name replaces its path, while the earlier file's header row
    // stays.
    m_templateFiles.insert(header.name, path);
    m_templateInfos.insert(path, header);
}

QAction* VTTemplateRegistry::fillMenu(QMenu* menu)
{
    m_templateMenu = menu;
    m_separatorAction = new QAction(menu);
    m_separatorAction->setSeparator(true);
    // With no templates the separator is made but left out of the menu until add puts it in.
    if (!m_templateFiles.isEmpty())
        menu->addAction(m_separatorAction);

    QAction* first = nullptr;
    // QMap iterates in key order, so the entries come sorted by name.
    for (auto it = m_templateFiles.cbegin(); it != m_templateFiles.cend(); ++it) {
        QAction* entry = newEntry(it.key());
        if (!first) {
            entry->setChecked(true);
            first = entry;
        }
        m_templateGroup->addAction(entry);
        menu->addAction(entry);
    }
    return first;
}

QAction* VTTemplateRegistry::newEntry(const QString& name)
{
    // Entries are children of the stored menu, so fillMenu must have run first. The object name
    // mirrors the text so renameChecked can spot a name already taken.
    auto* entry = new QAction(name, m_templateMenu);
    entry->setObjectName(name);
    entry->setCheckable(true);
    return entry;
}

QAction* VTTemplateRegistry::add(const QString& name, const QString& path, const TemplateInfo& header)
{
    QAction* entry = newEntry(name);
    entry->setChecked(true);
    // The new entry is not in the group yet, so checkedAction is the previous open template, which
    // is unchecked here by hand. A group with no checked entry is taken as an empty menu that
    // still lacks its separator.
    if (QAction* checked = m_templateGroup->checkedAction())
        checked->setChecked(false);
    else
        m_templateMenu->addAction(m_separatorAction);
    m_templateGroup->addAction(entry);
    m_templateMenu->addAction(entry);
    m_templateFiles.insert(name, path);
    m_templateInfos.insert(path, header);
    return entry;
}

void VTTemplateRegistry::renameChecked(const QString& name)
{
    QAction* checked = m_templateGroup->checkedAction();
    // Nothing happens without a checked entry, for an unchanged name, or for an entry whose text
    // is not a key of the name table.
    if (!checked || checked->text() == name || !m_templateFiles.contains(checked->text()))
        return;
    const QList<QAction*> entries = m_templateGroup->actions();
    for (const QAction* entry : entries) {
        if (entry->objectName() == name)
            return;
    }
    // The path moves to the new key; the header table is keyed by path and needs no change.
    const QString path = m_templateFiles.take(checked->text());
    checked->setText(name);
    checked->setObjectName(name);
    m_templateFiles.insert(name, path);
}

std::optional<VTTemplateRegistry::Entry> VTTemplateRegistry::removeChecked()
{
    QAction* removed = m_templateGroup->checkedAction();
    if (!removed)
        return std::nullopt;
    const QString name = removed->text();
    const QString path = m_templateFiles.value(name);

    // Leaving the group first keeps the removed entry out of remaining, so the entry added last
    // before it is the one that gets checked.
    m_templateGroup->removeAction(removed);
    std::optional<Entry> next;
    const QList<QAction*> remaining = m_templateGroup->actions();
    if (!remaining.isEmpty()) {
        remaining.last()->setChecked(true);
        // The path is read while the removed name is still in the table, so a remaining entry with
        // the same text gets the path listed before the removal.
        next = Entry{remaining.last()->text(), pathOf(remaining.last())};
    }

    m_templateMenu->removeAction(removed);
    m_templateInfos.remove(path);
    m_templateFiles.remove(name);
    if (m_templateFiles.isEmpty())
        m_templateMenu->removeAction(m_separatorAction);
    return next;
}

void VTTemplateRegistry::setHeader(const QString& path, const TemplateInfo& header)
{
    const auto listed = m_templateInfos.find(path);
    if (listed != m_templateInfos.end())
        *listed = header;
}

QString VTTemplateRegistry::pathOf(const QAction* entry) const
{
    return entry ? m_templateFiles.value(entry->text()) : QString();
}

QString VTTemplateRegistry::checkedPath() const { return pathOf(m_templateGroup->checkedAction()); }

TemplateInfo VTTemplateRegistry::checkedHeader() const
{
    const QAction* checked = m_templateGroup->checkedAction();
    return checked ? m_templateInfos.value(pathOf(checked)) : TemplateInfo();
}

bool VTTemplateRegistry::listsFile(const QString& path) const
{
    for (const QString& listed : m_templateFiles) {
        if (listed == path)
            return true;
    }
    return false;
}

QString VTTemplateRegistry::freeName(const QString& name) const
{
    QString free = name;
    // For "Roads", with "Roads" and "Roads1" taken, the loop yields "Roads2"; the number is
    // appended without a space.
    for (int suffix = 1; m_templateFiles.contains(free); ++suffix)
        free = name + QString::number(suffix);
    return free;
}
