#pragma once

#include <QString>
#include <QStringList>

/// The sample catalogue and style library installed with the plug-in, and
/// their first-run copy into the user's profile folders.
class VTPluginSamples
{
public:
    /// The plug-in's shared data folder (share/vtsymbolicmapping), found
    /// beside the plug-in's own file: the build tree lays it out as an
    /// installed tree does, so one relative path serves both.
    static QString installedFolder();

    /// When `folder` is missing or holds no files, creates it and copies the
    /// files of `sampleFolder` into it; returns the files copied. A folder
    /// with files is left alone, so the samples never overwrite a user's file.
    /// (An empty folder counts as missing: the host makes its profile folders
    /// as soon as anyone asks for their paths.)
    static QStringList seedFolder(const QString& folder, const QString& sampleFolder);
};
