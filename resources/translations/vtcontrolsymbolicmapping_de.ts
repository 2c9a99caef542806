<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TemplateReadError</name>
    <message>
        <source>%1 (line %2, column %3)</source>
        <translation>%1 (Zeile %2, Spalte %3)</translation>
    </message>
</context>
<context>
    <name>VTAssociateDatasetDialog</name>
    <message>
        <source>Import from shape file</source>
        <translation>Aus Shapefile importieren</translation>
    </message>
</context>
<context>
    <name>VTAssociateDatasetDialogBase</name>
    <message>
        <source>Associate dataset</source>
        <translation>Datensatz zuordnen</translation>
    </message>
    <message>
        <source>Associate dataset for the selected features:</source>
        <translation>Datensatz für die gewählten Objektklassen:</translation>
    </message>
    <message>
        <source>From shape file</source>
        <translation>Aus Shapefile hinzufügen</translation>
    </message>
    <message>
        <source>Specified render filed:</source>
        <translation>Feld für die Darstellung:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>VTCatalogueSettings</name>
    <message>
        <source>%1 (PostgreSQL, schema %2)</source>
        <translation>%1 (PostgreSQL, Schema %2)</translation>
    </message>
    <message>
        <source>QGIS has no saved PostgreSQL connection yet: add one in the Browser panel or the Data Source Manager</source>
        <translation>QGIS hat noch keine gespeicherte PostgreSQL-Verbindung: Legen Sie eine im Browser-Bedienfeld oder in der Datenquellenverwaltung an</translation>
    </message>
    <message>
        <source>Add a folder of templates</source>
        <translation>Einen Vorlagenordner hinzufügen</translation>
    </message>
    <message>
        <source>Your own template folder</source>
        <translation>Ihr eigener Vorlagenordner</translation>
    </message>
</context>
<context>
    <name>VTCatalogueSettingsBase</name>
    <message>
        <source>Symbolic mapping settings</source>
        <translation>Einstellungen für Erfassen mit Symbolen</translation>
    </message>
    <message>
        <source>Your own template folder:</source>
        <translation>Ihr eigener Vorlagenordner:</translation>
    </message>
    <message>
        <source>Further template catalogues, in their order:</source>
        <translation>Weitere Vorlagenkataloge, in ihrer Reihenfolge:</translation>
    </message>
    <message>
        <source>Add folder…</source>
        <translation>Ordner hinzufügen…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>PostgreSQL catalogue</source>
        <translation>PostgreSQL-Katalog</translation>
    </message>
    <message>
        <source>Saved connection:</source>
        <translation>Gespeicherte Verbindung:</translation>
    </message>
    <message>
        <source>Schema:</source>
        <translation>Schema:</translation>
    </message>
    <message>
        <source>Add PostgreSQL catalogue</source>
        <translation>PostgreSQL-Katalog hinzufügen</translation>
    </message>
    <message>
        <source>New templates go to:</source>
        <translation>Neue Vorlagen kommen in:</translation>
    </message>
</context>
<context>
    <name>VTControlSymbolicMapping</name>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Please enter keywords</source>
        <translation>Suchbegriffe eingeben</translation>
    </message>
    <message>
        <source>Management</source>
        <translation>Verwaltung</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>Neue Vorlage</translation>
    </message>
    <message>
        <source>The template cannot be saved to %1.</source>
        <translation>Die Vorlage kann nicht unter %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Import template</source>
        <translation>Vorlage importieren</translation>
    </message>
    <message>
        <source>The template already exits.</source>
        <translation>Die Vorlage ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>Delete template</source>
        <translation>Vorlage löschen</translation>
    </message>
    <message>
        <source>The template cannot be restored after deletion.</source>
        <translation>Eine gelöschte Vorlage lässt sich nicht wiederherstellen.</translation>
    </message>
    <message>
        <source>Are you sure to delete it?</source>
        <translation>Wirklich löschen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The template in %1 cannot be read, so the template manager does not open it:</source>
        <translation>Die Vorlage in %1 kann nicht gelesen werden, daher öffnet die Vorlagenverwaltung sie nicht:</translation>
    </message>
    <message>
        <source>Replace with a file...</source>
        <translation>Durch eine Datei ersetzen...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Löschen...</translation>
    </message>
    <message>
        <source>The file %1 cannot be read as a template:</source>
        <translation>Die Datei %1 kann nicht als Vorlage gelesen werden:</translation>
    </message>
    <message>
        <source>The template in %1, which cannot be read, is replaced by the template &quot;%2&quot; of %3.</source>
        <translation>Die nicht lesbare Vorlage in %1 wird durch die Vorlage „%2“ aus %3 ersetzt.</translation>
    </message>
    <message>
        <source>What it holds now cannot be restored.</source>
        <translation>Ihr jetziger Inhalt kann nicht wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Someone else changed the template since it was found unreadable, so it is not replaced.</source>
        <translation>Jemand anderes hat die Vorlage geändert, seit sie als nicht lesbar erkannt wurde; sie wird daher nicht ersetzt.</translation>
    </message>
    <message>
        <source>The template in %1 cannot be read:</source>
        <translation>Die Vorlage in %1 kann nicht gelesen werden:</translation>
    </message>
