#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/ and their dictionaries into
dict/<target>.dict. Run it again after changing a seed; the files are kept in the repository so
that a run needs no generator. The markup words come from the platform's element registry."""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
XMLNS = ('xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation" '
         'xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"')

HISTORY = {
    "minimal.jsonl": '{"timestamp":1734739200,"method":"GET","url":"https://api.example.test/items"}',
    "sent.jsonl": '{"timestamp":1734739200,"method":"GET","url":"https://api.example.test/items",'
                  '"params":[{"key":"page","value":"2","enabled":true}],'
                  '"headers":[{"key":"Accept","value":"application/json","enabled":true},'
                  '{"key":"X-Off","value":"","enabled":false}],"cookies":[{"key":"sid","value":"a b"}],'
                  '"body_type":"None","body":"","status":200,"elapsed_ms":87}',
    "auth_and_error.jsonl": '{"timestamp":-5,"method":"POST","url":"http://127.0.0.1:8080/a?b=c#d",'
                            '"params":[],"headers":[],"cookies":[],'
                            '"auth":{"kind":"Basic","username":"alice","password":"plain text","token":"",'
                            '"key":"","value":"","in_query":false},"body_type":"JSON",'
                            '"body":"{\\"x\\":[1,2.5,null]}\\n\\ttab \\"q\\" \\u00e9 \\u0001 \\ud83d\\ude00",'
                            '"error":"timeout: global"}',
    "arrays.jsonl": '[1734739200,"PUT","https://x.test",[["k","v",false],["k2","v2"]],[],[],'
                    '["ApiKey","","","","X-Key","secret",true],"Text","hi",null,null,null]',
    "kind_object.jsonl": ' {"auth":{"kind":{"Bearer":null},"token":"t0k"},"note":[1,2],'
                         '"url":"u","method":"DELETE","timestamp":0,"status":65535,"elapsed_ms":18446744073709551615}\r',
    "duplicate.jsonl": '{"timestamp":1,"method":"GET","url":"a","url":"b"}',
    "wrong_types.jsonl": '{"timestamp":1.5,"method":"GET","url":"a","status":70000,"headers":{}}',
}

FAVORITES = {
    "empty.json": "[]",
    "blank.json": "  \n\t\r\n",
    "two.json": '[\n  {\n    "name": "Orders",\n    "timestamp": 1734739200,\n    "method": "GET",\n'
                '    "url": "https://api.example.test/orders",\n    "params": [],\n    "headers": [\n'
                '      {\n        "key": "Accept",\n        "value": "*/*",\n        "enabled": true\n      }\n'
                '    ],\n    "cookies": [],\n    "body_type": "None",\n    "body": "",\n    "status": 404,\n'
                '    "elapsed_ms": 12\n  },\n  {\n    "name": "orders",\n    "timestamp": 1,\n'
                '    "method": "POST",\n    "url": "x",\n    "auth": {\n      "kind": "Bearer",\n'
                '      "token": "abc"\n    },\n    "body_type": "Form URL-encoded",\n    "body": "a=1&b=2"\n  }\n]',
    "kind_forms.json": '[{"name":"k","timestamp":2,"method":"M","url":"u","auth":["Basic","u","p"],'
                       '"headers":[["H","v",true]]},{"name":"","timestamp":3,"method":"","url":"",'
                       '"auth":{"kind":{"None":null}},"error":null}]',
    "damaged.json": '[{"name":"a","timestamp":1,"method":"GET","url":"u"},',
    "bad_kind.json": '[{"name":"a","timestamp":1,"method":"GET","url":"u","auth":{"kind":{"A":null,"B":null}}}]',
    "not_array.json": '{"name":"a"}',
}

