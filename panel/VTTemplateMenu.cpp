#include "VTTemplateMenu.h"

#include "VTCatalogueLocation.h"
#include "VTTemplateStore.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScopedValueRollback>

VTTemplateMenu::VTTemplateMenu(VTTemplateStore* store, QObject* panel)
    : QObject(panel), m_store(store), m_templateGroup(new QActionGroup(panel))
{
    m_templateGroup->setExclusive(true);
    connect(store, &VTTemplateStore::entryAdded, this, &VTTemplateMenu::onEntryAdded);
    connect(store, &VTTemplateStore::entryAppeared, this, &VTTemplateMenu::onEntryAppeared);
    connect(store, &VTTemplateStore::entryRemoved, this, &VTTemplateMenu::onEntryRemoved);
    connect(store, &VTTemplateStore::entryRenamed, this, &VTTemplateMenu::onEntryRenamed);
}

QAction* VTTemplateMenu::fillMenu(QMenu* menu)
{
    const QScopedValueRollback<bool> following(m_following, true);
    m_templateMenu = menu;
    m_separatorAction = new QAction(menu);
    m_separatorAction->setSeparator(true);
    if (!m_store->entries().isEmpty())
        menu->addAction(m_separatorAction);

    for (int index = 0; index < m_store->entries().size(); ++index) {
        QAction* entry = newEntry(m_store->entries().at(index));
        m_entries.append(entry);
        m_templateGroup->addAction(entry);
        menu->addAction(entry);
    }
    QAction* checked = m_entries.value(m_store->checkedEntry());
    if (checked)
        checked->setChecked(true);
    showOrigins();
    return checked;
}

QAction* VTTemplateMenu::newEntry(const QString& name)
{
    auto* entry = new QAction(name, m_templateMenu);
    entry->setObjectName(name);
    entry->setCheckable(true);
    connect(entry, &QAction::toggled, this, &VTTemplateMenu::onEntryToggled);
    return entry;
}

void VTTemplateMenu::onEntryToggled(bool checked)
{
    const int entry = indexOf(qobject_cast<QAction*>(sender()));
    if (m_following || entry < 0)
        return;
    // An exclusive group unchecks the old entry once the new one is its
    // checked action, so only an entry unchecked on its own leaves none.
    if (checked)
        m_store->check(entry);
    else if (!m_templateGroup->checkedAction())
        m_store->check(-1);
}

void VTTemplateMenu::onEntryAdded(int entry)
{
    const QScopedValueRollback<bool> following(m_following, true);
    QAction* added = newEntry(m_store->entries().at(entry));
    added->setChecked(true);
    if (QAction* checked = m_templateGroup->checkedAction())
        checked->setChecked(false);
    else
        m_templateMenu->addAction(m_separatorAction);
    m_entries.insert(entry, added);
    m_templateGroup->addAction(added);
    m_templateMenu->addAction(added);
    showOrigins();
}

void VTTemplateMenu::onEntryAppeared(int entry)
{
    const QScopedValueRollback<bool> following(m_following, true);
    if (!m_templateMenu->actions().contains(m_separatorAction))
        m_templateMenu->addAction(m_separatorAction);
    QAction* appeared = newEntry(m_store->entries().at(entry));
    m_entries.insert(entry, appeared);
    m_templateGroup->addAction(appeared);
    m_templateMenu->addAction(appeared);
    showOrigins();
}

void VTTemplateMenu::onEntryRemoved(int entry)
{
    const QScopedValueRollback<bool> following(m_following, true);
    QAction* removed = m_entries.takeAt(entry);
    m_templateGroup->removeAction(removed);
    if (QAction* next = m_entries.value(m_store->checkedEntry()))
        next->setChecked(true);
    m_templateMenu->removeAction(removed);
    if (m_store->templateFiles().isEmpty())
        m_templateMenu->removeAction(m_separatorAction);
    showOrigins();
}

void VTTemplateMenu::onEntryRenamed(int entry, const QString& name)
{
    const QScopedValueRollback<bool> following(m_following, true);
    QAction* renamed = m_entries.at(entry);
    renamed->setText(name);
    renamed->setObjectName(name);
    showOrigins();
}

// Where names collide across locations, an entry tells where it comes from;
// which entries collide changes with every entry that comes or goes.
void VTTemplateMenu::showOrigins()
{
    const QStringList texts = m_store->entryTexts();
    for (int entry = 0; entry < m_entries.size(); ++entry) {
        m_entries.at(entry)->setText(texts.value(entry));
        // The whole origin, where the text names it in brief.
        const VTCatalogueLocation* location = m_store->locationOf(m_store->pathOf(m_store->entries().value(entry)));
        m_entries.at(entry)->setToolTip(location ? location->label() : QString());
    }
    m_templateMenu->setToolTipsVisible(true);
}
