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
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="30"/>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="31"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="32"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Trust this certificate for %1…</source>
        <translation>Diesem Zertifikat für %1 vertrauen…</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The certificate of %1 was refused.</source>
        <translation>Das Zertifikat von %1 wurde abgelehnt.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The certificate of %1 is not the one you trusted: its key has changed.</source>
        <translation>Das Zertifikat von %1 ist nicht das, dem Sie vertraut haben: sein Schlüssel hat sich geändert.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Reading the certificate of %1…</source>
        <translation>Das Zertifikat von %1 wird gelesen…</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Could not read the certificate of %1: %2</source>
        <translation>Das Zertifikat von %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The certificate of %1 is accepted now. Send the request again.</source>
        <translation>Das Zertifikat von %1 wird jetzt angenommen. Senden Sie die Anfrage erneut.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The certificate of %1 is trusted now. Send the request again to use it.</source>
        <translation>Dem Zertifikat von %1 wird jetzt vertraut. Senden Sie die Anfrage erneut, um es zu verwenden.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Send again</source>
        <translation>Erneut senden</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Trust this certificate?</source>
        <translation>Diesem Zertifikat vertrauen?</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Trust</source>
        <translation>Vertrauen</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Compare the fingerprint with the one the server's owner gives you before you trust it.</source>
        <translation>Vergleichen Sie den Fingerabdruck mit dem, den Ihnen der Betreiber des Servers nennt, bevor Sie ihm vertrauen.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Subject</source>
        <translation>Inhaber</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Issued by</source>
        <translation>Ausgestellt von</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Valid from</source>
        <translation>Gültig ab</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Valid until</source>
        <translation>Gültig bis</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>SHA-256 fingerprint</source>
        <translation>SHA-256-Fingerabdruck</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Refused because</source>
        <translation>Gründe der Ablehnung</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>From now on this certificate's key is accepted for %1 on every port, without the checks above; any other certificate for %1 is refused. File > Settings... lists the trusted certificates and removes them.</source>
        <translation>Ab jetzt wird der Schlüssel dieses Zertifikats für %1 auf jedem Port ohne die obigen Prüfungen angenommen; jedes andere Zertifikat für %1 wird abgelehnt. Unter Datei > Einstellungen... stehen die vertrauten Zertifikate, und dort lassen sie sich entfernen.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It replaces the certificate trusted for %1 until now.</source>
        <translation>Es ersetzt das Zertifikat, dem für %1 bisher vertraut wurde.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It is self-signed: no authority vouches for it.</source>
        <translation>Es ist selbst signiert: keine Zertifizierungsstelle bürgt dafür.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>No trusted authority issued it.</source>
        <translation>Keine vertrauenswürdige Zertifizierungsstelle hat es ausgestellt.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It has expired.</source>
        <translation>Es ist abgelaufen.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It is not valid yet.</source>
        <translation>Es ist noch nicht gültig.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It was issued for other names than %1.</source>
        <translation>Es wurde für andere Namen als %1 ausgestellt.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Its key is not the one you trusted for %1.</source>
        <translation>Sein Schlüssel ist nicht der, dem Sie für %1 vertraut haben.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The TLS check refused it: %1</source>
        <translation>Die TLS-Prüfung hat es abgelehnt: %1</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Trusted certificates</source>
        <translation>Vertraute Zertifikate</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>No certificate is trusted.</source>
        <translation>Keinem Zertifikat wird vertraut.</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Remove the trusted certificate of %1</source>
        <translation>Das vertraute Zertifikat von %1 entfernen</translation>
    </message>
</context>
</TS>
