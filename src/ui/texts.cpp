// The list below is what the extraction tool reads: it cannot see the {tr:} marks inside markup
// templates, the tables (menus, phases, labels) or the program's own calls, so each text given to
// tr(), tr_plain() or tr_fill() is written here once more; tests hold the sources' texts, this list
// and the catalogs equal.
#include "ui/texts.hpp"

#include <array>

#include "platform/translation.hpp"
#include "ui/markup.hpp"

// The extraction tool knows this macro by name; the program needs only the text.
#define QT_TRANSLATE_NOOP(context, text) text

namespace larkspan::ui {

namespace {

// The macro drops its first argument, so the array holds the bare source texts. An entry must
// match the text in the code character for character, because that text is what gets looked up:
// "Rename..." ends in three dots while "Save response body…" ends in one ellipsis character, and
// the two are not interchangeable. Singular and plural forms are separate entries, such as "%1
// param" and "%1 params", so the calling code picks one by the count. Placeholders and double
// braces belong to the text and must be kept in it.
constexpr std::string_view TEXTS[] = {
    // The platform's own controls (the tab strip), translated there with this catalog.
    QT_TRANSLATE_NOOP("larkspan", "Add tab"),
    QT_TRANSLATE_NOOP("larkspan", "Close tab"),
    QT_TRANSLATE_NOOP("larkspan", "Scroll tabs left"),
    QT_TRANSLATE_NOOP("larkspan", "Scroll tabs right"),
    // The menus.
    QT_TRANSLATE_NOOP("larkspan", "File"),
    QT_TRANSLATE_NOOP("larkspan", "New request"),
    QT_TRANSLATE_NOOP("larkspan", "Duplicate request"),
    QT_TRANSLATE_NOOP("larkspan", "Close request"),
    QT_TRANSLATE_NOOP("larkspan", "Close other requests"),
    QT_TRANSLATE_NOOP("larkspan", "Close requests on the left"),
    QT_TRANSLATE_NOOP("larkspan", "Close requests on the right"),
    QT_TRANSLATE_NOOP("larkspan", "Reopen closed request"),
    QT_TRANSLATE_NOOP("larkspan", "Import curl command..."),
    QT_TRANSLATE_NOOP("larkspan", "Copy as curl"),
    QT_TRANSLATE_NOOP("larkspan", "Copy as curl with secrets..."),
    QT_TRANSLATE_NOOP("larkspan", "Cookies..."),
    QT_TRANSLATE_NOOP("larkspan", "Settings..."),
    QT_TRANSLATE_NOOP("larkspan", "Exit"),
    QT_TRANSLATE_NOOP("larkspan", "Help"),
    QT_TRANSLATE_NOOP("larkspan", "About"),
    // curl import and export.
    QT_TRANSLATE_NOOP("larkspan", "curl command"),
    QT_TRANSLATE_NOOP("larkspan", "OK"),
    QT_TRANSLATE_NOOP("larkspan", "curl command imported"),
    QT_TRANSLATE_NOOP("larkspan", "Import curl command"),
    QT_TRANSLATE_NOOP("larkspan", "Import"),
    QT_TRANSLATE_NOOP("larkspan", "Copy as curl with secrets"),
    QT_TRANSLATE_NOOP("larkspan", "Copy with secrets"),
    QT_TRANSLATE_NOOP("larkspan", "The command will hold this request's password, token and API key, and the values of its secret variables, in clear text. Whatever reads the clipboard can read them."),
    // Dialogs and About.
    QT_TRANSLATE_NOOP("larkspan", "Name"),
    QT_TRANSLATE_NOOP("larkspan", "Cancel"),
    QT_TRANSLATE_NOOP("larkspan", "Company"),
    QT_TRANSLATE_NOOP("larkspan", "Website"),
    QT_TRANSLATE_NOOP("larkspan", "About %1"),
    QT_TRANSLATE_NOOP("larkspan", "Version %1"),
    QT_TRANSLATE_NOOP("larkspan", "Open %1"),
    // Environments.
    QT_TRANSLATE_NOOP("larkspan", "Environment"),
    QT_TRANSLATE_NOOP("larkspan", "The environment whose variables {{name}} refers to"),
    QT_TRANSLATE_NOOP("larkspan", "Edit environments"),
    QT_TRANSLATE_NOOP("larkspan", "Environment to edit"),
    QT_TRANSLATE_NOOP("larkspan", "Add"),
    QT_TRANSLATE_NOOP("larkspan", "Add environment"),
    QT_TRANSLATE_NOOP("larkspan", "Duplicate"),
    QT_TRANSLATE_NOOP("larkspan", "Duplicate environment"),
    QT_TRANSLATE_NOOP("larkspan", "Delete"),
    QT_TRANSLATE_NOOP("larkspan", "Delete environment"),
    QT_TRANSLATE_NOOP("larkspan", "Environment name"),
    QT_TRANSLATE_NOOP("larkspan", "No environments yet. Add one to give its variables values, then write {{name}} in a request."),
    QT_TRANSLATE_NOOP("larkspan", "Variable"),
    QT_TRANSLATE_NOOP("larkspan", "Value"),
    QT_TRANSLATE_NOOP("larkspan", "Add variable"),
    QT_TRANSLATE_NOOP("larkspan", "Sent URL"),
    QT_TRANSLATE_NOOP("larkspan", "(no name)"),
    QT_TRANSLATE_NOOP("larkspan", "New environment"),
    QT_TRANSLATE_NOOP("larkspan", "%1 copy"),
    QT_TRANSLATE_NOOP("larkspan", "Every environment needs a name."),
    QT_TRANSLATE_NOOP("larkspan", "Two environments are named \"%1\"."),
    QT_TRANSLATE_NOOP("larkspan", "\"%1\" in \"%2\" is not a variable name: use letters, digits, _ . and -."),
    QT_TRANSLATE_NOOP("larkspan", "Sent to %1"),
    QT_TRANSLATE_NOOP("larkspan", "No environment"),
    QT_TRANSLATE_NOOP("larkspan", "Environments"),
    QT_TRANSLATE_NOOP("larkspan", "Save"),
    // Find in the response.
    QT_TRANSLATE_NOOP("larkspan", "Find in response"),
    QT_TRANSLATE_NOOP("larkspan", "Match case"),
    QT_TRANSLATE_NOOP("larkspan", "Previous"),
    QT_TRANSLATE_NOOP("larkspan", "Previous match (Shift+Enter, Shift+F3)"),
    QT_TRANSLATE_NOOP("larkspan", "Next"),
    QT_TRANSLATE_NOOP("larkspan", "Next match (Enter, F3)"),
    QT_TRANSLATE_NOOP("larkspan", "Close (Escape)"),
    QT_TRANSLATE_NOOP("larkspan", "Close find"),
    QT_TRANSLATE_NOOP("larkspan", "No results"),
    QT_TRANSLATE_NOOP("larkspan", "%1 of %2"),
    // The main window.
    QT_TRANSLATE_NOOP("larkspan", "Requests"),
    // The request page.
    QT_TRANSLATE_NOOP("larkspan", "HTTP method"),
    QT_TRANSLATE_NOOP("larkspan", "HTTP method: pick one or type a custom method"),
    QT_TRANSLATE_NOOP("larkspan", "Request URL"),
    QT_TRANSLATE_NOOP("larkspan", "Enter request URL, e.g. https://api.example.com/get"),
    QT_TRANSLATE_NOOP("larkspan", "Send"),
    QT_TRANSLATE_NOOP("larkspan", "Send request (Enter)"),
    QT_TRANSLATE_NOOP("larkspan", "Cancel request (Esc)"),
    QT_TRANSLATE_NOOP("larkspan", "Save to favorites"),
    QT_TRANSLATE_NOOP("larkspan", "Save this request to favorites"),
    QT_TRANSLATE_NOOP("larkspan", "History"),
    QT_TRANSLATE_NOOP("larkspan", "Show previously sent requests and favorites"),
    QT_TRANSLATE_NOOP("larkspan", "Params"),
    QT_TRANSLATE_NOOP("larkspan", "Headers"),
    QT_TRANSLATE_NOOP("larkspan", "Body"),
    QT_TRANSLATE_NOOP("larkspan", "Cookies"),
    QT_TRANSLATE_NOOP("larkspan", "Auth"),
    QT_TRANSLATE_NOOP("larkspan", "Type"),
    QT_TRANSLATE_NOOP("larkspan", "Authorization type"),
    QT_TRANSLATE_NOOP("larkspan", "This request does not use any authorization."),
    QT_TRANSLATE_NOOP("larkspan", "Username"),
    QT_TRANSLATE_NOOP("larkspan", "Password"),
    QT_TRANSLATE_NOOP("larkspan", "Sent as the header  Authorization: Basic <base64 of username:password>"),
    QT_TRANSLATE_NOOP("larkspan", "Token"),
    QT_TRANSLATE_NOOP("larkspan", "Bearer token"),
    QT_TRANSLATE_NOOP("larkspan", "Sent as the header  Authorization: Bearer <token>"),
    QT_TRANSLATE_NOOP("larkspan", "Key"),
    QT_TRANSLATE_NOOP("larkspan", "e.g. X-API-Key"),
    QT_TRANSLATE_NOOP("larkspan", "API key name"),
    QT_TRANSLATE_NOOP("larkspan", "API key value"),
    QT_TRANSLATE_NOOP("larkspan", "Add to"),
    QT_TRANSLATE_NOOP("larkspan", "Header"),
    QT_TRANSLATE_NOOP("larkspan", "Query params"),
    QT_TRANSLATE_NOOP("larkspan", "Content type"),
    QT_TRANSLATE_NOOP("larkspan", "Enter a URL and click Send to see the response here."),
    QT_TRANSLATE_NOOP("larkspan", "Response body"),
    QT_TRANSLATE_NOOP("larkspan", "(empty response body)"),
    QT_TRANSLATE_NOOP("larkspan", "Response headers"),
    QT_TRANSLATE_NOOP("larkspan", "Add parameter"),
    QT_TRANSLATE_NOOP("larkspan", "Add header"),
    QT_TRANSLATE_NOOP("larkspan", "Add cookie"),
    QT_TRANSLATE_NOOP("larkspan", "No auth"),
    QT_TRANSLATE_NOOP("larkspan", "Basic Auth"),
    QT_TRANSLATE_NOOP("larkspan", "Bearer Token"),
    QT_TRANSLATE_NOOP("larkspan", "API Key"),
    QT_TRANSLATE_NOOP("larkspan", "None"),
    QT_TRANSLATE_NOOP("larkspan", "JSON"),
    QT_TRANSLATE_NOOP("larkspan", "Text"),
    QT_TRANSLATE_NOOP("larkspan", "XML"),
    QT_TRANSLATE_NOOP("larkspan", "Form URL-encoded"),
    // The response card.
    QT_TRANSLATE_NOOP("larkspan", "Response picture"),
    QT_TRANSLATE_NOOP("larkspan", "Body layout"),
    QT_TRANSLATE_NOOP("larkspan", "Pretty"),
    QT_TRANSLATE_NOOP("larkspan", "Raw"),
    QT_TRANSLATE_NOOP("larkspan", "Save response body…"),
    QT_TRANSLATE_NOOP("larkspan", "Save the whole body as received (Ctrl+S)"),
    QT_TRANSLATE_NOOP("larkspan", "Filter with jq, e.g. .items[] | select(.id > 3) | .name"),
    QT_TRANSLATE_NOOP("larkspan", "JSON filter (jq expression)"),
    QT_TRANSLATE_NOOP("larkspan", "Error"),
    QT_TRANSLATE_NOOP("larkspan", "Could not send request:"),
    QT_TRANSLATE_NOOP("larkspan", "%1 × %2 px, %3"),
    QT_TRANSLATE_NOOP("larkspan", "%1 × %2 px, %3 (%4)"),
    QT_TRANSLATE_NOOP("larkspan", "Binary body, %1"),
    QT_TRANSLATE_NOOP("larkspan", "Binary body, %1 (%2)"),
    QT_TRANSLATE_NOOP("larkspan", "Showing the first %1 of %2"),
    QT_TRANSLATE_NOOP("larkspan", "%1 (Alt+%2)"),
    QT_TRANSLATE_NOOP("larkspan", "could not start the filter: %1"),
    QT_TRANSLATE_NOOP("larkspan", "The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq."),
    QT_TRANSLATE_NOOP("larkspan", "The filter could not read the body:"),
    QT_TRANSLATE_NOOP("larkspan", "Decoding the picture…"),
    // Rows of the lists.
    QT_TRANSLATE_NOOP("larkspan", "Include in request"),
    QT_TRANSLATE_NOOP("larkspan", "Remove"),
    QT_TRANSLATE_NOOP("larkspan", "Remove row"),
    QT_TRANSLATE_NOOP("larkspan", "Enabled"),
    QT_TRANSLATE_NOOP("larkspan", "Variable enabled"),
    QT_TRANSLATE_NOOP("larkspan", "Variable name"),
    QT_TRANSLATE_NOOP("larkspan", "Variable value"),
    QT_TRANSLATE_NOOP("larkspan", "Secret"),
    QT_TRANSLATE_NOOP("larkspan", "Stored protected and shown masked"),
    QT_TRANSLATE_NOOP("larkspan", "Secret variable value"),
    QT_TRANSLATE_NOOP("larkspan", "Show secret values"),
    QT_TRANSLATE_NOOP("larkspan", "Shows the values of secret variables in clear"),
    QT_TRANSLATE_NOOP("larkspan", "Secret variable"),
    QT_TRANSLATE_NOOP("larkspan", "Remove variable"),
    // Saving the body.
    QT_TRANSLATE_NOOP("larkspan", "Save response body"),
    // Restored tabs.
    QT_TRANSLATE_NOOP("larkspan", "The open tabs could not be restored: %1"),
    QT_TRANSLATE_NOOP("larkspan", "Open tabs not restored"),
    // Settings.
    QT_TRANSLATE_NOOP("larkspan", "Timeout (seconds)"),
    QT_TRANSLATE_NOOP("larkspan", "Timeout in seconds"),
    QT_TRANSLATE_NOOP("larkspan", "The whole exchange, redirects included, from 1 to 86400 seconds"),
    QT_TRANSLATE_NOOP("larkspan", "Follow redirects"),
    QT_TRANSLATE_NOOP("larkspan", "Maximum redirects"),
    QT_TRANSLATE_NOOP("larkspan", "HTTP version"),
    QT_TRANSLATE_NOOP("larkspan", "HTTP/2 is negotiated over TLS and spoken directly over plain http"),
    QT_TRANSLATE_NOOP("larkspan", "Proxy"),
    QT_TRANSLATE_NOOP("larkspan", "Empty: the system's; e.g. socks5://127.0.0.1:1080"),
    QT_TRANSLATE_NOOP("larkspan", "Proxy URL"),
    QT_TRANSLATE_NOOP("larkspan", "No proxy for"),
    QT_TRANSLATE_NOOP("larkspan", "Hosts reached directly, separated by commas"),
    QT_TRANSLATE_NOOP("larkspan", "Hosts reached without the proxy"),
    QT_TRANSLATE_NOOP("larkspan", "Extra CA file (PEM)"),
    QT_TRANSLATE_NOOP("larkspan", "Extra CA file"),
    QT_TRANSLATE_NOOP("larkspan", "Client certificate (PEM)"),
    QT_TRANSLATE_NOOP("larkspan", "Client certificate file"),
    QT_TRANSLATE_NOOP("larkspan", "Client key (PEM)"),
    QT_TRANSLATE_NOOP("larkspan", "Client key file"),
    QT_TRANSLATE_NOOP("larkspan", "a whole number from %1 to %2 is needed"),
    QT_TRANSLATE_NOOP("larkspan", "no file %1"),
    QT_TRANSLATE_NOOP("larkspan", "use http://, https://, socks4://, socks4a://, socks5:// or socks5h://"),
    QT_TRANSLATE_NOOP("larkspan", "a key needs its certificate"),
    QT_TRANSLATE_NOOP("larkspan", "Settings"),
    QT_TRANSLATE_NOOP("larkspan", "Timeout"),
    QT_TRANSLATE_NOOP("larkspan", "Client certificate"),
    QT_TRANSLATE_NOOP("larkspan", "Client key"),
    QT_TRANSLATE_NOOP("larkspan", "Body size limit (MiB)"),
    QT_TRANSLATE_NOOP("larkspan", "Empty: no limit"),
    QT_TRANSLATE_NOOP("larkspan", "Body size limit in MiB"),
    QT_TRANSLATE_NOOP("larkspan", "A larger response is refused; past 8 MiB a body is kept in a file, not in memory"),
    QT_TRANSLATE_NOOP("larkspan", "Body size limit"),
    QT_TRANSLATE_NOOP("larkspan", "a whole number of MiB from 1 to %1 is needed, or nothing for no limit"),
    // Trusting a refused certificate.
    QT_TRANSLATE_NOOP("larkspan", "Trust this certificate for %1…"),
    QT_TRANSLATE_NOOP("larkspan", "The certificate of %1 was refused."),
    QT_TRANSLATE_NOOP("larkspan", "The certificate of %1 is not the one you trusted: its key has changed."),
    QT_TRANSLATE_NOOP("larkspan", "Reading the certificate of %1…"),
    QT_TRANSLATE_NOOP("larkspan", "Could not read the certificate of %1: %2"),
    QT_TRANSLATE_NOOP("larkspan", "The certificate of %1 is accepted now. Send the request again."),
    QT_TRANSLATE_NOOP("larkspan", "The certificate of %1 is trusted now. Send the request again to use it."),
    QT_TRANSLATE_NOOP("larkspan", "Send again"),
    QT_TRANSLATE_NOOP("larkspan", "Trust this certificate?"),
    QT_TRANSLATE_NOOP("larkspan", "Trust"),
    QT_TRANSLATE_NOOP("larkspan", "Server"),
    QT_TRANSLATE_NOOP("larkspan", "Subject"),
    QT_TRANSLATE_NOOP("larkspan", "Issued by"),
    QT_TRANSLATE_NOOP("larkspan", "Valid from"),
    QT_TRANSLATE_NOOP("larkspan", "Valid until"),
    QT_TRANSLATE_NOOP("larkspan", "SHA-256 fingerprint"),
    QT_TRANSLATE_NOOP("larkspan", "Refused because"),
    QT_TRANSLATE_NOOP("larkspan", "It replaces the certificate trusted for %1 until now."),
    QT_TRANSLATE_NOOP("larkspan", "It is self-signed: no authority vouches for it."),
    QT_TRANSLATE_NOOP("larkspan", "No trusted authority issued it."),
    QT_TRANSLATE_NOOP("larkspan", "It has expired."),
    QT_TRANSLATE_NOOP("larkspan", "It is not valid yet."),
    QT_TRANSLATE_NOOP("larkspan", "It was issued for other names than %1."),
    QT_TRANSLATE_NOOP("larkspan", "Its key is not the one you trusted for %1."),
    QT_TRANSLATE_NOOP("larkspan", "The TLS check refused it: %1"),
    QT_TRANSLATE_NOOP("larkspan", "Trusted certificates"),
    QT_TRANSLATE_NOOP("larkspan", "No certificate is trusted."),
    QT_TRANSLATE_NOOP("larkspan", "Remove the trusted certificate of %1"),
    // The cookies dialog.
    QT_TRANSLATE_NOOP("larkspan", "Close"),
    QT_TRANSLATE_NOOP("larkspan", "Domain"),
    QT_TRANSLATE_NOOP("larkspan", "Path"),
    QT_TRANSLATE_NOOP("larkspan", "Secure"),
    QT_TRANSLATE_NOOP("larkspan", "HttpOnly"),
    QT_TRANSLATE_NOOP("larkspan", "Yes"),
    QT_TRANSLATE_NOOP("larkspan", "No"),
    QT_TRANSLATE_NOOP("larkspan", "Session"),
    QT_TRANSLATE_NOOP("larkspan", "No cookies in this jar."),
    QT_TRANSLATE_NOOP("larkspan", "Delete selected cookie"),
    QT_TRANSLATE_NOOP("larkspan", "Delete the selected cookie (Delete)"),
    QT_TRANSLATE_NOOP("larkspan", "Delete all"),
    QT_TRANSLATE_NOOP("larkspan", "Delete all cookies"),
    QT_TRANSLATE_NOOP("larkspan", "Show values"),
    QT_TRANSLATE_NOOP("larkspan", "Show cookie values"),
    QT_TRANSLATE_NOOP("larkspan", "Default jar, used when no environment is active"),
    QT_TRANSLATE_NOOP("larkspan", "Jar of the environment \"%1\""),
    QT_TRANSLATE_NOOP("larkspan", "Cookies not deleted: %1"),
    QT_TRANSLATE_NOOP("larkspan", "Delete cookie"),
    QT_TRANSLATE_NOOP("larkspan", "Delete the cookie \"%1\" (%2)?"),
    QT_TRANSLATE_NOOP("larkspan", "Delete every cookie of this jar? (%1)"),
    QT_TRANSLATE_NOOP("larkspan", "Cookies not moved"),
    QT_TRANSLATE_NOOP("larkspan", "The environments were saved, but %1."),
    // Renaming a tab.
    QT_TRANSLATE_NOOP("larkspan", "Empty: named after its URL"),
    QT_TRANSLATE_NOOP("larkspan", "Tab name"),
    QT_TRANSLATE_NOOP("larkspan", "Rename request"),
    QT_TRANSLATE_NOOP("larkspan", "Rename"),
    // The tab's menu and title.
    QT_TRANSLATE_NOOP("larkspan", "Close others"),
    QT_TRANSLATE_NOOP("larkspan", "Close on the left"),
    QT_TRANSLATE_NOOP("larkspan", "Close on the right"),
    QT_TRANSLATE_NOOP("larkspan", "Rename..."),
    // The Timing page.
    QT_TRANSLATE_NOOP("larkspan", "Timing of the exchange"),
    QT_TRANSLATE_NOOP("larkspan", "Copy timing"),
    QT_TRANSLATE_NOOP("larkspan", "Copy the timing and connection details as text"),
    QT_TRANSLATE_NOOP("larkspan", "Timing"),
    QT_TRANSLATE_NOOP("larkspan", "Total"),
    QT_TRANSLATE_NOOP("larkspan", "Remote address"),
    QT_TRANSLATE_NOOP("larkspan", "Protocol"),
    QT_TRANSLATE_NOOP("larkspan", "Connection"),
    QT_TRANSLATE_NOOP("larkspan", "Reused an open connection"),
    QT_TRANSLATE_NOOP("larkspan", "New connection"),
    QT_TRANSLATE_NOOP("larkspan", "TLS version"),
    QT_TRANSLATE_NOOP("larkspan", "Cipher"),
    QT_TRANSLATE_NOOP("larkspan", "Certificate subject"),
    QT_TRANSLATE_NOOP("larkspan", "Issuer"),
    QT_TRANSLATE_NOOP("larkspan", "Expires"),
    QT_TRANSLATE_NOOP("larkspan", "Redirects: %1 hop, %2 before the final request"),
    QT_TRANSLATE_NOOP("larkspan", "Redirects: %1 hops, %2 before the final request"),
    QT_TRANSLATE_NOOP("larkspan", "No timing: the request got no response."),
    QT_TRANSLATE_NOOP("larkspan", "No timing figures for this response."),
    QT_TRANSLATE_NOOP("larkspan", "Final request"),
    QT_TRANSLATE_NOOP("larkspan", "DNS lookup"),
    QT_TRANSLATE_NOOP("larkspan", "Connect"),
    QT_TRANSLATE_NOOP("larkspan", "TLS handshake"),
    QT_TRANSLATE_NOOP("larkspan", "Request sent"),
    QT_TRANSLATE_NOOP("larkspan", "Waiting for first byte"),
    QT_TRANSLATE_NOOP("larkspan", "Download"),
    // History rows.
    QT_TRANSLATE_NOOP("larkspan", "(no URL)"),
    QT_TRANSLATE_NOOP("larkspan", "%1 body"),
    QT_TRANSLATE_NOOP("larkspan", "No params, headers or body"),
    QT_TRANSLATE_NOOP("larkspan", "%1 param"),
    QT_TRANSLATE_NOOP("larkspan", "%1 params"),
    QT_TRANSLATE_NOOP("larkspan", "%1 header"),
    QT_TRANSLATE_NOOP("larkspan", "%1 headers"),
    QT_TRANSLATE_NOOP("larkspan", "%1 cookie"),
    QT_TRANSLATE_NOOP("larkspan", "%1 cookies"),
    // The history window.
    QT_TRANSLATE_NOOP("larkspan", "Favorites"),
    QT_TRANSLATE_NOOP("larkspan", "Search"),
    QT_TRANSLATE_NOOP("larkspan", "Clear history"),
    QT_TRANSLATE_NOOP("larkspan", "Could not clear history: %1"),
    QT_TRANSLATE_NOOP("larkspan", "Could not delete the favorite: %1"),
    QT_TRANSLATE_NOOP("larkspan", "Indexing the whole history: %1%"),
    QT_TRANSLATE_NOOP("larkspan", "History and favorites"),
    QT_TRANSLATE_NOOP("larkspan", "Could not read favorites: %1"),
    QT_TRANSLATE_NOOP("larkspan", "Delete favorite"),
    QT_TRANSLATE_NOOP("larkspan", "Delete %1 request from the history? Favorites are kept. This can't be undone."),
    QT_TRANSLATE_NOOP("larkspan", "Delete %1 requests from the history? Favorites are kept. This can't be undone."),
    QT_TRANSLATE_NOOP("larkspan", "Delete the favorite \"%1\"?"),
    QT_TRANSLATE_NOOP("larkspan", "Showing the newest %1."),
    QT_TRANSLATE_NOOP("larkspan", "No requests yet. Requests you send are saved here."),
    QT_TRANSLATE_NOOP("larkspan", "No favorites yet. Use the Favorite button next to Send to save a request."),
    QT_TRANSLATE_NOOP("larkspan", "Search by method, URL, status, parameter, header, cookie or body"),
    QT_TRANSLATE_NOOP("larkspan", "Search by name, method, URL, parameter, header, cookie or body"),
    QT_TRANSLATE_NOOP("larkspan", "No matches among %1 request."),
    QT_TRANSLATE_NOOP("larkspan", "No matches among %1 requests."),
    QT_TRANSLATE_NOOP("larkspan", "%1 request. Double-click one to load it."),
    QT_TRANSLATE_NOOP("larkspan", "%1 requests. Double-click one to load it."),
    QT_TRANSLATE_NOOP("larkspan", "%1 of %2 request match. Double-click one to load it."),
    QT_TRANSLATE_NOOP("larkspan", "%1 of %2 requests match. Double-click one to load it."),
    QT_TRANSLATE_NOOP("larkspan", "No matches among %1 favorite."),
    QT_TRANSLATE_NOOP("larkspan", "No matches among %1 favorites."),
    QT_TRANSLATE_NOOP("larkspan", "%1 favorite. Double-click one to load it."),
    QT_TRANSLATE_NOOP("larkspan", "%1 favorites. Double-click one to load it."),
    QT_TRANSLATE_NOOP("larkspan", "%1 of %2 favorite match. Double-click one to load it."),
    QT_TRANSLATE_NOOP("larkspan", "%1 of %2 favorites match. Double-click one to load it."),
    QT_TRANSLATE_NOOP("larkspan", "No matches among the newest %1 request."),
    QT_TRANSLATE_NOOP("larkspan", "No matches among the newest %1 requests."),
    QT_TRANSLATE_NOOP("larkspan", "Showing the newest %1 request."),
    QT_TRANSLATE_NOOP("larkspan", "Showing the newest %1 requests."),
    QT_TRANSLATE_NOOP("larkspan", "%1 of the newest %2 request match."),
    QT_TRANSLATE_NOOP("larkspan", "%1 of the newest %2 requests match."),
};

// The brace that closes a mark whose text starts at `from`; a text may hold balanced braces of
// its own ("{{name}}").
std::size_t closing_brace(std::string_view text, std::size_t from) {
    // The count starts at 1 for the brace that opens the mark itself, which lies before `from`. In
    // "{tr:Use {{n}} here}" the search starts at 4, the depth rises to 2 and 3 at positions 8 and
    // 9, falls to 2 and 1 at 11 and 12, and reaches 0 at 18, which is returned. A plain search for
    // the next closing brace would have stopped at 11 and cut the text inside the variable.
    int depth = 1;
    for (std::size_t at = from; at < text.size(); ++at) {
        if (text[at] == '{') ++depth;
        // The depth is lowered just for a closing brace, since the right side of && is not
        // evaluated otherwise. The return at 0 also means that the count cannot become negative.
        if (text[at] == '}' && --depth == 0) return at;
    }
    // Reached when the text ends inside the mark, as in "{tr:Save", or when it holds an opening
    // brace without a partner. The caller takes this as no mark at all and copies the rest of the
    // markup unchanged.
    return std::string_view::npos;
}

} // namespace

// A failed load is neither reported nor passed on, so the caller carries on either way. The
// functions below return finished strings, which do not change when a catalog is loaded later; the
// call therefore belongs before the first markup and labels are made, or those keep the wording
// they were made with.
void load_program_texts() {
    // Installed: <prefix>/bin/larkspan and <prefix>/share/larkspan/translations; the build tree
    // keeps the same shape under its own folder.
    constexpr std::array<std::string_view, 1> folders{"../share/larkspan/translations"};
    (void)platform::load_translations(TEXTS_CATALOG, folders);
}

// For text that is pasted into markup, inside an attribute value. A double quote in the text, as
// in the one about the jar of an environment, would otherwise end the attribute early, and an
// ampersand would start an entity. Text that is set through a call on a widget needs tr_plain
// instead.
std::string tr(std::string_view text) {
    // Translated first and escaped second. The catalog is looked up by the plain source text, so
    // an escaped one would no longer match its entry, and characters that the translation itself
    // brings in would be left unescaped.
    return escape_attr(platform::translate(text));
}

// For text handed straight to a widget or a dialog call, such as the default title in
// header_title. No markup parser reads it there, so escaped characters would be shown to the user
// as entities.
std::string tr_plain(std::string_view text) {
    return platform::translate(text);
}

// Puts the values in place of %1 to %9, counted from 1: the pattern "%1 of %2" with the values "3"
// and "17" gives "3 of 17". The number picks the value, not the order of appearance, so a
// translation may put %2 before %1 or use one of them twice. The values go in unescaped, which
// makes the result plain text like that of tr_plain; for markup it has to be escaped afterwards.
// The result is a string of its own, so the values need to live just as long as the call.
std::string tr_fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    // The pattern is translated with its placeholders still in it, because that is how it stands
    // in the catalog. A filled text such as "3 of 17" would have no entry there.
    const std::string translated = platform::translate(pattern);
    std::string filled;
    // An estimate of 16 bytes per value, to save reallocations: the 8 bytes of "%1 of %2" with two
    // values reserve 40. Longer values still fit, since the string grows when needed.
    filled.reserve(translated.size() + 16 * values.size());
    // One pass over the translated pattern alone. Inserted values are not scanned again, so a
    // value that itself contains "%2", say a name typed by the user, appears as written and does
    // not pull in the second value. Replacing the placeholders one after another over the whole
    // string would lose that.
    for (std::size_t at = 0; at < translated.size(); ++at) {
        const char c = translated[at];
        // The last character has no follower, and the zero stands in for it. It is not a digit, so
        // a percent sign at the very end is copied as it is and nothing is read past the end.
        const char next = at + 1 < translated.size() ? translated[at + 1] : '\0';
        // Computed for whatever character follows, before it is known to be a digit: '1' gives 0
        // and '9' gives 8, while '0' gives -1, which wraps to the largest size. That does no harm,
        // because the condition below checks the digit range before the index is used.
        const auto index = static_cast<std::size_t>(next - '1');
        // Just one digit is read, so "%10" is the first value followed by a zero. A number without
        // a value stays visible: with two values, "%3" has index 2, fails the size check and is
        // copied as text. A percent sign before anything else is ordinary too, so "Indexing the
        // whole history: %1%" with "40" ends in "40%", and no doubling of the sign is needed in a
        // pattern.
        if (c == '%' && next >= '1' && next <= '9' && index < values.size()) {
            // An initializer_list has no index operator, so the element is reached through the
            // pointer that begin() returns. The size check above keeps it in range, also for an
            // empty list, where no index passes.
            filled.append(values.begin()[index]);
            // Steps over the digit; the loop's own increment then goes past it. Without this the
            // digit would be copied after the value, and "%1 of %2" would become "31 of 172".
            ++at;
        } else {
            // Copying byte by byte keeps longer characters whole. In UTF-8 the bytes of a
            // character such as × or … all lie above 127, so none of them can be taken for a
            // percent sign or a digit.
            filled.push_back(c);
        }
    }
    return filled;
}

