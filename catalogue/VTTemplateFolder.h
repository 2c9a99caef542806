#pragma once

#include "TemplateInfo.h"

#include <QList>
#include <QString>

/// A folder of template files, the catalogue's place on disk: which of its
/// files are templates, and the file a new template gets.
class VTTemplateFolder
{
public:
    explicit VTTemplateFolder(const QString& path) : m_path(path) {}

    struct Found
    {
        QString path;
        TemplateInfo header;
    };
    /// Every plain file with the suffix xml (any case) whose header names a
    /// template, in the folder's order; the others are logged and skipped.
    /// Nothing when the folder does not exist.
    QList<Found> scan() const;

    QString path() const { return m_path; }
    bool exists() const;
    /// new_template followed by a number no template file of the folder
    /// uses, and whose file does not exist in any form.
    QString newTemplateName() const;
    /// The file in the folder a template of that name is written to.
    QString filePath(const QString& name) const;

private:
    QString m_path;
};
