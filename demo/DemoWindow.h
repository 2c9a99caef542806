#pragma once

#include <QMainWindow>

class DemoHost;
class QLabel;
class QPlainTextEdit;
class VTControlSymbolicMapping;
class VTReferenceMapCanvas;

/// The demo's main window: the map canvas in the centre, the symbolic-mapping
/// panel docked at the left, a menu and tool bar for the panel and the view,
/// a status bar with the pointer's map position, and a log panel at the
/// bottom that shows the library's messages once there is one.
class DemoWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DemoWindow(DemoHost& host, QWidget* parent = nullptr);

    VTReferenceMapCanvas* canvas() const { return m_canvas; }
    VTControlSymbolicMapping* panel() const { return m_panel; }

public slots:
    /// Shows one of the library's messages in the status bar and the log panel.
    void showLibraryMessage(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Q_DISABLE_COPY(DemoWindow)

    void createActions();
    // Sends the library's log category ("vtcsm") to the status bar and the
    // log panel, as well as wherever messages went before.
    void routeLibraryLog();
    void showHelp();

    DemoHost& m_host;
    VTReferenceMapCanvas* m_canvas = nullptr;
    VTControlSymbolicMapping* m_panel = nullptr;
    QLabel* m_position = nullptr;
    QPlainTextEdit* m_log = nullptr;
};
