#include "VTTemplateMenu.h"

#include "VTCatalogueLocation.h"
#include "VTTemplateChoiceModel.h"
#include "VTTemplateChooser.h"
#include "VTTemplateStore.h"

#include <QAction>
#include <QActionGroup>
#include <QHash>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionMenuItem>

VTTemplateMenu::VTTemplateMenu(VTTemplateStore* store, QObject* panel)
    : QObject(panel), m_store(store), m_templateGroup(new QActionGroup(panel))
{
    m_templateGroup->setExclusive(true);
    connect(store, &VTTemplateStore::entryAdded, this, &VTTemplateMenu::onEntryAdded);
    connect(store, &VTTemplateStore::entryAppeared, this, &VTTemplateMenu::onEntryAppeared);
    connect(store, &VTTemplateStore::entryRemoved, this, &VTTemplateMenu::onEntryRemoved);
    connect(store, &VTTemplateStore::entryRenamed, this, &VTTemplateMenu::onEntryRenamed);
    VTTemplateChoiceModel::followReachability(store, this, &VTTemplateMenu::onReachabilityChanged);
    connect(store, &VTTemplateStore::locationsChanged, this, &VTTemplateMenu::showOrigins);
}

QAction* VTTemplateMenu::fillMenu(QMenu* menu)
{
    const QScopedValueRollback<bool> following(m_following, true);
    m_templateMenu = menu;
    m_separatorAction = new QAction(menu);
    m_separatorAction->setSeparator(true);
    m_findAction = new QAction(tr("Find template\u2026"), menu);
    m_findAction->setObjectName(QStringLiteral("findTemplate"));
    connect(m_findAction, &QAction::triggered, this, &VTTemplateMenu::openChooser);
    connect(menu, &QMenu::aboutToShow, this, &VTTemplateMenu::prepareToShow);
    menu->setToolTipsVisible(true);
    if (!m_store->entries().isEmpty())
        menu->addAction(m_separatorAction);

    for (int index = 0; index < m_store->entries().size(); ++index) {
        QAction* entry = newEntry(m_store->entries().at(index));
        m_entries.append(entry);
        joinGroup(entry);
        menu->addAction(entry);
    }
    QAction* checked = m_entries.value(m_store->checkedEntry());
    if (checked)
        checked->setChecked(true);
    showOrigins();
    markEntries();
    fitScreen();
    return checked;
}

// An exclusive group looks at every change of an entry through sender(),
// which walks all the group's connections: at thousands of entries each
// change costs thousands of steps. The group follows only which entry is
// checked, which joining it, hiding an entry or marking one never changes;
// the menu learns of those by its own action events, which still come.
void VTTemplateMenu::joinGroup(QAction* entry)
{
    const QSignalBlocker quiet(entry);
    m_templateGroup->addAction(entry);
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
    if (checked && !m_entries.at(entry)->isVisible())
        fitScreen();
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
    joinGroup(added);
    m_templateMenu->addAction(added);
    showText(entry);
    markEntry(entry);
    fitScreen();
}

// A catalogue of thousands listed at once appears here entry by entry: each
// must cost the same whatever the menu already holds.
void VTTemplateMenu::onEntryAppeared(int entry)
{
    const QScopedValueRollback<bool> following(m_following, true);
    if (!m_separatorAction->associatedWidgets().contains(m_templateMenu))
        m_templateMenu->addAction(m_separatorAction);
    QAction* appeared = newEntry(m_store->entries().at(entry));
    m_entries.insert(entry, appeared);
    joinGroup(appeared);
    m_templateMenu->addAction(appeared);
    showText(entry);
    markEntry(entry);
    fitAppended(entry);
}

// The store works out every entry's text in one pass and keeps it until the
// catalogue changes. An entry that names no origin changes no other text:
// its name collides with no other location's. One that does may make
// others name theirs, unless the menu already shows this very pass.
void VTTemplateMenu::showText(int entry)
{
    const QStringList texts = m_store->entryTexts();
    QAction* action = m_entries.at(entry);
    const QString text = texts.value(entry);
    if (text != action->text() && !texts.isSharedWith(m_shownTexts)) {
        showOrigins();
        return;
    }
    const QSignalBlocker quiet(action);
    action->setText(text);
}

