#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class DemoHost;
class DemoWindow;
class QModelIndex;

/// The scripted tour of the headless run: opens the sample template, selects
/// and activates classes through the panel as a person would, captures a
/// point, a line and an area with synthetic mouse and key events, and saves
/// screenshots before and after. Then it checks what landed in the map.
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
    void screenshot(const QString& name);
    void writeReport() const;

    bool openTemplate(const QString& name);
    QModelIndex findItem(const QString& text) const;
    bool selectItem(const QString& text);
    bool doubleClickItem(const QString& text);
    bool clickStyleButton(const QString& objectName);
    /// Whether the last step handed values to the tool and left it current.
    bool activatedSince(int handOvers) const;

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
