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
    <message>
        <source>Check template</source>
        <translation>Vorlage prüfen</translation>
    </message>
    <message>
        <source>There is no map to check the template against.</source>
        <translation>Es gibt keine Karte, gegen die die Vorlage geprüft werden kann.</translation>
    </message>
    <message>
        <source>The template is still being read. Check it once its classes show.</source>
        <translation>Die Vorlage wird noch gelesen. Prüfen Sie sie, sobald ihre Klassen angezeigt werden.</translation>
    </message>
    <message>
        <source>Reading &quot;%1&quot; from %2…</source>
        <translation>„%1“ wird aus %2 gelesen…</translation>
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
    <message>
        <source>the file cannot be opened for writing: %1</source>
        <translation>die Datei kann nicht zum Schreiben geöffnet werden: %1</translation>
    </message>
    <message>
        <source>the new content could not replace the old: %1</source>
        <translation>der neue Inhalt konnte den alten nicht ersetzen: %1</translation>
    </message>
</context>
<context>
    <name>VTHostCatalogues</name>
    <message>
        <source>Template catalogue %1: %2</source>
        <translation>Vorlagenkatalog %1: %2</translation>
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
        <source>The catalogue %1 cannot be reached.</source>
        <translation>Der Katalog %1 ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>the connection has no settings</source>
        <translation>die Verbindung hat keine Einstellungen</translation>
    </message>
    <message numerus="yes">
        <source>the server did not answer within %n s</source>
        <translation>
            <numerusform>der Server hat nicht innerhalb von %n s geantwortet</numerusform>
            <numerusform>der Server hat nicht innerhalb von %n s geantwortet</numerusform>
        </translation>
    </message>
    <message>
        <source>the connection to the server was lost</source>
        <translation>die Verbindung zum Server ist abgebrochen</translation>
    </message>
    <message>
        <source>The catalogue %1 cannot be reached since %2: %3</source>
        <translation>Der Katalog %1 ist seit %2 nicht erreichbar: %3</translation>
    </message>
    <message>
        <source>The catalogue %1 is still being read. Try again in a moment.</source>
        <translation>Der Katalog %1 wird noch gelesen. Versuchen Sie es gleich noch einmal.</translation>
    </message>
</context>
<context>
    <name>VTPgWorker</name>
    <message>
        <source>the password for the catalogue %1 was not given</source>
        <translation>das Passwort für den Katalog %1 wurde nicht angegeben</translation>
    </message>
    <message>
        <source>the connection to the server was closed</source>
        <translation>die Verbindung zum Server wurde geschlossen</translation>
    </message>
    <message>
        <source>The catalogue %1 is not connected.</source>
        <translation>Der Katalog %1 ist nicht verbunden.</translation>
    </message>
    <message>
        <source>The catalogue %1 cannot be reached: %2</source>
        <translation>Der Katalog %1 ist nicht erreichbar: %2</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>nicht verbunden</translation>
    </message>
    <message>
        <source>there is no entry &quot;%1&quot;</source>
        <translation>es gibt keinen Eintrag &quot;%1&quot;</translation>
    </message>
    <message>
        <source>it is larger than %1 bytes</source>
        <translation>er ist größer als %1 Byte</translation>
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
        <source>The style library has been removed.</source>
        <translation>Die Symbolbibliothek wurde entfernt.</translation>
    </message>
    <message>
        <source>The template has been removed.</source>
        <translation>Die Vorlage wurde entfernt.</translation>
    </message>
    <message>
        <source>Last changed %1 by %2.</source>
        <translation>Zuletzt geändert %1 von %2.</translation>
    </message>
    <message>
        <source>The catalogue %1 has a newer layout (version %2) than this plug-in knows (version %3); it is only read.</source>
        <translation>Der Katalog %1 hat ein neueres Tabellenformat (Version %2), als dieses Plug-in kennt (Version %3); er wird nur gelesen.</translation>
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
    <name>VTQgisCaptureTool</name>
    <message>
        <source>Layer &quot;%1&quot; has no field &quot;%2&quot;: captured features go without the class&apos;s value &quot;%3&quot; for it</source>
        <translation>Layer „%1“ hat kein Feld „%2“: Erfasste Objekte erhalten den Wert „%3“ der Klasse dafür nicht</translation>
    </message>
    <message>
        <source>Feature added</source>
        <translation>Objekt hinzugefügt</translation>
    </message>