void VTTemplateMenu::onEntryRemoved(int entry)
{
    const QScopedValueRollback<bool> following(m_following, true);
    QAction* removed = m_entries.takeAt(entry);
    if (removed->font().italic())
        --m_marked;
    m_templateGroup->removeAction(removed);
    if (QAction* next = m_entries.value(m_store->checkedEntry()))
        next->setChecked(true);
    m_templateMenu->removeAction(removed);
    if (m_store->templateFiles().isEmpty())
        m_templateMenu->removeAction(m_separatorAction);
    // Only an entry that showed its origin leaves others that may no
    // longer collide.
    if (removed->text() != removed->objectName())
        showOrigins();
    fitScreen();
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
// which entries collide changes with entries that come or go, and with the
// locations themselves.
void VTTemplateMenu::showOrigins()
{
    const QStringList texts = m_store->entryTexts();
    m_shownTexts = texts;
    for (int entry = 0; entry < m_entries.size(); ++entry) {
        QAction* action = m_entries.at(entry);
        // The group hears of no change here that it follows (see joinGroup).
        const QSignalBlocker quiet(action);
        action->setText(texts.value(entry));
        // The whole origin, where the text names it in brief; an entry
        // marked as away keeps its note.
        if (!action->font().italic())
            action->setToolTip(originOf(entry));
    }
    m_templateMenu->setToolTipsVisible(true);
}

QString VTTemplateMenu::originOf(int entry) const
{
    const VTCatalogueLocation* location = m_store->locationOf(m_store->entryLocator(m_store->entries().value(entry)));
    return location ? location->label() : QString();
}

void VTTemplateMenu::onReachabilityChanged()
{
    if (m_templateMenu && m_templateMenu->isVisible())
        markEntries();
    else
        m_marksStale = true;
}

void VTTemplateMenu::prepareToShow()
{
    if (m_marksStale)
        markEntries();
    fitScreen();
}

void VTTemplateMenu::markEntries()
{
    m_marksStale = false;
    QHash<const VTCatalogueLocation*, QString> notes;
    for (const VTCatalogueLocation* location : m_store->locations()) {
        if (!location->reachable())
            notes.insert(location, VTTemplateChoiceModel::unreachableNote(location));
    }
    if (notes.isEmpty() && m_marked == 0)
        return;
    for (int entry = 0; entry < m_entries.size(); ++entry)
        markEntry(entry, notes.value(m_store->locationOf(m_store->entryLocator(m_store->entries().at(entry)))));
}

void VTTemplateMenu::markEntry(int entry)
{
    markEntry(entry, VTTemplateChoiceModel::unreachableNote(
                         m_store->locationOf(m_store->entryLocator(m_store->entries().at(entry)))));
}

// The entry stays: the user may still choose it and learn why it does not
// open, and it is there again the moment its location answers.
void VTTemplateMenu::markEntry(int entry, const QString& note)
{
    QAction* action = m_entries.at(entry);
    const bool away = !note.isEmpty();
    const QSignalBlocker quiet(action);
    if (action->font().italic() != away) {
        QFont font = action->font();
        font.setItalic(away);
        action->setFont(font);
        m_marked += away ? 1 : -1;
        if (!away)
            action->setToolTip(originOf(entry));
    }
    if (away && action->toolTip() != note)
        action->setToolTip(note);
}

// A menu taller than its screen gets columns beyond the screen's edge or
// rows nobody reaches; past what fits, the chooser takes over.
void VTTemplateMenu::fitScreen()
{
    if (!m_templateMenu)
        return;
    const bool listed = m_findAction->associatedWidgets().contains(m_templateMenu);
    int shown = m_entries.size();
    if (shown <= entryCapacity(false)) {
        if (listed)
            m_templateMenu->removeAction(m_findAction);
    } else {
        if (!listed)
            m_templateMenu->insertAction(m_separatorAction, m_findAction);
        shown = entryCapacity(true);
    }
    // The open template is always among those shown.
    const int checked = m_store->checkedEntry();
    const int limit = checked >= shown && shown > 0 ? shown - 1 : shown;
    for (int entry = 0; entry < m_entries.size(); ++entry) {
        QAction* action = m_entries.at(entry);
        const bool visible = entry < limit || (entry == checked && shown > 0);
        if (action->isVisible() != visible) {
            const QSignalBlocker quiet(action);
            action->setVisible(visible);
        }
    }
}

// Past the screen's capacity an entry appended to the menu only joins those
// the chooser offers, unless it is the open template; the menu fits itself
// again whenever it opens.
void VTTemplateMenu::fitAppended(int entry)
{
    const bool past = m_findAction->associatedWidgets().contains(m_templateMenu);
    if (past && entry == m_entries.size() - 1 && entry != m_store->checkedEntry()) {
        QAction* action = m_entries.at(entry);
        const QSignalBlocker quiet(action);
        action->setVisible(false);
        return;
    }
    fitScreen();
}

// How many entries the menu holds on its button's screen besides its other
// rows (and the chooser's command, withFind), as the menu lays out its
// rows: one column down to the screen's free area less the menu's frame.
int VTTemplateMenu::entryCapacity(bool withFind) const
{
    if (m_entries.isEmpty())
        return 0;
    const QWidget* anchor = m_templateMenu->parentWidget() ? m_templateMenu->parentWidget() : m_templateMenu;
    const QRect available = anchor->screen()->availableGeometry();
    const QStyle* style = m_templateMenu->style();
    const int frame = 2
        * (style->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, m_templateMenu)
           + style->pixelMetric(QStyle::PM_MenuVMargin, nullptr, m_templateMenu)
           + style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, m_templateMenu));
    int free = available.height() - frame - (withFind ? rowHeight(m_findAction) : 0);
    for (const QAction* action : m_templateMenu->actions()) {
        if (action->actionGroup() != m_templateGroup && action != m_findAction && action->isVisible())
            free -= rowHeight(action);
    }
    return qMax(0, free) / qMax(1, rowHeight(m_entries.first()));
}

