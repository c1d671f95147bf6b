"""A small WebDriver BiDi client over a websocket (Debian's python3-websocket): what the
Firefox journey needs of the protocol, and nothing that needs a driver program."""

import json
import threading
import time

import websocket

# WebDriver's key values for the keys the journeys press.
KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "ArrowLeft": "\ue012", "ArrowUp": "\ue013",
        "ArrowRight": "\ue014", "ArrowDown": "\ue015"}


class BidiError(RuntimeError):
    pass


class Session:
    def __init__(self, port, timeout=30):
        end = time.time() + timeout
        while True:
            try:
                # Firefox refuses a handshake that carries an Origin it was not told to allow.
                self.ws = websocket.create_connection("ws://127.0.0.1:%d/session" % port,
                                                      timeout=timeout, suppress_origin=True)
                break
            except (OSError, websocket.WebSocketException):
                if time.time() > end:
                    raise
                time.sleep(0.2)
        self._next = 0
        self._answers = {}
        self._events = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.send("session.new", {"capabilities": {}})
        self.context = self.send("browsingContext.getTree", {})["contexts"][0]["context"]

    def _read(self):
        while True:
            try:
                message = json.loads(self.ws.recv())
            except (OSError, ValueError, websocket.WebSocketException):
                return
            with self._lock:
                if message.get("type") == "event":
                    self._events.append(message)
                elif "id" in message:
                    self._answers[message["id"]] = message

    def send(self, method, params, timeout=30):
        with self._lock:
            self._next += 1
            ident = self._next
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        end = time.time() + timeout
        while time.time() < end:
            with self._lock:
                answer = self._answers.pop(ident, None)
            if answer is not None:
                if answer.get("type") == "error":
                    raise BidiError("%s: %s %s" % (method, answer.get("error"),
                                                   answer.get("message", "")))
                return answer.get("result", {})
            time.sleep(0.005)
        raise BidiError(method + ": no answer")

    def events(self):
        with self._lock:
            taken, self._events = self._events, []
        return taken

    def subscribe(self, *events):
        self.send("session.subscribe", {"events": list(events)})

    def navigate(self, url):
        self.send("browsingContext.navigate", {"context": self.context, "url": url,
                                               "wait": "complete"}, timeout=60)

    def reload(self):
        self.send("browsingContext.reload", {"context": self.context, "wait": "complete"},
                  timeout=60)

    def eval(self, expression, timeout=30):
        """The expression's value (awaited), as far as it is a primitive or a list of them."""
        result = self.send("script.evaluate", {"expression": expression,
                                               "target": {"context": self.context},
                                               "awaitPromise": True}, timeout=timeout)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise BidiError("evaluate: " + str(details.get("text", details))[:300])
        return plain(result.get("result", {}))

    def key(self, name, hold=0.08):
        value = KEYS.get(name, name)
        self.send("input.performActions", {"context": self.context, "actions": [{
            "type": "key", "id": "keyboard", "actions": [
                {"type": "keyDown", "value": value},
                {"type": "pause", "duration": int(hold * 1000)},
                {"type": "keyUp", "value": value}]}]})
        self.send("input.releaseActions", {"context": self.context})
        time.sleep(0.15)

    def close(self):
        try:
            self.send("session.end", {}, timeout=5)
        except (BidiError, OSError, websocket.WebSocketException):
            pass
        try:
            self.ws.close()
        except (OSError, websocket.WebSocketException):
            pass


def plain(value):
    """A BiDi remote value as Python's."""
    kind = value.get("type")
    if kind in ("string", "boolean"):
        return value["value"]
    if kind == "number":
        v = value["value"]
        return v if not isinstance(v, str) else float(v.replace("Infinity", "inf"))
    if kind in ("undefined", "null"):
        return None
    if kind == "array":
        return [plain(v) for v in value.get("value", [])]
    return value