BODIES = {
    "object.json": '{"b":1,"a":[true,null]}',
    "numbers.json": '[1.50, 1E3, 2.0, 0.00001, 1e21, 1.5e-7, -0, -0.0, 18446744073709551616, '
                    '-9223372036854775808, 18446744073709551615, 1e400, 5e-324, 123456789012345678]',
    "strings.json": '  ["\\u00e9\\t\\"x\\"", "\\/", "\\ud83d\\ude00", "caf\u00e9", "\\u001f", ""]\n',
    "scalar.txt": '42\n',
    "duplicates.json": '{"a":1,"a":{"z":[],"y":{}},"\u00e9":0,"":[[]],"A":false}',
    "broken.txt": '{"a":1} trailing',
    "html.txt": '<!doctype html>\n<html><body>not json</body></html>\n',
    "deep.json": '[' * 128 + ']' * 128,
    "too_deep.json": '{"a":' * 129 + '1' + '}' * 129,
}

# FuzzedDataProvider strings: each ends at a backslash and the byte after it.
REQUESTS = {
    "plain.bin": 'https://api.example.test/items?page=2#top\\xAccept\\xapplication/json\\xq\\xa b&c',
    "no_scheme.bin": 'example.test:8080/path with space/\u00fc\\xX-Note\\xline\r\nInjected: 1\\x',
    "other_scheme.bin": 'file:///etc/hosts\\xBad Name\\xv',
    "ipv6.bin": 'http://user:pw@[::1]:65536/\\xContent-Type\\xtext/plain; charset=utf-8\\x',
    "authority.bin": 'http://a@b@c/\\x:\\x\x00\\xk\\xv\\xk2\\x',
    "controls.bin": ' \thttp://h/\x7f\\xX\\xtab\there\\x',
}

ATTRIBUTES = {
    "quotes.txt": 'Say "hi" & <go>',
    "apostrophe.txt": "it's {not} an extension",
    "extension.txt": '{ThemeResource TextFillColorPrimaryBrush}',
    "unicode.txt": 'caf\u00e9 \U0001F600 \u2026',
    "breaks.txt": 'tab\tline\nbreak\r\nend\r',
    "url.txt": 'https://api.example.test/?q=1&r=<2>#&amp;',
}

MARKUP = {
    "grid.xaml": '<Grid ' + XMLNS + ' Padding="16" RowSpacing="12">\n  <Grid.RowDefinitions>\n'
                 '    <RowDefinition Height="Auto"/>\n    <RowDefinition Height="*"/>\n  </Grid.RowDefinitions>\n'
                 '  <Grid.ColumnDefinitions>\n    <ColumnDefinition Width="32"/>\n    <ColumnDefinition Width="2*"/>\n'
                 '  </Grid.ColumnDefinitions>\n  <TextBox x:Name="Url" Grid.Column="1" PlaceholderText="URL" '
                 'FontFamily="Cascadia Mono, Consolas, Courier New"/>\n  <Button x:Name="Send" Grid.Row="1" '
                 'Content="Send" ToolTipService.ToolTip="Send"/>\n</Grid>',
    "dialog.xaml": '<ContentDialog ' + XMLNS + ' Title="Save" PrimaryButtonText="Save" CloseButtonText="Cancel" '
                   'DefaultButton="Primary">\n  <StackPanel Spacing="8">\n    <TextBlock x:Name="Message" '
                   'TextWrapping="Wrap" MaxWidth="420"/>\n    <TextBox x:Name="Input" Header="Name"/>\n'
                   '  </StackPanel>\n</ContentDialog>',
    "header.xaml": '<StackPanel ' + XMLNS + ' Orientation="Horizontal" Spacing="6">\n  <TextBlock '
                   'x:Name="HeaderMethod" FontWeight="SemiBold" FontSize="12" VerticalAlignment="Center" '
                   'Foreground="{ThemeResource AccentTextFillColorPrimaryBrush}"/>\n  <TextBlock x:Name="HeaderTitle" '
                   'Text="{}{not an extension}" TextTrimming="CharacterEllipsis"/>\n</StackPanel>',
    "menu.xaml": '<MenuFlyout ' + XMLNS + '>\n  <MenuFlyoutItem Text="New request">\n    <MenuFlyoutItem.Icon>'
                 '<FontIcon Glyph="&#xE710;"/></MenuFlyoutItem.Icon>\n  </MenuFlyoutItem>\n  <MenuFlyoutSeparator/>\n'
                 '  <MenuFlyoutItem Text="Close &amp; go"/>\n</MenuFlyout>',
    "style.xaml": '<Grid ' + XMLNS + '>\n  <Grid.Resources>\n    <Style x:Key="Badge" TargetType="Border">\n'
                  '      <Setter Property="Padding" Value="8,2,8,2"/>\n      <Setter Property="CornerRadius" Value="4"/>\n'
                  '    </Style>\n  </Grid.Resources>\n  <Border Style="{StaticResource Badge}" '
                  'Background="{ThemeResource SystemFillColorSuccessBackgroundBrush}">\n    <TextBlock Text="200 OK"/>\n'
                  '  </Border>\n</Grid>',
    "lists.xaml": '<Grid ' + XMLNS + '>\n  <ScrollViewer VerticalScrollBarVisibility="Auto">\n'
                  '    <ListView x:Name="HistoryList" SelectionMode="Single"/>\n  </ScrollViewer>\n'
                  '  <ComboBox x:Name="MethodBox" IsEditable="True" SelectedIndex="0">\n    <x:String>GET</x:String>\n'
                  '    <x:String>POST</x:String>\n  </ComboBox>\n  <CheckBox IsChecked="True"/>\n'
                  '  <RadioButton Content="Header" GroupName="Where"/>\n  <ProgressRing IsActive="False"/>\n</Grid>',
    "malformed.xaml": '<Grid ' + XMLNS + '><TextBlock Text="unclosed></Grid>',
    "unknown.xaml": '<Grid ' + XMLNS + '><Frobnicator x:Name="F"/></Grid>',
}