</context>
<context>
    <name>VTControlSymbolicMappingBase</name>
    <message>
        <source>Symbolic mapping</source>
        <translation>Erfassen mit Symbolen</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Vorlage</translation>
    </message>
</context>
<context>
    <name>VTFolderLocation</name>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Der Ordner %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The folder %1 is read-only for you.</source>
        <translation>Der Ordner %1 ist für Sie schreibgeschützt.</translation>
    </message>
    <message>
        <source>The file has been removed.</source>
        <translation>Die Datei wurde entfernt.</translation>
    </message>
    <message>
        <source>Last changed %1.</source>
        <translation>Zuletzt geändert %1.</translation>
    </message>
    <message>
        <source>Last changed %1 by %2.</source>
        <translation>Zuletzt geändert %1 von %2.</translation>
    </message>
</context>
<context>
    <name>VTPgCatalogue</name>
    <message>
        <source>The template has been removed.</source>
        <translation>Die Vorlage wurde entfernt.</translation>
    </message>
    <message>
        <source>Last changed %1 by %2.</source>
        <translation>Zuletzt geändert %1 von %2.</translation>
    </message>
    <message>
        <source>The role &quot;%1&quot; may only read the catalogue %2.</source>
        <translation>Die Rolle &quot;%1&quot; darf den Katalog %2 nur lesen.</translation>
    </message>
    <message>
        <source>The catalogue %1 refused the change: %2</source>
        <translation>Der Katalog %1 hat die Änderung abgelehnt: %2</translation>
    </message>
    <message>
        <source>The catalogue %1 cannot be reached.</source>
        <translation>Der Katalog %1 ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The style library has been removed.</source>
        <translation>Die Symbolbibliothek wurde entfernt.</translation>
    </message>
</context>
<context>
    <name>VTPluginMessages</name>
    <message>
        <source>Template &quot;%1&quot; not saved to %2: %3</source>
        <translation>Vorlage „%1“ nicht in %2 gespeichert: %3</translation>
    </message>
    <message>
        <source>New template &quot;%1&quot; not saved to %2: %3</source>
        <translation>Neue Vorlage „%1“ nicht in %2 gespeichert: %3</translation>
    </message>
    <message>
        <source>Template &quot;%1&quot; not exported to %2: %3</source>
        <translation>Vorlage „%1“ nicht nach %2 exportiert: %3</translation>
    </message>
    <message>
        <source>Template &quot;%1&quot; does not open from %2: %3</source>
        <translation>Vorlage „%1“ lässt sich nicht aus %2 öffnen: %3</translation>
    </message>
</context>
<context>
    <name>VTSymbolicManager</name>
    <message>
        <source>Cannot be empty</source>
        <translation>Darf nicht leer sein</translation>
    </message>
    <message>
        <source>Associate dataset</source>
        <translation>Datensatz zuordnen</translation>
    </message>
    <message>
        <source>No selected node.</source>
        <translation>Kein Knoten ausgewählt.</translation>
    </message>
    <message>
        <source>Associated dataset successful.</source>
        <translation>Datensatz erfolgreich zugeordnet.</translation>
    </message>
    <message>
        <source>Specified symbol library</source>
        <translation>Symbolbibliothek wählen</translation>
    </message>
    <message>
        <source>Symbol library name:</source>
        <translation>Symbolbibliothek:</translation>
    </message>
    <message>
        <source>Associate symbol library</source>
        <translation>Symbolbibliothek zuordnen</translation>
    </message>
    <message>
        <source>Associated symbol library successful.</source>
        <translation>Symbolbibliothek erfolgreich zugeordnet.</translation>
    </message>
    <message>
        <source>Save template</source>
        <translation>Vorlage speichern</translation>
    </message>
    <message>
        <source>Whether the current template needs to be saved</source>
        <translation>Soll die aktuelle Vorlage gespeichert werden?</translation>
    </message>
    <message>
        <source>The template name cannot be empty!</source>
        <translation>Der Vorlagenname darf nicht leer sein!</translation>
    </message>
    <message>
        <source>The template could not be written to %1.</source>
        <translation>Die Vorlage konnte nicht nach %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>Neue Vorlage</translation>
    </message>
    <message>
        <source>Import template</source>
        <translation>Vorlage importieren</translation>
    </message>
    <message>
        <source>Export template</source>
        <translation>Vorlage exportieren</translation>
    </message>
    <message>
        <source>The template exported successfully.</source>
        <translation>Die Vorlage wurde exportiert.</translation>
    </message>
    <message>
        <source>Delete node</source>
        <translation>Knoten löschen</translation>
    </message>
    <message>
        <source>The node cannot be restored after deletion.</source>
        <translation>Ein gelöschter Knoten lässt sich nicht wiederherstellen.</translation>
    </message>
    <message>
        <source>Are you sure to delete it?</source>
        <translation>Wirklich löschen?</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Feature name</source>
        <translation>Objektname</translation>
    </message>
    <message>
        <source>Feature code</source>
        <translation>Objektcode</translation>
    </message>
    <message>
        <source>Dataset</source>
        <translation>Datensatz</translation>
    </message>
    <message>
        <source>The template in %1 was changed by someone else since it was opened here, so it is not overwritten. Your edits stay in this dialog.</source>
        <translation>Die Vorlage in %1 wurde von jemand anderem geändert, seit sie hier geöffnet wurde, und wird daher nicht überschrieben. Ihre Änderungen bleiben in diesem Dialog.</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Saved now, the template in %1 would hold no class: the classes it holds now (%2) would be gone.</source>
        <translation>Jetzt gespeichert, enthielte die Vorlage in %1 keine Klasse: Ihre jetzigen Klassen (%2) gingen verloren.</translation>
    </message>
    <message>
        <source>Save the empty template all the same?</source>
        <translation>Die leere Vorlage trotzdem speichern?</translation>
    </message>
    <message>
        <source>Save empty template</source>
        <translation>Leere Vorlage speichern</translation>
    </message>
    <message>
        <source>The template in %1 cannot be read, so it cannot be edited here:</source>
        <translation>Die Vorlage in %1 kann nicht gelesen und daher hier nicht bearbeitet werden:</translation>
    </message>
    <message>
        <source>The template in %1 cannot be read:</source>
        <translation>Die Vorlage in %1 kann nicht gelesen werden:</translation>
    </message>
