"""Prints the accessibility tree of the application named in argv[1] as a screen reader sees
it through AT-SPI: one JSON list of {role, name, text, depth}. Needs python3-pyatspi."""
import json
import sys

import pyatspi


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return None
    except Exception:
        return None


def walk(node, depth, out):
    if node is None or depth > 40:
        return
    out.append({"role": node.getRoleName(), "name": node.name, "text": text_of(node), "depth": depth})
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1, out)


desktop = pyatspi.Registry.getDesktop(0)
nodes = []
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is not None and app.name == sys.argv[1]:
        walk(app, 0, nodes)
print(json.dumps(nodes))