CURL_COMMANDS = {
    "browser.sh": "curl 'https://api.example.test/v1/items?page=2&q=a%20b' \\\n  -H 'accept: application/json' \\\n"
                  "  -H 'authorization: Bearer abc.DEF' \\\n  -H 'cookie: sid=1; theme=dark' \\\n"
                  "  --data-raw '{\"name\":\"Ada\"}' \\\n  --compressed",
    "windows.cmd": 'curl "https://api.example.test/v1/items" ^\r\n  -H "Content-Type: application/json" ^\r\n'
                   '  -d "{^\\"a^\\":1}" ^\r\n  -u alice:p@ss',
    "variables.sh": '$ curl -X PUT "$BASE/users/${ID}" -H "X-Key: $KEY" -d "{{literal}}" -b "a=$(date)" `id` | jq .',
    "quotes.sh": "curl $'http://h/\\x41\\u00e9\\U0001F600\\n' -A \"agent \\\"q\\\"\" --url-query 'a=b c' -G -d x=1 "
                 "--data-urlencode 'k=v&w' -e 'http://ref/;auto' -r 0-9 --json '[1]' -- -notanoption",
    "options.sh": "curl -sSLkv -o out.bin -XPOST -HX-A:1 -H 'X-Empty;' -H 'Accept:' --oauth2-bearer t0k "
                  "-F a=@file -T up.txt --next http://second/ 2>/dev/null # comment",
    "basic_header.sh": "curl http://h/ -H 'Authorization: Basic YWxpY2U6c2VjcmV0' -H 'Content-Type: text/xml' "
                       "--data-binary '<a/>' -K cfg -d @file --no-compressed --frobnicate",
    "unclosed.sh": "curl 'http://h/ -H \"x",
    "not_curl.sh": "wget http://h/",
}

