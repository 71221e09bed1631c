"""A headless Chromium driven over its DevTools protocol on a pipe
(--remote-debugging-pipe: commands on the browser's descriptor 3, answers
on its 4, each a JSON text ended by a zero byte), with the standard library
alone. A page is opened, its expressions evaluated in real time (not the
virtual time of --dump-dom), and its screenshot taken."""
import base64
import json
import os
import shutil
import subprocess
import time


def browser():
    for name in (os.environ.get("FIGURENET_BROWSER", ""), "chromium-headless-shell", "chromium"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


class Browser:
    def __init__(self, program, profile, width=1200, height=900, prefix=()):
        """`prefix` goes before the browser's command (taskset -c 0, say)."""
        to_browser_read, to_browser_write = os.pipe()
        from_browser_read, from_browser_write = os.pipe()
        # The browser reads its commands on 3 and writes on 4.
        os.dup2(to_browser_read, 103)
        os.dup2(from_browser_write, 104)
        self.process = subprocess.Popen(
            list(prefix) + [program, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--force-device-scale-factor=1", "--window-size=%d,%d" % (width, height),
             "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            pass_fds=(3, 4), preexec_fn=lambda: (os.dup2(103, 3), os.dup2(104, 4)))
        for fd in (103, 104, to_browser_read, from_browser_write):
            os.close(fd)
        self.commands = os.fdopen(to_browser_write, "wb")
        self.answers = os.fdopen(from_browser_read, "rb")
        self.pending = b""
        self.next_id = 0
        targets = self.send("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.send("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})["sessionId"]

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.commands.write(json.dumps(message).encode() + b"\0")
        self.commands.flush()
        while True:
            while b"\0" not in self.pending:
                chunk = os.read(self.answers.fileno(), 1 << 20)
                if not chunk:
                    raise RuntimeError("the browser closed its pipe")
                self.pending += chunk
            text, self.pending = self.pending.split(b"\0", 1)
            answer = json.loads(text)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer["result"]

    def open(self, address):
        self.send("Page.navigate", {"url": address}, self.session)

    def evaluate(self, expression, wait=False):
        """The expression's value; with `wait`, the value its promise gives."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": wait}, self.session)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def choose_files(self, selector, paths):
        """Chooses files from disk for the file input of that CSS selector, as
        a person does in its dialogue."""
        found = self.send("Runtime.evaluate", {"expression": "document.querySelector(%s)" % json.dumps(selector)},
                          self.session)
        self.send("DOM.setFileInputFiles", {"files": [os.path.abspath(p) for p in paths],
                                            "objectId": found["result"]["objectId"]}, self.session)

    def wait_for(self, expression, seconds=300):
        """Polls until the expression is true in the page."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                if self.evaluate(expression):
                    return True
            except RuntimeError:
                pass
            time.sleep(0.05)
        return False

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True}, self.session)
        with open(path, "wb") as f:
            f.write(base64.b64decode(data["data"]))

    def close(self):
        try:
            self.send("Browser.close")
        except (RuntimeError, OSError, BrokenPipeError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
