<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>larkspan</name>
    <message>
        <location filename="../src/ui/texts.cpp" line="19"/>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="20"/>
        <source>New request</source>
        <translation>Neue Anfrage</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="21"/>
        <source>Duplicate request</source>
        <translation>Anfrage duplizieren</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="22"/>
        <source>Close request</source>
        <translation>Anfrage schließen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="23"/>
        <source>Close other requests</source>
        <translation>Andere Anfragen schließen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="24"/>
        <source>Close requests on the left</source>
        <translation>Anfragen links schließen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="25"/>
        <source>Close requests on the right</source>
        <translation>Anfragen rechts schließen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="26"/>
        <source>Reopen closed request</source>
        <translation>Geschlossene Anfrage wieder öffnen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="27"/>
        <source>Import curl command...</source>
        <translation>curl-Befehl importieren...</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="28"/>
        <source>Copy as curl</source>
        <translation>Als curl kopieren</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="29"/>
        <source>Copy as curl with secrets...</source>
        <translation>Als curl mit Geheimnissen kopieren...</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="30"/>
        <source>Cookies...</source>
        <translation>Cookies...</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="31"/>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="32"/>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="33"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="34"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="36"/>
        <source>Cookies</source>
        <translation>Cookies</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="37"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="38"/>
        <source>Domain</source>
        <translation>Domain</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="39"/>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="40"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="41"/>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="42"/>
        <source>Expires</source>
        <translation>Läuft ab</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="43"/>
        <source>Secure</source>
        <translation>Secure</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="44"/>
        <source>HttpOnly</source>
        <translation>HttpOnly</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="45"/>
        <source>Session</source>
        <translation>Sitzung</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="46"/>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="47"/>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="48"/>
        <source>No cookies in this jar.</source>
        <translation>Keine Cookies in diesem Speicher.</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="49"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="50"/>
        <source>Delete selected cookie</source>
        <translation>Ausgewähltes Cookie löschen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="51"/>
        <source>Delete the selected cookie (Delete)</source>
        <translation>Das ausgewählte Cookie löschen (Entf)</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="52"/>
        <source>Delete all</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="53"/>
        <source>Delete all cookies</source>
        <translation>Alle Cookies löschen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="54"/>
        <source>Show values</source>
        <translation>Werte zeigen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="55"/>
        <source>Show cookie values</source>
        <translation>Cookie-Werte zeigen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="56"/>
        <source>Default jar, used when no environment is active</source>
        <translation>Standardspeicher, benutzt wenn keine Umgebung aktiv ist</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="57"/>
        <source>Jar of the environment</source>
        <translation>Cookie-Speicher der Umgebung</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="58"/>
        <source>Cookies not deleted:</source>
        <translation>Cookies nicht gelöscht:</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="59"/>
        <source>Delete cookie</source>
        <translation>Cookie löschen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="60"/>
        <source>Delete this cookie?</source>
        <translation>Dieses Cookie löschen?</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="61"/>
        <source>Delete every cookie of this jar?</source>
        <translation>Alle Cookies dieses Speichers löschen?</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="62"/>
        <source>Show secret values</source>
        <translation>Geheime Werte zeigen</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="63"/>
        <source>Shows the values of secret variables in clear</source>
        <translation>Zeigt die Werte geheimer Variablen im Klartext</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="64"/>
        <source>Cookies not moved</source>
        <translation>Cookies nicht verschoben</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="65"/>
        <source>The environments were saved, but not all their cookies were moved:</source>
        <translation>Die Umgebungen wurden gespeichert, aber nicht alle ihre Cookies wurden verschoben:</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="66"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="67"/>
        <source>Secret variable value</source>
        <translation>Wert der geheimen Variable</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="68"/>
        <source>Stored protected and shown masked</source>
        <translation>Geschützt gespeichert und verdeckt angezeigt</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="69"/>
        <source>Body size limit (MiB)</source>
        <translation>Größenlimit des Inhalts (MiB)</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="70"/>
        <source>Empty: no limit</source>
        <translation>Leer: kein Limit</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="71"/>
        <source>Body size limit in MiB</source>
        <translation>Größenlimit des Inhalts in MiB</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="72"/>
        <source>A larger response is refused; past 8 MiB a body is kept in a file, not in memory</source>
        <translation>Eine größere Antwort wird abgelehnt; ab 8 MiB wird ein Inhalt in einer Datei statt im Speicher gehalten</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="73"/>
        <source>Body size limit</source>
        <translation>Größenlimit des Inhalts</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="74"/>
        <source>a whole number of MiB from 1 to 1048576 is needed, or nothing for no limit</source>
        <translation>eine ganze Zahl an MiB von 1 bis 1048576 ist nötig, oder nichts für kein Limit</translation>
    </message>
</context>
</TS>