VARIABLES = {
    # FuzzedDataProvider: the secret form, the variable count, then each name, value and flags
    # (strings end at a backslash and the byte after it); the text is what remains.
    "simple.bin": "\x00\x02host\\xapi.example.test\\x\x01\x00token\\xs3cr3t\\x\x01\x01"
                  "https://{{host}}/v1?t={{ token }}&u={{$uuid}}&n={{$randomInt}}&t={{$timestamp}}",
    "escaped.bin": "\x01\x01a\\x{{b}}\\x\x01\x00\\{{a}} {{a}} {{{a}}} {{ a\t}} \\\\{{a}} {{a.b-c_d}} {{}} {{$}}",
    "unknown.bin": "\x00\x01off\\xv\\x\x00\x00x{{off}}y{{missing}}",
    "json.bin": "\x00\x00{\"a\":{\"b\":[{{}}]}, \"c\": \"{{ x y }}\", \"d\": \"\u00e9\U0001F600{{$nope}}\"}",
}

SAVE_NAMES = {
    # FuzzedDataProvider: the URL, then the Content-Type; the Content-Disposition is what remains.
    "plain.bin": "https://h/files/report%20final.pdf?x=1\\xapplication/pdf\\xattachment; filename=\"r.pdf\"",
    "extended.bin": "https://h/\\xtext/plain\\xattachment; filename*=UTF-8''%E2%82%AC%20rates.txt; filename=x",
    "latin1.bin": "http://h/a/b/\\xapplication/json\\xinline; filename*=iso-8859-1'en'%E9t%E9",
    "hostile.bin": "http://h/..%2F..%2Fetc%2Fpasswd\\x\\xattachment; filename=\"..\\\\..\\\\boot.ini\"",
    "device.bin": "http://h/CON.txt\\x\\xattachment; filename=\" nul . \"",
    "controls.bin": "http://h/a%00b%0D%0A%E2%80%AEgpj.exe\\x\\xattachment; filename=\"\x01\x7f\u202e\u0085.\"",
    "long.bin": "http://h/" + "\u00e9" * 150 + ".json\\x\\x",
}

ENVIRONMENTS = '{\n  "active": "Staging",\n  "environments": [\n    {\n      "name": "Staging",\n' \
               '      "variables": [\n        {"name": "host", "value": "api.example.test", "enabled": true, ' \
               '"secret": false},\n        {"name": "token", "value": "", "enabled": false, "secret": true}\n' \
               '      ]\n    },\n    {"name": "Empty", "variables": [], "extra": [1, {"x": null}]}\n  ]\n}'
SETTINGS = '{\n  "timeout_seconds": 30,\n  "follow_redirects": false,\n  "max_redirects": 0,\n' \
           '  "http_version": "2",\n  "proxy_url": "http://proxy.test:3128",\n  "no_proxy": ["localhost", ".internal"],\n' \
           '  "ca_file": "/x/ca.pem",\n  "client_certificate_file": "",\n  "client_key_file": "",\n' \
           '  "trusted_certificates": [{"host": "self.test", "sha256": "AB:CD"}],\n  "body_size_limit": null\n}'
OPEN_TABS = '{\n  "selected": 1,\n  "tabs": [\n    {"title": null, "section": 0, "request": {"timestamp":0,' \
            '"method":"GET","url":"https://h/","params":[],"headers":[],"cookies":[],"body_type":"None","body":""}},\n' \
            '    {"title": "Mine \u00e9", "section": 3, "request": [0,"POST","u",[],[],[],null,"JSON","{}",null,null,null]}\n' \
            '  ]\n}'
DATA_FILES = {
    "environments.json": ENVIRONMENTS,
    "settings.json": SETTINGS,
    "open_tabs.json": OPEN_TABS,
    "selected_out_of_range.json": '{"selected": 18446744073709551615, "tabs": []}',
    "defaults.json": '{}',
    "wrong_types.json": '{"timeout_seconds": -1, "http_version": "3", "active": 1, "environments": {}}',
    "damaged.json": '{"environments": [{"variables": []}',
}

