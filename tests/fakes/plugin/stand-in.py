#!/usr/bin/python3
# A plugin's server half for the tests: speaks the line protocol on stdin and stdout,
# records every request line in .requests.log of its working folder (a hidden name, so
# the folder's change stamp stays put), and behaves by the first line of the block:
#   hang          never answers
#   exit          ends without an answer
#   numeric-id    answers with the id as a number
#   error-object  an error object with code and message
#   error-string  an error that is a plain string
#   error-null    an error that is null
#   bad-shape     a part without a label
#   text          a result that is a string
#   svg           the lines after it as the block's HTML, a picture drawn as it is
# anything else: `name: value` lines drawn as cards. Arguments: --hang-init never
# answers initialize; --no-banner prints no banner line first.
import json
import os
import sys
import time

RECORD = os.path.join(os.getcwd(), ".requests.log")


def write(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


def cards(source):
    items = []
    for line in source.split("\n"):
        if ":" not in line:
            continue
        label, value = line.split(":", 1)
        items.append({"key": label.strip().lower(), "label": label.strip(), "value": value.strip()})
    html = "".join('<div data-zenip-part="%s">%s</div>' % (i["key"], i["label"]) for i in items)
    return {
        "html": '<div class="cards">%s</div>' % html,
        "data": {"items": items},
        "parts": [{"key": i["key"], "label": i["label"]} for i in items],
    }


def answer(request):
    rid = request.get("id")
    if request.get("method") == "initialize":
        if "--hang-init" in sys.argv:
            time.sleep(3600)
        return write({"id": rid, "result": {}})
    params = request.get("params") or {}
    source = params.get("source", "")
    first = source.split("\n")[0].strip()
    sys.stderr.write("rendering %s\n" % rid)
    sys.stderr.flush()
    if first == "hang":
        time.sleep(3600)
    elif first == "exit":
        sys.exit(0)
    elif first == "numeric-id":
        write({"id": int(rid), "result": cards(source)})
    elif first == "error-object":
        write({"id": rid, "error": {"code": "plugin", "message": "the cards are torn"}})
    elif first == "error-string":
        write({"id": rid, "error": "torn"})
    elif first == "error-null":
        write({"id": rid, "error": None, "result": {}})
    elif first == "bad-shape":
        write({"id": rid, "result": {"parts": [{"key": "a"}]}})
    elif first == "text":
        write({"id": rid, "result": "just text"})
    elif first == "svg":
        write({"id": rid, "result": {"html": source.split("\n", 1)[1] if "\n" in source else ""}})
    else:
        write({"id": "other", "result": {}})  # another request's answer: skipped
        write({"id": rid, "result": cards(source)})


if "--no-banner" not in sys.argv:
    print("stand-in plugin ready", flush=True)
for line in sys.stdin:
    with open(RECORD, "a") as record:
        record.write(line)
    answer(json.loads(line))
