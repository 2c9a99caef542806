#pragma once

#include <QMainWindow>

class DemoHost;
class QLabel;
class VTControlSymbolicMapping;
class VTReferenceMapCanvas;

/// The demo's main window: the map canvas in the centre, the symbolic-mapping
/// panel docked at the left, a menu and tool bar for the panel and the view,
/// and a status bar with the pointer's map position.
class DemoWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DemoWindow(DemoHost& host, QWidget* parent = nullptr);

    VTReferenceMapCanvas* canvas() const { return m_canvas; }
    VTControlSymbolicMapping* panel() const { return m_panel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Q_DISABLE_COPY(DemoWindow)

    void createActions();
    void showHelp();

    DemoHost& m_host;
    VTReferenceMapCanvas* m_canvas = nullptr;
    VTControlSymbolicMapping* m_panel = nullptr;
    QLabel* m_position = nullptr;
};