</context>
<context>
    <name>VTQgisHost</name>
    <message>
        <source>Table &quot;%1&quot; of %2 added as layer &quot;%3&quot;; activate the class again to capture into it.</source>
        <translation>Tabelle „%1“ aus %2 als Layer „%3“ hinzugefügt; aktivieren Sie die Klasse erneut, um darin zu erfassen.</translation>
    </message>
    <message>
        <source>Table &quot;%1&quot; not added: %2.</source>
        <translation>Tabelle „%1“ nicht hinzugefügt: %2.</translation>
    </message>
    <message>
        <source>Scratch layer</source>
        <translation>Temporärer Layer</translation>
    </message>
    <message>
        <source>%1 captures into a temporary scratch layer &quot;%2&quot; (%3): no layer of the project reads dataset %2 with %3 geometry, and the scratch layer&apos;s features are lost when QGIS closes unless you save them.</source>
        <translation>%1 erfasst in einen temporären Layer „%2“ (%3): Kein Layer des Projekts liest den Datensatz %2 mit %3-Geometrie, und die Objekte des temporären Layers gehen beim Schließen von QGIS verloren, wenn Sie sie nicht speichern.</translation>
    </message>
    <message>
        <source>Not taken: %1.</source>
        <translation>Nicht genommen: %1.</translation>
    </message>
    <message>
        <source>%1 captures into scratch layer &quot;%2&quot;, which QGIS does not keep.</source>
        <translation>%1 erfasst in den temporären Layer „%2“, den QGIS nicht aufbewahrt.</translation>
    </message>
    <message>
        <source>More info</source>
        <translation>Mehr Informationen</translation>
    </message>
    <message>
        <source>Add table from a saved connection</source>
        <translation>Tabelle aus einer gespeicherten Verbindung hinzufügen</translation>
    </message>
</context>
<context>
    <name>VTQgisLayers</name>
    <message>
        <source>the database role of the connection may only read table %1</source>
        <translation>die Datenbankrolle der Verbindung darf die Tabelle %1 nur lesen</translation>
    </message>
    <message>
        <source>the database role of the connection may not insert into table %1</source>
        <translation>die Datenbankrolle der Verbindung darf nichts in die Tabelle %1 einfügen</translation>
    </message>
    <message>
        <source>the database role &quot;%1&quot; may only read table %2</source>
        <translation>die Datenbankrolle „%1“ darf die Tabelle %2 nur lesen</translation>
    </message>
    <message>
        <source>the database role &quot;%1&quot; may not insert into table %2</source>
        <translation>die Datenbankrolle „%1“ darf nichts in die Tabelle %2 einfügen</translation>
    </message>
    <message>
        <source>file &quot;%1&quot; could only be opened for reading</source>
        <translation>die Datei „%1“ ließ sich nur zum Lesen öffnen</translation>
    </message>
    <message>
        <source>its data provider (%1) cannot add features</source>
        <translation>sein Datenanbieter (%1) kann keine Objekte hinzufügen</translation>
    </message>
    <message>
        <source>the layer has left the project</source>
        <translation>der Layer ist nicht mehr im Projekt</translation>
    </message>
    <message>
        <source>it is set read-only in the project</source>
        <translation>er ist im Projekt schreibgeschützt</translation>
    </message>
    <message>
        <source>its data source is not available</source>
        <translation>seine Datenquelle ist nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>VTQgisMakeTablesDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Make tables</source>
        <translation>Tabellen anlegen</translation>
    </message>
    <message>
        <source>Make missing tables</source>
        <translation>Fehlende Tabellen anlegen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>GeoPackage file</source>
        <translation>GeoPackage-Datei</translation>
    </message>
    <message>
        <source>PostgreSQL schema</source>
        <translation>PostgreSQL-Schema</translation>
    </message>
    <message>
        <source>Make in</source>
        <translation>Anlegen in</translation>
    </message>
    <message>
        <source>GeoPackage</source>
        <translation>GeoPackage</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Schema</source>
        <translation>Schema</translation>
    </message>
    <message>
        <source>Coordinate system</source>
        <translation>Koordinatensystem</translation>
    </message>
    <message>
        <source>What will be made:</source>
        <translation>Was angelegt wird:</translation>
    </message>
    <message>
        <source>Nothing was made: %1</source>
        <translation>Nichts wurde angelegt: %1</translation>
    </message>
    <message>
        <source>Made and added to the project: %1.</source>
        <translation>Angelegt und dem Projekt hinzugefügt: %1.</translation>
    </message>
    <message>
        <source>Made, but QGIS could not open: %1.</source>
        <translation>Angelegt, aber QGIS konnte nicht öffnen: %1.</translation>
    </message>
    <message>
        <source>GeoPackage for the tables</source>
        <translation>GeoPackage für die Tabellen</translation>
    </message>
    <message>
        <source>GeoPackage (*.gpkg)</source>
        <translation>GeoPackage (*.gpkg)</translation>
    </message>
    <message>
        <source>Making the tables...</source>
        <translation>Die Tabellen werden angelegt...</translation>
    </message>