# The first byte says where the log is cut for the update and how many newest entries to read.
HISTORY_LOGS = {
    "two_lines.jsonl": "\x80" + HISTORY["minimal.jsonl"] + "\n" + HISTORY["sent.jsonl"] + "\n",
    "open_last_line.jsonl": "\xff" + HISTORY["minimal.jsonl"] + "\r\n\n  \n" + HISTORY["arrays.jsonl"],
    "damaged_middle.jsonl": "\x40" + HISTORY["minimal.jsonl"] + "\nnot json\n" + HISTORY["duplicate.jsonl"] + "\n",
    "not_utf8.jsonl": "\x07" + HISTORY["minimal.jsonl"] + "\n\udcff\n" + HISTORY["sent.jsonl"] + "\n",
    "empty.jsonl": "\x00",
}

CORPORA = {
    "fuzz_history_line": HISTORY,
    "fuzz_favorites": FAVORITES,
    "fuzz_body_text_json": BODIES,
    "fuzz_body_text_plain": BODIES,
    "fuzz_request_checks": REQUESTS,
    "fuzz_escape_attr": ATTRIBUTES,
    "fuzz_markup": MARKUP,
    "fuzz_curl_import": CURL_COMMANDS,
    "fuzz_variables": VARIABLES,
    "fuzz_save_name": SAVE_NAMES,
    "fuzz_data_files": DATA_FILES,
    "fuzz_history_index": HISTORY_LOGS,
}


JSON_WORDS = ['"timestamp"', '"method"', '"url"', '"params"', '"headers"', '"cookies"', '"auth"',
              '"body_type"', '"body"', '"status"', '"error"', '"elapsed_ms"', '"name"', '"key"', '"value"',
              '"enabled"', '"kind"', '"username"', '"password"', '"token"', '"in_query"', '"None"', '"Basic"',
              '"Bearer"', '"ApiKey"', '"JSON"', '"Form URL-encoded"', 'true', 'false', 'null', '\\u00e9',
              '\\ud83d\\ude00', '\\u0000', '9223372036854775807', '-9223372036854775808', '18446744073709551616',
              '65535', '65536', '1e400', '-0.0', '1.5e-7', '":', '",', '[]', '{}', '[{', '}]']

MARKUP_SYNTAX = ['<', '</', '/>', '>', '="', '" ', XMLNS, 'x:Name="', 'x:Key="', '<x:String>', '</x:String>',
                 '{ThemeResource ', '{StaticResource ', '{}', '}', '&amp;', '&lt;', '&#xE710;', '&#x1F600;', '&quot;',
                 '<![CDATA[', ']]>', '<!--', '-->', '<?xml version="1.0"?>', '<!DOCTYPE a [<!ENTITY e "x">]>', '&e;',
                 'Property="', 'Value="', 'TargetType="', '.Resources>', '.RowDefinitions>', '.ColumnDefinitions>',
                 '.Icon>', '.KeyboardAccelerators>', '2*', '4,4,4,0', 'SystemFillColorSuccessBrush',
                 'CardBackgroundFillColorDefaultBrush', 'AccentTextFillColorPrimaryBrush',
                 'Cascadia Mono, Consolas, Courier New']

CURL_WORDS = ['curl ', 'curl.exe ', ' \\\n  ', ' ^\n  ', '^"', '^^', "'", '"', "$'", '$"', '\\x', '\\u', '\\U', '\\0',
              '\\c', '$', '${', '}', '$(', ')', '`', '<(', '>(', '|', '&', ';', '#', '2>', '--', '-X', '-H', '-d',
              '-G', '-I', '-u', '-b', '-A', '-e', '-r', '-F', '-T', '-K', '-:', '-s', '-o', '--request', '--header',
              '--data', '--data-raw', '--data-binary', '--data-urlencode', '--json', '--get', '--head', '--user',
              '--cookie', '--user-agent', '--referer', '--range', '--url', '--url-query', '--oauth2-bearer',
              '--basic', '--digest', '--form', '--upload-file', '--config', '--next', '--compressed', '--no-',
              '--globoff', 'http://', 'https://', '?', '=', '@', ':', ';auto', 'Authorization: Basic ',
              'Authorization: Bearer ', 'Content-Type: ', 'application/json', 'application/x-www-form-urlencoded',
              'Cookie: ', 'User-Agent: ', '{{', '}}', '\\{{', '%', '%C3%A9', '+', '\u00e9', '\U0001F600']

