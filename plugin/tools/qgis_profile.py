"""Prepares a QGIS profile for the symbolic-mapping plug-in.

    /usr/bin/python3 qgis_profile.py PROFILES_DIR PROFILE [--plugin-path DIR] [--samples SHARE_DIR]
                                     [--no-attribute-form]

QGIS keeps a profile under PROFILES_DIR/profiles/PROFILE (what
`qgis --profiles-path PROFILES_DIR --profile PROFILE` opens). This enables the
C++ plug-in there (QGIS loads a C++ plug-in at start when the setting
Plugins/<library base name> is true), adds DIR to the folders QGIS searches
for C++ plug-ins besides its own (QGIS_PLUGINPATH names Python plug-in folders
only), copies the sample catalogue and style library into the plug-in's
profile folders when they are missing, and with --no-attribute-form makes
captures skip QGIS's attribute form.
"""

import argparse
import os
import shutil

from PyQt5.QtCore import QSettings

PLUGIN_KEY = "Plugins/libvtsymbolicmappingplugin"
FORM_KEY = "qgis/digitizing/disable_enter_attribute_values_dialog"
SEARCH_PATHS_KEY = "plugins/searchPathsForPlugins"


def copy_samples(samples, profile):
    for sample, folder in (("template", "template"), ("styles", "styles")):
        target = os.path.join(profile, "symbolicmapping", folder)
        if os.path.isdir(target):
            continue
        os.makedirs(target)
        source = os.path.join(samples, sample)
        for name in sorted(os.listdir(source)):
            shutil.copy(os.path.join(source, name), target)
            print("copied", os.path.join(target, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("profiles")
    parser.add_argument("profile")
    parser.add_argument("--plugin-path", help="a folder holding the plug-in library")
    parser.add_argument("--samples", help="the plug-in's share/vtsymbolicmapping folder")
    parser.add_argument("--no-attribute-form", action="store_true")
    args = parser.parse_args()

    profile = os.path.join(os.path.abspath(args.profiles), "profiles", args.profile)
    os.makedirs(os.path.join(profile, "QGIS"), exist_ok=True)
    settings = QSettings(os.path.join(profile, "QGIS", "QGIS3.ini"), QSettings.IniFormat)
    settings.setValue(PLUGIN_KEY, True)
    if args.plugin_path:
        # QGIS 3.22 reads this as one string of folders joined by '|'.
        folder = os.path.abspath(args.plugin_path)
        paths = [p for p in str(settings.value(SEARCH_PATHS_KEY, "") or "").split("|") if p and p != folder]
        settings.setValue(SEARCH_PATHS_KEY, "|".join(paths + [folder]))
    if args.no_attribute_form:
        settings.setValue(FORM_KEY, True)
    settings.sync()
    if settings.status() != QSettings.NoError:
        raise SystemExit("cannot write " + settings.fileName())
    if args.samples:
        copy_samples(args.samples, profile)
    print(profile)


if __name__ == "__main__":
    main()