</context>
<context>
    <name>VTQgisMap</name>
    <message>
        <source>layer &quot;%1&quot; reads %2 but holds %3 features</source>
        <translation>Layer „%1“ liest %2, enthält aber %3-Objekte</translation>
    </message>
    <message>
        <source>layer &quot;%1&quot; reads %2 in schema %3</source>
        <translation>Layer „%1“ liest %2 im Schema %3</translation>
    </message>
</context>
<context>
    <name>VTQgisNewTables</name>
    <message>
        <source>The coordinate system %1 has no PostGIS SRID: choose another.</source>
        <translation>Das Koordinatensystem %1 hat keine PostGIS-SRID: Wählen Sie ein anderes.</translation>
    </message>
    <message>
        <source>QGIS has no PostgreSQL provider.</source>
        <translation>QGIS hat keinen PostgreSQL-Datenanbieter.</translation>
    </message>
    <message>
        <source>The connection &quot;%1&quot; cannot run statements.</source>
        <translation>Die Verbindung „%1“ kann keine Anweisungen ausführen.</translation>
    </message>
    <message>
        <source>The table %1 could not be made.</source>
        <translation>Die Tabelle %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The column %1 of %2 could not be made.</source>
        <translation>Die Spalte %1 von %2 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>%1 cannot be opened as a GeoPackage to write in.</source>
        <translation>%1 lässt sich nicht als GeoPackage zum Schreiben öffnen.</translation>
    </message>
    <message>
        <source>The GeoPackage already holds a table &quot;%1&quot;: it is left as it is.</source>
        <translation>Das GeoPackage enthält bereits eine Tabelle „%1“: Sie bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>GDAL does not understand the coordinate system %1.</source>
        <translation>GDAL versteht das Koordinatensystem %1 nicht.</translation>
    </message>
    <message>
        <source>The GeoPackage takes no transaction.</source>
        <translation>Das GeoPackage nimmt keine Transaktion an.</translation>
    </message>
    <message>
        <source>The transaction could not be committed.</source>
        <translation>Die Transaktion konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>In %1, coordinate system %2, with a spatial index each:</source>
        <translation>In %1, Koordinatensystem %2, jeweils mit räumlichem Index:</translation>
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
    <message>
        <source>Check against the map</source>
        <translation>Gegen die Karte prüfen</translation>
    </message>
    <message>
        <source>There is no map to check the template against.</source>
        <translation>Es gibt keine Karte, gegen die die Vorlage geprüft werden kann.</translation>
    </message>
    <message>
        <source>Saving to %1: waiting for the server…</source>
        <translation>Speichern in %1: Warten auf den Server…</translation>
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
    <message>
        <source>Check against the map</source>
        <translation>Gegen die Karte prüfen</translation>
    </message>
    <message>
        <source>Check every class against the layers of the map, as a double-click would find them</source>
        <translation>Jede Klasse gegen die Layer der Karte prüfen, wie ein Doppelklick sie fände</translation>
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
    <message>
        <source>Check Template Against the Project…</source>
        <translation>Vorlage gegen das Projekt prüfen…</translation>
    </message>
