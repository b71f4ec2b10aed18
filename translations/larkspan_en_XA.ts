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
        <location filename="../src/ui/texts.cpp" line="34"/>
        <source>The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq.</source>
        <translation>[!! The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="35"/>
        <source>The filter could not read the body:</source>
        <translation>[!! The filter could not read the body: !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="36"/>
        <source>Decoding the picture…</source>
        <translation>[!! Decoding the picture… !!]</translation>
    </message>
</context>
</TS>
