<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>larkspan</name>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>New request</source>
        <translation>Neue Anfrage</translation>
    </message>
    <message>
        <source>Duplicate request</source>
        <translation>Anfrage duplizieren</translation>
    </message>
    <message>
        <source>Close request</source>
        <translation>Anfrage schließen</translation>
    </message>
    <message>
        <source>Close other requests</source>
        <translation>Andere Anfragen schließen</translation>
    </message>
    <message>
        <source>Close requests on the left</source>
        <translation>Anfragen links schließen</translation>
    </message>
    <message>
        <source>Close requests on the right</source>
        <translation>Anfragen rechts schließen</translation>
    </message>
    <message>
        <source>Reopen closed request</source>
        <translation>Geschlossene Anfrage wieder öffnen</translation>
    </message>
    <message>
        <source>Import curl command...</source>
        <translation>curl-Befehl importieren...</translation>
    </message>
    <message>
        <source>Copy as curl</source>
        <translation>Als curl kopieren</translation>
    </message>
    <message>
        <source>Copy as curl with secrets...</source>
        <translation>Als curl mit Geheimnissen kopieren...</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>curl command</source>
        <translation>curl-Befehl</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>curl command imported</source>
        <translation>curl-Befehl importiert</translation>
    </message>
    <message>
        <source>Import curl command</source>
        <translation>curl-Befehl importieren</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Copy as curl with secrets</source>
        <translation>Als curl mit Geheimnissen kopieren</translation>
    </message>
    <message>
        <source>Copy with secrets</source>
        <translation>Mit Geheimnissen kopieren</translation>
    </message>
    <message>
        <source>The command will hold this request&apos;s password, token and API key, and the values of its secret variables, in clear text. Whatever reads the clipboard can read them.</source>
        <translation>Der Befehl enthält Passwort, Token und API-Schlüssel dieser Anfrage sowie die Werte ihrer geheimen Variablen im Klartext. Alles, was die Zwischenablage liest, kann sie lesen.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Unternehmen</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>%1 öffnen</translation>
    </message>
    <message>
        <source>Environment</source>
        <translation>Umgebung</translation>
    </message>
    <message>
        <source>The environment whose variables {{name}} refers to</source>
        <translation>Die Umgebung, auf deren Variablen sich {{name}} bezieht</translation>
    </message>
    <message>
        <source>Edit environments</source>
        <translation>Umgebungen bearbeiten</translation>
    </message>
    <message>
        <source>Environment to edit</source>
        <translation>Zu bearbeitende Umgebung</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add environment</source>
        <translation>Umgebung hinzufügen</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Duplicate environment</source>
        <translation>Umgebung duplizieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete environment</source>
        <translation>Umgebung löschen</translation>
    </message>
    <message>
        <source>Environment name</source>
        <translation>Name der Umgebung</translation>
    </message>
    <message>
        <source>No environments yet. Add one to give its variables values, then write {{name}} in a request.</source>
        <translation>Noch keine Umgebungen. Fügen Sie eine hinzu, geben Sie ihren Variablen Werte und schreiben Sie dann {{name}} in eine Anfrage.</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Add variable</source>
        <translation>Variable hinzufügen</translation>
    </message>
    <message>
        <source>Sent URL</source>
        <translation>Gesendete URL</translation>
    </message>
    <message>
        <source>(no name)</source>
        <translation>(ohne Namen)</translation>
    </message>
    <message>
        <source>New environment</source>
        <translation>Neue Umgebung</translation>
    </message>
    <message>
        <source>%1 copy</source>
        <translation>%1 Kopie</translation>
    </message>
    <message>
        <source>Every environment needs a name.</source>
        <translation>Jede Umgebung braucht einen Namen.</translation>
    </message>
    <message>
        <source>Two environments are named &quot;%1&quot;.</source>
        <translation>Zwei Umgebungen heißen „%1“.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in &quot;%2&quot; is not a variable name: use letters, digits, _ . and -.</source>
        <translation>„%1“ in „%2“ ist kein Variablenname: Erlaubt sind Buchstaben, Ziffern, _ . und -.</translation>
    </message>
    <message>
        <source>Sent to %1</source>
        <translation>Gesendet an %1</translation>
    </message>
    <message>
        <source>No environment</source>
        <translation>Keine Umgebung</translation>
    </message>
    <message>
        <source>Environments</source>
        <translation>Umgebungen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Find in response</source>
        <translation>In der Antwort suchen</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter, Shift+F3)</source>
        <translation>Vorheriger Treffer (Umschalt+Eingabe, Umschalt+F3)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Next match (Enter, F3)</source>
        <translation>Nächster Treffer (Eingabe, F3)</translation>
    </message>
    <message>
        <source>Close (Escape)</source>
        <translation>Schließen (Esc)</translation>
    </message>
    <message>
        <source>Close find</source>
        <translation>Suche schließen</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Requests</source>
        <translation>Anfragen</translation>
    </message>
    <message>
        <source>HTTP method</source>
        <translation>HTTP-Methode</translation>
    </message>
    <message>
        <source>HTTP method: pick one or type a custom method</source>
        <translation>HTTP-Methode: eine wählen oder eine eigene eingeben</translation>
    </message>
    <message>
        <source>Request URL</source>
        <translation>Anfrage-URL</translation>
    </message>
    <message>
        <source>Enter request URL, e.g. https://api.example.com/get</source>
        <translation>Anfrage-URL eingeben, z. B. https://api.example.com/get</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Send request (Enter)</source>
        <translation>Anfrage senden (Eingabe)</translation>
    </message>
    <message>
        <source>Cancel request (Esc)</source>
        <translation>Anfrage abbrechen (Esc)</translation>
    </message>
    <message>
        <source>Save to favorites</source>
        <translation>Zu Favoriten hinzufügen</translation>
    </message>
    <message>
        <source>Save this request to favorites</source>
        <translation>Diese Anfrage zu den Favoriten hinzufügen</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Show previously sent requests and favorites</source>
        <translation>Bisher gesendete Anfragen und Favoriten anzeigen</translation>
    </message>
    <message>
        <source>Params</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Headers</source>
        <translation>Header</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>Body</translation>
    </message>
    <message>
        <source>Cookies</source>
        <translation>Cookies</translation>
    </message>
    <message>
        <source>Auth</source>
        <translation>Auth</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Authorization type</source>
        <translation>Autorisierungstyp</translation>
    </message>
    <message>
        <source>This request does not use any authorization.</source>
        <translation>Diese Anfrage verwendet keine Autorisierung.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Sent as the header  Authorization: Basic &lt;base64 of username:password&gt;</source>
        <translation>Gesendet als Header  Authorization: Basic &lt;Base64 von Benutzername:Passwort&gt;</translation>
    </message>
    <message>
        <source>Token</source>
        <translation>Token</translation>
    </message>
    <message>
        <source>Bearer token</source>
        <translation>Bearer-Token</translation>
    </message>
    <message>
        <source>Sent as the header  Authorization: Bearer &lt;token&gt;</source>
        <translation>Gesendet als Header  Authorization: Bearer &lt;Token&gt;</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>e.g. X-API-Key</source>
        <translation>z. B. X-API-Key</translation>
    </message>
    <message>
        <source>API key name</source>
        <translation>Name des API-Schlüssels</translation>
    </message>
    <message>
        <source>API key value</source>
        <translation>Wert des API-Schlüssels</translation>
    </message>
    <message>
        <source>Add to</source>
        <translation>Hinzufügen zu</translation>
    </message>
    <message>
        <source>Header</source>
        <translation>Header</translation>
    </message>
    <message>
        <source>Query params</source>
        <translation>Query-Parameter</translation>
    </message>
    <message>
        <source>Content type</source>
        <translation>Inhaltstyp</translation>
    </message>
    <message>
        <source>Enter a URL and click Send to see the response here.</source>
        <translation>Geben Sie eine URL ein und klicken Sie auf Senden, um die Antwort hier zu sehen.</translation>
    </message>
    <message>
        <source>Response body</source>
        <translation>Body der Antwort</translation>
    </message>
    <message>
        <source>(empty response body)</source>
        <translation>(leerer Body)</translation>
    </message>
    <message>
        <source>Response headers</source>
        <translation>Header der Antwort</translation>
    </message>
    <message>
        <source>Add parameter</source>
        <translation>Parameter hinzufügen</translation>
    </message>
    <message>
        <source>Add header</source>
        <translation>Header hinzufügen</translation>
    </message>
    <message>
        <source>Add cookie</source>
        <translation>Cookie hinzufügen</translation>
    </message>
    <message>
        <source>No auth</source>
        <translation>Keine Autorisierung</translation>
    </message>
    <message>
        <source>Basic Auth</source>
        <translation>Basic Auth</translation>
    </message>
    <message>
        <source>Bearer Token</source>
        <translation>Bearer-Token</translation>
    </message>
    <message>
        <source>API Key</source>
        <translation>API-Schlüssel</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>JSON</source>
        <translation>JSON</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>XML</source>
        <translation>XML</translation>
    </message>
    <message>
        <source>Form URL-encoded</source>
        <translation>Formular (URL-kodiert)</translation>
    </message>
    <message>
        <source>Response picture</source>
        <translation>Bild der Antwort</translation>
    </message>
    <message>
        <source>Body layout</source>
        <translation>Darstellung des Bodys</translation>
    </message>
    <message>
        <source>Pretty</source>
        <translation>Formatiert</translation>
    </message>
    <message>
        <source>Raw</source>
        <translation>Roh</translation>
    </message>
    <message>
        <source>Save response body…</source>
        <translation>Body speichern…</translation>
    </message>
    <message>
        <source>Save the whole body as received (Ctrl+S)</source>
        <translation>Den ganzen Body so speichern, wie er empfangen wurde (Strg+S)</translation>
    </message>
    <message>
        <source>Filter with jq, e.g. .items[] | select(.id &gt; 3) | .name</source>
        <translation>Mit jq filtern, z. B. .items[] | select(.id &gt; 3) | .name</translation>
    </message>
    <message>
        <source>JSON filter (jq expression)</source>
        <translation>JSON-Filter (jq-Ausdruck)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Could not send request:</source>
        <translation>Die Anfrage konnte nicht gesendet werden:</translation>
    </message>
    <message>
        <source>%1 × %2 px, %3</source>
        <translation>%1 × %2 px, %3</translation>
    </message>
    <message>
        <source>%1 × %2 px, %3 (%4)</source>
        <translation>%1 × %2 px, %3 (%4)</translation>
    </message>
    <message>
        <source>Binary body, %1</source>
        <translation>Binärer Body, %1</translation>
    </message>
    <message>
        <source>Binary body, %1 (%2)</source>
        <translation>Binärer Body, %1 (%2)</translation>
    </message>
    <message>
        <source>Showing the first %1 of %2</source>
        <translation>Angezeigt werden die ersten %1 von %2</translation>
    </message>
    <message>
        <source>%1 (Alt+%2)</source>
        <translation>%1 (Alt+%2)</translation>
    </message>
    <message>
        <source>Include in request</source>
        <translation>In die Anfrage aufnehmen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove row</source>
        <translation>Zeile entfernen</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Variable enabled</source>
        <translation>Variable aktiv</translation>
    </message>
    <message>
        <source>Variable name</source>
        <translation>Name der Variablen</translation>
    </message>
    <message>
        <source>Variable value</source>
        <translation>Wert der Variablen</translation>
    </message>
    <message>
        <source>Secret</source>
        <translation>Geheim</translation>
    </message>
    <message>
        <source>Secret variable</source>
        <translation>Geheime Variable</translation>
    </message>
    <message>
        <source>Remove variable</source>
        <translation>Variable entfernen</translation>
    </message>
    <message>
        <source>Save response body</source>
        <translation>Body der Antwort speichern</translation>
    </message>
    <message>
        <source>The open tabs could not be restored: %1</source>
        <translation>Die offenen Tabs konnten nicht wiederhergestellt werden: %1</translation>
    </message>
    <message>
        <source>Open tabs not restored</source>
        <translation>Offene Tabs nicht wiederhergestellt</translation>
    </message>
    <message>
        <source>Timeout (seconds)</source>
        <translation>Zeitlimit (Sekunden)</translation>
    </message>
    <message>
        <source>Timeout in seconds</source>
        <translation>Zeitlimit in Sekunden</translation>
    </message>
    <message>
        <source>The whole exchange, redirects included, from 1 to 86400 seconds</source>
        <translation>Der ganze Austausch samt Weiterleitungen, 1 bis 86400 Sekunden</translation>
    </message>
    <message>
        <source>Follow redirects</source>
        <translation>Weiterleitungen folgen</translation>
    </message>
    <message>
        <source>Maximum redirects</source>
        <translation>Höchstzahl an Weiterleitungen</translation>
    </message>
    <message>
        <source>HTTP version</source>
        <translation>HTTP-Version</translation>
    </message>
    <message>
        <source>HTTP/2 is negotiated over TLS and spoken directly over plain http</source>
        <translation>HTTP/2 wird über TLS ausgehandelt und über einfaches http direkt gesprochen</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>Empty: the system&apos;s; e.g. socks5://127.0.0.1:1080</source>
        <translation>Leer: der des Systems; z. B. socks5://127.0.0.1:1080</translation>
    </message>
    <message>
        <source>Proxy URL</source>
        <translation>Proxy-URL</translation>
    </message>
    <message>
        <source>No proxy for</source>
        <translation>Kein Proxy für</translation>
    </message>
    <message>
        <source>Hosts reached directly, separated by commas</source>
        <translation>Direkt erreichte Hosts, durch Kommas getrennt</translation>
    </message>
    <message>
        <source>Hosts reached without the proxy</source>
        <translation>Ohne Proxy erreichte Hosts</translation>
    </message>
    <message>
        <source>Extra CA file (PEM)</source>
        <translation>Zusätzliche CA-Datei (PEM)</translation>
    </message>
    <message>
        <source>Extra CA file</source>
        <translation>Zusätzliche CA-Datei</translation>
    </message>
    <message>
        <source>Client certificate (PEM)</source>
        <translation>Client-Zertifikat (PEM)</translation>
    </message>
    <message>
        <source>Client certificate file</source>
        <translation>Datei des Client-Zertifikats</translation>
    </message>
    <message>
        <source>Client key (PEM)</source>
        <translation>Client-Schlüssel (PEM)</translation>
    </message>
    <message>
        <source>Client key file</source>
        <translation>Datei des Client-Schlüssels</translation>
    </message>
    <message>
        <source>a whole number from %1 to %2 is needed</source>
        <translation>eine ganze Zahl von %1 bis %2 ist nötig</translation>
    </message>
    <message>
        <source>no file %1</source>
        <translation>keine Datei %1</translation>
    </message>
    <message>
        <source>use http://, https://, socks4://, socks4a://, socks5:// or socks5h://</source>
        <translation>http://, https://, socks4://, socks4a://, socks5:// oder socks5h:// verwenden</translation>
    </message>
    <message>
        <source>a key needs its certificate</source>
        <translation>ein Schlüssel braucht sein Zertifikat</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Zeitlimit</translation>
    </message>
    <message>
        <source>Client certificate</source>
        <translation>Client-Zertifikat</translation>
    </message>
    <message>
        <source>Client key</source>
        <translation>Client-Schlüssel</translation>
    </message>
    <message>
        <source>Empty: named after its URL</source>
        <translation>Leer: nach der URL benannt</translation>
    </message>
    <message>
        <source>Tab name</source>
        <translation>Name des Tabs</translation>
    </message>
    <message>
        <source>Rename request</source>
        <translation>Anfrage umbenennen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Close others</source>
        <translation>Andere schließen</translation>
    </message>
    <message>
        <source>Close on the left</source>
        <translation>Links schließen</translation>
    </message>
    <message>
        <source>Close on the right</source>
        <translation>Rechts schließen</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Umbenennen...</translation>
    </message>
    <message>
        <source>Timing of the exchange</source>
        <translation>Zeitablauf des Austauschs</translation>
    </message>
    <message>
        <source>Copy timing</source>
        <translation>Zeiten kopieren</translation>
    </message>
    <message>
        <source>Copy the timing and connection details as text</source>
        <translation>Zeiten und Verbindungsdetails als Text kopieren</translation>
    </message>
    <message>
        <source>Timing</source>
        <translation>Zeiten</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Remote address</source>
        <translation>Gegenstelle</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Reused an open connection</source>
        <translation>Offene Verbindung wiederverwendet</translation>
    </message>
    <message>
        <source>New connection</source>
        <translation>Neue Verbindung</translation>
    </message>
    <message>
        <source>TLS version</source>
        <translation>TLS-Version</translation>
    </message>
    <message>
        <source>Cipher</source>
        <translation>Verschlüsselung</translation>
    </message>
    <message>
        <source>Certificate subject</source>
        <translation>Inhaber des Zertifikats</translation>
    </message>
    <message>
        <source>Issuer</source>
        <translation>Aussteller</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>Läuft ab</translation>
    </message>
    <message>
        <source>Redirects: %1 hop, %2 before the final request</source>
        <translation>Weiterleitungen: %1 Schritt, %2 vor der letzten Anfrage</translation>
    </message>
    <message>
        <source>Redirects: %1 hops, %2 before the final request</source>
        <translation>Weiterleitungen: %1 Schritte, %2 vor der letzten Anfrage</translation>
    </message>
    <message>
        <source>No timing: the request got no response.</source>
        <translation>Keine Zeiten: Die Anfrage bekam keine Antwort.</translation>
    </message>
    <message>
        <source>No timing figures for this response.</source>
        <translation>Für diese Antwort gibt es keine Zeiten.</translation>
    </message>
    <message>
        <source>Final request</source>
        <translation>Letzte Anfrage</translation>
    </message>
    <message>
        <source>DNS lookup</source>
        <translation>DNS-Auflösung</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbindungsaufbau</translation>
    </message>
    <message>
        <source>TLS handshake</source>
        <translation>TLS-Handshake</translation>
    </message>
    <message>
        <source>Request sent</source>
        <translation>Anfrage gesendet</translation>
    </message>
    <message>
        <source>Waiting for first byte</source>
        <translation>Warten auf das erste Byte</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>(no URL)</source>
        <translation>(keine URL)</translation>
    </message>
    <message>
        <source>%1 body</source>
        <translation>%1-Body</translation>
    </message>
    <message>
        <source>No params, headers or body</source>
        <translation>Keine Parameter, Header oder Body</translation>
    </message>
    <message>
        <source>%1 param</source>
        <translation>%1 Parameter</translation>
    </message>
    <message>
        <source>%1 params</source>
        <translation>%1 Parameter</translation>
    </message>
    <message>
        <source>%1 header</source>
        <translation>%1 Header</translation>
    </message>
    <message>
        <source>%1 headers</source>
        <translation>%1 Header</translation>
    </message>
    <message>
        <source>%1 cookie</source>
        <translation>%1 Cookie</translation>
    </message>
    <message>
        <source>%1 cookies</source>
        <translation>%1 Cookies</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Clear history</source>
        <translation>Verlauf löschen</translation>
    </message>
    <message>
        <source>Could not clear history: %1</source>
        <translation>Der Verlauf konnte nicht gelöscht werden: %1</translation>
    </message>
    <message>
        <source>Could not delete the favorite: %1</source>
        <translation>Der Favorit konnte nicht gelöscht werden: %1</translation>
    </message>
    <message>
        <source>Indexing the whole history: %1%</source>
        <translation>Der ganze Verlauf wird indiziert: %1 %</translation>
    </message>
    <message>
        <source>History and favorites</source>
        <translation>Verlauf und Favoriten</translation>
    </message>
    <message>
        <source>Could not read favorites: %1</source>
        <translation>Die Favoriten konnten nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Delete favorite</source>
        <translation>Favorit löschen</translation>
    </message>
    <message>
        <source>Delete %1 request from the history? Favorites are kept. This can&apos;t be undone.</source>
        <translation>%1 Anfrage aus dem Verlauf löschen? Favoriten bleiben erhalten. Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>Delete %1 requests from the history? Favorites are kept. This can&apos;t be undone.</source>
        <translation>%1 Anfragen aus dem Verlauf löschen? Favoriten bleiben erhalten. Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>Delete the favorite &quot;%1&quot;?</source>
        <translation>Den Favoriten „%1“ löschen?</translation>
    </message>
    <message>
        <source>Showing the newest %1.</source>
        <translation>Angezeigt werden die neuesten %1.</translation>
    </message>
    <message>
        <source>No requests yet. Requests you send are saved here.</source>
        <translation>Noch keine Anfragen. Gesendete Anfragen werden hier gespeichert.</translation>
    </message>
    <message>
        <source>No favorites yet. Use the Favorite button next to Send to save a request.</source>
        <translation>Noch keine Favoriten. Speichern Sie eine Anfrage mit der Favoriten-Schaltfläche neben Senden.</translation>
    </message>
    <message>
        <source>Search by method, URL, status, parameter, header, cookie or body</source>
        <translation>Nach Methode, URL, Status, Parameter, Header, Cookie oder Body suchen</translation>
    </message>
    <message>
        <source>Search by name, method, URL, parameter, header, cookie or body</source>
        <translation>Nach Name, Methode, URL, Parameter, Header, Cookie oder Body suchen</translation>
    </message>
    <message>
        <source>No matches among %1 request.</source>
        <translation>Keine Treffer unter %1 Anfrage.</translation>
    </message>
    <message>
        <source>No matches among %1 requests.</source>
        <translation>Keine Treffer unter %1 Anfragen.</translation>
    </message>
    <message>
        <source>%1 request. Double-click one to load it.</source>
        <translation>%1 Anfrage. Zum Laden doppelklicken.</translation>
    </message>
    <message>
        <source>%1 requests. Double-click one to load it.</source>
        <translation>%1 Anfragen. Zum Laden eine doppelklicken.</translation>
    </message>
    <message>
        <source>%1 of %2 request match. Double-click one to load it.</source>
        <translation>%1 von %2 Anfrage passt. Zum Laden doppelklicken.</translation>
    </message>
    <message>
        <source>%1 of %2 requests match. Double-click one to load it.</source>
        <translation>%1 von %2 Anfragen passen. Zum Laden eine doppelklicken.</translation>
    </message>
    <message>
        <source>No matches among %1 favorite.</source>
        <translation>Keine Treffer unter %1 Favorit.</translation>
    </message>
    <message>
        <source>No matches among %1 favorites.</source>
        <translation>Keine Treffer unter %1 Favoriten.</translation>
    </message>
    <message>
        <source>%1 favorite. Double-click one to load it.</source>
        <translation>%1 Favorit. Zum Laden doppelklicken.</translation>
    </message>
    <message>
        <source>%1 favorites. Double-click one to load it.</source>
        <translation>%1 Favoriten. Zum Laden einen doppelklicken.</translation>
    </message>
    <message>
        <source>%1 of %2 favorite match. Double-click one to load it.</source>
        <translation>%1 von %2 Favorit passt. Zum Laden doppelklicken.</translation>
    </message>
    <message>
        <source>%1 of %2 favorites match. Double-click one to load it.</source>
        <translation>%1 von %2 Favoriten passen. Zum Laden einen doppelklicken.</translation>
    </message>
    <message>
        <source>No matches among the newest %1 request.</source>
        <translation>Keine Treffer unter der neuesten Anfrage.</translation>
    </message>
    <message>
        <source>No matches among the newest %1 requests.</source>
        <translation>Keine Treffer unter den neuesten %1 Anfragen.</translation>
    </message>
    <message>
        <source>Showing the newest %1 request.</source>
        <translation>Angezeigt wird die neueste Anfrage.</translation>
    </message>
    <message>
        <source>Showing the newest %1 requests.</source>
        <translation>Angezeigt werden die neuesten %1 Anfragen.</translation>
    </message>
    <message>
        <source>%1 of the newest %2 request match.</source>
        <translation>%1 der neuesten Anfrage passt.</translation>
    </message>
    <message>
        <source>%1 of the newest %2 requests match.</source>
        <translation>%1 der neuesten %2 Anfragen passen.</translation>
    </message>
    <message>
        <source>Add tab</source>
        <translation>Tab hinzufügen</translation>
    </message>
    <message>
        <source>Close tab</source>
        <translation>Tab schließen</translation>
    </message>
    <message>
        <source>Scroll tabs left</source>
        <translation>Tabs nach links blättern</translation>
    </message>
    <message>
        <source>Scroll tabs right</source>
        <translation>Tabs nach rechts blättern</translation>
    </message>
    <message>
        <source>could not start the filter: %1</source>
        <translation>der Filter konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Cookies...</source>
        <translation>Cookies...</translation>
    </message>
    <message>
        <source>Body size limit (MiB)</source>
        <translation>Größenlimit für Antworten (MiB)</translation>
    </message>
    <message>
        <source>Empty: no limit</source>
        <translation>Leer: kein Limit</translation>
    </message>
    <message>
        <source>Body size limit in MiB</source>
        <translation>Größenlimit für Antworten in MiB</translation>
    </message>
    <message>
        <source>A larger response is refused; past 8 MiB a body is kept in a file, not in memory</source>
        <translation>Eine größere Antwort wird abgelehnt; ab 8 MiB wird der Body in einer Datei statt im Speicher gehalten</translation>
    </message>
    <message>
        <source>Body size limit</source>
        <translation>Größenlimit für Antworten</translation>
    </message>
    <message>
        <source>a whole number of MiB from 1 to %1 is needed, or nothing for no limit</source>
        <translation>eine ganze Zahl von 1 bis %1 (MiB) ist nötig, oder leer für kein Limit</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Domain</source>
        <translation>Domain</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Secure</source>
        <translation>Secure</translation>
    </message>
    <message>
        <source>HttpOnly</source>
        <translation>HttpOnly</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Sitzung</translation>
    </message>
    <message>
        <source>No cookies in this jar.</source>
        <translation>Keine Cookies in diesem Speicher.</translation>
    </message>
    <message>
        <source>Delete selected cookie</source>
        <translation>Ausgewähltes Cookie löschen</translation>
    </message>
    <message>
        <source>Delete the selected cookie (Delete)</source>
        <translation>Das ausgewählte Cookie löschen (Entf)</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <source>Delete all cookies</source>
        <translation>Alle Cookies löschen</translation>
    </message>
    <message>
        <source>Show values</source>
        <translation>Werte zeigen</translation>
    </message>
    <message>
        <source>Show cookie values</source>
        <translation>Cookie-Werte zeigen</translation>
    </message>
    <message>
        <source>Default jar, used when no environment is active</source>
        <translation>Standardspeicher, gilt ohne aktive Umgebung</translation>
    </message>
    <message>
        <source>Jar of the environment &quot;%1&quot;</source>
        <translation>Speicher der Umgebung „%1“</translation>
    </message>
    <message>
        <source>Cookies not deleted: %1</source>
        <translation>Cookies nicht gelöscht: %1</translation>
    </message>
    <message>
        <source>Delete cookie</source>
        <translation>Cookie löschen</translation>
    </message>
    <message>
        <source>Delete the cookie &quot;%1&quot; (%2)?</source>
        <translation>Das Cookie „%1“ (%2) löschen?</translation>
    </message>
    <message>
        <source>Delete every cookie of this jar? (%1)</source>
        <translation>Alle Cookies dieses Speichers löschen? (%1)</translation>
    </message>
    <message>
        <source>Stored protected and shown masked</source>
        <translation>Geschützt gespeichert und verdeckt angezeigt</translation>
    </message>
    <message>
        <source>Secret variable value</source>
        <translation>Wert der geheimen Variable</translation>
    </message>
    <message>
        <source>Show secret values</source>
        <translation>Geheime Werte zeigen</translation>
    </message>
    <message>
        <source>Shows the values of secret variables in clear</source>
        <translation>Zeigt die Werte geheimer Variablen im Klartext</translation>
    </message>
    <message>
        <source>Trust this certificate for %1…</source>
        <translation>Diesem Zertifikat für %1 vertrauen…</translation>
    </message>
    <message>
        <source>The certificate of %1 was refused.</source>
        <translation>Das Zertifikat von %1 wurde abgelehnt.</translation>
    </message>
    <message>
        <source>The certificate of %1 is not the one you trusted: its key has changed.</source>
        <translation>Das Zertifikat von %1 ist nicht das, dem Sie vertraut haben: sein Schlüssel hat sich geändert.</translation>
    </message>
    <message>
        <source>Reading the certificate of %1…</source>
        <translation>Das Zertifikat von %1 wird gelesen…</translation>
    </message>
    <message>
        <source>Could not read the certificate of %1: %2</source>
        <translation>Das Zertifikat von %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The certificate of %1 is accepted now. Send the request again.</source>
        <translation>Das Zertifikat von %1 wird jetzt angenommen. Senden Sie die Anfrage erneut.</translation>
    </message>
    <message>
        <source>The certificate of %1 is trusted now. Send the request again to use it.</source>
        <translation>Dem Zertifikat von %1 wird jetzt vertraut. Senden Sie die Anfrage erneut, um es zu verwenden.</translation>
    </message>
    <message>
        <source>Send again</source>
        <translation>Erneut senden</translation>
    </message>
    <message>
        <source>Trust this certificate?</source>
        <translation>Diesem Zertifikat vertrauen?</translation>
    </message>
    <message>
        <source>Trust</source>
        <translation>Vertrauen</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Inhaber</translation>
    </message>
    <message>
        <source>Issued by</source>
        <translation>Ausgestellt von</translation>
    </message>
    <message>
        <source>Valid from</source>
        <translation>Gültig ab</translation>
    </message>
    <message>
        <source>Valid until</source>
        <translation>Gültig bis</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint</source>
        <translation>SHA-256-Fingerabdruck</translation>
    </message>
    <message>
        <source>Refused because</source>
        <translation>Gründe der Ablehnung</translation>
    </message>
    <message>
        <source>It replaces the certificate trusted for %1 until now.</source>
        <translation>Es ersetzt das Zertifikat, dem für %1 bisher vertraut wurde.</translation>
    </message>
    <message>
        <source>It is self-signed: no authority vouches for it.</source>
        <translation>Es ist selbst signiert: keine Zertifizierungsstelle bürgt dafür.</translation>
    </message>
    <message>
        <source>No trusted authority issued it.</source>
        <translation>Keine vertrauenswürdige Zertifizierungsstelle hat es ausgestellt.</translation>
    </message>
    <message>
        <source>It has expired.</source>
        <translation>Es ist abgelaufen.</translation>
    </message>
    <message>
        <source>It is not valid yet.</source>
        <translation>Es ist noch nicht gültig.</translation>
    </message>
    <message>
        <source>It was issued for other names than %1.</source>
        <translation>Es wurde für andere Namen als %1 ausgestellt.</translation>
    </message>
    <message>
        <source>Its key is not the one you trusted for %1.</source>
        <translation>Sein Schlüssel ist nicht der, dem Sie für %1 vertraut haben.</translation>
    </message>
    <message>
        <source>The TLS check refused it: %1</source>
        <translation>Die TLS-Prüfung hat es abgelehnt: %1</translation>
    </message>
    <message>
        <source>Trusted certificates</source>
        <translation>Vertraute Zertifikate</translation>
    </message>
    <message>
        <source>No certificate is trusted.</source>
        <translation>Keinem Zertifikat wird vertraut.</translation>
    </message>
    <message>
        <source>Remove the trusted certificate of %1</source>
        <translation>Das vertraute Zertifikat von %1 entfernen</translation>
    </message>
    <message>
        <source>The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq.</source>
        <translation>Der Filter liest Antwortinhalte bis %1; dieser hat %2. Speichern Sie ihn, um ihn mit jq zu filtern.</translation>
    </message>
    <message>
        <source>The filter could not read the body:</source>
        <translation>Der Filter konnte den Antwortinhalt nicht lesen:</translation>
    </message>
    <message>
        <source>Decoding the picture…</source>
        <translation>Bild wird dekodiert…</translation>
    </message>
    <message>
        <source>Cookies not moved</source>
        <translation>Cookies nicht verschoben</translation>
    </message>
    <message>
        <source>The environments were saved, but %1.</source>
        <translation>Die Umgebungen wurden gespeichert, aber %1.</translation>
    </message>
</context>
</TS>
