#pragma once

#include "vtcontrolsymbolicmapping_export.h"

#include "TemplateInfo.h"

#include <QDockWidget>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLocale;
class QPoint;
class QStandardItem;
class QStandardItemModel;
class VTCatalogueLocation;
class VTClassActivation;
struct TemplateReadError;
class VTFeatureFinder;
class VTHostCatalogues;
class VTMapCanvas;
class VTMapInfoProvider;
class VTResult;
class VTSymbolicFeature;
class VTTemplateMenu;
class VTTemplateStore;
struct TemplateReadError;
struct VTCheckFinding;

namespace VTObjects {
class GXStyleDB;
template <class T>
class GXRefPtr;
} // namespace VTObjects

namespace Ui {
class VTControlSymbolicMappingBase;
}

/// Dock panel for symbolic mapping: lists the feature classes of a template,
/// shows their symbols, and prepares the host's map and capture tool for the
/// class the user picks.
///
/// What the panel and its dialogs refuse without a message box (a template
/// file skipped or not imported, a shape file not added, an activation that
/// ends early, a template not saved) is logged as a warning in the logging
/// category "vtcsm", naming the file or class and the reason; hosts route
/// that category where their users look.
class VTCONTROLSYMBOLICMAPPING_EXPORT VTControlSymbolicMapping : public QDockWidget
{
    Q_OBJECT

public:
    /// Builds the panel with the template whose name sorts first checked;
    /// that template is read when the panel is first shown or first used.
    /// provider may be null; it is kept, never deleted, and not called here.
    VTControlSymbolicMapping(VTMapInfoProvider* provider, QWidget* parent);
    ~VTControlSymbolicMapping() override;

    /// Makes the texts of the panel, the template manager and the dataset
    /// dialog follow the locale: installs into the application the library's
    /// translation for the first of the locale's UI languages it has one for
    /// (Simplified Chinese and German ship with the library), in place of one
    /// installed by an earlier call. An English locale, or one without a
    /// translation, leaves the English texts. Returns whether the texts are
    /// now in a language of the locale. Call it before building the panel:
    /// widgets already built keep their texts.
    static bool installTranslator(const QLocale& locale);

    /// A failure the host should put before its user, beyond the log.
    enum class Failure {
        /// The template manager could not write the template it edits.
        TemplateNotSaved,
        /// The panel could not write a new template into the template folder.
        NewTemplateNotSaved,
        /// The template manager could not write an export.
        TemplateNotExported,
        /// A template could not be read (its content is refused, or its
        /// catalogue cannot be reached now); the tree keeps what it showed
        /// when the template was the open one already.
        TemplateNotOpened,
        /// A class was not activated because of its layer: the layer cannot
        /// take new features, or lacks the class's render field. The
        /// symbolic-mapping tool is off. The signal's template name is the
        /// class as the tree shows it ("code[name]"), its file the open
        /// template's.
        ClassNotActivated,
    };
    Q_ENUM(Failure)

    /// Builds the current group's symbol palette again from the host's
    /// style libraries as they are now; a host calls it when a library
    /// changed under the panel.
    void reloadPalette();

public slots:
    /// Takes the template catalogue anew from the host's current locations
    /// (its folder and the further catalogues it names), as after the user
    /// changed them; the open template stays open while it is still listed.
    void reloadCatalogues();
    /// Checks every class of the open template against the layers of the
    /// host's map, finding each class's layer as a double-click would and
    /// reading no feature; shows the findings in a table and marks the
    /// classes with problems in the tree (an overlay on the icon and a tool
    /// tip) until the next check or another template opens.
    void checkTemplate();

signals:
    /// Emitted, besides the warning logged under "vtcsm", for each failure of
    /// that kind: the template's name (for ClassNotActivated the class), the
    /// file, and the reason in the words of the log (English).
    void failed(VTControlSymbolicMapping::Failure failure, const QString& templateName, const QString& file,
                const QString& reason);

private slots:
    void onFind();
    void resetFindPos();
    void onTreeViewDoubleClicked(QModelIndex index);
    void onContextMenuRequested(QPoint pos);
    void onTemplateTriggered(QAction* action);
    void onImportTemplate();
    void onNewTemplate();
    void onDeleteTemplate();
    void onManagementTemplate();
    void onVisibilityChanged(bool visible);
    void onCurrentChanged(QModelIndex current, QModelIndex previous);
    void onStyleButtonClicked();

private:
    Q_DISABLE_COPY(VTControlSymbolicMapping)

    void initUi();
    void setupConnections();

    // Template catalogue and menu.
    void createTemplatesMenu();
    void openTemplate(const QString& name, const QString& path);
    void refuseManagement(const QString& path, const TemplateReadError& error);
    void replaceUnreadable(const QString& locator);
    void markCheckedClasses(const QString& locator, const QList<VTCheckFinding>& findings);
    void showCheckMarks();
    void reopenSavedTemplate();
    void followOpenTemplate();
    /// read: fills the tree's model with the template, as the catalogue reads it.
    void showTemplate(const QString& name, const QString& path,
                      const std::function<TemplateInfo(TemplateReadError*)>& read);
    void showLoading(const QString& name, const QString& path);
    void hideLoading();
    void dropPendingOpen();
    void ensureTemplateOpened();
    bool showRefusal(const QString& title, const QString& reason);
    void importInto(VTCatalogueLocation* receiver, const QString& file);
    void showCreated(QStandardItemModel* draft, const TemplateInfo& info, const QString& locator,
                     const VTResult& result, bool isNew);
    void showRemoved(const QString& locator, const VTResult& result);

    // Symbol palette and mapping.
    QString openSymbolDbName() const;
    void removePalette();
    void connectPaletteToTree();
    QPixmap cursorQPixmap(const QString& code, const QString& name, qreal ratio = 1.0);
    struct PaletteEntry;
    static QList<PaletteEntry> findPaletteEntries(const VTObjects::GXStyleDB& library, QStandardItem* group);
    void showPalette(const QList<PaletteEntry>& entries);
    VTClassActivation classActivation(const VTSymbolicFeature& record);
    void refuseActivation(const VTSymbolicFeature& record, VTMapCanvas& canvas, const QString& reason);

    Ui::VTControlSymbolicMappingBase* ui;
    VTMapInfoProvider* m_mapInfoProvider;
    QMap<int, QIcon> m_geometryIcons;
    QStandardItemModel* m_model = nullptr;
    VTTemplateStore* m_store = nullptr;
    VTTemplateMenu* m_templates = nullptr;
    VTFeatureFinder* m_finder = nullptr;
    // The checked template is not in the tree yet: a huge template that
    // sorts first must not cost the host's start, and a dock kept hidden
    // never needs it.
    bool m_templatePending = false;
    // The entry whose template the tree shows: read anew, the tree keeps
    // its open groups and current class; when that read fails, its content.
    QString m_treeLocator;
    // Each open of a template draws a ticket: a server's answer that comes
    // after a later open, or after another template took the tree, is moot.
    quint64 m_openTicket = 0;
    // Tells that a template is on its way from a server, over the empty tree.
    QLabel* m_loadingLabel = nullptr;
    // The last check's findings by class text, for the entry it checked.
    QHash<QString, QString> m_checkMarks;
    QString m_checkedLocator;
    // The host's further catalogues in the store. A member, not a child:
    // it goes before the store and its locations do.
    std::unique_ptr<VTHostCatalogues> m_catalogues;
};
