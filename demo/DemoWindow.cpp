/*
 * Builds the demo's main window around the map canvas and the symbolic-mapping panel, and shows
 * the library's log messages in it. The constructor wires the canvas to the host's view and back
 * to the host, and creates the hidden log dock. It installs the message handler before the panel
 * is created, then adds the status bar and the actions. createActions depends on m_panel, m_canvas
 * and the log dock already existing. Library messages reach showLibraryMessage through a queued
 * call from the global handler. The canvas's mouse moves reach eventFilter, which updates the
 * map-position label.
 */
#include "DemoWindow.h"

#include "DemoHost.h"
#include "VTControlSymbolicMapping.h"
#include "VTReferenceMapCanvas.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include <cstdio>

DemoWindow::DemoWindow(DemoHost& host, QWidget* parent) : QMainWindow(parent), m_host(host)
{
    setObjectName(QStringLiteral("DemoWindow"));
    setWindowTitle(tr("Symbolic mapping demo"));
    m_canvas = new VTReferenceMapCanvas(this);
    m_canvas->setObjectName(QStringLiteral("mapCanvas"));
    m_canvas->setMapView(host.view());
    m_canvas->setMode(VTReferenceMapCanvas::ModeMap);
    // Lets eventFilter see mouse moves for the position label. The filter returns the base result,
    // so the canvas still gets its events.
    m_canvas->installEventFilter(this);
    setCentralWidget(m_canvas);
    host.setCanvas(m_canvas);

    auto* logDock = new QDockWidget(tr("Library messages"), this);
    logDock->setObjectName(QStringLiteral("libraryLogDock"));
    m_log = new QPlainTextEdit(logDock);
    m_log->setObjectName(QStringLiteral("libraryLog"));
    m_log->setReadOnly(true);
    // Caps the log at 500 blocks; the oldest lines are dropped first.
    m_log->setMaximumBlockCount(500);
    logDock->setWidget(m_log);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);
    // Out of the way until the library has something to say.
    logDock->hide();
    // Before the panel exists: its folder scan may already have reasons to give.
    routeLibraryLog();

    m_panel = new VTControlSymbolicMapping(&host, this);
    addDockWidget(Qt::LeftDockWidgetArea, m_panel);

    m_position = new QLabel(this);
    statusBar()->addPermanentWidget(m_position);
    statusBar()->showMessage(tr("Pick a feature class, then click on the map. Loaded: %1").arg(host.summary()));
    // Must come after the panel and the log dock exist: createActions dereferences the panel's
    // toggle action and the dock found by name.
    createActions();
    resize(1200, 760);
}

void DemoWindow::createActions()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    QAction* togglePanel = m_panel->toggleViewAction();
    togglePanel->setText(tr("Symbolic mapping &panel"));
    togglePanel->setShortcut(QKeySequence(tr("F9")));
    view->addAction(togglePanel);
    // Found by the object name set on the dock above; a rename there would give a null pointer
    // here.
    view->addAction(findChild<QDockWidget*>(QStringLiteral("libraryLogDock"))->toggleViewAction());
    view->addSeparator();
    QAction* extent = view->addAction(tr("Zoom to &extent"), m_canvas, &VTReferenceMapCanvas::zoomToFullExtent);
    extent->setObjectName(QStringLiteral("actionZoomToExtent"));
    QAction* zoomIn = view->addAction(tr("Zoom &in"), this, [this] {
        // The factors 0.8 and 1.25 are reciprocals, so one Zoom in followed by one Zoom out
        // returns to the same scale about the centre.
        m_canvas->zoomBy(0.8, QPointF(m_canvas->width() / 2.0, m_canvas->height() / 2.0));
    });
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    QAction* zoomOut = view->addAction(tr("Zoom &out"), this, [this] {
        m_canvas->zoomBy(1.25, QPointF(m_canvas->width() / 2.0, m_canvas->height() / 2.0));
    });
    zoomOut->setShortcut(QKeySequence::ZoomOut);

    QMenu* template_ = menuBar()->addMenu(tr("&Template"));
    QAction* check = template_->addAction(tr("&Check against the map"), m_panel,
                                          &VTControlSymbolicMapping::checkTemplate);
    check->setObjectName(QStringLiteral("actionCheckTemplate"));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&How to capture"), this, &DemoWindow::showHelp);

    QToolBar* tools = addToolBar(tr("View"));
    tools->setObjectName(QStringLiteral("viewToolBar"));
    tools->addAction(togglePanel);
    tools->addAction(extent);
    tools->addAction(zoomIn);
    tools->addAction(zoomOut);
}

void DemoWindow::showHelp()
{
    QMessageBox::information(
        this, tr("How to capture"),
        tr("Double-click a feature class in the panel, or click one of its symbols, to start capturing it.\n\n"
           "Point classes: a click places a point.\n"
           "Line and area classes: clicks add vertices; a double-click or Return finishes the shape; "
           "Escape drops it.\n\n"
           "Drag with the middle or right button to pan, turn the wheel to zoom, press Home to see everything.\n\n"
           "Template > Management opens the template manager: check classes, press \"Associate dataset\" to give "
           "them a layer of the map or a shape file of the data folder (the open button) and a render field, pick "
           "the symbol library, and press Ok to save; the panel follows the saved template."));
}

namespace {

// Becomes null when the window is destroyed, so the handler stops queueing calls to it.
QPointer<DemoWindow> g_logWindow;
QtMessageHandler g_previousHandler = nullptr;

void routeToWindow(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only the "vtcsm" category goes to the window; every message, this one included, is still
    // passed on below.
    if (g_logWindow && context.category && qstrcmp(context.category, "vtcsm") == 0) {
        // Queued: a message may come from the middle of a paint or a model
        // change, where the window must not be touched.
        QMetaObject::invokeMethod(g_logWindow.data(), "showLibraryMessage", Qt::QueuedConnection,
                                  Q_ARG(QString, message));
    }
    // Chains to the handler that was installed before, or prints the formatted message to stderr
    // when there was none.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void DemoWindow::routeLibraryLog()
{
    g_logWindow = this;
    // The previous handler is kept so that routeToWindow can forward to it.
    g_previousHandler = qInstallMessageHandler(routeToWindow);
}

void DemoWindow::showLibraryMessage(const QString& message)
{
    // The status bar text clears after 15 s; the log keeps the line.
    statusBar()->showMessage(message, 15000);
    m_log->appendPlainText(message);
    auto* dock = findChild<QDockWidget*>(QStringLiteral("libraryLogDock"));
    // Reopens the dock on the next message even after the user hid it, and gives it a height of
    // 110 pixels.
    if (dock && dock->isHidden()) {
        dock->show();
        resizeDocks({dock}, {110}, Qt::Vertical);
    }
}

bool DemoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::MouseMove) {
        // The pointer's widget position is converted to map units and shown with one decimal.
        const QPointF map = m_canvas->toMap(static_cast<QMouseEvent*>(event)->localPos());
        m_position->setText(tr("x %1  y %2").arg(map.x(), 0, 'f', 1).arg(map.y(), 0, 'f', 1));
    }
    return QMainWindow::eventFilter(watched, event);
}
