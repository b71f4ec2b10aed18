<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>larkspan</name>
    <message>
        <location filename="../src/ui/texts.cpp" line="19"/>
        <source>File</source>
        <translation>[!! File !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="20"/>
        <source>New request</source>
        <translation>[!! New request !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="21"/>
        <source>Duplicate request</source>
        <translation>[!! Duplicate request !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="22"/>
        <source>Close request</source>
        <translation>[!! Close request !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="23"/>
        <source>Close other requests</source>
        <translation>[!! Close other requests !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="24"/>
        <source>Close requests on the left</source>
        <translation>[!! Close requests on the left !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="25"/>
        <source>Close requests on the right</source>
        <translation>[!! Close requests on the right !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="26"/>
        <source>Reopen closed request</source>
        <translation>[!! Reopen closed request !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="27"/>
        <source>Import curl command...</source>
        <translation>[!! Import curl command... !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="28"/>
        <source>Copy as curl</source>
        <translation>[!! Copy as curl !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="29"/>
        <source>Copy as curl with secrets...</source>
        <translation>[!! Copy as curl with secrets... !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="30"/>
        <source>Settings...</source>
        <translation>[!! Settings... !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="30"/>
        <source>Exit</source>
        <translation>[!! Exit !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="31"/>
        <source>Help</source>
        <translation>[!! Help !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="32"/>
        <source>About</source>
        <translation>[!! About !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Trust this certificate for %1…</source>
        <translation>[!! Trust this certificate for %1… !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The certificate of %1 was refused.</source>
        <translation>[!! The certificate of %1 was refused. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The certificate of %1 is not the one you trusted: its key has changed.</source>
        <translation>[!! The certificate of %1 is not the one you trusted: its key has changed. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Reading the certificate of %1…</source>
        <translation>[!! Reading the certificate of %1… !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Could not read the certificate of %1: %2</source>
        <translation>[!! Could not read the certificate of %1: %2 !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The certificate of %1 is accepted now. Send the request again.</source>
        <translation>[!! The certificate of %1 is accepted now. Send the request again. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The certificate of %1 is trusted now. Send the request again to use it.</source>
        <translation>[!! The certificate of %1 is trusted now. Send the request again to use it. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Send again</source>
        <translation>[!! Send again !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Trust this certificate?</source>
        <translation>[!! Trust this certificate? !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Trust</source>
        <translation>[!! Trust !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Cancel</source>
        <translation>[!! Cancel !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Compare the fingerprint with the one the server's owner gives you before you trust it.</source>
        <translation>[!! Compare the fingerprint with the one the server's owner gives you before you trust it. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Server</source>
        <translation>[!! Server !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Subject</source>
        <translation>[!! Subject !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Issued by</source>
        <translation>[!! Issued by !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Valid from</source>
        <translation>[!! Valid from !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Valid until</source>
        <translation>[!! Valid until !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>SHA-256 fingerprint</source>
        <translation>[!! SHA-256 fingerprint !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Refused because</source>
        <translation>[!! Refused because !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>From now on this certificate's key is accepted for %1 on every port, without the checks above; any other certificate for %1 is refused. File > Settings... lists the trusted certificates and removes them.</source>
        <translation>[!! From now on this certificate's key is accepted for %1 on every port, without the checks above; any other certificate for %1 is refused. File > Settings... lists the trusted certificates and removes them. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It replaces the certificate trusted for %1 until now.</source>
        <translation>[!! It replaces the certificate trusted for %1 until now. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It is self-signed: no authority vouches for it.</source>
        <translation>[!! It is self-signed: no authority vouches for it. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>No trusted authority issued it.</source>
        <translation>[!! No trusted authority issued it. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It has expired.</source>
        <translation>[!! It has expired. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It is not valid yet.</source>
        <translation>[!! It is not valid yet. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>It was issued for other names than %1.</source>
        <translation>[!! It was issued for other names than %1. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Its key is not the one you trusted for %1.</source>
        <translation>[!! Its key is not the one you trusted for %1. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>The TLS check refused it: %1</source>
        <translation>[!! The TLS check refused it: %1 !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Trusted certificates</source>
        <translation>[!! Trusted certificates !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>No certificate is trusted.</source>
        <translation>[!! No certificate is trusted. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Remove</source>
        <translation>[!! Remove !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/trust_certificate.cpp"/>
        <source>Remove the trusted certificate of %1</source>
        <translation>[!! Remove the trusted certificate of %1 !!]</translation>
    </message>
</context>
</TS>
