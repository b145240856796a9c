#!/usr/bin/env python3
"""Writes, from the WebView2 SDK's own WebView2.h, one class per named interface that implements
every method of that interface and of its bases (IUnknown aside) as "not modelled": the call is
recorded and answers E_NOTIMPL. The stand-in runtime's objects derive from these and override
what they model, so a method that the program starts to use without the stand-in knowing it shows
up in the record instead of crashing through an empty vtable slot.

    stubs.py WebView2.h OUT.h Interface...
"""
import re
import sys

INTERFACE = re.compile(
    r'MIDL_INTERFACE\("([0-9a-fA-F-]+)"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{\s*public:(.*?)\n    \};',
    re.S)
METHOD = re.compile(r'virtual\s+(?:/\*.*?\*/\s*)?(\w+)\s+STDMETHODCALLTYPE\s+(\w+)\s*\((.*?)\)\s*=\s*0;',
                    re.S)


def main():
    header, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    text = open(header, encoding="utf-8", errors="replace").read()
    interfaces = {}
    for match in INTERFACE.finditer(text):
        _, name, base, body = match.groups()
        methods = []
        for m in METHOD.finditer(body):
            result, method, params = m.groups()
            params = re.sub(r"/\*.*?\*/", "", params, flags=re.S)
            params = " ".join(params.split())
            methods.append((result, method, params))
        interfaces[name] = (base, methods)
    lines = [
        "// Written by tools/webview2_standin/stubs.py from the SDK's WebView2.h: do not edit.",
        "#pragma once",
        "#include <windows.h>",
        "#include <WebView2.h>",
        "#pragma GCC diagnostic push",
        '#pragma GCC diagnostic ignored "-Wunused-parameter"',
        "namespace standin {",
        "// Records a call that the stand-in does not model; defined by the stand-in.",
        "HRESULT not_modelled(const char* interface_name, const char* method);",
    ]
    for name in names:
        if name not in interfaces:
            sys.exit(f"stubs.py: {name} is not an interface of {header}")
        chain = []
        current = name
        while current in interfaces:
            chain.append(current)
            current = interfaces[current][0]
        lines.append(f"class Stub{name} : public {name} {{")
        lines.append(" public:")
        for iface in reversed(chain):
            for result, method, params in interfaces[iface][1]:
                if result != "HRESULT":
                    sys.exit(f"stubs.py: {iface}::{method} does not answer an HRESULT")
                lines.append(f"  HRESULT STDMETHODCALLTYPE {method}({params}) override {{")
                lines.append(f'    return not_modelled("{iface}", "{method}");')
                lines.append("  }")
        lines.append("};")
    lines += ["}  // namespace standin", "#pragma GCC diagnostic pop", ""]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
