"""Reads client_types.json, the description of the League client's requests and replies that
Brindleway uses, and checks values against it (see the file's `about`)."""

import json
import os
import re
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
DESCRIPTION = os.path.join(HERE, "client_types.json")


def load():
    with open(DESCRIPTION, encoding="utf-8") as f:
        return json.load(f)


def _path_pattern(template):
    parts = re.split(r"\{[^}]+\}", template)
    return re.compile("^" + "[^/]+".join(re.escape(p) for p in parts) + "$")


def endpoint_for(description, method, raw_path):
    """The endpoint a request goes to, literal paths before templates; None when undescribed."""
    path = urllib.parse.urlsplit(raw_path).path
    candidates = [e for e in description["endpoints"]
                  if e["method"] == method and _path_pattern(e["path"]).match(path)]
    candidates.sort(key=lambda e: "{" in e["path"])
    return candidates[0] if candidates else None


def _is_integer(value):
    return isinstance(value, int) and not isinstance(value, bool)


PRIMITIVES = {
    "string": lambda v: isinstance(v, str),
    "integer": _is_integer,
    "number": lambda v: (isinstance(v, (int, float)) and not isinstance(v, bool)),
    "boolean": lambda v: isinstance(v, bool),
    "null": lambda v: v is None,
    "any": lambda v: True,
}


def problems(description, kind, value, strict, where="body"):
    """What in `value` differs from type `kind`: a list of texts, empty when it fits. `strict`
    (request bodies) refuses fields the description lacks; replies may hold more."""
    types = description["types"]
    if isinstance(kind, list):
        if not isinstance(value, list):
            return [f"{where}: expected a list, got {type(value).__name__}"]
        found = []
        for i, item in enumerate(value):
            found += problems(description, kind[0], item, strict, f"{where}[{i}]")
        return found
    if isinstance(kind, dict):
        if not isinstance(value, dict):
            return [f"{where}: expected a record, got {type(value).__name__}"]
        found = []
        fields = {name.rstrip("?"): (name.endswith("?"), sub) for name, sub in kind.items()}
        for name, (optional, sub) in fields.items():
            if name in value:
                found += problems(description, sub, value[name], strict, f"{where}.{name}")
            elif not optional:
                found.append(f"{where}.{name}: missing")
        if strict:
            found += [f"{where}.{name}: not a field of the client's" for name in value
                      if name not in fields]
        return found
    alternatives = kind.split("|")
    if len(alternatives) > 1:
        for alternative in alternatives:
            if not problems(description, alternative, value, strict, where):
                return []
        return [f"{where}: fits none of {kind}"]
    if kind in PRIMITIVES:
        return [] if PRIMITIVES[kind](value) else [f"{where}: expected {kind}, got {value!r:.60}"]
    if kind in types:
        return problems(description, types[kind], value, strict, where)
    return [f"{where}: unknown type {kind}"]
