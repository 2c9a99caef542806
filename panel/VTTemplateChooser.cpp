/*
 * Builds a pop-up frame with a filter line above a two-column list, and a case-insensitive proxy
 * that filters on the name column between the model and the view. popup clears the filter, places
 * the frame by the anchor, makes the given entry current and focuses the filter. Up, Down and page
 * keys typed in the filter move through the list. A click, an activation or Enter hides the frame
 * and emits chosen with the catalogue position.
 */
#include "VTTemplateChooser.h"

#include "VTTemplateChoiceModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

VTTemplateChooser::VTTemplateChooser(VTTemplateStore* store, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_model(new VTTemplateChoiceModel(store, this)), m_filter(new QLineEdit(this)), m_proxy(new QSortFilterProxyModel(this)),
      m_view(new QTreeView(this))
{
    setObjectName(QStringLiteral("templateChooser"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    m_filter->setObjectName(QStringLiteral("templateFilter"));
    m_filter->setPlaceholderText(tr("Type part of a template's name"));
    m_filter->installEventFilter(this);

    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterKeyColumn(VTTemplateChoiceModel::NameColumn);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);

    // Uniform rows and no sizing by content: a view of thousands of rows
    // then looks at the rows it shows only.
    m_view->setObjectName(QStringLiteral("templateList"));
    m_view->setModel(m_proxy);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Focus given to the list goes to the filter line, so typing always filters.
    m_view->setFocusProxy(m_filter);
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setSectionResizeMode(VTTemplateChoiceModel::NameColumn, QHeaderView::Interactive);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_filter);
    layout->addWidget(m_view);

    connect(m_filter, &QLineEdit::textChanged, this, &VTTemplateChooser::onFilterChanged);
    // Enter chooses the view's current row, which onFilterChanged keeps on a visible row while any
    // match.
    connect(m_filter, &QLineEdit::returnPressed, this, [this] { choose(m_view->currentIndex()); });
    connect(m_view, &QAbstractItemView::clicked, this, &VTTemplateChooser::choose);
    connect(m_view, &QAbstractItemView::activated, this, &VTTemplateChooser::choose);
}

void VTTemplateChooser::popup(QWidget* anchor, int current)
{
    // The filter is cleared first; a filter left from an earlier pop-up could hide the current
    // entry.
    m_filter->clear();
    place(anchor);
    const QModelIndex source = m_proxy->sourceModel()->index(current, VTTemplateChoiceModel::NameColumn);
    const QModelIndex shown = m_proxy->mapFromSource(source);
    // If current is out of range or not shown, the first row becomes current instead.
    m_view->setCurrentIndex(shown.isValid() ? shown : m_proxy->index(0, 0));
    show();
    m_view->scrollTo(m_view->currentIndex(), QAbstractItemView::PositionAtCenter);
    m_filter->setFocus(Qt::PopupFocusReason);
}

// Below the button like its menu, or above it when the screen has more room
// there, and never beyond the screen's free area.
void VTTemplateChooser::place(QWidget* anchor)
{
    // Without an anchor, the primary screen and an empty rectangle are used; its bottom of -1
    // leaves all of the screen's height below.
    QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const QRect button = anchor ? QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()) : QRect();
    const int rowHeight = m_view->fontMetrics().height() + 4;
    const int width = qMin(available.width(), qMax(button.width(), fontMetrics().averageCharWidth() * 60));
    const int below = available.bottom() - button.bottom();
    const int above = button.top() - available.top();
    // The height is the roomier side, capped at 24 rows. For example, rowHeight 20 gives a cap of
    // 480; with 300 pixels below and 600 above, the height is 480 and the frame opens above.
    const int height = qMin(qMax(below, above), rowHeight * 24);
    QRect frame(button.left(), below >= height || below >= above ? button.bottom() + 1 : button.top() - height,
                width, height);
    // Clamping keeps the whole frame inside the free area, even when it is wider or taller than
    // the space beside the button.
    frame.moveLeft(qBound(available.left(), frame.left(), available.right() - width + 1));
    frame.moveTop(qBound(available.top(), frame.top(), available.bottom() - height + 1));
    setGeometry(frame);
    // The name column takes three fifths of the width and the stretched last column takes the
    // rest.
    m_view->header()->resizeSection(VTTemplateChoiceModel::NameColumn, width * 3 / 5);
}

void VTTemplateChooser::onFilterChanged(const QString& text)
{
    m_proxy->setFilterFixedString(text);
    // If the current row was filtered out or is no longer selected, the first remaining row
    // becomes current; when nothing matches, no row is current and Enter does nothing.
    if (!m_view->currentIndex().isValid() || !m_view->selectionModel()->isSelected(m_view->currentIndex()))
        m_view->setCurrentIndex(m_proxy->index(0, 0));
}

void VTTemplateChooser::choose(const QModelIndex& index)
{
    // A click can emit both clicked and activated; the first hides the frame, so the second
    // returns here.
    if (!index.isValid() || !isVisible())
        return;
    // EntryRole is read through the proxy index, so it gives the catalogue position rather than
    // the filtered row.
    const int entry = index.data(VTTemplateChoiceModel::EntryRole).toInt();
    hide();
    emit chosen(entry);
}

// The list is walked from the line the user types in, as in a completer.
bool VTTemplateChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Navigation keys go to the view and are consumed there; all other keys reach the line
            // edit.
            QApplication::sendEvent(m_view, event);
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
