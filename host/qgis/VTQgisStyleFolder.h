#pragma once

#include "VTHostExport.h"

#include <QObject>
#include <QString>

#include <memory>

/// The style libraries of one folder, followed while QGIS runs. A "*.xml"
/// file added to, changed in or removed from the folder is taken up a
/// moment after the last write of a burst; only the files that changed
/// become new libraries, read (like every library) when first asked for,
/// and the others keep what they have read. Libraries loaded from
/// elsewhere keep their places after the folder's.
class VTHOST_EXPORT VTQgisStyleFolder : public QObject
{
    Q_OBJECT

public:
    /// How long the folder must stay quiet before a change is taken up: a
    /// library is often written in several steps.
    static constexpr int QuietMs = 100;

    explicit VTQgisStyleFolder(QObject* parent = nullptr);
    ~VTQgisStyleFolder() override;

    /// Drops every loaded library and the record of skipped files, then
    /// follows the folder, whose files become libraries named after them
    /// (Topographic.xml: "Topographic") in file name order. Returns how many.
    int follow(const QString& folder);
    QString folder() const;

public slots:
    /// Takes up what changed in the folder now, without waiting for quiet.
    void refresh();

signals:
    /// The folder's libraries changed: a palette shown may be out of date.
    void librariesChanged();

private:
    struct Private;
    void watchFiles();
    std::unique_ptr<Private> d;
};
