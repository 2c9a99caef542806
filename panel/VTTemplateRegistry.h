#pragma once

#include "TemplateInfo.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QActionGroup;
class QMenu;

/// The panel's record of its templates: template name → file, file → header,
/// and one checkable menu entry per template, the checked one being the open
/// template. Every change of that record goes through the operations here, so
/// the tables and the menu always tell the same story.
class VTTemplateRegistry : public QObject
{
    Q_OBJECT

public:
    /// The entries' exclusive action group is the panel's child.
    explicit VTTemplateRegistry(QObject* panel);

    /// Enters a template file found before the menu is filled; a later file
    /// takes the name from an earlier one, and every file keeps its header.
    void enterFound(const QString& path, const TemplateInfo& header);
    /// Appends a separator and one entry per template, in name order, to the
    /// menu, which the registry keeps; the first entry is checked and returned
    /// (null when there is none).
    QAction* fillMenu(QMenu* menu);

    /// A new, checked entry at the end of the menu, and the tables' rows for it.
    QAction* add(const QString& name, const QString& path, const TemplateInfo& header);
    /// Names the checked entry anew, unless an entry already carries the name.
    void renameChecked(const QString& name);
    struct Entry
    {
        QString name;
        QString path;
    };
    /// Takes the checked entry out of the menu and the tables and checks the
    /// entry added last. Returns that entry, with its file as listed before
    /// the removal (an entry may share its name with the removed one), or
    /// nothing when no entry is left.
    std::optional<Entry> removeChecked();
    /// Replaces the header of a listed file; an unlisted file stays unlisted.
    void setHeader(const QString& path, const TemplateInfo& header);

    /// The file of an entry, of the checked entry, and the checked entry's header;
    /// empty when there is none.
    QString pathOf(const QAction* entry) const;
    QString checkedPath() const;
    TemplateInfo checkedHeader() const;
    bool listsFile(const QString& path) const;
    /// The name itself when no template has it, else the first of name1,
    /// name2, … that none has.
    QString freeName(const QString& name) const;

    QMenu* templateMenu() const { return m_templateMenu; }
    QAction* separatorAction() const { return m_separatorAction; }
    QActionGroup* templateGroup() const { return m_templateGroup; }
    const QMap<QString, QString>& templateFiles() const { return m_templateFiles; }
    const QMap<QString, TemplateInfo>& templateInfos() const { return m_templateInfos; }

private:
    Q_DISABLE_COPY(VTTemplateRegistry)

    QAction* newEntry(const QString& name);

    QMenu* m_templateMenu = nullptr;
    QAction* m_separatorAction = nullptr;
    QActionGroup* m_templateGroup = nullptr;
    QMap<QString, QString> m_templateFiles;
    QMap<QString, TemplateInfo> m_templateInfos;
};
