#pragma once

#include <QString>

/// Header of a template: its name and the name of its symbol library. An
/// empty name means the file is not a usable template.
struct TemplateInfo
{
    QString name;
    QString symbolDb;
};