</context>
<context>
    <name>VTTemplateCheck</name>
    <message>
        <source>point</source>
        <translation>Punkt</translation>
    </message>
    <message>
        <source>line</source>
        <translation>Linien</translation>
    </message>
    <message>
        <source>area</source>
        <translation>Flächen</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannter</translation>
    </message>
    <message>
        <source>%1 (a %2 layer)</source>
        <translation>%1 (ein %2-Layer)</translation>
    </message>
    <message>
        <source>%1 (dataset &quot;%2&quot;)</source>
        <translation>%1 (Datensatz „%2“)</translation>
    </message>
    <message>
        <source>The class has no layer type: no layer can be made for it.</source>
        <translation>Die Klasse hat keinen Layertyp: Für sie kann kein Layer angelegt werden.</translation>
    </message>
    <message>
        <source>The class names no dataset.</source>
        <translation>Die Klasse nennt keinen Datensatz.</translation>
    </message>
    <message>
        <source>No %1 layer of the map reads the dataset &quot;%2&quot;: a scratch layer would be made.</source>
        <translation>Kein %1-Layer der Karte liest den Datensatz „%2“: Es würde ein temporärer Layer angelegt.</translation>
    </message>
    <message>
        <source>Near misses: %1.</source>
        <translation>Beinahe-Treffer: %1.</translation>
    </message>
    <message>
        <source>Only a scratch layer reads the dataset &quot;%1&quot;: what is captured into it is lost when the project closes.</source>
        <translation>Nur ein temporärer Layer liest den Datensatz „%1“: Was darin erfasst wird, geht beim Schließen des Projekts verloren.</translation>
    </message>
    <message>
        <source>The layer has no column &quot;%1&quot; to draw the classes by: every feature would be drawn as another value.</source>
        <translation>Der Layer hat keine Spalte „%1“, nach der die Klassen gezeichnet werden: Jedes Objekt würde als anderer Wert gezeichnet.</translation>
    </message>
    <message>
        <source>The layer has no column &quot;%1&quot;: the value &quot;%2&quot; would not be kept.</source>
        <translation>Der Layer hat keine Spalte „%1“: Der Wert „%2“ würde nicht gespeichert.</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot;: %2</source>
        <translation>Spalte „%1“: %2</translation>
    </message>
    <message>
        <source>The layer&apos;s coordinate system is %1, the map&apos;s %2: what is captured is transformed.</source>
        <translation>Das Koordinatensystem des Layers ist %1, das der Karte %2: Erfasstes wird transformiert.</translation>
    </message>
    <message>
        <source>Incomplete class</source>
        <translation>Unvollständige Klasse</translation>
    </message>
    <message>
        <source>No layer</source>
        <translation>Kein Layer</translation>
    </message>
    <message>
        <source>Scratch layer</source>
        <translation>Temporärer Layer</translation>
    </message>
    <message>
        <source>Render field missing</source>
        <translation>Darstellungsfeld fehlt</translation>
    </message>
    <message>
        <source>Column missing</source>
        <translation>Spalte fehlt</translation>
    </message>
    <message>
        <source>Value does not fit</source>
        <translation>Wert passt nicht</translation>
    </message>
    <message>
        <source>Cannot take features</source>
        <translation>Nimmt keine Objekte an</translation>
    </message>
    <message>
        <source>Other coordinate system</source>
        <translation>Anderes Koordinatensystem</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no whole number from -32768 to 32767.</source>
        <translation>„%1“ ist keine ganze Zahl von -32768 bis 32767.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no whole number.</source>
        <translation>„%1“ ist keine ganze Zahl.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no number (a point before the decimals).</source>
        <translation>„%1“ ist keine Zahl (Punkt vor den Dezimalstellen).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no date (year-month-day).</source>
        <translation>„%1“ ist kein Datum (Jahr-Monat-Tag).</translation>
    </message>
    <message>
        <source>the column holds no text or number.</source>
        <translation>Die Spalte nimmt weder Text noch Zahlen auf.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is %2 characters long, the column takes %3.</source>
        <translation>„%1“ ist %2 Zeichen lang, die Spalte fasst %3.</translation>
    </message>
    <message>
        <source>The classes of the dataset &quot;%1&quot; take %2 and %3 features: no table is made for it until they agree.</source>
        <translation>Die Klassen des Datensatzes „%1“ nehmen %2- und %3-Objekte auf: Für ihn wird keine Tabelle angelegt, bis sie übereinstimmen.</translation>
    </message>
    <message>
        <source>The layer %1 reads the dataset &quot;%2&quot; with other features: its table is there already and is not changed.</source>
        <translation>Der Layer %1 liest den Datensatz „%2“ mit anderen Objekten: Seine Tabelle gibt es schon, sie wird nicht geändert.</translation>
    </message>
