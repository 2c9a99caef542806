#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DemoHost;
class DemoWindow;
class QModelIndex;
class QWidget;

/// The scripted tour of the headless run: opens the sample template, selects
/// and activates classes through the panel as a person would, captures a
/// point, a line and an area with synthetic mouse and key events, and saves
/// screenshots before and after. Then it checks what landed in the map.
/// Last it runs the manager from the template menu, associates a class with
/// the vegetation shape file, saves, and maps the class the panel now offers.
class DemoTour
{
public:
    DemoTour(DemoWindow& window, DemoHost& host, const QString& folder);

    enum Outcome { Passed, Failed, Skipped };

    /// Runs every step. A report of the checks is written to report.txt in
    /// the folder. Skipped: the panel in this build has no template menu, so
    /// there is nothing to tour.
    Outcome run();
    QStringList report() const { return m_report; }

private:
    struct Capture
    {
        QString item;                  // tree item text of the class
        QString code;
        QString dataset;
        int layerType;
        std::vector<QPointF> vertices; // map units
        QPointF probe;                 // map point whose pixel shows the symbol's colour
        QStringList values;            // field=value pairs the template gives the class
    };

    void check(bool ok, const QString& what);
    void wait(int ms) const;
    /// Saves a picture of the widget (the main window when null).
    void screenshot(const QString& name, QWidget* widget = nullptr);
    void writeReport() const;

    bool openTemplate(const QString& name);
    QModelIndex findItem(const QString& text) const;
    bool selectItem(const QString& text);
    bool doubleClickItem(const QString& text);
    bool clickStyleButton(const QString& objectName);
    /// Whether the last step handed values to the tool and left it current.
    bool activatedSince(int handOvers) const;

    /// One answer to a modal widget: when the active modal widget is the one
    /// the step waits for, act answers it without blocking.
    struct ModalStep
    {
        QString what;
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };
    /// Calls open, which runs a modal dialog, and answers its modal widgets
    /// step by step. A step that does not come within timeoutMs fails the
    /// tour, and whatever is still open is rejected.
    bool runModal(const std::function<void()>& open, const std::vector<ModalStep>& steps, int timeoutMs);
    /// What the manager's dialogs showed on the way.
    struct ManagerFindings
    {
        bool offersMapLayers = false;
        bool startsInData = false;
        bool offersLibrary = false;
    };
    std::vector<ModalStep> associationSteps(const Capture& capture, ManagerFindings& findings);
    std::vector<ModalStep> savingSteps(ManagerFindings& findings);
    // Returns the sample template's content as it was before the save, for
    // restoreSampleTemplate once the tour is done with the saved one.
    QByteArray manageTemplate(const Capture& capture);
    void restoreSampleTemplate(const QByteArray& original);
    void checkPanelRecord(const Capture& capture);

    void drawShape(const Capture& capture, bool finishWithReturn);
    void cancelledShapeLeavesNoFeature(const Capture& capture);
    int featureCount(const QString& dataset) const;
    void checkCapture(const Capture& capture);
    void checkAttributes(const Capture& capture);
    void checkColour(const Capture& capture);

    DemoWindow& m_window;
    DemoHost& m_host;
    QString m_folder;
    QStringList m_report;
    bool m_ok = true;
};
