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
        <source>Cookies...</source>
        <translation>[!! Cookies... !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="31"/>
        <source>Settings...</source>
        <translation>[!! Settings... !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="32"/>
        <source>Exit</source>
        <translation>[!! Exit !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="33"/>
        <source>Help</source>
        <translation>[!! Help !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="34"/>
        <source>About</source>
        <translation>[!! About !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="36"/>
        <source>Cookies</source>
        <translation>[!! Cookies !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="37"/>
        <source>Close</source>
        <translation>[!! Close !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="38"/>
        <source>Domain</source>
        <translation>[!! Domain !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="39"/>
        <source>Path</source>
        <translation>[!! Path !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="40"/>
        <source>Name</source>
        <translation>[!! Name !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="41"/>
        <source>Value</source>
        <translation>[!! Value !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="42"/>
        <source>Expires</source>
        <translation>[!! Expires !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="43"/>
        <source>Secure</source>
        <translation>[!! Secure !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="44"/>
        <source>HttpOnly</source>
        <translation>[!! HttpOnly !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="45"/>
        <source>Session</source>
        <translation>[!! Session !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="46"/>
        <source>Yes</source>
        <translation>[!! Yes !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="47"/>
        <source>No</source>
        <translation>[!! No !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="48"/>
        <source>No cookies in this jar.</source>
        <translation>[!! No cookies in this jar. !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="49"/>
        <source>Delete</source>
        <translation>[!! Delete !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="50"/>
        <source>Delete selected cookie</source>
        <translation>[!! Delete selected cookie !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="51"/>
        <source>Delete the selected cookie (Delete)</source>
        <translation>[!! Delete the selected cookie (Delete) !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="52"/>
        <source>Delete all</source>
        <translation>[!! Delete all !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="53"/>
        <source>Delete all cookies</source>
        <translation>[!! Delete all cookies !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="54"/>
        <source>Show values</source>
        <translation>[!! Show values !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="55"/>
        <source>Show cookie values</source>
        <translation>[!! Show cookie values !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="56"/>
        <source>Default jar, used when no environment is active</source>
        <translation>[!! Default jar, used when no environment is active !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="57"/>
        <source>Jar of the environment</source>
        <translation>[!! Jar of the environment !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="58"/>
        <source>Cookies not deleted:</source>
        <translation>[!! Cookies not deleted: !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="59"/>
        <source>Delete cookie</source>
        <translation>[!! Delete cookie !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="60"/>
        <source>Delete this cookie?</source>
        <translation>[!! Delete this cookie? !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="61"/>
        <source>Delete every cookie of this jar?</source>
        <translation>[!! Delete every cookie of this jar? !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="62"/>
        <source>Show secret values</source>
        <translation>[!! Show secret values !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="63"/>
        <source>Shows the values of secret variables in clear</source>
        <translation>[!! Shows the values of secret variables in clear !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="64"/>
        <source>Cookies not moved</source>
        <translation>[!! Cookies not moved !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="65"/>
        <source>The environments were saved, but not all their cookies were moved:</source>
        <translation>[!! The environments were saved, but not all their cookies were moved: !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="66"/>
        <source>OK</source>
        <translation>[!! OK !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="67"/>
        <source>Secret variable value</source>
        <translation>[!! Secret variable value !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="68"/>
        <source>Stored protected and shown masked</source>
        <translation>[!! Stored protected and shown masked !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="69"/>
        <source>Body size limit (MiB)</source>
        <translation>[!! Body size limit (MiB) !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="70"/>
        <source>Empty: no limit</source>
        <translation>[!! Empty: no limit !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="71"/>
        <source>Body size limit in MiB</source>
        <translation>[!! Body size limit in MiB !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="72"/>
        <source>A larger response is refused; past 8 MiB a body is kept in a file, not in memory</source>
        <translation>[!! A larger response is refused; past 8 MiB a body is kept in a file, not in memory !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="73"/>
        <source>Body size limit</source>
        <translation>[!! Body size limit !!]</translation>
    </message>
    <message>
        <location filename="../src/ui/texts.cpp" line="74"/>
        <source>a whole number of MiB from 1 to 1048576 is needed, or nothing for no limit</source>
        <translation>[!! a whole number of MiB from 1 to 1048576 is needed, or nothing for no limit !!]</translation>
    </message>
</context>
</TS>