int VTTemplateMenu::rowHeight(const QAction* action) const
{
    QStyleOptionMenuItem option;
    option.initFrom(m_templateMenu);
    option.font = action->font().resolve(m_templateMenu->font());
    option.fontMetrics = QFontMetrics(option.font);
    option.text = action->text();
    option.menuItemType = action->isSeparator() ? QStyleOptionMenuItem::Separator : QStyleOptionMenuItem::Normal;
    option.checkType = action->isCheckable() ? QStyleOptionMenuItem::Exclusive : QStyleOptionMenuItem::NotCheckable;
    option.menuHasCheckableItems = true;
    const QSize contents = action->isSeparator()
        ? QSize(2, 2)
        : QSize(option.fontMetrics.horizontalAdvance(option.text),
                qMax(option.fontMetrics.height(), m_templateMenu->fontMetrics().height()));
    return m_templateMenu->style()->sizeFromContents(QStyle::CT_MenuItem, &option, contents, m_templateMenu).height();
}

void VTTemplateMenu::openChooser()
{
    if (!m_templateMenu)
        return;
    QWidget* anchor = m_templateMenu->parentWidget();
    if (!m_chooser) {
        m_chooser = new VTTemplateChooser(m_store, anchor ? anchor : m_templateMenu);
        connect(m_chooser, &VTTemplateChooser::chosen, this, &VTTemplateMenu::onChosen);
    }
    m_chooser->popup(anchor, m_store->checkedEntry());
}

// The same road as a click on the entry in the menu: the entry is checked
// and the panel opens it through the group's signal.
void VTTemplateMenu::onChosen(int entry)
{
    if (QAction* action = m_entries.value(entry))
        action->trigger();
}
