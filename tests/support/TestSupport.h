#pragma once

#include "GXToolSymbolicMapping.h"
#include "VTApplication.h"
#include "VTReferenceMapCanvas.h"
#include "VTMapInfoProvider.h"
#include "VTObjects.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QTableWidget;

namespace testsupport {

/// The template folder beside the test executable, made for one test and
/// removed with everything in it afterwards.
class TemplateFolder
{
public:
    TemplateFolder();
    ~TemplateFolder();
    static QString path();
    /// Writes a file into the folder and returns its absolute path.
    QString write(const QString& fileName, const QByteArray& content) const;
};

/// Points the host's settings file and icon theme at a private temporary folder.
class HostEnvironment
{
public:
    HostEnvironment();
    ~HostEnvironment();
    QString settingsFile() const;
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

/// Runs `action` on the next modal widget that appears (polled every 10 ms,
/// for up to `timeoutMs`). Use it before the call that opens a modal box.
class ModalHandler : public QObject
{
public:
    explicit ModalHandler(std::function<void(QWidget*)> action, int timeoutMs = 5000);
    bool handled() const { return m_handled; }

private:
    std::function<void(QWidget*)> m_action;
    QTimer m_timer;
    int m_remaining;
    bool m_handled = false;
};

/// What a message box showed.
struct SeenBox
{
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

/// Answers the next message box by pressing the button with `buttonText`
/// (empty: the Escape key) and remembers what it showed.
std::unique_ptr<ModalHandler> answerMessageBox(const QString& buttonText, SeenBox* seen = nullptr);

/// Deletes what deleteLater left to the event loop, as returning to it would:
/// the panel lets go of a replaced palette that way.
void processDeferredDeletes();

/// From now until the model goes, fails the running test when a change of
/// the model breaks what its views rely on (Qt Test's model tester).
void testModel(QAbstractItemModel* model);

/// Opens the cell's editor as a double-click would, replaces its text and
/// presses Return. Returns false when the cell offers no editor.
bool typeIntoCell(QTableWidget* table, int row, int column, const QString& text);

/// A map, a canvas in map mode and a provider that hands them out, plus the
/// host's symbolic-mapping tool registered in the command pool.
class TestHost : public VTMapInfoProvider
{
public:
    TestHost();
    ~TestHost() override;

    VTObjects::GXMap* getMap() override { return m_map.get(); }
    VTObjects::GXToolBuddy* getToolBuddy() override { return m_canvas.get(); }

    VTObjects::GXRefPtr<VTObjects::GXMap> m_map;
    VTObjects::GXRefPtr<VTObjects::GXMapView> m_view;
    std::unique_ptr<VTReferenceMapCanvas> m_canvas;
    VTObjects::GXRefPtr<VTObjects::GXToolSymbolicMapping> m_tool;
};

/// One attribute field of a test layer.
struct FieldDef
{
    QString name;
    QString alias;
    int type = VTObjects::GXField::FT_STRING;
    bool editable = true;
    bool system = false;
};

/// A host field list holding those fields, in order.
VTObjects::GXRefPtr<VTObjects::GXFields> fieldList(const QList<FieldDef>& defs);

/// A style library of that name, added to the host's style system.
VTObjects::GXRefPtr<VTObjects::GXStyleDB> addStyleDb(const QString& name);
/// A style of that type and name, added to the library.
VTObjects::GXRefPtr<VTObjects::GXStyle> addStyle(VTObjects::GXStyleDB* db, VTObjects::GXStyle::StyleType type,
                                                 const QString& name, unsigned int argb = 0xff0000ffu);

} // namespace testsupport
