#include "VTPluginPreset.h"

#include "VTControlSymbolicMapping.h"
#include "VTQgisCatalogues.h"

#include <qgssettings.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>

// QgsSettings falls back to the global settings file for a key the user's
// own settings lack, which is what makes these presets.

QString VTPluginPreset::defaultTemplate()
{
    return QgsSettings().value(QStringLiteral("symbolicmapping/defaultTemplate")).toString().trimmed();
}

bool VTPluginPreset::copySamples()
{
    const QVariant preset = QgsSettings().value(QStringLiteral("symbolicmapping/copySamples"));
    if (preset.isValid())
        return preset.toBool();
    return VTQgisCatalogues::read().isEmpty();
}

bool VTPluginPreset::checkTemplate(VTControlSymbolicMapping* panel, const QString& name)
{
    if (!panel || name.isEmpty())
        return false;
    // The template entries are the checkable actions of the template
    // button's menu, each named after its entry; checking one is how the
    // menu tells the panel's catalogue which template is open.
    for (const QToolButton* button : panel->findChildren<QToolButton*>()) {
        if (!button->menu())
            continue;
        for (QAction* entry : button->menu()->actions()) {
            if (entry->isCheckable() && entry->objectName() == name) {
                entry->setChecked(true);
                return true;
            }
        }
    }
    return false;
}