</context>
<context>
    <name>VTTemplateCheckDialog</name>
    <message>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>Layer</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Why</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>%1 classes checked against %2 layers: no problem found.</source>
        <translation>%1 Klassen gegen %2 Layer geprüft: kein Problem gefunden.</translation>
    </message>
    <message>
        <source>%1 classes checked against %2 layers: %3 problems found.</source>
        <translation>%1 Klassen gegen %2 Layer geprüft: %3 Probleme gefunden.</translation>
    </message>
    <message>
        <source>Save check as CSV</source>
        <translation>Prüfung als CSV speichern</translation>
    </message>
    <message>
        <source>The check could not be saved to %1: %2</source>
        <translation>Die Prüfung konnte nicht unter %1 gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>VTTemplateCheckDialogBase</name>
    <message>
        <source>Check template</source>
        <translation>Vorlage prüfen</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Als CSV speichern...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Make a table for every dataset that no layer reads, and add them to the map</source>
        <translation>Für jeden Datensatz, den kein Layer liest, eine Tabelle anlegen und sie der Karte hinzufügen</translation>
    </message>
    <message>
        <source>Make missing tables...</source>
        <translation>Fehlende Tabellen anlegen...</translation>
    </message>
</context>
<context>
    <name>VTTemplateChoiceModel</name>
    <message>
        <source>Template</source>
        <translation>Vorlage</translation>
    </message>
    <message>
        <source>Catalogue</source>
        <translation>Katalog</translation>
    </message>
    <message>
        <source>%1 cannot be reached since %2.</source>
        <translation>%1 ist seit %2 nicht erreichbar.</translation>
    </message>
    <message>
        <source>%1 cannot be reached.</source>
        <translation>%1 ist nicht erreichbar.</translation>
    </message>
</context>
<context>
    <name>VTTemplateChooser</name>
    <message>
        <source>Type part of a template&apos;s name</source>
        <translation>Teil eines Vorlagennamens eingeben</translation>
    </message>
</context>
<context>
    <name>VTTemplateMenu</name>
    <message>
        <source>Find template…</source>
        <translation>Vorlage suchen…</translation>
    </message>
</context>
<context>
    <name>VTTemplateStore</name>
    <message>
        <source>Someone else changed the template since it was opened here, so it is not deleted.</source>
        <translation>Jemand anderes hat die Vorlage geändert, seit sie hier geöffnet wurde; sie wird daher nicht gelöscht.</translation>
    </message>
    <message>
        <source>%1 is no file.</source>
        <translation>%1 ist keine Datei.</translation>
    </message>
</context>
</TS>
