<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DemoHost</name>
    <message numerus="yes">
        <source>%n style library(s)</source>
        <translation>
            <numerusform>%n Symbolbibliothek</numerusform>
            <numerusform>%n Symbolbibliotheken</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sample layer(s)</source>
        <translation>
            <numerusform>%n Beispiel-Layer</numerusform>
            <numerusform>%n Beispiel-Layer</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DemoWindow</name>
    <message>
        <source>&amp;Template</source>
        <translation>&amp;Vorlage</translation>
    </message>
    <message>
        <source>&amp;Check against the map</source>
        <translation>&amp;Gegen die Karte prüfen</translation>
    </message>
    <message>
        <source>Symbolic mapping demo</source>
        <translation>Demo: Erfassen mit Symbolen</translation>
    </message>
    <message>
        <source>Library messages</source>
        <translation>Meldungen der Bibliothek</translation>
    </message>
    <message>
        <source>Pick a feature class, then click on the map. Loaded: %1</source>
        <translation>Eine Objektklasse wählen, dann in die Karte klicken. Geladen: %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Symbolic mapping &amp;panel</source>
        <translation>&amp;Erfassen mit Symbolen</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Zoom to &amp;extent</source>
        <translation>&amp;Gesamtansicht</translation>
    </message>
    <message>
        <source>Zoom &amp;in</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;How to capture</source>
        <translation>&amp;Wie erfassen?</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>How to capture</source>
        <translation>Wie erfassen?</translation>
    </message>
    <message>
        <source>Double-click a feature class in the panel, or click one of its symbols, to start capturing it.

Point classes: a click places a point.
Line and area classes: clicks add vertices; a double-click or Return finishes the shape; Escape drops it.

Drag with the middle or right button to pan, turn the wheel to zoom, press Home to see everything.

Template &gt; Management opens the template manager: check classes, press &quot;Associate dataset&quot; to give them a layer of the map or a shape file of the data folder (the open button) and a render field, pick the symbol library, and press Ok to save; the panel follows the saved template.</source>
        <translation>Eine Objektklasse im Bedienfeld doppelklicken oder eines ihrer Symbole anklicken, um sie zu erfassen.

Punktklassen: ein Klick setzt einen Punkt.
Linien- und Flächenklassen: Klicks setzen Stützpunkte; ein Doppelklick oder die Eingabetaste schließt die Form ab, Escape verwirft sie.

Mit der mittleren oder rechten Maustaste verschieben, mit dem Mausrad zoomen, Pos1 zeigt alles.

Vorlage ▸ Verwaltung öffnet die Vorlagenverwaltung: Klassen ankreuzen, mit „Datensatz zuordnen“ einen Layer der Karte oder ein Shapefile des Datenordners (Öffnen-Knopf) und ein Darstellungsfeld zuweisen, die Symbolbibliothek wählen und mit OK speichern; das Bedienfeld folgt der gespeicherten Vorlage.</translation>
    </message>
    <message>
        <source>x %1  y %2</source>
        <translation>x %1  y %2</translation>
    </message>
</context>
</TS>