// Replaces each {tr:...} mark with its translated and escaped text, and leaves other braces alone:
// {ThemeResource ...} does not begin with the mark's four characters and passes through unchanged.
// In attach_tab_context_menu this runs before splice, so what is filled in for @@ is not searched
// for marks. A mark must stand inside an attribute value, because its text is escaped for that
// place.
std::string with_texts(std::string_view markup_template) {
    constexpr std::string_view open = "{tr:";
    std::string result;
    // Leaves room for a quarter more than the template, since translations may be longer than the
    // marks they replace: 400 bytes reserve 500. It is a matter of speed, not a limit.
    result.reserve(markup_template.size() + markup_template.size() / 4);
    // There is no end condition here; the loop ends through the return below, once no complete
    // mark is left. It does get there, because `at` moves past a closing brace in each round and
    // so grows.
    for (std::size_t at = 0;;) {
        const std::size_t mark = markup_template.find(open, at);
        // The search for the closing brace is skipped when there is no mark. Adding the mark's
        // length of 4 to npos would wrap around to 3, and closing_brace would search from there
        // and could return a position that belongs to no mark.
        const std::size_t end = mark == std::string_view::npos ? mark : closing_brace(markup_template, mark + open.size());
        // Covers two cases with one test: no further mark, and a mark that is not closed. Either
        // way the remainder is copied as it stands, so an unclosed mark stays in the markup as
        // literal text, along with any marks after it. When the template ends right after a mark,
        // `at` equals its size, and substr gives an empty view instead of throwing.
        if (end == std::string_view::npos) {
            result.append(markup_template.substr(at));
            return result;
        }
        // In <A T="{tr:OK}"/> the mark is at 6 and its closing brace at 12. The first round copies
        // the 6 characters before the mark, translates the text from 10 with the length 12 - 6 - 4
        // = 2, which is "OK", and goes on at 13 with the closing quote.
        result.append(markup_template.substr(at, mark - at));
        // The text goes to the lookup without the mark's own braces but with any inner ones, so a
        // tooltip that mentions {{name}} is looked up exactly as it is listed above. Spaces are
        // not trimmed: one after the colon would become part of the text and miss its entry.
        result.append(tr(markup_template.substr(mark + open.size(), end - mark - open.size())));
        // Continues in the template, not in the result. A translation that happens to contain the
        // opening of a mark is therefore not expanded again.
        at = end + 1;
    }
}

// Hands out the list itself and not a copy. The array and the literals it points to exist for the
// whole run of the program, so the span and the views in it may be kept. The texts are the source
// ones in the order of the list, whatever catalog is loaded, so they can be compared with both the
// sources and a catalog's keys.
std::span<const std::string_view> program_texts() {
    return TEXTS;
}

} // namespace larkspan::ui
