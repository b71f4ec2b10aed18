<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>larkspan</name>
    <message>
        <source>File</source>
        <translation>[!! File !!]</translation>
    </message>
    <message>
        <source>New request</source>
        <translation>[!! New request !!]</translation>
    </message>
    <message>
        <source>Duplicate request</source>
        <translation>[!! Duplicate request !!]</translation>
    </message>
    <message>
        <source>Close request</source>
        <translation>[!! Close request !!]</translation>
    </message>
    <message>
        <source>Close other requests</source>
        <translation>[!! Close other requests !!]</translation>
    </message>
    <message>
        <source>Close requests on the left</source>
        <translation>[!! Close requests on the left !!]</translation>
    </message>
    <message>
        <source>Close requests on the right</source>
        <translation>[!! Close requests on the right !!]</translation>
    </message>
    <message>
        <source>Reopen closed request</source>
        <translation>[!! Reopen closed request !!]</translation>
    </message>
    <message>
        <source>Import curl command...</source>
        <translation>[!! Import curl command... !!]</translation>
    </message>
    <message>
        <source>Copy as curl</source>
        <translation>[!! Copy as curl !!]</translation>
    </message>
    <message>
        <source>Copy as curl with secrets...</source>
        <translation>[!! Copy as curl with secrets... !!]</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>[!! Settings... !!]</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>[!! Exit !!]</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>[!! Help !!]</translation>
    </message>
    <message>
        <source>About</source>
        <translation>[!! About !!]</translation>
    </message>
    <message>
        <source>curl command</source>
        <translation>[!! curl command !!]</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>[!! OK !!]</translation>
    </message>
    <message>
        <source>curl command imported</source>
        <translation>[!! curl command imported !!]</translation>
    </message>
    <message>
        <source>Import curl command</source>
        <translation>[!! Import curl command !!]</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>[!! Import !!]</translation>
    </message>
    <message>
        <source>Copy as curl with secrets</source>
        <translation>[!! Copy as curl with secrets !!]</translation>
    </message>
    <message>
        <source>Copy with secrets</source>
        <translation>[!! Copy with secrets !!]</translation>
    </message>
    <message>
        <source>The command will hold this request&apos;s password, token and API key, and the values of its secret variables, in clear text. Whatever reads the clipboard can read them.</source>
        <translation>[!! The command will hold this request&apos;s password, token and API key, and the values of its secret variables, in clear text. Whatever reads the clipboard can read them. !!]</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>[!! Name !!]</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>[!! Cancel !!]</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>[!! Company !!]</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>[!! Website !!]</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>[!! About %1 !!]</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>[!! Version %1 !!]</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>[!! Open %1 !!]</translation>
    </message>
    <message>
        <source>Environment</source>
        <translation>[!! Environment !!]</translation>
    </message>
    <message>
        <source>The environment whose variables {{name}} refers to</source>
        <translation>[!! The environment whose variables {{name}} refers to !!]</translation>
    </message>
    <message>
        <source>Edit environments</source>
        <translation>[!! Edit environments !!]</translation>
    </message>
    <message>
        <source>Environment to edit</source>
        <translation>[!! Environment to edit !!]</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>[!! Add !!]</translation>
    </message>
    <message>
        <source>Add environment</source>
        <translation>[!! Add environment !!]</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>[!! Duplicate !!]</translation>
    </message>
    <message>
        <source>Duplicate environment</source>
        <translation>[!! Duplicate environment !!]</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>[!! Delete !!]</translation>
    </message>
    <message>
        <source>Delete environment</source>
        <translation>[!! Delete environment !!]</translation>
    </message>
    <message>
        <source>Environment name</source>
        <translation>[!! Environment name !!]</translation>
    </message>
    <message>
        <source>No environments yet. Add one to give its variables values, then write {{name}} in a request.</source>
        <translation>[!! No environments yet. Add one to give its variables values, then write {{name}} in a request. !!]</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>[!! Variable !!]</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>[!! Value !!]</translation>
    </message>
    <message>
        <source>Add variable</source>
        <translation>[!! Add variable !!]</translation>
    </message>
    <message>
        <source>Sent URL</source>
        <translation>[!! Sent URL !!]</translation>
    </message>
    <message>
        <source>(no name)</source>
        <translation>[!! (no name) !!]</translation>
    </message>
    <message>
        <source>New environment</source>
        <translation>[!! New environment !!]</translation>
    </message>
    <message>
        <source>%1 copy</source>
        <translation>[!! %1 copy !!]</translation>
    </message>
    <message>
        <source>Every environment needs a name.</source>
        <translation>[!! Every environment needs a name. !!]</translation>
    </message>
    <message>
        <source>Two environments are named &quot;%1&quot;.</source>
        <translation>[!! Two environments are named &quot;%1&quot;. !!]</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in &quot;%2&quot; is not a variable name: use letters, digits, _ . and -.</source>
        <translation>[!! &quot;%1&quot; in &quot;%2&quot; is not a variable name: use letters, digits, _ . and -. !!]</translation>
    </message>
    <message>
        <source>Sent to %1</source>
        <translation>[!! Sent to %1 !!]</translation>
    </message>
    <message>
        <source>No environment</source>
        <translation>[!! No environment !!]</translation>
    </message>
    <message>
        <source>Environments</source>
        <translation>[!! Environments !!]</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>[!! Save !!]</translation>
    </message>
    <message>
        <source>Find in response</source>
        <translation>[!! Find in response !!]</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>[!! Match case !!]</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>[!! Previous !!]</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter, Shift+F3)</source>
        <translation>[!! Previous match (Shift+Enter, Shift+F3) !!]</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>[!! Next !!]</translation>
    </message>
    <message>
        <source>Next match (Enter, F3)</source>
        <translation>[!! Next match (Enter, F3) !!]</translation>
    </message>
    <message>
        <source>Close (Escape)</source>
        <translation>[!! Close (Escape) !!]</translation>
    </message>
    <message>
        <source>Close find</source>
        <translation>[!! Close find !!]</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>[!! No results !!]</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>[!! %1 of %2 !!]</translation>
    </message>
    <message>
        <source>Requests</source>
        <translation>[!! Requests !!]</translation>
    </message>
    <message>
        <source>HTTP method</source>
        <translation>[!! HTTP method !!]</translation>
    </message>
    <message>
        <source>HTTP method: pick one or type a custom method</source>
        <translation>[!! HTTP method: pick one or type a custom method !!]</translation>
    </message>
    <message>
        <source>Request URL</source>
        <translation>[!! Request URL !!]</translation>
    </message>
    <message>
        <source>Enter request URL, e.g. https://api.example.com/get</source>
        <translation>[!! Enter request URL, e.g. https://api.example.com/get !!]</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>[!! Send !!]</translation>
    </message>
    <message>
        <source>Send request (Enter)</source>
        <translation>[!! Send request (Enter) !!]</translation>
    </message>
    <message>
        <source>Cancel request (Esc)</source>
        <translation>[!! Cancel request (Esc) !!]</translation>
    </message>
    <message>
        <source>Save to favorites</source>
        <translation>[!! Save to favorites !!]</translation>
    </message>
    <message>
        <source>Save this request to favorites</source>
        <translation>[!! Save this request to favorites !!]</translation>
    </message>
    <message>
        <source>History</source>
        <translation>[!! History !!]</translation>
    </message>
    <message>
        <source>Show previously sent requests and favorites</source>
        <translation>[!! Show previously sent requests and favorites !!]</translation>
    </message>
    <message>
        <source>Params</source>
        <translation>[!! Params !!]</translation>
    </message>
    <message>
        <source>Headers</source>
        <translation>[!! Headers !!]</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>[!! Body !!]</translation>
    </message>
    <message>
        <source>Cookies</source>
        <translation>[!! Cookies !!]</translation>
    </message>
    <message>
        <source>Auth</source>
        <translation>[!! Auth !!]</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>[!! Type !!]</translation>
    </message>
    <message>
        <source>Authorization type</source>
        <translation>[!! Authorization type !!]</translation>
    </message>
    <message>
        <source>This request does not use any authorization.</source>
        <translation>[!! This request does not use any authorization. !!]</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>[!! Username !!]</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>[!! Password !!]</translation>
    </message>
    <message>
        <source>Sent as the header  Authorization: Basic &lt;base64 of username:password&gt;</source>
        <translation>[!! Sent as the header  Authorization: Basic &lt;base64 of username:password&gt; !!]</translation>
    </message>
    <message>
        <source>Token</source>
        <translation>[!! Token !!]</translation>
    </message>
    <message>
        <source>Bearer token</source>
        <translation>[!! Bearer token !!]</translation>
    </message>
    <message>
        <source>Sent as the header  Authorization: Bearer &lt;token&gt;</source>
        <translation>[!! Sent as the header  Authorization: Bearer &lt;token&gt; !!]</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>[!! Key !!]</translation>
    </message>
    <message>
        <source>e.g. X-API-Key</source>
        <translation>[!! e.g. X-API-Key !!]</translation>
    </message>
    <message>
        <source>API key name</source>
        <translation>[!! API key name !!]</translation>
    </message>
    <message>
        <source>API key value</source>
        <translation>[!! API key value !!]</translation>
    </message>
    <message>
        <source>Add to</source>
        <translation>[!! Add to !!]</translation>
    </message>
    <message>
        <source>Header</source>
        <translation>[!! Header !!]</translation>
    </message>
    <message>
        <source>Query params</source>
        <translation>[!! Query params !!]</translation>
    </message>
    <message>
        <source>Content type</source>
        <translation>[!! Content type !!]</translation>
    </message>
    <message>
        <source>Enter a URL and click Send to see the response here.</source>
        <translation>[!! Enter a URL and click Send to see the response here. !!]</translation>
    </message>
    <message>
        <source>Response body</source>
        <translation>[!! Response body !!]</translation>
    </message>
    <message>
        <source>(empty response body)</source>
        <translation>[!! (empty response body) !!]</translation>
    </message>
    <message>
        <source>Response headers</source>
        <translation>[!! Response headers !!]</translation>
    </message>
    <message>
        <source>Add parameter</source>
        <translation>[!! Add parameter !!]</translation>
    </message>
    <message>
        <source>Add header</source>
        <translation>[!! Add header !!]</translation>
    </message>
    <message>
        <source>Add cookie</source>
        <translation>[!! Add cookie !!]</translation>
    </message>
    <message>
        <source>No auth</source>
        <translation>[!! No auth !!]</translation>
    </message>
    <message>
        <source>Basic Auth</source>
        <translation>[!! Basic Auth !!]</translation>
    </message>
    <message>
        <source>Bearer Token</source>
        <translation>[!! Bearer Token !!]</translation>
    </message>
    <message>
        <source>API Key</source>
        <translation>[!! API Key !!]</translation>
    </message>
    <message>
        <source>None</source>
        <translation>[!! None !!]</translation>
    </message>
    <message>
        <source>JSON</source>
        <translation>[!! JSON !!]</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>[!! Text !!]</translation>
    </message>
    <message>
        <source>XML</source>
        <translation>[!! XML !!]</translation>
    </message>
    <message>
        <source>Form URL-encoded</source>
        <translation>[!! Form URL-encoded !!]</translation>
    </message>
    <message>
        <source>Response picture</source>
        <translation>[!! Response picture !!]</translation>
    </message>
    <message>
        <source>Body layout</source>
        <translation>[!! Body layout !!]</translation>
    </message>
    <message>
        <source>Pretty</source>
        <translation>[!! Pretty !!]</translation>
    </message>
    <message>
        <source>Raw</source>
        <translation>[!! Raw !!]</translation>
    </message>
    <message>
        <source>Save response body…</source>
        <translation>[!! Save response body… !!]</translation>
    </message>
    <message>
        <source>Save the whole body as received (Ctrl+S)</source>
        <translation>[!! Save the whole body as received (Ctrl+S) !!]</translation>
    </message>
    <message>
        <source>Filter with jq, e.g. .items[] | select(.id &gt; 3) | .name</source>
        <translation>[!! Filter with jq, e.g. .items[] | select(.id &gt; 3) | .name !!]</translation>
    </message>
    <message>
        <source>JSON filter (jq expression)</source>
        <translation>[!! JSON filter (jq expression) !!]</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>[!! Error !!]</translation>
    </message>
    <message>
        <source>Could not send request:</source>
        <translation>[!! Could not send request: !!]</translation>
    </message>
    <message>
        <source>%1 × %2 px, %3</source>
        <translation>[!! %1 × %2 px, %3 !!]</translation>
    </message>
    <message>
        <source>%1 × %2 px, %3 (%4)</source>
        <translation>[!! %1 × %2 px, %3 (%4) !!]</translation>
    </message>
    <message>
        <source>Binary body, %1</source>
        <translation>[!! Binary body, %1 !!]</translation>
    </message>
    <message>
        <source>Binary body, %1 (%2)</source>
        <translation>[!! Binary body, %1 (%2) !!]</translation>
    </message>
    <message>
        <source>Showing the first %1 of %2</source>
        <translation>[!! Showing the first %1 of %2 !!]</translation>
    </message>
    <message>
        <source>%1 (Alt+%2)</source>
        <translation>[!! %1 (Alt+%2) !!]</translation>
    </message>
    <message>
        <source>Include in request</source>
        <translation>[!! Include in request !!]</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>[!! Remove !!]</translation>
    </message>
    <message>
        <source>Remove row</source>
        <translation>[!! Remove row !!]</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>[!! Enabled !!]</translation>
    </message>
    <message>
        <source>Variable enabled</source>
        <translation>[!! Variable enabled !!]</translation>
    </message>
    <message>
        <source>Variable name</source>
        <translation>[!! Variable name !!]</translation>
    </message>
    <message>
        <source>Variable value</source>
        <translation>[!! Variable value !!]</translation>
    </message>
    <message>
        <source>Secret</source>
        <translation>[!! Secret !!]</translation>
    </message>
    <message>
        <source>Secret variable</source>
        <translation>[!! Secret variable !!]</translation>
    </message>
    <message>
        <source>Remove variable</source>
        <translation>[!! Remove variable !!]</translation>
    </message>
    <message>
        <source>Save response body</source>
        <translation>[!! Save response body !!]</translation>
    </message>
    <message>
        <source>The open tabs could not be restored: %1</source>
        <translation>[!! The open tabs could not be restored: %1 !!]</translation>
    </message>
    <message>
        <source>Open tabs not restored</source>
        <translation>[!! Open tabs not restored !!]</translation>
    </message>
    <message>
        <source>Timeout (seconds)</source>
        <translation>[!! Timeout (seconds) !!]</translation>
    </message>
    <message>
        <source>Timeout in seconds</source>
        <translation>[!! Timeout in seconds !!]</translation>
    </message>
    <message>
        <source>The whole exchange, redirects included, from 1 to 86400 seconds</source>
        <translation>[!! The whole exchange, redirects included, from 1 to 86400 seconds !!]</translation>
    </message>
    <message>
        <source>Follow redirects</source>
        <translation>[!! Follow redirects !!]</translation>
    </message>
    <message>
        <source>Maximum redirects</source>
        <translation>[!! Maximum redirects !!]</translation>
    </message>
    <message>
        <source>HTTP version</source>
        <translation>[!! HTTP version !!]</translation>
    </message>
    <message>
        <source>HTTP/2 is negotiated over TLS and spoken directly over plain http</source>
        <translation>[!! HTTP/2 is negotiated over TLS and spoken directly over plain http !!]</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>[!! Proxy !!]</translation>
    </message>
    <message>
        <source>Empty: the system&apos;s; e.g. socks5://127.0.0.1:1080</source>
        <translation>[!! Empty: the system&apos;s; e.g. socks5://127.0.0.1:1080 !!]</translation>
    </message>
    <message>
        <source>Proxy URL</source>
        <translation>[!! Proxy URL !!]</translation>
    </message>
    <message>
        <source>No proxy for</source>
        <translation>[!! No proxy for !!]</translation>
    </message>
    <message>
        <source>Hosts reached directly, separated by commas</source>
        <translation>[!! Hosts reached directly, separated by commas !!]</translation>
    </message>
    <message>
        <source>Hosts reached without the proxy</source>
        <translation>[!! Hosts reached without the proxy !!]</translation>
    </message>
    <message>
        <source>Extra CA file (PEM)</source>
        <translation>[!! Extra CA file (PEM) !!]</translation>
    </message>
    <message>
        <source>Extra CA file</source>
        <translation>[!! Extra CA file !!]</translation>
    </message>
    <message>
        <source>Client certificate (PEM)</source>
        <translation>[!! Client certificate (PEM) !!]</translation>
    </message>
    <message>
        <source>Client certificate file</source>
        <translation>[!! Client certificate file !!]</translation>
    </message>
    <message>
        <source>Client key (PEM)</source>
        <translation>[!! Client key (PEM) !!]</translation>
    </message>
    <message>
        <source>Client key file</source>
        <translation>[!! Client key file !!]</translation>
    </message>
    <message>
        <source>a whole number from %1 to %2 is needed</source>
        <translation>[!! a whole number from %1 to %2 is needed !!]</translation>
    </message>
    <message>
        <source>no file %1</source>
        <translation>[!! no file %1 !!]</translation>
    </message>
    <message>
        <source>use http://, https://, socks4://, socks4a://, socks5:// or socks5h://</source>
        <translation>[!! use http://, https://, socks4://, socks4a://, socks5:// or socks5h:// !!]</translation>
    </message>
    <message>
        <source>a key needs its certificate</source>
        <translation>[!! a key needs its certificate !!]</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>[!! Settings !!]</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>[!! Timeout !!]</translation>
    </message>
    <message>
        <source>Client certificate</source>
        <translation>[!! Client certificate !!]</translation>
    </message>
    <message>
        <source>Client key</source>
        <translation>[!! Client key !!]</translation>
    </message>
    <message>
        <source>Empty: named after its URL</source>
        <translation>[!! Empty: named after its URL !!]</translation>
    </message>
    <message>
        <source>Tab name</source>
        <translation>[!! Tab name !!]</translation>
    </message>
    <message>
        <source>Rename request</source>
        <translation>[!! Rename request !!]</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>[!! Rename !!]</translation>
    </message>
    <message>
        <source>Close others</source>
        <translation>[!! Close others !!]</translation>
    </message>
    <message>
        <source>Close on the left</source>
        <translation>[!! Close on the left !!]</translation>
    </message>
    <message>
        <source>Close on the right</source>
        <translation>[!! Close on the right !!]</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>[!! Rename... !!]</translation>
    </message>
    <message>
        <source>Timing of the exchange</source>
        <translation>[!! Timing of the exchange !!]</translation>
    </message>
    <message>
        <source>Copy timing</source>
        <translation>[!! Copy timing !!]</translation>
    </message>
    <message>
        <source>Copy the timing and connection details as text</source>
        <translation>[!! Copy the timing and connection details as text !!]</translation>
    </message>
    <message>
        <source>Timing</source>
        <translation>[!! Timing !!]</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>[!! Total !!]</translation>
    </message>
    <message>
        <source>Remote address</source>
        <translation>[!! Remote address !!]</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>[!! Protocol !!]</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>[!! Connection !!]</translation>
    </message>
    <message>
        <source>Reused an open connection</source>
        <translation>[!! Reused an open connection !!]</translation>
    </message>
    <message>
        <source>New connection</source>
        <translation>[!! New connection !!]</translation>
    </message>
    <message>
        <source>TLS version</source>
        <translation>[!! TLS version !!]</translation>
    </message>
    <message>
        <source>Cipher</source>
        <translation>[!! Cipher !!]</translation>
    </message>
    <message>
        <source>Certificate subject</source>
        <translation>[!! Certificate subject !!]</translation>
    </message>
    <message>
        <source>Issuer</source>
        <translation>[!! Issuer !!]</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>[!! Expires !!]</translation>
    </message>
    <message>
        <source>Redirects: %1 hop, %2 before the final request</source>
        <translation>[!! Redirects: %1 hop, %2 before the final request !!]</translation>
    </message>
    <message>
        <source>Redirects: %1 hops, %2 before the final request</source>
        <translation>[!! Redirects: %1 hops, %2 before the final request !!]</translation>
    </message>
    <message>
        <source>No timing: the request got no response.</source>
        <translation>[!! No timing: the request got no response. !!]</translation>
    </message>
    <message>
        <source>No timing figures for this response.</source>
        <translation>[!! No timing figures for this response. !!]</translation>
    </message>
    <message>
        <source>Final request</source>
        <translation>[!! Final request !!]</translation>
    </message>
    <message>
        <source>DNS lookup</source>
        <translation>[!! DNS lookup !!]</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>[!! Connect !!]</translation>
    </message>
    <message>
        <source>TLS handshake</source>
        <translation>[!! TLS handshake !!]</translation>
    </message>
    <message>
        <source>Request sent</source>
        <translation>[!! Request sent !!]</translation>
    </message>
    <message>
        <source>Waiting for first byte</source>
        <translation>[!! Waiting for first byte !!]</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>[!! Download !!]</translation>
    </message>
    <message>
        <source>(no URL)</source>
        <translation>[!! (no URL) !!]</translation>
    </message>
    <message>
        <source>%1 body</source>
        <translation>[!! %1 body !!]</translation>
    </message>
    <message>
        <source>No params, headers or body</source>
        <translation>[!! No params, headers or body !!]</translation>
    </message>
    <message>
        <source>%1 param</source>
        <translation>[!! %1 param !!]</translation>
    </message>
    <message>
        <source>%1 params</source>
        <translation>[!! %1 params !!]</translation>
    </message>
    <message>
        <source>%1 header</source>
        <translation>[!! %1 header !!]</translation>
    </message>
    <message>
        <source>%1 headers</source>
        <translation>[!! %1 headers !!]</translation>
    </message>
    <message>
        <source>%1 cookie</source>
        <translation>[!! %1 cookie !!]</translation>
    </message>
    <message>
        <source>%1 cookies</source>
        <translation>[!! %1 cookies !!]</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>[!! Favorites !!]</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>[!! Search !!]</translation>
    </message>
    <message>
        <source>Clear history</source>
        <translation>[!! Clear history !!]</translation>
    </message>
    <message>
        <source>Could not clear history: %1</source>
        <translation>[!! Could not clear history: %1 !!]</translation>
    </message>
    <message>
        <source>Could not delete the favorite: %1</source>
        <translation>[!! Could not delete the favorite: %1 !!]</translation>
    </message>
    <message>
        <source>Indexing the whole history: %1%</source>
        <translation>[!! Indexing the whole history: %1% !!]</translation>
    </message>
    <message>
        <source>History and favorites</source>
        <translation>[!! History and favorites !!]</translation>
    </message>
    <message>
        <source>Could not read favorites: %1</source>
        <translation>[!! Could not read favorites: %1 !!]</translation>
    </message>
    <message>
        <source>Delete favorite</source>
        <translation>[!! Delete favorite !!]</translation>
    </message>
    <message>
        <source>Delete %1 request from the history? Favorites are kept. This can&apos;t be undone.</source>
        <translation>[!! Delete %1 request from the history? Favorites are kept. This can&apos;t be undone. !!]</translation>
    </message>
    <message>
        <source>Delete %1 requests from the history? Favorites are kept. This can&apos;t be undone.</source>
        <translation>[!! Delete %1 requests from the history? Favorites are kept. This can&apos;t be undone. !!]</translation>
    </message>
    <message>
        <source>Delete the favorite &quot;%1&quot;?</source>
        <translation>[!! Delete the favorite &quot;%1&quot;? !!]</translation>
    </message>
    <message>
        <source>Showing the newest %1.</source>
        <translation>[!! Showing the newest %1. !!]</translation>
    </message>
    <message>
        <source>No requests yet. Requests you send are saved here.</source>
        <translation>[!! No requests yet. Requests you send are saved here. !!]</translation>
    </message>
    <message>
        <source>No favorites yet. Use the Favorite button next to Send to save a request.</source>
        <translation>[!! No favorites yet. Use the Favorite button next to Send to save a request. !!]</translation>
    </message>
    <message>
        <source>Search by method, URL, status, parameter, header, cookie or body</source>
        <translation>[!! Search by method, URL, status, parameter, header, cookie or body !!]</translation>
    </message>
    <message>
        <source>Search by name, method, URL, parameter, header, cookie or body</source>
        <translation>[!! Search by name, method, URL, parameter, header, cookie or body !!]</translation>
    </message>
    <message>
        <source>No matches among %1 request.</source>
        <translation>[!! No matches among %1 request. !!]</translation>
    </message>
    <message>
        <source>No matches among %1 requests.</source>
        <translation>[!! No matches among %1 requests. !!]</translation>
    </message>
    <message>
        <source>%1 request. Double-click one to load it.</source>
        <translation>[!! %1 request. Double-click one to load it. !!]</translation>
    </message>
    <message>
        <source>%1 requests. Double-click one to load it.</source>
        <translation>[!! %1 requests. Double-click one to load it. !!]</translation>
    </message>
    <message>
        <source>%1 of %2 request match. Double-click one to load it.</source>
        <translation>[!! %1 of %2 request match. Double-click one to load it. !!]</translation>
    </message>
    <message>
        <source>%1 of %2 requests match. Double-click one to load it.</source>
        <translation>[!! %1 of %2 requests match. Double-click one to load it. !!]</translation>
    </message>
    <message>
        <source>No matches among %1 favorite.</source>
        <translation>[!! No matches among %1 favorite. !!]</translation>
    </message>
    <message>
        <source>No matches among %1 favorites.</source>
        <translation>[!! No matches among %1 favorites. !!]</translation>
    </message>
    <message>
        <source>%1 favorite. Double-click one to load it.</source>
        <translation>[!! %1 favorite. Double-click one to load it. !!]</translation>
    </message>
    <message>
        <source>%1 favorites. Double-click one to load it.</source>
        <translation>[!! %1 favorites. Double-click one to load it. !!]</translation>
    </message>
    <message>
        <source>%1 of %2 favorite match. Double-click one to load it.</source>
        <translation>[!! %1 of %2 favorite match. Double-click one to load it. !!]</translation>
    </message>
    <message>
        <source>%1 of %2 favorites match. Double-click one to load it.</source>
        <translation>[!! %1 of %2 favorites match. Double-click one to load it. !!]</translation>
    </message>
    <message>
        <source>No matches among the newest %1 request.</source>
        <translation>[!! No matches among the newest %1 request. !!]</translation>
    </message>
    <message>
        <source>No matches among the newest %1 requests.</source>
        <translation>[!! No matches among the newest %1 requests. !!]</translation>
    </message>
    <message>
        <source>Showing the newest %1 request.</source>
        <translation>[!! Showing the newest %1 request. !!]</translation>
    </message>
    <message>
        <source>Showing the newest %1 requests.</source>
        <translation>[!! Showing the newest %1 requests. !!]</translation>
    </message>
    <message>
        <source>%1 of the newest %2 request match.</source>
        <translation>[!! %1 of the newest %2 request match. !!]</translation>
    </message>
    <message>
        <source>%1 of the newest %2 requests match.</source>
        <translation>[!! %1 of the newest %2 requests match. !!]</translation>
    </message>
    <message>
        <source>Add tab</source>
        <translation>[!! Add tab !!]</translation>
    </message>
    <message>
        <source>Close tab</source>
        <translation>[!! Close tab !!]</translation>
    </message>
    <message>
        <source>Scroll tabs left</source>
        <translation>[!! Scroll tabs left !!]</translation>
    </message>
    <message>
        <source>Scroll tabs right</source>
        <translation>[!! Scroll tabs right !!]</translation>
    </message>
    <message>
        <source>could not start the filter: %1</source>
        <translation>[!! could not start the filter: %1 !!]</translation>
    </message>
    <message>
        <source>Cookies...</source>
        <translation>[!! Cookies... !!]</translation>
    </message>
    <message>
        <source>Body size limit (MiB)</source>
        <translation>[!! Body size limit (MiB) !!]</translation>
    </message>
    <message>
        <source>Empty: no limit</source>
        <translation>[!! Empty: no limit !!]</translation>
    </message>
    <message>
        <source>Body size limit in MiB</source>
        <translation>[!! Body size limit in MiB !!]</translation>
    </message>
    <message>
        <source>A larger response is refused; past 8 MiB a body is kept in a file, not in memory</source>
        <translation>[!! A larger response is refused; past 8 MiB a body is kept in a file, not in memory !!]</translation>
    </message>
    <message>
        <source>Body size limit</source>
        <translation>[!! Body size limit !!]</translation>
    </message>
    <message>
        <source>a whole number of MiB from 1 to %1 is needed, or nothing for no limit</source>
        <translation>[!! a whole number of MiB from 1 to %1 is needed, or nothing for no limit !!]</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>[!! Close !!]</translation>
    </message>
    <message>
        <source>Domain</source>
        <translation>[!! Domain !!]</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>[!! Path !!]</translation>
    </message>
    <message>
        <source>Secure</source>
        <translation>[!! Secure !!]</translation>
    </message>
    <message>
        <source>HttpOnly</source>
        <translation>[!! HttpOnly !!]</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>[!! Yes !!]</translation>
    </message>
    <message>
        <source>No</source>
        <translation>[!! No !!]</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>[!! Session !!]</translation>
    </message>
    <message>
        <source>No cookies in this jar.</source>
        <translation>[!! No cookies in this jar. !!]</translation>
    </message>
    <message>
        <source>Delete selected cookie</source>
        <translation>[!! Delete selected cookie !!]</translation>
    </message>
    <message>
        <source>Delete the selected cookie (Delete)</source>
        <translation>[!! Delete the selected cookie (Delete) !!]</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>[!! Delete all !!]</translation>
    </message>
    <message>
        <source>Delete all cookies</source>
        <translation>[!! Delete all cookies !!]</translation>
    </message>
    <message>
        <source>Show values</source>
        <translation>[!! Show values !!]</translation>
    </message>
    <message>
        <source>Show cookie values</source>
        <translation>[!! Show cookie values !!]</translation>
    </message>
    <message>
        <source>Default jar, used when no environment is active</source>
        <translation>[!! Default jar, used when no environment is active !!]</translation>
    </message>
    <message>
        <source>Jar of the environment &quot;%1&quot;</source>
        <translation>[!! Jar of the environment &quot;%1&quot; !!]</translation>
    </message>
    <message>
        <source>Cookies not deleted: %1</source>
        <translation>[!! Cookies not deleted: %1 !!]</translation>
    </message>
    <message>
        <source>Delete cookie</source>
        <translation>[!! Delete cookie !!]</translation>
    </message>
    <message>
        <source>Delete the cookie &quot;%1&quot; (%2)?</source>
        <translation>[!! Delete the cookie &quot;%1&quot; (%2)? !!]</translation>
    </message>
    <message>
        <source>Delete every cookie of this jar? (%1)</source>
        <translation>[!! Delete every cookie of this jar? (%1) !!]</translation>
    </message>
    <message>
        <source>Stored protected and shown masked</source>
        <translation>[!! Stored protected and shown masked !!]</translation>
    </message>
    <message>
        <source>Secret variable value</source>
        <translation>[!! Secret variable value !!]</translation>
    </message>
    <message>
        <source>Show secret values</source>
        <translation>[!! Show secret values !!]</translation>
    </message>
    <message>
        <source>Shows the values of secret variables in clear</source>
        <translation>[!! Shows the values of secret variables in clear !!]</translation>
    </message>
    <message>
        <source>Trust this certificate for %1…</source>
        <translation>[!! Trust this certificate for %1… !!]</translation>
    </message>
    <message>
        <source>The certificate of %1 was refused.</source>
        <translation>[!! The certificate of %1 was refused. !!]</translation>
    </message>
    <message>
        <source>The certificate of %1 is not the one you trusted: its key has changed.</source>
        <translation>[!! The certificate of %1 is not the one you trusted: its key has changed. !!]</translation>
    </message>
    <message>
        <source>Reading the certificate of %1…</source>
        <translation>[!! Reading the certificate of %1… !!]</translation>
    </message>
    <message>
        <source>Could not read the certificate of %1: %2</source>
        <translation>[!! Could not read the certificate of %1: %2 !!]</translation>
    </message>
    <message>
        <source>The certificate of %1 is accepted now. Send the request again.</source>
        <translation>[!! The certificate of %1 is accepted now. Send the request again. !!]</translation>
    </message>
    <message>
        <source>The certificate of %1 is trusted now. Send the request again to use it.</source>
        <translation>[!! The certificate of %1 is trusted now. Send the request again to use it. !!]</translation>
    </message>
    <message>
        <source>Send again</source>
        <translation>[!! Send again !!]</translation>
    </message>
    <message>
        <source>Trust this certificate?</source>
        <translation>[!! Trust this certificate? !!]</translation>
    </message>
    <message>
        <source>Trust</source>
        <translation>[!! Trust !!]</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>[!! Server !!]</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>[!! Subject !!]</translation>
    </message>
    <message>
        <source>Issued by</source>
        <translation>[!! Issued by !!]</translation>
    </message>
    <message>
        <source>Valid from</source>
        <translation>[!! Valid from !!]</translation>
    </message>
    <message>
        <source>Valid until</source>
        <translation>[!! Valid until !!]</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint</source>
        <translation>[!! SHA-256 fingerprint !!]</translation>
    </message>
    <message>
        <source>Refused because</source>
        <translation>[!! Refused because !!]</translation>
    </message>
    <message>
        <source>It replaces the certificate trusted for %1 until now.</source>
        <translation>[!! It replaces the certificate trusted for %1 until now. !!]</translation>
    </message>
    <message>
        <source>It is self-signed: no authority vouches for it.</source>
        <translation>[!! It is self-signed: no authority vouches for it. !!]</translation>
    </message>
    <message>
        <source>No trusted authority issued it.</source>
        <translation>[!! No trusted authority issued it. !!]</translation>
    </message>
    <message>
        <source>It has expired.</source>
        <translation>[!! It has expired. !!]</translation>
    </message>
    <message>
        <source>It is not valid yet.</source>
        <translation>[!! It is not valid yet. !!]</translation>
    </message>
    <message>
        <source>It was issued for other names than %1.</source>
        <translation>[!! It was issued for other names than %1. !!]</translation>
    </message>
    <message>
        <source>Its key is not the one you trusted for %1.</source>
        <translation>[!! Its key is not the one you trusted for %1. !!]</translation>
    </message>
    <message>
        <source>The TLS check refused it: %1</source>
        <translation>[!! The TLS check refused it: %1 !!]</translation>
    </message>
    <message>
        <source>Trusted certificates</source>
        <translation>[!! Trusted certificates !!]</translation>
    </message>
    <message>
        <source>No certificate is trusted.</source>
        <translation>[!! No certificate is trusted. !!]</translation>
    </message>
    <message>
        <source>Remove the trusted certificate of %1</source>
        <translation>[!! Remove the trusted certificate of %1 !!]</translation>
    </message>
    <message>
        <source>The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq.</source>
        <translation>[!! The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq. !!]</translation>
    </message>
    <message>
        <source>The filter could not read the body:</source>
        <translation>[!! The filter could not read the body: !!]</translation>
    </message>
    <message>
        <source>Decoding the picture…</source>
        <translation>[!! Decoding the picture… !!]</translation>
    </message>
    <message>
        <source>Cookies not moved</source>
        <translation>[!! Cookies not moved !!]</translation>
    </message>
    <message>
        <source>The environments were saved, but %1.</source>
        <translation>[!! The environments were saved, but %1. !!]</translation>
    </message>
</context>
</TS>