VARIABLE_WORDS = ['{{', '}}', '\\{{', '{{ ', ' }}', '{{$uuid}}', '{{$randomInt}}', '{{$timestamp}}', '$', '\\',
                  '\\x', '.', '-', '_', '\t', '\u00e9', '\U0001F600']

SAVE_NAME_WORDS = ['attachment', 'inline', '; ', 'filename=', 'filename*=', '"', '\\', "UTF-8''", "utf-8'en'",
                   "iso-8859-1''", '%', '%2F', '%5C', '%00', '%E2%80%AE', '%C2%85', '/', '..', '.', 'CON', 'NUL',
                   'COM1', 'LPT9', 'aux.', ';', 'http://h/', 'application/json', 'text/plain', 'image/svg+xml',
                   '+json', 'text/', '\u202e', '\u0085']

DATA_FILE_WORDS = ['"active"', '"environments"', '"variables"', '"secret"', '"timeout_seconds"',
                   '"follow_redirects"', '"max_redirects"', '"http_version"', '"1.1"', '"2"', '"proxy_url"',
                   '"no_proxy"', '"ca_file"', '"client_certificate_file"', '"client_key_file"',
                   '"trusted_certificates"', '"host"', '"sha256"', '"body_size_limit"', '"selected"', '"tabs"',
                   '"title"', '"section"', '"request"', '"http://u:p@proxy/"']


def registry_words():
    words = set()
    qt = os.path.join(HERE, "..", "src", "platform", "qt")
    for name in ("reader.cpp", "elements.cpp"):
        path = os.path.join(qt, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as source:
                words.update(re.findall(r'\{"([A-Z][A-Za-z.]*)"', source.read()))
    return sorted(words)


def write_dict(target, words, about):
    with open(os.path.join(HERE, "dict", target + ".dict"), "w", encoding="utf-8") as out:
        out.write("# " + about + " Written by make_corpus.py.\n")
        for word in words:
            # libFuzzer reads printable ASCII and \xNN escapes only.
            escaped = "".join(chr(b) if 0x20 <= b < 0x7F and b not in (0x22, 0x5C) else
                              "\\" + chr(b) if b in (0x22, 0x5C) else "\\x%02X" % b
                              for b in word.encode("utf-8", "surrogatepass"))
            out.write('"' + escaped + '"\n')


def main():
    os.makedirs(os.path.join(HERE, "dict"), exist_ok=True)
    for target in ("fuzz_history_line", "fuzz_favorites", "fuzz_body_text_json", "fuzz_body_text_plain"):
        write_dict(target, JSON_WORDS, "Keys, names and tokens of the records' JSON.")
    write_dict("fuzz_curl_import", CURL_WORDS, "Shell quoting, curl's options and what their values hold.")
    write_dict("fuzz_variables", VARIABLE_WORDS, "Reference syntax and the built-ins.")
    write_dict("fuzz_save_name", SAVE_NAME_WORDS, "Content-Disposition syntax, path parts and device names.")
    write_dict("fuzz_data_files", JSON_WORDS + DATA_FILE_WORDS, "Keys and tokens of the data files' JSON.")
    write_dict("fuzz_history_index", JSON_WORDS + ['\n', '\r\n'], "Keys and tokens of the history lines.")
    write_dict("fuzz_markup", registry_words() + MARKUP_SYNTAX, "Element, property and value names; markup syntax.")
    for target, seeds in CORPORA.items():
        folder = os.path.join(HERE, "corpus", target)
        # Inputs added by hand (a fuzzer's find kept as a seed) stay.
        os.makedirs(folder, exist_ok=True)
        for name, text in seeds.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(text.encode("utf-8", "surrogatepass"))


if __name__ == "__main__":
    main()