</context>
<context>
    <name>VTSymbolicManagerBase</name>
    <message>
        <source>Template manager</source>
        <translation>Vorlagenverwaltung</translation>
    </message>
    <message>
        <source>result toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Template name:</source>
        <translation>Name der Vorlage:</translation>
    </message>
    <message>
        <source>Associate dataset</source>
        <translation>Datensatz zuordnen</translation>
    </message>
    <message>
        <source>Specified symbol library</source>
        <translation>Symbolbibliothek wählen</translation>
    </message>
    <message>
        <source>1.Feature setting</source>
        <translation>1.Objekteinstellungen</translation>
    </message>
    <message>
        <source>2.Feature stored</source>
        <translation>2.Objektspeicherung</translation>
    </message>
    <message>
        <source>3.Attribute setting</source>
        <translation>3.Attributeinstellungen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>New root node</source>
        <translation>Neuer Wurzelknoten</translation>
    </message>
    <message>
        <source>New child node</source>
        <translation>Neuer Unterknoten</translation>
    </message>
    <message>
        <source>Insert node</source>
        <translation>Knoten einfügen</translation>
    </message>
    <message>
        <source>Delete node</source>
        <translation>Knoten löschen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>Neue Vorlage</translation>
    </message>
    <message>
        <source>Import template</source>
        <translation>Vorlage importieren</translation>
    </message>
    <message>
        <source>Export template</source>
        <translation>Vorlage exportieren</translation>
    </message>
</context>
<context>
    <name>VTSymbolicMappingPlugin</name>
    <message>
        <source>&amp;Symbolic mapping</source>
        <translation>&amp;Erfassen mit Symbolen</translation>
    </message>
    <message>
        <source>Symbolic mapping</source>
        <translation>Erfassen mit Symbolen</translation>
    </message>
    <message>
        <source>Capture features by class from a template of feature classes and their symbols</source>
        <translation>Objekte nach Klassen erfassen, aus einer Vorlage von Objektklassen und ihren Symbolen</translation>
    </message>
    <message>
        <source>Copied the sample %1</source>
        <translation>Beispiel %1 kopiert</translation>
    </message>
    <message>
        <source>Style libraries loaded from %1: %2</source>
        <translation>Stilbibliotheken aus %1 geladen: %2</translation>
    </message>
    <message>
        <source>The default template &quot;%1&quot; is in no catalogue; the panel opens the first one</source>
        <translation>Die Standardvorlage „%1“ ist in keinem Katalog; das Bedienfeld öffnet die erste</translation>
    </message>
    <message>
        <source>Symbolic Mapping Panel</source>
        <translation>Bedienfeld Erfassen mit Symbolen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen…</translation>
    </message>
</context>
<context>
    <name>VTTemplateStore</name>
    <message>
        <source>Someone else changed the template since it was opened here, so it is not deleted.</source>
        <translation>Jemand anderes hat die Vorlage geändert, seit sie hier geöffnet wurde; sie wird daher nicht gelöscht.</translation>
    </message>
</context>
</TS>
